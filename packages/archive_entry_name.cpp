/*
 * Turns an archive entry's name into a relative Windows path, or refuses it. The name is walked by
 * whole characters, so a trail byte that looks like a separator or colon is not taken for one, and
 * its components are checked singly before being rejoined.
 */
#include "packages/archive_entry_name.h"

#include <vector>

#include "base/text.h"

namespace archive_entry {
namespace {

bool IsSeparator(std::string_view name, size_t at) {
  return text::CharLength(name, at) == 1 && (name[at] == '/' || name[at] == '\\');
}

// Also true for an empty component, so the caller must sort those out first.
bool OnlyDotsAndSpaces(std::string_view component) {
  for (char c : component) {
    if (c != '.' && c != ' ') return false;
  }
  return true;
}

}  // namespace

std::optional<Target> TargetOf(std::string_view entryName) {
  // Without this check the empty first component would be dropped and "/x" would pass as "x".
  if (entryName.empty() || IsSeparator(entryName, 0)) return std::nullopt;
  // A NUL ends the name early for every file call ("..\0x" is ".." to them);
  // no file name holds control characters. Neither is ever a GBK trail byte.
  for (char c : entryName) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  }
  std::vector<std::string_view> components;
  size_t start = 0;
  bool endsWithSeparator = false;
  for (size_t at = 0; at < entryName.size();) {
    size_t length = text::CharLength(entryName, at);
    if (length == 1 && entryName[at] == ':') return std::nullopt;
    bool last = at + length >= entryName.size();
    if (IsSeparator(entryName, at) || last) {
      // A name's last component has no separator after it and so runs to the end of the name.
      size_t end = IsSeparator(entryName, at) ? at : entryName.size();
      endsWithSeparator = IsSeparator(entryName, at) && last;
      std::string_view component = entryName.substr(start, end - start);
      start = at + length;
      if (component.empty() || component == ".") {
        // nothing to add
      } else if (OnlyDotsAndSpaces(component)) {
        return std::nullopt;
      } else {
        components.push_back(component);
      }
    }
    at += length;
  }
  if (components.empty()) return std::nullopt;
  Target target;
  target.folder = endsWithSeparator;
  // "a//b/./c.txt" comes out as "a\b\c.txt".
  for (size_t i = 0; i < components.size(); ++i) {
    if (i) target.relativePath += '\\';
    target.relativePath += components[i];
  }
  return target;
}

}  // namespace archive_entry
