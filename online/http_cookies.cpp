/*
 * Turns the Set-Cookie lines of a response into cookie text and merges it with the caller's
 * cookies, working on strings alone. The order matters: NormalizeSetCookie comes first, because
 * NewCookies looks for the exact spelling, and its result is then the second argument of
 * MergeCookies.
 */
#include "online/http_cookies.h"

#include <vector>

#include "base/text.h"

namespace http {
namespace {

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. The
// separator must not be empty, or the loop would never advance.
std::vector<std::string> Split(std::string_view s, std::string_view separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(separator, from);
    if (at == std::string_view::npos) {
      parts.emplace_back(s.substr(from));
      return parts;
    }
    parts.emplace_back(s.substr(from, at - from));
    from = at + separator.size();
  }
}

std::string NameOf(std::string_view item) {
  size_t eq = item.find('=');
  // Without a "=", eq is npos and the whole item counts as the name.
  return text::Trim(item.substr(0, eq));
}

std::string RemoveSpaces(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

std::string NormalizeSetCookie(std::string_view headers) {
  std::string out(headers);
  constexpr std::string_view kName = "Set-Cookie";
  int at = 1;
  // Find counts from 1, hence the at - 1. The replacement has the same length, so later positions
  // stay valid.
  while ((at = text::Find(out, kName, at, true)) != -1) {
    out.replace(static_cast<size_t>(at - 1), kName.size(), kName);
    at += static_cast<int>(kName.size());
    if (static_cast<size_t>(at) > out.size()) break;
  }
  return out;
}

std::string NewCookies(std::string_view headers) {
  std::string out;
  for (const std::string& line : Split(headers, "\r\n")) {
    if (!text::Contains(line, "Set-Cookie")) continue;
    std::string cookie;
    if (text::Contains(line, ";")) {
      cookie = text::Between(line, "Set-Cookie:", ";");
    } else {
      cookie = line;
      // 11 is the length of "Set-Cookie:".
      int at;
      while ((at = text::Find(cookie, "Set-Cookie:", 1, true)) != -1) cookie.erase(static_cast<size_t>(at - 1), 11);
    }
    out += text::Trim(cookie);
    out += "; ";
  }
  if (out.size() >= 2) out.resize(out.size() - 2);
  return out;
}

// With cookies "a=1; b=2" and new cookies "a=3; b=deleted", the new items take both names, the old
// ones are skipped, and "b=deleted" is then dropped, leaving "a=3".
std::string MergeCookies(std::string& cookies, std::string& newCookies) {
  cookies = RemoveSpaces(cookies);
  newCookies = RemoveSpaces(newCookies);

  std::vector<std::string> list;
  std::vector<std::string> names;
  // Empty items (an empty text, a trailing ";") name no cookie.
  for (const std::string& item : Split(newCookies, ";")) {
    if (item.empty()) continue;
    list.push_back(item);
    names.push_back(NameOf(item));
  }
  for (const std::string& item : Split(cookies, ";")) {
    if (item.empty()) continue;
    std::string name = NameOf(item);
    bool taken = false;
    for (const std::string& n : names) taken = taken || n == name;
    if (taken) continue;
    list.push_back(item);
    names.push_back(name);
  }

  std::string joined;
  for (const std::string& item : list) {
    // Deleted items go only now: until here their names had to keep the caller's older cookies out
    // of the list.
    if (text::EndsWith(item, "=deleted")) continue;
    joined += item;
    joined += "; ";
  }
  if (joined.size() >= 2) joined.resize(joined.size() - 2);

  std::vector<std::string> unique;
  for (const std::string& item : Split(joined, "; ")) {
    if (item.empty()) continue;
    bool seen = false;
    for (const std::string& u : unique) seen = seen || u == item;
    if (!seen) unique.push_back(item);
  }
  std::string merged;
  for (size_t i = 0; i < unique.size(); ++i) {
    if (i) merged += "; ";
    merged += unique[i];
  }
  cookies = merged;
  return merged;
}

}  // namespace http
