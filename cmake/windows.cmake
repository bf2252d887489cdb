# The Windows program, its static libraries and minizip from Debian's source.
set(MUMIAN_SKIN_ENGINE_DIR ${CMAKE_BINARY_DIR}/skin/engine)
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX STRICT)
add_link_options(-static)

set(MINIZIP_DIR ${MUMIAN_DEPS_DIR}/minizip-src)
if(NOT EXISTS ${MINIZIP_DIR}/unzip.c)
  message(FATAL_ERROR "minizip source missing in ${MINIZIP_DIR}: run scripts/setup.sh")
endif()
find_package(ZLIB REQUIRED)
add_library(minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/zip.c ${MINIZIP_DIR}/ioapi.c ${MINIZIP_DIR}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)

# Everything but the entry point, so that tests link the same code. Each
# area's folder adds its files.
add_library(mumian_core STATIC)
target_include_directories(mumian_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(mumian_core PRIVATE ${MUMIAN_CXX_FLAGS})
target_link_libraries(mumian_core PUBLIC mumian_portable minizip comctl32 shell32 ole32 oleaut32 uuid shlwapi
                      gdi32 user32 advapi32)

add_executable(MumianSkinMounter WIN32 core/program_start.cpp resources/app.rc)
target_compile_options(MumianSkinMounter PRIVATE ${MUMIAN_CXX_FLAGS})
target_link_libraries(MumianSkinMounter PRIVATE mumian_core)
set_source_files_properties(resources/app.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/resources/app.ico;${CMAKE_SOURCE_DIR}/resources/empty_list.bmp;${CMAKE_SOURCE_DIR}/resources/blue_arrow.cur;${CMAKE_SOURCE_DIR}/resources/app.manifest;${CMAKE_SOURCE_DIR}/resources/skin_data.txt;${MUMIAN_SKIN_ENGINE_DIR}/skin_engine.dll")
# The skin engine (skin/engine) is built first and its file embedded by app.rc.
add_dependencies(MumianSkinMounter mumian_skin_engine)
target_include_directories(MumianSkinMounter PRIVATE ${MUMIAN_SKIN_ENGINE_DIR})

# The new-features file is delivered beside the program.
add_custom_command(TARGET MumianSkinMounter POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/resources/新版特性.txt"
          "$<TARGET_FILE_DIR:MumianSkinMounter>/新版特性.txt")
