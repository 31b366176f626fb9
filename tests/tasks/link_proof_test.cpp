// Which reparse points the file routines treat as links, and how they read and compare final
// paths. Wine can make neither placeholders nor volumes without a drive letter, so these rules
// are shown here, over the tags and paths Windows gives.
#include "app/link_proof.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Attribute bits with their Windows values: 0x10 is FILE_ATTRIBUTE_DIRECTORY, and 0x20 is
// FILE_ATTRIBUTE_ARCHIVE, which the rows use to mark a plain file.
constexpr std::uint32_t kFolder = 0x10;
constexpr std::uint32_t kFile = 0x20;
constexpr std::uint32_t kReparse = kReparsePointAttribute;

// One entry's attributes and reparse tag, with whether HandledAsLink must treat that entry as a
// link.
struct TagCase {
  const char* name;
  std::uint32_t attributes;
  std::optional<std::uint32_t> tag;  // empty: it could not be read
  bool link;
};

// A tag counts as a link when its name-surrogate bit 0x20000000 is set. The 0xA and 0x2 tags have
// it and the 0x9 and 0x8 tags do not. The cloud variants differ from 0x9000001A only in the
// 0x0000F000 digit (1, 7, F), which leaves that bit clear. An unreadable tag and the reserved tag
// 0 are both expected to count as links.
const TagCase kTagCases[] = {
    {"SymbolicLink", kFolder | kReparse, 0xA000000C, true},
    {"SymbolicLinkToAFile", kFile | kReparse, 0xA000000C, true},
    {"Junction", kFolder | kReparse, 0xA0000003, true},
    {"WslSymbolicLink", kFile | kReparse, 0xA000001D, true},
    {"UnknownNameSurrogate", kFile | kReparse, 0x20000123, true},
    {"CloudFolder", kFolder | kReparse, 0x9000001A, false},
    {"CloudFile", kFile | kReparse, 0x9000001A, false},
    {"CloudVariant1", kFolder | kReparse, 0x9000101A, false},
    {"CloudVariant7", kFolder | kReparse, 0x9000701A, false},
    {"CloudVariantF", kFile | kReparse, 0x9000F01A, false},
    {"Deduplicated", kFile | kReparse, 0x80000013, false},
    {"Compressed", kFile | kReparse, 0x80000017, false},
    {"AppExecLink", kFile | kReparse, 0x8000001B, false},
    {"UnknownTag", kFolder | kReparse, 0x00001234, false},
    {"TagNotReadable", kFolder | kReparse, std::nullopt, true},
    {"TagNotReadableOnAFile", kFile | kReparse, std::nullopt, true},
    {"ReservedZeroTag", kFolder | kReparse, 0, true},
    // Without the attribute, whatever stands in the tag's place is not a tag.
    {"PlainFolderWithALinkTag", kFolder, 0xA000000C, false},
    {"PlainFileWithoutTag", kFile, std::nullopt, false},
};

TEST(HandledAsLink, OnlyNameSurrogatesAndUnreadableTagsAreLinks) {
  for (const TagCase& c : kTagCases) {
    EXPECT_EQ(HandledAsLink(c.attributes, c.tag), c.link) << c.name;
  }
}

// The check behind the folder tasks' end colour, over what a target can show: synced by
// OneDrive, the empty read-only file carries the cloud tag and is still the result.
constexpr std::uint32_t kReadOnly = 0x1;
// Further attribute bits with their Windows values for offline, pinned and recall on data access.
// The placeholder rows carry them to show that none of them stops an entry from counting.
constexpr std::uint32_t kOffline = 0x1000;
constexpr std::uint32_t kPinned = 0x80000;
constexpr std::uint32_t kRecallOnDataAccess = 0x400000;

struct EmptyFileCase {
  const char* name;
  std::uint32_t attributes;
  std::optional<std::uint32_t> tag;  // empty: none, or it could not be read
  std::uint64_t size;
  bool emptyReadOnly;
};

// An entry counts only when it is read-only, zero bytes long, and not hidden, system or a folder.
// If it is a reparse point, it must also have a readable nonzero tag without the name-surrogate
// bit. FourGigabytes is 4294967296 bytes, whose low 32 bits are all zero, so it comes out
// non-empty only when the whole 64-bit size is looked at. WritableCloudPlaceholder shows that the
// cloud tag does not replace the read-only bit.
const EmptyFileCase kEmptyFileCases[] = {
    {"PlainEmptyReadOnly", kReadOnly, std::nullopt, 0, true},
    {"WineArchiveBit", kReadOnly | kFile, std::nullopt, 0, true},
    {"CloudPlaceholder", kReadOnly | kFile | kReparse, 0x9000001A, 0, true},
    {"CloudPlaceholderPinned", kReadOnly | kReparse | kPinned, 0x9000601A, 0, true},
    {"CloudPlaceholderNotDownloaded", kReadOnly | kReparse | kOffline | kRecallOnDataAccess,
     0x9000001A, 0, true},
    {"Deduplicated", kReadOnly | kReparse, 0x80000013, 0, true},
    {"Compressed", kReadOnly | kReparse, 0x80000017, 0, true},
    {"SymbolicLink", kReadOnly | kReparse, 0xA000000C, 0, false},
    {"Junction", kReadOnly | kReparse | kFolder, 0xA0000003, 0, false},
    {"TagNotReadable", kReadOnly | kReparse, std::nullopt, 0, false},
    {"ReservedZeroTag", kReadOnly | kReparse, 0, 0, false},
    {"Writable", kFile, std::nullopt, 0, false},
    {"WritableCloudPlaceholder", kReparse, 0x9000001A, 0, false},
    {"CloudPlaceholderWithBytes", kReadOnly | kReparse, 0x9000001A, 1, false},
    {"OneByte", kReadOnly, std::nullopt, 1, false},
    {"FourGigabytes", kReadOnly, std::nullopt, std::uint64_t{1} << 32, false},
    {"Hidden", kReadOnly | 0x2, std::nullopt, 0, false},
    {"System", kReadOnly | 0x4, std::nullopt, 0, false},
    {"Folder", kReadOnly | kFolder, std::nullopt, 0, false},
    {"CloudFolder", kReadOnly | kFolder | kReparse, 0x9000001A, 0, false},
};

TEST(IsEmptyReadOnlyEntry, PlaceholdersCountAndLinksDoNot) {
  for (const EmptyFileCase& c : kEmptyFileCases) {
    EXPECT_EQ(IsEmptyReadOnlyEntry(c.attributes, c.tag, c.size), c.emptyReadOnly) << c.name;
  }
}

// 0x20000000 alone is a link, while 0xDFFFFFFF, with every other bit set, is not. So the
// name-surrogate bit is the only one the answer depends on.
TEST(IsLinkTag, IsTheNameSurrogateBit) {
  for (const std::uint32_t tag : {0xA000000Cu, 0xA0000003u, 0xA000001Du, 0x20000000u}) {
    EXPECT_TRUE(IsLinkTag(tag)) << std::hex << tag;
  }
  for (const std::uint32_t tag :
       {0x9000001Au, 0x9000F01Au, 0x80000013u, 0x80000017u, 0x8000001Bu, 0xDFFFFFFFu, 0u}) {
    EXPECT_FALSE(IsLinkTag(tag)) << std::hex << tag;
  }
}

// A final path as the system call counted it, zeros included, with the path expected after
// cleaning.
struct CleanCase {
  const char* name;
  std::wstring counted;  // the characters the call said it returned
  std::wstring path;     // empty: no path
};

// Zeros at the end are cut off however many there are: VistaCountsTheZero counts 27 characters and
// keeps the 26 of the path. A zero with other characters after it, or zeros alone, give no path at
// all.
const CleanCase kCleanCases[] = {
    {"Plain", L"\\Device\\HarddiskVolume3\\QQ\\Misc", L"\\Device\\HarddiskVolume3\\QQ\\Misc"},
    {"VistaCountsTheZero", std::wstring(L"\\Device\\HarddiskVolume3\\QQ\0", 27),
     L"\\Device\\HarddiskVolume3\\QQ"},
    {"SeveralZeros", std::wstring(L"\\Device\\Mup\\s\\q\0\0", 18), L"\\Device\\Mup\\s\\q"},
    {"VolumeRoot", L"\\Device\\HarddiskVolume5\\", L"\\Device\\HarddiskVolume5\\"},
    {"ZeroInside", std::wstring(L"\\Device\\A\0\\B", 12), L""},
    {"ZeroInsideAndAtTheEnd", std::wstring(L"\\Device\\A\0\\B\0", 13), L""},
    {"OnlyZeros", std::wstring(L"\0\0", 2), L""},
    {"Nothing", L"", L""},
};

TEST(CleanFinalPath, DropsCountedZerosAndRefusesZerosInside) {
  for (const CleanCase& c : kCleanCases) {
    EXPECT_EQ(std::wstring(CleanFinalPath(c.counted)), c.path) << c.name;
  }
}

struct JoinCase {
  const char* name;
  const wchar_t* folder;
  const wchar_t* entry;
  const wchar_t* path;  // empty: no path
};

// A folder that already ends in a backslash, as at a volume root, gets no second one. An empty
// folder or name, a dot name, or a name holding either slash gives no path, so a result always
// names one entry directly inside the folder.
const JoinCase kJoinCases[] = {
    {"InAFolder", L"\\Device\\HarddiskVolume3\\Tencent\\QQ\\Misc", L"com.tencent.advertisement",
     L"\\Device\\HarddiskVolume3\\Tencent\\QQ\\Misc\\com.tencent.advertisement"},
    {"AtAVolumeRoot", L"\\Device\\HarddiskVolume5\\", L"x", L"\\Device\\HarddiskVolume5\\x"},
    {"ChineseName", L"\\Device\\HarddiskVolume3\\QQ", L"\u817e\u8baf",
     L"\\Device\\HarddiskVolume3\\QQ\\\u817e\u8baf"},
    {"NoFolder", L"", L"x", L""},
    {"NoName", L"\\Device\\HarddiskVolume3", L"", L""},
    {"Dot", L"\\Device\\HarddiskVolume3", L".", L""},
    {"DotDot", L"\\Device\\HarddiskVolume3", L"..", L""},
    {"NameWithBackslash", L"\\Device\\HarddiskVolume3", L"a\\b", L""},
    {"NameWithSlash", L"\\Device\\HarddiskVolume3", L"a/b", L""},
};

TEST(JoinFinalPath, JoinsOneEntrysNameToItsFolder) {
  for (const JoinCase& c : kJoinCases) {
    EXPECT_EQ(JoinFinalPath(c.folder, c.entry), c.path) << c.name;
  }
}

// The comparison is exact: letter case, the volume, or one extra trailing zero makes two paths
// differ. An empty path matches nothing, not even another empty path.
TEST(SameFinalPath, ComparesExactlyAndNeverMatchesNothing) {
  const std::wstring path = L"\\Device\\HarddiskVolume3\\QQ\\Misc\\com.tencent.qqshow";
  EXPECT_TRUE(SameFinalPath(path, path));
  EXPECT_FALSE(SameFinalPath(L"", L""));
  EXPECT_FALSE(SameFinalPath(path, L""));
  EXPECT_FALSE(SameFinalPath(path, L"\\Device\\HarddiskVolume3\\QQ\\Misc\\COM.TENCENT.QQSHOW"));
  EXPECT_FALSE(SameFinalPath(path, L"\\Device\\HarddiskVolume4\\QQ\\Misc\\com.tencent.qqshow"));
  EXPECT_FALSE(SameFinalPath(path, path + L'\0'));
}

}  // namespace
