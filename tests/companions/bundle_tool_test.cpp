// The bundle tool ".NET.xml" run as a real process on real files: round trips, refusals that
// write nothing, and packs that fail or are killed midway without harming the old bundle.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "process/scoped_handle.h"
#include "tests/companions/bundle_bytes.h"
#include "tests/companions/test_files.h"

namespace {

std::string ToolPath() { return FromTestFolder(DIST_FROM_TEST "/.NET.xml"); }

ScopedHandle StartTool(const std::vector<std::string>& args, const std::string& folder,
                       HANDLE errors) {
  std::string command = "\".NET.xml\"";
  for (const std::string& a : args) command += " \"" + a + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = errors;
  si.hStdError = errors;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(ToolPath().c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, folder.c_str(), &si, &pi)) {
    return ScopedHandle();
  }
  CloseHandle(pi.hThread);
  return ScopedHandle(pi.hProcess);
}

struct ToolRun {
  DWORD exitCode = 999;
  std::string output;  // stdout and stderr together
};

// Runs the tool to its end with `folder` as its current directory.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& folder) {
  char temp[MAX_PATH], outputPath[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  GetTempFileNameA(temp, "out", 0, outputPath);
  ToolRun run;
  {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    ScopedFileHandle output(CreateFileA(outputPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ScopedHandle process = StartTool(args, folder, output.Get());
    if (process && WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.Get(), &run.exitCode);
    }
  }
  run.output = ReadBytes(outputPath);
  DeleteFileA(outputPath);
  return run;
}

// A failure says why in exactly one line.
void ExpectOneLine(const ToolRun& run) {
  EXPECT_EQ(run.output.find(".NET.xml: "), 0u) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed) % 256);
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof(digits), "%02X", c);
    out += digits;
  }
  return out;
}

// Sets the file's length without writing its bytes, so a huge file costs no disk space.
bool Extend(const std::string& path, std::uint64_t length) {
  ScopedFileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(length);
  return f && SetFilePointerEx(f.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(f.Get());
}

// Files and folders below the scratch folder's `name`, the GBK names and empty ones included.
void MakeSampleTree(const Scratch& s, const std::string& name) {
  const std::string root = s / name;
  for (const char* folder : {"", "\\i18n", "\\i18n\\2052", "\\空文件夹", "\\a", "\\a\\b",
                             "\\a\\b\\c", "\\中文目录", "\\有 空格"}) {
    CreateDirectoryA((root + folder).c_str(), nullptr);
  }
  WriteBytes(root + "\\i18n\\2052\\urlbundle.xml.enc", "encrypted urls");
  WriteBytes(root + "\\Valo Tessary", "");
  WriteBytes(root + "\\中文目录\\腾讯测试.txt", "腾讯");
  WriteBytes(root + "\\乗.bin", Pattern(200000, 1));  // 乗: 81 5C in GBK
  WriteBytes(root + "\\有 空格\\空.txt", "");
}

TEST(BundleTool, RoundTripKeepsTheWholeTree) {
  Scratch s("bundle_round_trip");
  MakeSampleTree(s, "src");
  const Tree source = ListTree(s / "src");
  ASSERT_EQ(source.size(), 13u);  // 8 folders, 5 files

  const ToolRun pack = RunTool({s / "src", s / "Bundle.rdb"}, s.Path());
  ASSERT_EQ(pack.exitCode, 0u) << pack.output;
  EXPECT_EQ(pack.output, "");

  // Into a folder that does not exist yet.
  const ToolRun unpack = RunTool({s / "Bundle.rdb", s / "out"}, s.Path());
  ASSERT_EQ(unpack.exitCode, 0u) << unpack.output;
  EXPECT_EQ(ListTree(s / "out"), source);
  EXPECT_EQ(ReadBytes(s / "out\\i18n\\2052\\urlbundle.xml.enc"), "encrypted urls");

  // Packing the unpacked tree again gives the very same bytes.
  ASSERT_EQ(RunTool({s / "out", s / "again.rdb"}, s.Path()).exitCode, 0u);
  EXPECT_EQ(ReadBytes(s / "again.rdb"), ReadBytes(s / "Bundle.rdb"));

  // Relative paths count from the current folder; unpacking over an existing tree overwrites.
  WriteBytes(s / "out\\Valo Tessary", "changed");
  ASSERT_EQ(RunTool({"Bundle.rdb", "out"}, s.Path()).exitCode, 0u);
  EXPECT_EQ(ListTree(s / "out"), source);
}

TEST(BundleTool, EmptyFolderPacksAndUnpacks) {
  Scratch s("bundle_empty");
  CreateDirectoryA((s / "empty").c_str(), nullptr);
  ASSERT_EQ(RunTool({s / "empty", s / "e.rdb"}, s.Path()).exitCode, 0u);
  ASSERT_EQ(RunTool({s / "e.rdb", s / "out"}, s.Path()).exitCode, 0u);
  EXPECT_TRUE(Exists(s / "out"));
  EXPECT_TRUE(ListTree(s / "out").empty());
}

TEST(BundleTool, PackReplacesTheOldBundleAndLeavesNoTemporaryFile) {
  Scratch s("bundle_replace");
  MakeSampleTree(s, "old");
  CreateDirectoryA((s / "new").c_str(), nullptr);
  WriteBytes(s / "new\\only.txt", "new contents");
  CreateDirectoryA((s / "bundles").c_str(), nullptr);

  ASSERT_EQ(RunTool({s / "old", s / "bundles\\Bundle.rdb"}, s.Path()).exitCode, 0u);
  ASSERT_EQ(RunTool({s / "new", s / "bundles\\Bundle.rdb"}, s.Path()).exitCode, 0u);
  EXPECT_EQ(ListTree(s / "bundles").size(), 1u);  // the bundle alone

  ASSERT_EQ(RunTool({s / "bundles\\Bundle.rdb", s / "out"}, s.Path()).exitCode, 0u);
  EXPECT_EQ(ListTree(s / "out"), ListTree(s / "new"));
}

TEST(BundleTool, InvalidBundlesAreRefusedWithNothingWritten) {
  Scratch s("bundle_invalid");
  MakeSampleTree(s, "src");
  ASSERT_EQ(RunTool({s / "src", s / "good.rdb"}, s.Path()).exitCode, 0u);
  const std::string good = ReadBytes(s / "good.rdb");
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x20);
  std::string otherVersion = good;
  otherVersion[8] = 9;
  // One name twice, as the file system sees it: full-width Ａ and ａ.
  const std::string caseTwins =
      MakeBundle({File("ok.txt", "ok"), File("\xA3\xC1.txt", "1"), File("\xA3\xE1.txt", "2")});
  // A header whose table would not fit in memory, in a (sparse) file long enough to hold it.
  std::string hugeTable = good.substr(0, 16);
  for (char c : {'\x00', '\x00', '\x00', '\x50'}) hugeTable.push_back(c);

  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no such file
    std::size_t size;
    DWORD exitCode;
    std::uint64_t length = 0;  // when set, the file is extended to this length
  };
  const Case cases[] = {
      {"one byte changed", flipped.data(), flipped.size(), 2},
      {"last 100 bytes cut", good.data(), good.size() - 100, 2},
      {"cut inside the table", good.data(), 60, 2},
      {"unknown version", otherVersion.data(), otherVersion.size(), 2},
      {"text file", "<xml>not a bundle</xml>", 23, 2},
      {"empty file", "", 0, 2},
      {"missing file", nullptr, 0, 3},
      {"one name in two cases", caseTwins.data(), caseTwins.size(), 2},
      {"table too large for memory", hugeTable.data(), hugeTable.size(), 2, 0x50000000u + 24},
  };
  int row = 0;
  for (const Case& c : cases) {
    const std::string bundle = s / ("bad" + std::to_string(row) + ".rdb");
    if (c.bytes) WriteBytes(bundle, std::string(c.bytes, c.size));
    if (c.length) {
      ASSERT_TRUE(Extend(bundle, c.length)) << c.what;
    }
    // Once into a folder that does not exist yet, once into one that exists and is empty.
    const std::string absent = s / ("absent" + std::to_string(row));
    const std::string present = s / ("present" + std::to_string(row));
    CreateDirectoryA(present.c_str(), nullptr);
    for (const std::string& target : {absent, present}) {
      const ToolRun run = RunTool({bundle, target}, s.Path());
      EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
      ExpectOneLine(run);
    }
    EXPECT_FALSE(Exists(absent)) << c.what;
    EXPECT_TRUE(ListTree(present).empty()) << c.what;
    ++row;
  }
}

TEST(BundleTool, EscapingEntryPathsAreRefusedWithNothingWritten) {
  Scratch s("bundle_escape");
  const std::string absolute = s / "evil_abs.txt";
  const std::string drive = s.Path().substr(0, 2);  // "C:"
  const std::string unsafe[] = {
      "..\\evil.txt", "sub\\..\\..\\evil.txt", "sub/../../evil.txt", "\\evil_root.txt",
      absolute,       drive + "evil_rel.txt",  ".\\..\\evil.txt",    "sub\\\\evil.txt",
      "..",
      // Device names: Wine opens the device for the last component, so nothing would fail.
      "nul.txt",      "NUL",                   "Nul .txt",           "con\\x.txt",
      "sub\\nul",
  };
  const std::string landing[] = {s / "evil.txt", absolute, s / "evil_rel.txt",
                                 drive + "\\evil_root.txt"};
  int row = 0;
  for (const std::string& path : unsafe) {
    const std::string bundle = s / ("escape" + std::to_string(row) + ".rdb");
    WriteBytes(bundle, MakeBundle({File("ok.txt", "ok"), Folder("sub"), File(path, "evil")}));
    const std::string target = s / ("out" + std::to_string(row));
    CreateDirectoryA(target.c_str(), nullptr);
    const ToolRun run = RunTool({bundle, target}, s.Path());
    EXPECT_EQ(run.exitCode, 2u) << path;
    ExpectOneLine(run);
    EXPECT_TRUE(ListTree(target).empty()) << path;  // not even the good entries before it
    for (const std::string& p : landing) EXPECT_FALSE(Exists(p)) << path << " -> " << p;
    ++row;
  }
}

// The name under which the file system also finds a file called `longName`: the short name
// it gives one in an otherwise empty folder (Wine's own form, "ABCDEF~1.TXT" on NTFS).
std::string ShortNameOf(const Scratch& s, const std::string& longName) {
  const std::string folder = s / "short_name_probe";
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteBytes(folder + "\\" + longName, "");
  char shortPath[MAX_PATH] = "";
  GetShortPathNameA((folder + "\\" + longName).c_str(), shortPath, MAX_PATH);
  RemoveTree(folder);
  const std::string path(shortPath);
  return path.substr(path.rfind('\\') + 1);
}

// What a bundle of `items` unpacks into: each entry, and every folder above one.
Tree TreeOf(const std::vector<Item>& items) {
  Tree t;
  for (const Item& item : items) {
    for (std::size_t i = item.path.find('\\'); i != std::string::npos;
         i = item.path.find('\\', i + 1)) {
      t[item.path.substr(0, i)] = "folder";
    }
    t[item.path] = item.type == bundle::EntryType::kFolder ? "folder" : "file:" + item.data;
  }
  return t;
}

// A long name and its short name are one file on disk. A bundle that holds both is refused
// before a byte of it is written, and all the unpack made is gone again: into a new folder,
// and into one that held files before, which keep their contents even where the bundle has
// an entry for them.
TEST(BundleTool, EntriesThatAreOneFileOnDiskAreRefused) {
  Scratch s("bundle_alias");
  const std::string longName = "ABCDEFGHIJ.txt";
  const std::string shortName = ShortNameOf(s, longName);
  ASSERT_NE(shortName, longName);
  ASSERT_NE(shortName.find('~'), std::string::npos) << shortName;
  // Entries before the pair: new folders, folders made only for a file, a file that was there.
  const std::vector<Item> before = {Folder("sub"), File("sub\\a.txt", "a"),
                                    File("deep\\er\\b.txt", "b"), File("keep.txt", "after"),
                                    File("old\\new\\c.txt", "c")};

  struct Case {
    const char* what;
    std::vector<Item> pair;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"a file and its short name", {File(longName, "1"), File(shortName, "2")}, 2},
      {"a folder and its short name", {Folder(longName), Folder(shortName)}, 2},
      {"a file below a folder's short name",
       {Folder(longName), File(longName + "\\x.txt", "1"), File(shortName + "\\y.txt", "2")},
       2},
      {"a file below a file's short name", {File(longName, "1"), File(shortName + "\\x.txt")}, 2},
      {"a folder of the short name below a folder of the long name",
       {File(longName + "\\x.txt", "1"), Folder(shortName + "\\sub")},
       2},
      // A name of the short form comes first and is a name of its own; the long name gets a
      // short name that differs.
      {"the short name first", {File(shortName, "1"), File(longName, "2")}, 0},
      {"two long names alike", {File(longName, "1"), File("ABCDEFGHIK.txt", "2")}, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    std::vector<Item> items = before;
    items.insert(items.end(), c.pair.begin(), c.pair.end());
    const std::string bundle = s / ("alias" + std::to_string(row) + ".rdb");
    ASSERT_TRUE(WriteBytes(bundle, MakeBundle(items)));

    const std::string absent = s / ("absent" + std::to_string(row));
    const std::string present = s / ("present" + std::to_string(row));
    CreateDirectoryA(present.c_str(), nullptr);
    CreateDirectoryA((present + "\\old").c_str(), nullptr);
    WriteBytes(present + "\\old\\x.txt", "before");
    WriteBytes(present + "\\keep.txt", "before");
    const Tree presentBefore = ListTree(present);

    for (const std::string& target : {absent, present}) {
      const ToolRun run = RunTool({bundle, target}, s.Path());
      EXPECT_EQ(run.exitCode, c.exitCode) << c.what << " into " << target << ": " << run.output;
      if (c.exitCode != 0) {
        ExpectOneLine(run);
        EXPECT_NE(run.output.find(shortName), std::string::npos) << run.output;
      }
    }
    if (c.exitCode == 0) {
      Tree expected = TreeOf(items);
      EXPECT_EQ(ListTree(absent), expected) << c.what;
      expected["old\\x.txt"] = "file:before";
      EXPECT_EQ(ListTree(present), expected) << c.what;
    } else {
      EXPECT_FALSE(Exists(absent)) << c.what;
      EXPECT_EQ(ListTree(present), presentBefore) << c.what;
    }
    ++row;
  }
}

// An unpack that cannot write a file that was there (held open by another program) fails
// before it changes any such file, and removes the folders and files it made before that.
TEST(BundleTool, UnpackThatFailsRemovesWhatItMade) {
  Scratch s("bundle_unpack_fails");
  ASSERT_TRUE(WriteBytes(s / "b.rdb", MakeBundle({Folder("sub"), File("sub\\a.txt", "a"),
                                                  File("old\\x.txt", "after"),
                                                  File("deep\\er\\b.txt", "b"),
                                                  File("keep.txt", "after")})));
  const std::string target = s / "out";
  CreateDirectoryA(target.c_str(), nullptr);
  CreateDirectoryA((target + "\\old").c_str(), nullptr);
  WriteBytes(target + "\\old\\x.txt", "before");
  WriteBytes(target + "\\keep.txt", "before");
  const Tree before = ListTree(target);
  {
    ScopedFileHandle lock(CreateFileA((target + "\\keep.txt").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    const ToolRun run = RunTool({s / "b.rdb", target}, s.Path());
    EXPECT_EQ(run.exitCode, 3u);
    ExpectOneLine(run);
    EXPECT_NE(run.output.find("keep.txt"), std::string::npos) << run.output;
  }
  EXPECT_EQ(ListTree(target), before);
}

TEST(BundleTool, PackThatFailsMidwayLeavesTheOldBundleWhole) {
  Scratch s("bundle_pack_fails");
  MakeSampleTree(s, "old");
  CreateDirectoryA((s / "bundles").c_str(), nullptr);
  const std::string bundle = s / "bundles\\Bundle.rdb";
  ASSERT_EQ(RunTool({s / "old", bundle}, s.Path()).exitCode, 0u);
  const std::string before = ReadBytes(bundle);

  // "b.txt" is held open without sharing, so the tool fails after it has written "a.bin".
  CreateDirectoryA((s / "new").c_str(), nullptr);
  WriteBytes(s / "new\\a.bin", Pattern(1 << 20, 2));
  WriteBytes(s / "new\\b.txt", "locked");
  WriteBytes(s / "new\\c.txt", "after");
  {
    ScopedFileHandle lock(CreateFileA((s / "new\\b.txt").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    const ToolRun run = RunTool({s / "new", bundle}, s.Path());
    EXPECT_EQ(run.exitCode, 3u);
    ExpectOneLine(run);
    EXPECT_NE(run.output.find("b.txt"), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadBytes(bundle), before);
  EXPECT_EQ(ListTree(s / "bundles").size(), 1u);  // the temporary file is gone

  // A bundle path that cannot be replaced (a folder) or whose folder is missing.
  CreateDirectoryA((s / "bundles\\folder.rdb").c_str(), nullptr);
  for (const std::string& target : {s / "bundles\\folder.rdb", s / "missing\\Bundle.rdb"}) {
    const ToolRun run = RunTool({s / "old", target}, s.Path());
    EXPECT_EQ(run.exitCode, 3u) << target;
    ExpectOneLine(run);
  }
  EXPECT_TRUE(ListTree(s / "bundles\\folder.rdb").empty());
  EXPECT_EQ(ListTree(s / "bundles").size(), 2u);  // the bundle and the folder, nothing more
  EXPECT_FALSE(Exists(s / "missing"));
}

TEST(BundleTool, KilledPackLeavesTheOldBundleWhole) {
  Scratch s("bundle_pack_killed");
  MakeSampleTree(s, "old");
  CreateDirectoryA((s / "bundles").c_str(), nullptr);
  const std::string bundle = s / "bundles\\Bundle.rdb";
  ASSERT_EQ(RunTool({s / "old", bundle}, s.Path()).exitCode, 0u);
  const std::string before = ReadBytes(bundle);

  CreateDirectoryA((s / "big").c_str(), nullptr);
  const std::string block = Pattern(1 << 20, 3);
  {
    ScopedFileHandle big(CreateFileA((s / "big\\big.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    for (int i = 0; i < 128; ++i) WriteFile(big.Get(), block.data(), block.size(), &put, nullptr);
  }

  ScopedHandle tool = StartTool({s / "big", bundle}, s.Path(), nullptr);
  ASSERT_TRUE(tool);
  // Killed as soon as its temporary file beside the bundle holds data.
  bool midway = false;
  for (int i = 0; i < 30000 && !midway; ++i) {
    WIN32_FIND_DATAA d;
    ScopedFind find(FindFirstFileA((s / "bundles\\*.tmp").c_str(), &d));
    midway = find && d.nFileSizeLow > 0;
    if (!midway) Sleep(1);
  }
  ASSERT_TRUE(midway);
  ASSERT_TRUE(TerminateProcess(tool.Get(), 77));
  WaitForSingleObject(tool.Get(), 10000);
  DWORD code = 0;
  GetExitCodeProcess(tool.Get(), &code);
  ASSERT_EQ(code, 77u) << "the pack ended before it could be killed";

  EXPECT_EQ(ReadBytes(bundle), before);
  ASSERT_EQ(RunTool({bundle, s / "out"}, s.Path()).exitCode, 0u);
  EXPECT_EQ(ListTree(s / "out"), ListTree(s / "old"));

  // The ended pack left its temporary file; the next pack clears it even when it fails itself.
  ASSERT_EQ(ListTree(s / "bundles").size(), 2u);
  CreateDirectoryA((s / "locked").c_str(), nullptr);
  WriteBytes(s / "locked\\b.txt", "locked");
  {
    ScopedFileHandle lock(CreateFileA((s / "locked\\b.txt").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_EQ(RunTool({s / "locked", bundle}, s.Path()).exitCode, 3u);
  }
  EXPECT_EQ(ReadBytes(bundle), before);
  EXPECT_EQ(ListTree(s / "bundles").size(), 1u);  // the bundle alone
}

// A junction or symbolic link is neither written through nor packed from; the fixture's links
// all point to "outside". Under Wine only links to folders can be shown (as reparse points).
TEST(BundleTool, LinksAreRefusedWithNothingWritten) {
  const std::string root = FromTestFolder("links");
  const std::string bundle = root + "\\bundles\\links.rdb";
  const std::string packed = root + "\\bundles\\Bundle.rdb";
  ASSERT_EQ(ListTree(root + "\\outside").size(), 3u) << "the link fixture is missing";
  // Each entry would land outside through one of the links, after a harmless first entry.
  const std::string through = "sub\\inner\\relative-link";
  ASSERT_TRUE(WriteBytes(bundle, MakeBundle({
                                     File("new.txt", "new"),
                                     File("a.txt", "overwritten"),
                                     Folder("folder-link"),
                                     File("folder-link\\a.txt", "overwritten"),
                                     File("folder-link\\new.txt", "new"),
                                     Folder("sub"),
                                     Folder("sub\\inner"),
                                     Folder(through),
                                     Folder(through + "\\sub"),
                                     File(through + "\\sub\\b.txt", "overwritten"),
                                 })));
  const Tree before = ListTree(root);

  struct Case {
    const char* what;
    std::string from, to;
  };
  const Case cases[] = {
      {"unpack into a folder holding a link", bundle, root + "\\unpack_holds"},
      {"unpack into a folder holding a link deeper down", bundle, root + "\\unpack_deep"},
      {"unpack into a link", bundle, root + "\\unpack_is_link"},
      {"pack of a folder holding a link", root + "\\pack_holds", packed},
      {"pack of a folder holding a link deeper down", root + "\\pack_deep", packed},
      {"pack of a link", root + "\\pack_is_link", packed},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunTool({c.from, c.to}, root);
    EXPECT_EQ(run.exitCode, 3u) << c.what;
    ExpectOneLine(run);
    EXPECT_NE(run.output.find("link"), std::string::npos) << run.output;
    EXPECT_EQ(ListTree(root), before) << c.what;  // no bundle, no temporary file, nothing new
  }
}

// The tool's case fold against the system's own mapping (file-system rules, not linguistic
// ones), over every character that code page 936 has: two names are one exactly when both agree.
TEST(BundleTool, CaseFoldMatchesTheSystemForEveryGbkCharacter) {
  std::map<std::wstring, std::string> foldOfSystem;
  std::map<std::string, std::wstring> systemOfFold;
  int letters = 0;
  auto check = [&](const std::string& bytes) {
    wchar_t wide[4];
    const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), wide, 4);
    if (n <= 0) return;
    wchar_t upper[8];
    const int m = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide, n, upper, 8);
    ASSERT_GT(m, 0);
    const std::wstring system(upper, m);
    const std::string fold = bundle::FoldCase(bytes);
    if (system != std::wstring(wide, n)) ++letters;
    EXPECT_EQ(foldOfSystem.emplace(system, fold).first->second, fold)
        << "the system takes this and an earlier character as one name: " << Hex(bytes);
    EXPECT_TRUE(systemOfFold.emplace(fold, system).first->second == system)
        << "the fold takes this and an earlier character as one name: " << Hex(bytes);
  };
  for (int c = 0x20; c < 0x7F; ++c) check(std::string(1, static_cast<char>(c)));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      check({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  EXPECT_GT(foldOfSystem.size(), 20000u);
  EXPECT_GE(letters, 26 + 26 + 24 + 33 + 10);  // the small letters, at the least
}

TEST(BundleTool, WrongArgumentCountsAreRefused) {
  Scratch s("bundle_usage");
  const std::vector<std::string> cases[] = {{}, {s.Path()}, {s.Path(), s / "a.rdb", s / "b"}};
  for (const auto& args : cases) {
    const ToolRun run = RunTool(args, s.Path());
    EXPECT_EQ(run.exitCode, 1u) << args.size();
    ExpectOneLine(run);
  }
  EXPECT_TRUE(ListTree(s.Path()).empty());
}

TEST(BundleTool, ConfigurationFileLiesBesideTheTool) {
  const std::string tool = ToolPath();
  EXPECT_TRUE(Exists(tool));
  EXPECT_TRUE(Exists(tool.substr(0, tool.rfind('\\')) + "\\RDB.exe.config"));
}

}  // namespace
