/*
 * Converts between a list of dropped paths and the single text that carries them, and answers
 * questions about such text. Items undoes FromPaths for one path or many.
 */
#include "packages/drop_text.h"

#include "base/text.h"

namespace drop_text {

std::string FromPaths(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return paths.front();
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  return text;
}

bool HoldsSeveralFiles(std::string_view droppedText) {
  // For "C:\a" and "C:\b" the flat text is "C:\aC:\b", and "a" lies between the two markers.
  std::string flat = text::ReplaceAll(droppedText, "\r\n", "");
  std::string marker = flat.substr(0, 3);
  if (marker.empty()) return false;
  return !text::Between(flat, marker, marker).empty();
}

bool EndsWithZip(std::string_view path) {
  if (path.size() < 4) return false;
  // '.' is never the second byte of a GBK character, so the last four bytes
  // are whole characters when they read ".zip".
  std::string_view tail = path.substr(path.size() - 4);
  return text::Find(tail, ".zip", 1, true) == 1;
}

std::vector<std::string> Items(std::string_view droppedText) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < droppedText.size()) {
    size_t end = droppedText.find("\r\n", start);
    if (end == std::string_view::npos) {
      items.emplace_back(droppedText.substr(start));
      break;
    }
    items.emplace_back(droppedText.substr(start, end - start));
    // With "a\r\nb\r\n" start goes 0, 3, 6 and the loop ends at the size, so no empty item
    // follows.
    start = end + 2;
  }
  return items;
}

}  // namespace drop_text
