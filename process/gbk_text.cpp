/*
 * Character-aware scans of GBK text: each loop steps by CharLength, so a second byte that equals
 * an ASCII capital or a backslash is never lowered, matched or cut at.
 */
#include "process/gbk_text.h"

namespace gbk {

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = CharLength(out, i);
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 0x20);
    i += n;
  }
  return out;
}

std::size_t FindLastBackslash(std::string_view text) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == '\\') last = i;
  }
  return last;
}

// For "C:\a\b.exe" the last backslash is at index 4, giving "C:\a"; a text whose last backslash is
// its first byte gives an empty string.
std::string CutAtLastBackslash(std::string_view text) {
  const std::size_t pos = FindLastBackslash(text);
  if (pos == std::string_view::npos || pos == 0) return {};
  return std::string(text.substr(0, pos));
}

std::string RemoveAll(std::string_view text, std::string_view what) {
  if (what.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A match is tried only at a character start, and scanning resumes past it, so removing "aa"
    // from "aaa" leaves "a".
    if (text.substr(i, what.size()) == what) {
      i += what.size();
      continue;
    }
    const std::size_t n = CharLength(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace gbk
