#include "process/gbk_text.h"

#include <gtest/gtest.h>

#include "process/kernel_path.h"

namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(GbkText, LowerAsciiFoldsOnlySingleByteCapitals) {
  const Case cases[] = {
      {"", ""},
      {"QQ.EXE", "qq.exe"},
      {"qq.exe", "qq.exe"},
      {"@[`{", "@[`{"},  // neighbours of the letter ranges stay
      // A second byte in 0x41-0x5A is part of its character and is never folded.
      {"\x81\x41QQ", "\x81\x41qq"},
      {"\xC4\x5A\xC4\x5A", "\xC4\x5A\xC4\x5A"},
      // Full-width Latin letters (Ａ = A3 C1) are not folded.
      {"\xA3\xC1\xA3\xC2.exe", "\xA3\xC1\xA3\xC2.exe"},
      // A lead byte just before the end: kept, nothing read beyond it.
      {"AB\x81", "ab\x81"},
      {"\x81", "\x81"},
      {"中文QQ.exe", "中文qq.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(gbk::LowerAscii(c.in), c.out) << c.in;
}

TEST(GbkText, CutAtLastBackslashSkipsSecondBytes) {
  const Case cases[] = {
      {"D:\\Apps\\QQ\\Bin\\QQ.exe", "D:\\Apps\\QQ\\Bin"},
      {"D:\\Apps\\QQ\\Bin", "D:\\Apps\\QQ"},
      {"C:\\QQ.exe", "C:"},
      {"C:", ""},
      {"\\QQ.exe", ""},  // a backslash as the first byte leaves nothing
      {"", ""},
      {"QQ.exe", ""},
      // 0x895C and 0x8B5C are characters whose second byte is a backslash.
      {"D:\\\x89\x5C\\QQ.exe", "D:\\\x89\x5C"},
      {"D:\\a\x8B\x5C" "b.exe", "D:"},
      {"D:\\\x8B\x5C", "D:"},
      // A lone lead byte at the end swallows nothing after it.
      {"D:\\x\\\x81", "D:\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(gbk::CutAtLastBackslash(c.in), c.out) << c.in;
}

TEST(GbkText, RemoveAllDropsEveryWholeOccurrence) {
  const std::string suffix = "   【执行中...】";
  ASSERT_EQ(suffix.size(), 16u);
  struct RemoveCase {
    std::string text;
    std::string what;
    std::string out;
  } cases[] = {
      {"abc" + suffix, suffix, "abc"},
      {"abc" + suffix + suffix, suffix, "abc"},
      {suffix + "x" + suffix + "y", suffix, "xy"},
      {"abc", suffix, "abc"},
      {"", suffix, ""},
      {"aaa", "aa", "a"},  // matches do not overlap
      // The match may not begin on a second byte: 0xB0 0xA1 holds "\xA1" as its second byte.
      {"\xB0\xA1\xA1\xBE", "\xA1\xBE", "\xB0\xA1"},
      {"\xB0\xA1\xBE", "\xA1\xBE", "\xB0\xA1\xBE"},
      {"x\x81", "\x81", "x"},
  };
  for (const RemoveCase& c : cases) EXPECT_EQ(gbk::RemoveAll(c.text, c.what), c.out) << c.text;
}

TEST(KernelPath, RewritesOnlyLeadingExactPrefixes) {
  struct PathCase {
    std::string path;
    std::string systemRoot;
    std::string out;
  } cases[] = {
      {"\\SystemRoot\\System32\\a.exe", "C:\\Windows", "C:\\Windows\\System32\\a.exe"},
      {"\\SystemRoot\\System32\\a.exe", "", "\\System32\\a.exe"},  // variable not set
      {"\\SystemRoot\\System32\\a.exe", "C:\\Windows\\", "C:\\Windows\\\\System32\\a.exe"},
      {"\\SystemRoot", "C:\\Windows", "C:\\Windows"},
      {"\\SystemRoo", "C:\\Windows", "\\SystemRoo"},
      {"\\systemroot\\System32\\a.exe", "C:\\Windows", "\\systemroot\\System32\\a.exe"},
      {"\\??\\C:\\Windows\\system32\\a.exe", "C:\\Windows", "C:\\Windows\\system32\\a.exe"},
      {"\\??\\", "", ""},
      {"C:\\x\\SystemRoot\\a.exe", "C:\\Windows", "C:\\x\\SystemRoot\\a.exe"},
      {"C:\\x\\??\\a.exe", "C:\\Windows", "C:\\x\\??\\a.exe"},
      // At most one rewrite: a "\??\" after "\SystemRoot" stays.
      {"\\SystemRoot\\??\\a", "R", "R\\??\\a"},
      {"", "C:\\Windows", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(RewriteKernelPath(c.path, c.systemRoot), c.out) << c.path;
}

}  // namespace
