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
      {"GBK letters are not case folded", {File("\xA3\xC1"), File("\xA3\xE1")}, Fault::kNone},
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
}

}  // namespace
