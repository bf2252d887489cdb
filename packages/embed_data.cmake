# Writes a C++ source that holds the built-in data files as byte arrays.
# Called with -DOUT=<source> -DHERO_NAMES=<file> -DMOUNT_LIST=<file>.
function(bytes_of file var)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n    " hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

bytes_of("${HERO_NAMES}" hero)
bytes_of("${MOUNT_LIST}" mount)
file(WRITE "${OUT}.tmp" "// Generated from resources/ at build time; do not edit.
#include \"packages/builtin_data.h\"

namespace builtin_data {
namespace {
const unsigned char kHeroNames[] = {
    ${hero}};
const unsigned char kDefaultMountList[] = {
    ${mount}};
}  // namespace

std::string_view HeroNameTable() { return {reinterpret_cast<const char*>(kHeroNames), sizeof kHeroNames}; }
std::string_view DefaultMountList() {
  return {reinterpret_cast<const char*>(kDefaultMountList), sizeof kDefaultMountList};
}

}  // namespace builtin_data
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
