# What every Windows target shares, and minizip from Debian's source.
set(MUMIAN_THEME_ENGINE_DIR ${CMAKE_BINARY_DIR}/theme/engine)
add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 NOMINMAX STRICT)
add_link_options(-static)
# No link time in the PE headers (of the program and of the engine it
# embeds): two builds of one commit give the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

# The release (scripts/release.sh), the same bytes from any checkout: no
# folder of the build machine in the program (__FILE__ and the like name
# src/, build/ and deps/ instead), no symbol table (it names the object
# files), and the linker's map of each link in maps/, for the licence check.
option(MUMIAN_RELEASE "Build the release: reproducible, stripped, with link maps" OFF)
if(MUMIAN_RELEASE)
  get_filename_component(mumian_deps_real "${MUMIAN_DEPS_DIR}" REALPATH)
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=src>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>"
                      "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${mumian_deps_real}=deps>")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/maps)
  add_link_options(-s "LINKER:-Map=${CMAKE_BINARY_DIR}/maps/")
endif()

set(MINIZIP_DIR ${MUMIAN_DEPS_DIR}/minizip-src)
if(NOT EXISTS ${MINIZIP_DIR}/unzip.c)
  message(FATAL_ERROR "minizip source missing in ${MINIZIP_DIR}: run scripts/setup.sh")
endif()
# zlib's static library, never its import library: the program is one file
# and must start on a Windows without zlib1.dll. (Wine brings a zlib1.dll of
# its own, so only the release test, which reads the imports, sees this.)
find_path(MUMIAN_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
find_library(MUMIAN_ZLIB_STATIC NAMES libz.a REQUIRED)
add_library(minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/zip.c ${MINIZIP_DIR}/ioapi.c ${MINIZIP_DIR}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
target_include_directories(minizip SYSTEM PUBLIC ${MUMIAN_ZLIB_INCLUDE_DIR})
target_link_libraries(minizip PUBLIC ${MUMIAN_ZLIB_STATIC})
