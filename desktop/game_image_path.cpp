/*
 * Reduces two path texts to one comparable spelling and then decides containment by a plain prefix
 * test. InGameFolder runs both the image and the folder through Comparable, so a spelling rule
 * added there applies to both sides. Only ASCII letters are folded here; other letters match only
 * if the caller has already brought them to one case.
 */
#include "desktop/game_image_path.h"

namespace game_image_path {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool StartsWithFolded(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = IsSeparator(text[i]) ? L'\\' : UpperAscii(text[i]);
    wchar_t b = IsSeparator(prefix[i]) ? L'\\' : UpperAscii(prefix[i]);
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::wstring Comparable(std::wstring_view path) {
  // "\\?\UNC\server\share" is "\\server\share"; "\\?\C:\x", "\\.\C:\x" and
  // the NT form "\??\C:\x" are "C:\x".
  std::wstring_view rest = path;
  bool unc = false;
  for (std::wstring_view prefix : {L"\\\\?\\", L"\\\\.\\", L"\\??\\"}) {
    if (StartsWithFolded(rest, prefix)) {
      rest.remove_prefix(prefix.size());
      if (StartsWithFolded(rest, L"UNC\\")) {
        rest.remove_prefix(4);
        unc = true;
      }
      break;
    }
  }
  std::wstring out;
  out.reserve(rest.size() + 2);
  if (unc) out = L"\\\\";
  // A path that starts with two separators is a network path: they stay two.
  size_t at = 0;
  if (!unc && rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    out = L"\\\\";
    at = 2;
  }
  // Everything before this index is the network prefix. The loops below neither merge nor trim it,
  // so a bare "\\" stays as it is.
  const size_t start = out.size();
  for (; at < rest.size(); ++at) {
    wchar_t c = rest[at];
    if (IsSeparator(c)) {
      if (out.size() > start && out.back() == L'\\') continue;
      // Drops further separators right after the network prefix: "\\\server" becomes "\\SERVER".
      // Without a prefix, a single leading separator is kept.
      if (out.size() == start && start > 0) continue;
      out += L'\\';
    } else {
      out += UpperAscii(c);
    }
  }
  while (out.size() > start && out.back() == L'\\') out.pop_back();
  return out;
}

bool InGameFolder(std::wstring_view image, std::wstring_view gameFolder) {
  std::wstring folder = Comparable(gameFolder);
  if (folder.empty()) return false;
  folder += L'\\';
  folder += Comparable(kGameSubfolder);
  folder += L'\\';
  std::wstring file = Comparable(image);
  // The closing backslash settles the match: for "C:\LOL" the prefix is "C:\LOL\GAME\", so
  // "C:\LOL\GAMES\X.EXE" fails.
  return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0;
}

std::wstring_view FileName(std::wstring_view path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

}  // namespace game_image_path
