// The bundle format on its own: what goes in comes out, and every damaged, truncated or
// unsafe bundle is refused before anything could be written from it.
#include "companions/bundle_format.h"

#include <gtest/gtest.h>

#include "tests/companions/bundle_bytes.h"

namespace {

using bundle::EntryType;
using bundle::Fault;

std::vector<Item> SampleTree() {
  std::string binary(70000, '\0');  // more than one read chunk, with zero bytes in it
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7 % 251);
  return {
      Folder("i18n"),
      Folder("i18n\\2052"),
      File("i18n\\2052\\urlbundle.xml.enc", "<urls/>"),
      File("Valo Tessary"),
      Folder("空文件夹"),
      Folder("中文目录"),
      File("中文目录\\腾讯测试.txt", "腾讯"),
      File("乗.bin", binary),  // 乗 is 81 5C in GBK: its second byte is a backslash
  };
}

Fault FaultOf(std::string bytes) {
  StringSource source(std::move(bytes));
  return bundle::ReadTable(source).fault;
}

TEST(BundleFormat, Crc32MatchesTheZipCheckValue) {
  EXPECT_EQ(bundle::Crc32(0, "123456789", 9), 0xCBF43926u);
  // Running over pieces gives the same as over the whole.
  EXPECT_EQ(bundle::Crc32(bundle::Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST(BundleFormat, RoundTripKeepsPathsTypesAndData) {
  const std::vector<Item> items = SampleTree();
  const std::string bytes = MakeBundle(items);
  StringSource source(bytes);
  const bundle::Table table = bundle::ReadTable(source);
  ASSERT_EQ(table.fault, Fault::kNone);
  ASSERT_EQ(table.entries.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bundle::Entry& e = table.entries[i];
    EXPECT_EQ(e.path, items[i].path);
    EXPECT_EQ(e.type, items[i].type);
    EXPECT_EQ(e.size, items[i].data.size());
    EXPECT_EQ(bytes.substr(e.offset, e.size), items[i].data) << e.path;
  }
  EXPECT_EQ(bytes.substr(0, 8), std::string("QARBNDL\x1A"));
}

TEST(BundleFormat, EmptyBundleIsValid) {
  StringSource source(MakeBundle({}));
  const bundle::Table table = bundle::ReadTable(source);
  EXPECT_EQ(table.fault, Fault::kNone);
  EXPECT_TRUE(table.entries.empty());
}

TEST(BundleFormat, EveryChangedByteAndEveryCutIsRefused) {
  const std::string good = MakeBundle({Folder("a"), File("a\\b.txt", "hello"), File("c")});
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    EXPECT_NE(FaultOf(bad), Fault::kNone) << "byte " << i;
  }
  for (std::size_t length = 0; length < good.size(); ++length) {
    EXPECT_NE(FaultOf(good.substr(0, length)), Fault::kNone) << "length " << length;
  }
}

TEST(BundleFormat, FaultsAreNamedByWhatIsWrong) {
  const std::string good = MakeBundle({File("a.txt", "data")});
  // Header 20 bytes, then the entry: type at 20, path length at 21, "a.txt" at 23, size at 28.
  auto patched = [&good](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  auto patchedLe = [&good](std::size_t at, std::uint32_t value) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(value >> (8 * i));
    return s;
  };
  // A table one byte over the limit, in a file long enough to hold it.
  std::string tooLarge = good.substr(0, 16);
  for (int i = 0; i < 4; ++i) {
    tooLarge.push_back(static_cast<char>((bundle::kMaxTableSize + 1) >> (8 * i)));
  }
  tooLarge.resize(bundle::kHeaderSize + bundle::kMaxTableSize + 1 + bundle::kChecksumSize);
  struct Case {
    const char* what;
    std::string bytes;
    Fault fault;
  };
  const Case cases[] = {
      {"empty file", "", Fault::kBadMagic},
      {"shorter than the magic", good.substr(0, 7), Fault::kBadMagic},
      {"other magic", patched(0, 'X'), Fault::kBadMagic},
      {"text file", "just some text, not a bundle at all", Fault::kBadMagic},
      {"version 2", patched(8, 2), Fault::kBadVersion},
      {"header alone", good.substr(0, 20), Fault::kTruncated},
      {"last byte cut", good.substr(0, good.size() - 1), Fault::kTruncated},
      {"table larger than the file", patched(19, 0x7F), Fault::kTruncated},
      {"one byte appended", good + "x", Fault::kSizes},
      {"unknown entry type", patched(20, 7), Fault::kTable},
      {"folder with data", patched(20, 1), Fault::kTable},
      {"one entry more than the table holds", patched(12, 2), Fault::kTable},
      {"data byte changed", patched(good.size() - 5, 'D'), Fault::kChecksum},
      {"checksum byte changed", patched(good.size() - 1, 0), Fault::kChecksum},
      {"more entries than the table could hold", patchedLe(12, 0xFFFFFFFFu), Fault::kTable},
      {"table too large for memory", tooLarge, Fault::kTooLarge},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultOf(c.bytes), c.fault) << c.what;
}

TEST(BundleFormat, SafePathRules) {
  struct Case {
    std::string path;
    bool safe;
  };
  const Case cases[] = {
      {"a.txt", true},
      {"i18n\\2052\\urlbundle.xml.enc", true},
      {"Valo Tessary", true},
      {".hidden", true},
      {"a..b\\c", true},
      {"中文目录\\腾讯测试.txt", true},
      {"乗", true},  // 81 5C: not a separator, so no empty component
      {"乗\\乗\\x", true},
      {"", false},
      {"..", false},
      {".", false},
      {"..\\evil.txt", false},
      {"a\\..\\..\\evil.txt", false},
      {"a\\.\\b", false},
      {"a\\..", false},
      {"\\evil.txt", false},  // rooted on the current drive
      {"\\\\server\\share\\x", false},
      {"C:\\evil.txt", false},
      {"C:evil.txt", false},        // drive-relative
      {"a\\b:stream", false},       // alternate data stream
      {"a/../../evil.txt", false},  // Windows takes "/" as a separator too
      {"a\\\\b", false},
      {"a\\", false},
      {"evil.txt.", false},  // Windows drops trailing dots and spaces
      {".. \\evil.txt", false},
      {"a\\b ", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {std::string("a\tb"), false},
      {std::string("a\0b", 3), false},
      {"abc\x81", false},  // a lead byte without its second byte
      // Device names, in any component, any case, with or without an extension.
      {"nul", false},
      {"NUL", false},
      {"nul.txt", false},
      {"Con.tar.gz", false},
      {"nul .txt", false},  // spaces before the extension are dropped too
      {"con  .x", false},
      {"a\\aux\\b.txt", false},
      {"prn.xml", false},
      {"com1", false},
      {"COM9.log", false},
      {"lpt1", false},
      {"a\\Lpt9", false},
      {"com0", true},
      {"com10", true},
      {"lpt", true},
      {"connect", true},
      {"nul_x", true},
      {"xnul.txt", true},
      {"a.nul", true},
      {" nul.txt", true},          // a leading space keeps it a plain name
      {"\xA3\xEE\xA3\xF5\xA3\xEC", true},  // full-width "nul"
  };
  for (const Case& c : cases) EXPECT_EQ(bundle::IsSafeEntryPath(c.path), c.safe) << c.path;
}

TEST(BundleFormat, UnsafeOrConflictingTablesAreRefusedWhole) {
  struct Case {
    const char* what;
    std::vector<Item> items;
    Fault fault;
  };
  const Case cases[] = {
      {"escape after a good file",
       {File("ok.txt", "x"), File("..\\evil.txt", "x")},
       Fault::kUnsafePath},
      {"absolute folder", {Folder("C:\\evil")}, Fault::kUnsafePath},
      {"same path twice", {File("a", "1"), File("a", "2")}, Fault::kConflict},
      {"same path in other case", {Folder("Dir"), Folder("dIR")}, Fault::kConflict},
      {"file used as a folder", {File("a", "1"), File("a\\b", "2")}, Fault::kConflict},
      {"file below a GBK-named file", {File("乗"), File("乗\\x")}, Fault::kConflict},
      {"folder then its files", {Folder("a"), File("a\\b"), Folder("a\\c")}, Fault::kNone},
      {"device name after a good file", {File("ok.txt", "x"), File("nul.txt", "x")},
       Fault::kUnsafePath},
      {"device name as a folder", {Folder("con"), File("con\\x.txt")}, Fault::kUnsafePath},
      // Full-width Latin, Greek, Cyrillic and Roman numerals have a case in GBK too.
      {"full-width letter in both cases", {File("\xA3\xC1"), File("\xA3\xE1")}, Fault::kConflict},
      {"Greek letter in both cases", {Folder("\xA6\xA1x"), Folder("\xA6\xC1X")}, Fault::kConflict},
      {"Cyrillic letter in both cases", {File("\xA7\xF1"), File("\xA7\xC1")}, Fault::kConflict},
      {"Cyrillic yo in both cases", {File("\xA7\xA7"), File("\xA7\xD7")}, Fault::kConflict},
      {"Roman numeral in both cases", {File("\xA2\xAA"), File("\xA2\xFA")}, Fault::kConflict},
      {"file below a full-width file in the other case",
       {File("\xA3\xE1"), File("\xA3\xC1\\x")},
       Fault::kConflict},
      {"two full-width letters", {File("\xA3\xC1"), File("\xA3\xC2")}, Fault::kNone},
      {"pinyin vowel and the ASCII letter", {File("\xA8\xA1"), File("a")}, Fault::kNone},
      {"full-width and ASCII letter", {File("\xA3\xC1"), File("A")}, Fault::kNone},
      {"second byte of a GBK character is no letter", {File("\x81" "a"), File("\x81" "A")},
       Fault::kNone},
  };
  for (const Case& c : cases) {
    StringSource source(MakeBundle(c.items));
    const bundle::Table table = bundle::ReadTable(source);
    EXPECT_EQ(table.fault, c.fault) << c.what;
    if (c.fault != Fault::kNone) {
      EXPECT_TRUE(table.entries.empty()) << c.what;
    }
  }
}

TEST(BundleFormat, WriterHoldsToTheDeclaredSizes) {
  const std::vector<bundle::Entry> entries = {{"a", EntryType::kFile, 3, 0}};
  {
    StringSink sink;
    bundle::Writer writer(sink);
    ASSERT_TRUE(writer.Begin(entries));
    EXPECT_FALSE(writer.WriteData("abcd", 4));  // more than declared
    EXPECT_FALSE(writer.Finish());
  }
  {
    StringSink sink;
    bundle::Writer writer(sink);
    ASSERT_TRUE(writer.Begin(entries));
    EXPECT_TRUE(writer.WriteData("ab", 2));
    EXPECT_FALSE(writer.Finish());  // one byte short
  }
  {
    StringSink sink;
    bundle::Writer writer(sink);
    EXPECT_FALSE(writer.WriteData("a", 1));  // nothing before the table
    ASSERT_TRUE(writer.Begin(entries));
    EXPECT_TRUE(writer.WriteData("abc", 3));
    EXPECT_TRUE(writer.Finish());
    EXPECT_FALSE(writer.WriteData("", 0));  // nothing after the checksum
    EXPECT_EQ(FaultOf(sink.bytes), Fault::kNone);
  }
  {
    // Never a table that a reader would refuse as too large.
    const std::string longPath(0xFFFF, 'p');
    std::vector<bundle::Entry> many;
    while (many.size() * (longPath.size() + 11) <= bundle::kMaxTableSize) {
      many.push_back({longPath, EntryType::kFolder, 0, 0});
    }
    StringSink sink;
    bundle::Writer writer(sink);
    EXPECT_FALSE(writer.Begin(many));
    EXPECT_TRUE(sink.bytes.empty());
  }
}

TEST(BundleFormat, FoldCaseMakesOneFormPerName) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"Valo Tessary", "VALO tessary", true},
      {"i18n\\2052", "I18N\\2052", true},
      {"\xA3\xC1\xA3\xDA", "\xA3\xE1\xA3\xFA", true},      // full-width A Z / a z
      {"\xA6\xA1\xA6\xB8", "\xA6\xC1\xA6\xD8", true},      // Greek alpha omega
      {"\xA7\xA1\xA7\xC1", "\xA7\xD1\xA7\xF1", true},      // Cyrillic a ya
      {"\xA2\xF1\xA2\xFA", "\xA2\xA1\xA2\xAA", true},      // Roman numerals 1 10
      {"\xA3\xC1", "A", false},
      {"\xA3\xC1", "\xA3\xC2", false},
      {"\xA2\xAB", "\xA2\xFB", false},  // past the small numerals
      {"\xA8\xA1", "a", false},          // pinyin a with macron has no capital in GBK
      {"\x81" "a", "\x81" "A", false},   // a second byte is no letter
      {"\x81\\a", "\x81\\A", true},   // 81 5C: the letter after it is one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bundle::FoldCase(c.a) == bundle::FoldCase(c.b), c.same) << c.a << " / " << c.b;
  }
}

}  // namespace
