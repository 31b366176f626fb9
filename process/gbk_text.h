// Byte rules for texts in the ANSI code page 936 (GBK). Every scan of program text that
// must not split a two-byte character goes through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gbk {

// A byte of 0x80 or more begins a two-byte character; the byte after it is its second byte.
constexpr bool IsLeadByte(unsigned char b) { return b >= 0x80; }

// Length in bytes of the character that starts at text[i] (1 or 2; 1 for a lead byte at the end).
inline std::size_t CharLength(std::string_view text, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// ASCII capitals become small letters; both bytes of a two-byte character stay as they are.
std::string LowerAscii(std::string_view text);

// Index of the last backslash that begins a character, or npos.
std::size_t FindLastBackslash(std::string_view text);

// Everything before the last backslash; empty when there is none or it is the first byte.
std::string CutAtLastBackslash(std::string_view text);

// Removes every non-overlapping occurrence of `what`, never matching from a second byte.
std::string RemoveAll(std::string_view text, std::string_view what);

}  // namespace gbk
