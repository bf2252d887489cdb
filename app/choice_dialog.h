// A small dialog that lists items for the player to pick one of: the
// program's "删除方案…" and "恢复英雄数据…" both ask this way.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace choice_dialog {

inline constexpr int kListId = 3201;

struct Choice {
  std::string title;   // the caption
  std::string prompt;  // the line above the list
  std::string okText;  // the default button ("删除", "恢复")
  std::vector<std::string> items;
  int width = 300;     // outer size; the list and buttons follow it
  int height = 260;
};

// The index of the item chosen (OK, Enter or a double click), or nothing
// when the player cancelled. The dialog works on its own copy of the items.
std::optional<size_t> Ask(HWND owner, Choice choice);

}  // namespace choice_dialog
