#include "packages/hero_names.h"

#include "base/text.h"
#include "packages/builtin_data.h"

namespace hero_names {

std::string DisplayNameIn(std::string_view table, std::string_view folderName) {
  // An empty name would make the marker a bare "(" and find the first row.
  if (folderName.empty()) return {};
  std::string marker(folderName);
  for (char& c : marker) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  marker += '(';
  return text::Between(table, marker, ")");
}

std::string KeyIn(std::string_view table, std::string_view displayName) {
  if (displayName.empty()) return {};
  size_t start = 0;
  while (start <= table.size()) {
    size_t end = table.find("\r\n", start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view row = table.substr(start, end - start);
    // Keys are ASCII and display names hold no parentheses, so the row's
    // first "(" and its last ")" enclose the display name.
    size_t open = row.find('(');
    if (open != std::string_view::npos && row.size() >= open + 2 && row.back() == ')' &&
        row.substr(open + 1, row.size() - open - 2) == displayName) {
      return std::string(row.substr(0, open));
    }
    start = end + 2;
  }
  return {};
}

std::string DisplayName(std::string_view folderName) {
  return DisplayNameIn(builtin_data::HeroNameTable(), folderName);
}

std::string Key(std::string_view displayName) { return KeyIn(builtin_data::HeroNameTable(), displayName); }

}  // namespace hero_names
