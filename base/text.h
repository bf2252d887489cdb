// Byte-string helpers for text in code page 936 (GBK).
//
// Positions count bytes from 1; searches report -1 when nothing is found.
// A search walks the text one character at a time (one byte, or two for a
// GBK lead byte), so a match can only start on a character boundary and never
// on the second byte of a double-byte character.
#pragma once

#include <string>
#include <string_view>

namespace text {

// True for a byte that starts a double-byte character in code page 936.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A-Z as a-z; every other byte as it is.
constexpr char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Length in bytes of the character that starts at `offset` (1 or 2; a lead
// byte at the very end of the text counts as one byte).
size_t CharLength(std::string_view text, size_t offset);

// Finds `needle` in `text` starting at byte position `start` (1-based).
// `ignoreAsciiCase` ignores the case of A-Z/a-z only; every other byte
// compares exactly. Returns the 1-based position or -1. An empty needle or a
// start outside the text gives -1.
int Find(std::string_view text, std::string_view needle, int start = 1, bool ignoreAsciiCase = false);

inline bool Contains(std::string_view text, std::string_view needle, bool ignoreAsciiCase = false) {
  return Find(text, needle, 1, ignoreAsciiCase) != -1;
}

// Replaces every non-overlapping occurrence of `from` by `to`, in one pass
// from the start, comparing exactly.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Drops ASCII spaces and double-byte spaces (A1 A1) from both ends. Tabs and
// line breaks are kept.
std::string Trim(std::string_view text);

// The text between `left` (searched from `start`) and the next `right` found
// after the left marker's end; empty when either marker is missing.
// "#引号" inside either marker stands for a double-quote character.
std::string Between(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                    bool ignoreAsciiCase = false);

// The text up to the first byte 0 or 26 (Ctrl-Z) that is not the second byte
// of a double-byte character.
std::string_view CutAtTerminator(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);

}  // namespace text
