# Logic that needs no Windows API: built for every target, and natively for sanitizers.
add_library(mumian_portable STATIC
  core/text.cpp
  core/mount_list_text.cpp
)
target_include_directories(mumian_portable PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(mumian_portable PRIVATE ${MUMIAN_CXX_FLAGS})

if(MUMIAN_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  target_compile_options(mumian_portable PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
endif()
