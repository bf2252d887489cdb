// Reading an INI file's text the way the system's profile functions read it,
// for callers that look up many entries of one file at once (the skin list
// asks the hero name file once per package).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ini {

class Snapshot {
 public:
  Snapshot() = default;
  explicit Snapshot(std::string_view fileBytes);

  // The value of `key` in `section`: names compare without regard to the case
  // of ASCII letters and without surrounding blanks; the value loses its
  // surrounding blanks and one pair of matching quotes. The first section of
  // that name that holds the key wins.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  std::unordered_map<std::string, std::string> values_;  // folded "section\0key" -> value
};

}  // namespace ini
