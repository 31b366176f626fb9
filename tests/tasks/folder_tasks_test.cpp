// Tasks 1 and 2 on real folders. Task 1 works under the prefix's roaming application data,
// task 2 under a scratch folder that QQ's real INI file is made to name. The caption colours
// are read from the property store that stands in for the window (property_store.h), which
// keeps every write in order; folder_tasks_window_test.cpp reads them from the real window.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/folder_tasks.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "process/scoped_handle.h"
#include "tests/support/property_store.h"
#include "tests/tasks/qq_files.h"
#include "tests/tasks/scratch_tree.h"

namespace {

using Colours = std::vector<std::uint32_t>;

// One registry value of the current user, set for a test and put back as it was at the end.
class RegistryValue {
 public:
  RegistryValue(const char* key, const char* name, const std::string& value) : name_(name) {
    HKEY opened = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened);
    key_.Reset(opened);
    DWORD size = sizeof(saved_);
    had_ = RegQueryValueExA(key_.Get(), name, nullptr, &type_, saved_, &size) == ERROR_SUCCESS;
    size_ = size;
    RegSetValueExA(key_.Get(), name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  }
  ~RegistryValue() {
    if (had_) {
      RegSetValueExA(key_.Get(), name_, 0, type_, saved_, size_);
    } else {
      RegDeleteValueA(key_.Get(), name_);
    }
  }
  RegistryValue(const RegistryValue&) = delete;
  RegistryValue& operator=(const RegistryValue&) = delete;

 private:
  const char* name_;
  ScopedRegKey key_;
  bool had_ = false;
  DWORD type_ = 0;
  DWORD size_ = 0;
  BYTE saved_[2048] = {};
};

// Points the user's roaming application data at `folder`; at one that does not exist the
// shell gives none. The shell copies what it finds to "Shell Folders", so both are put back.
class AppDataAt {
 public:
  explicit AppDataAt(const std::string& folder)
      : userShellFolders_(kUserShellFolders, "AppData", folder),
        shellFolders_(kShellFolders, "AppData", folder) {}

 private:
  static constexpr char kUserShellFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static constexpr char kShellFolders[] =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  RegistryValue userShellFolders_;
  RegistryValue shellFolders_;
};

enum class Base { kAppData, kIniValue, kIniValueEndingInBackslash };

struct Member {
  const char* name;
  void (*routine)();
  kit::ControlId option;
  kit::ControlId otherOption;
  const char* targetName;
  Base base;
};

const Member kMembers[] = {
    {"Task1", RemoveAdvertisementFolder, 选择框EX1, 选择框EX2, "com.tencent.advertisement",
     Base::kAppData},
    {"Task2", RemoveQqShowFolder, 选择框EX2, 选择框EX1, "com.tencent.qqshow", Base::kIniValue},
    {"Task2IniValueEndsInBackslash", RemoveQqShowFolder, 选择框EX2, 选择框EX1, "com.tencent.qqshow",
     Base::kIniValueEndingInBackslash},
};

// Layouts under the folder that holds "Misc" (the target's grandparent); "@" is the target.
struct Case {
  const char* name;
  Layout before;
  Layout after;
  std::uint32_t colour;
};

const Case kCases[] = {
    {"DeepTreeWithDotNamesBecomesTheFile",
     {"d Misc", "d Misc\\@", "f Misc\\@\\a.txt", "f Misc\\@\\.profile", "d Misc\\@\\.cache",
      "f Misc\\@\\.cache\\.x", "d Misc\\@\\s1", "d Misc\\@\\s1\\s2", "d Misc\\@\\s1\\s2\\s3",
      "f Misc\\@\\s1\\s2\\s3\\deep.bin", "d Misc\\@\\s1\\..dots", "f Misc\\@\\s1\\..dots\\y",
      "f Misc\\other.txt"},
     {"d Misc", "e Misc\\@", "f Misc\\other.txt"},
     kGreen},
    {"NoFolderButItsParent", {"d Misc"}, {"d Misc", "e Misc\\@"}, kGreen},
    {"ParentMissing", {}, {}, kPinkRed},
    {"SecondRunChangesNothing", {"d Misc", "e Misc\\@"}, {"d Misc", "e Misc\\@"}, kGreen},
    {"WritableFileIsCutAndMadeReadOnly", {"d Misc", "f Misc\\@"}, {"d Misc", "e Misc\\@"}, kGreen},
    // The folder left at the target also gets the read-only attribute, which Wine does not
    // keep on folders, so it cannot be seen here.
    {"ReadOnlyFileInsideKeepsTheFolder",
     {"d Misc", "d Misc\\@", "f Misc\\@\\a.txt", "d Misc\\@\\gone", "f Misc\\@\\gone\\b.txt",
      "d Misc\\@\\keep", "f Misc\\@\\keep\\c.txt", "d Misc\\@\\keep\\inner",
      "r Misc\\@\\keep\\inner\\locked.dat"},
     {"d Misc", "d Misc\\@", "d Misc\\@\\keep", "d Misc\\@\\keep\\inner",
      "r Misc\\@\\keep\\inner\\locked.dat"},
     kPinkRed},
};

// The folder that holds "Misc", the target's parent, for the member's base: under the
// roaming folder, or under a base in `scratch` that `ini` names.
std::string MiscHolder(const Member& member, IniFile& ini, const TempFolder& scratch) {
  if (member.base == Base::kAppData) return AppDataFolder() + "\\Tencent\\QQ";
  const std::string base = scratch.Path() + "\\base";
  const char* end = member.base == Base::kIniValueEndingInBackslash ? "\\" : "";
  ini.Write("[UserDataSet]\r\nUserDataSavePath=" + base + end + "\r\n");
  return base + "\\All Users\\QQ";
}

class FolderReplacement : public testing::TestWithParam<std::tuple<Member, Case>> {};

TEST_P(FolderReplacement, LeavesTheTargetAndTellsTheTruth) {
  const auto& [member, c] = GetParam();
  IniFile ini;
  const TempFolder scratch("folder_tasks_腾讯");
  const std::string holder = MiscHolder(member, ini, scratch);
  const MadeFolder made(holder);
  const RemovedAtEnd misc(holder + "\\Misc");
  Plant(holder, Expand(c.before, member.targetName));
  property_store::Reset();

  RunOnWorkerThread(member.routine);

  EXPECT_EQ(Snapshot(holder), Expand(c.after, member.targetName));
  EXPECT_EQ(property_store::ColourWrites(member.option), (Colours{kGrey, c.colour}));
  EXPECT_EQ(kit::GetProperty(member.option, kit::kCaptionColour), c.colour);
  EXPECT_EQ(property_store::ColourWrites(member.otherOption), Colours());
}

INSTANTIATE_TEST_SUITE_P(Members, FolderReplacement,
                         testing::Combine(testing::ValuesIn(kMembers), testing::ValuesIn(kCases)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" +
                                  std::get<1>(test.param).name;
                         });

// A second name (hard link) of a writable file outside QQ's folders stands at the target. The
// name is replaced by an empty read-only file of its own; the file outside keeps its bytes and
// its attributes.
class SecondNameAtTheTarget : public testing::TestWithParam<Member> {};

TEST_P(SecondNameAtTheTarget, BecomesAFileOfItsOwn) {
  const Member& member = GetParam();
  IniFile ini;
  const TempFolder scratch("folder_tasks_second_name");
  const std::string holder = MiscHolder(member, ini, scratch);
  const MadeFolder made(holder);
  const RemovedAtEnd misc(holder + "\\Misc");
  Plant(holder, {"d Misc"});
  Plant(scratch.Path(), {"d outside", "f outside\\file"});
  const std::string outside = scratch.Path() + "\\outside";
  const std::string target = holder + "\\Misc\\" + member.targetName;
  ASSERT_TRUE(CreateHardLinkA(target.c_str(), (outside + "\\file").c_str(), nullptr));
  ASSERT_EQ(NameCount(target), 2u);
  const Layout before = SnapshotWithBytes(outside);
  property_store::Reset();

  RunOnWorkerThread(member.routine);

  EXPECT_EQ(SnapshotWithBytes(outside), before);
  EXPECT_EQ(Snapshot(holder), Expand({"d Misc", "e Misc\\@"}, member.targetName));
  EXPECT_EQ(NameCount(target), 1u);
  EXPECT_EQ(property_store::ColourWrites(member.option), (Colours{kGrey, kGreen}));
}

INSTANTIATE_TEST_SUITE_P(Members, SecondNameAtTheTarget, testing::ValuesIn(kMembers),
                         [](const auto& test) { return std::string(test.param.name); });

// A symbolic link stands at the target, made natively by the scratch fixture (Wine cannot make
// one) as scratch\links\<row>\<base>\...\<target>, pointing to scratch\links\<row>\outside: a
// folder with two files, or a file. Wine opens what a link points to even when asked for the
// link itself, so the link cannot be proved and removed there; what Wine shows is the link
// left alone, nothing behind it touched, and pink-red. On Windows the link would go as a link
// and the empty read-only file stand in its place, green.
struct LinkCase {
  const char* row;
  void (*routine)();
  kit::ControlId option;
  Base base;
  const char* target;  // under the base folder
};

const LinkCase kLinkCases[] = {
    {"task1-folder", RemoveAdvertisementFolder, 选择框EX1, Base::kAppData,
     "Tencent\\QQ\\Misc\\com.tencent.advertisement"},
    {"task1-file", RemoveAdvertisementFolder, 选择框EX1, Base::kAppData,
     "Tencent\\QQ\\Misc\\com.tencent.advertisement"},
    {"task2-folder", RemoveQqShowFolder, 选择框EX2, Base::kIniValue,
     "All Users\\QQ\\Misc\\com.tencent.qqshow"},
    {"task2-file", RemoveQqShowFolder, 选择框EX2, Base::kIniValue,
     "All Users\\QQ\\Misc\\com.tencent.qqshow"},
};

class LinkAtTheTarget : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtTheTarget, IsLeftAloneWithWhatItPointsTo) {
  const LinkCase& c = GetParam();
  const std::string row = OwnFolder() + "\\scratch\\links\\" + c.row;
  const bool appData = c.base == Base::kAppData;
  const std::string base = row + (appData ? "\\appdata" : "\\base");
  const std::string target = base + "\\" + c.target;
  const DWORD attributes = GetFileAttributesA(target.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the scratch fixture makes " << target;
  const bool toFolder = std::string_view(c.row).ends_with("folder");
  ASSERT_EQ(attributes & FILE_ATTRIBUTE_REPARSE_POINT,
            toFolder ? FILE_ATTRIBUTE_REPARSE_POINT : 0u);
  IniFile ini;
  std::optional<AppDataAt> appDataAt;
  if (appData) {
    appDataAt.emplace(base);
  } else {
    ini.Write("[UserDataSet]\r\nUserDataSavePath=" + base + "\r\n");
  }
  const Layout before = SnapshotWithBytes(row);
  const std::string kept = toFolder ? "f outside\\a.txt = kept\n" : "f outside = kept\r\nbytes";
  ASSERT_NE(std::find(before.begin(), before.end(), kept), before.end()) << kept;
  property_store::Reset();

  RunOnWorkerThread(c.routine);

  EXPECT_EQ(SnapshotWithBytes(row), before);
  EXPECT_EQ(property_store::ColourWrites(c.option), (Colours{kGrey, kPinkRed}));
}

INSTANTIATE_TEST_SUITE_P(Rows, LinkAtTheTarget, testing::ValuesIn(kLinkCases),
                         [](const auto& test) {
                           std::string name = test.param.row;
                           name.erase(name.find('-'), 1);
                           return name;
                         });

// Where the base folder is empty, the relative path alone would aim at the current folder
// (task 1) or the current drive's root (task 2). Folders planted there must stay untouched.
const char kDriveRootTarget[] = "C:\\All Users\\QQ\\Misc\\com.tencent.qqshow";
const Layout kPlanted = {"d Tencent", "d Tencent\\QQ", "d Tencent\\QQ\\Misc",
                         "d Tencent\\QQ\\Misc\\com.tencent.advertisement",
                         "f Tencent\\QQ\\Misc\\com.tencent.advertisement\\keep.txt"};

void ExpectNothingTouched(void (*routine)(), kit::ControlId option, const std::string& cwd) {
  const MadeFolder driveRoot(kDriveRootTarget);
  Plant(kDriveRootTarget, {"f keep.txt"});
  Plant(cwd, kPlanted);
  const Layout rootBefore = Snapshot("C:\\All Users");
  const Layout cwdBefore = Snapshot(cwd);
  const CurrentFolder current(cwd);
  property_store::Reset();

  RunOnWorkerThread(routine);

  EXPECT_EQ(Snapshot("C:\\All Users"), rootBefore);
  EXPECT_EQ(Snapshot(cwd), cwdBefore);
  EXPECT_EQ(property_store::ColourWrites(option), (Colours{kGrey, kPinkRed}));
}

struct IniCase {
  const char* name;
  const char* content;  // nullptr: no INI file; "{base}" stands for a real folder
};

const IniCase kIniCases[] = {
    {"IniFileMissing", nullptr},
    {"SectionMissing", "[UserData]\r\nUserDataSavePath={base}\r\n"},
    {"KeyMissing", "[UserDataSet]\r\nUserDataPath={base}\r\n"},
    {"ValueEmpty", "[UserDataSet]\r\nUserDataSavePath=\r\n[Other]\r\nUserDataSavePath={base}\r\n"},
};

class EmptyIniBase : public testing::TestWithParam<IniCase> {};

TEST_P(EmptyIniBase, TouchesNothingAndEndsPinkRed) {
  IniFile ini;
  const TempFolder scratch("folder_tasks_empty");
  const std::string base = scratch.Path() + "\\base";
  Plant(scratch.Path(),
        {"d cwd", "d base", "d base\\All Users", "d base\\All Users\\QQ",
         "d base\\All Users\\QQ\\Misc", "d base\\All Users\\QQ\\Misc\\com.tencent.qqshow",
         "f base\\All Users\\QQ\\Misc\\com.tencent.qqshow\\keep.txt"});
  if (const char* content = GetParam().content) {
    std::string text = content;
    const std::size_t at = text.find("{base}");
    if (at != std::string::npos) text.replace(at, 6, base);
    ini.Write(text);
  } else {
    ini.Write(std::nullopt);
  }
  const Layout baseBefore = Snapshot(base);

  ExpectNothingTouched(RemoveQqShowFolder, 选择框EX2, scratch.Path() + "\\cwd");
  EXPECT_EQ(Snapshot(base), baseBefore);
}

INSTANTIATE_TEST_SUITE_P(Ini, EmptyIniBase, testing::ValuesIn(kIniCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(EmptyAppDataBase, TouchesNothingAndEndsPinkRed) {
  const AppDataAt missing("C:\\no such folder\\AppData");
  char folder[MAX_PATH] = "";
  ASSERT_FALSE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE))
      << "the shell still gives " << folder;
  const TempFolder scratch("folder_tasks_empty");
  Plant(scratch.Path(), {"d cwd"});

  ExpectNothingTouched(RemoveAdvertisementFolder, 选择框EX1, scratch.Path() + "\\cwd");
}

// The check behind the end colour, on each kind of thing that can stand at a target.
enum class Thing { kFile, kFolder, kNothing };

struct TruthCase {
  const char* name;
  Thing thing;
  const char* bytes;
  DWORD attributes;
  bool emptyReadOnly;
};

const TruthCase kTruthCases[] = {
    {"EmptyReadOnly", Thing::kFile, "", FILE_ATTRIBUTE_READONLY, true},
    {"EmptyReadOnlyArchive", Thing::kFile, "", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
     true},
    {"EmptyWritable", Thing::kFile, "", FILE_ATTRIBUTE_NORMAL, false},
    {"ReadOnlyWithBytes", Thing::kFile, "x", FILE_ATTRIBUTE_READONLY, false},
    {"EmptyReadOnlyHidden", Thing::kFile, "", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
     false},
    {"EmptyReadOnlySystem", Thing::kFile, "", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM,
     false},
    {"Folder", Thing::kFolder, "", FILE_ATTRIBUTE_READONLY, false},
    {"Nothing", Thing::kNothing, "", 0, false},
};

class EndColourCheck : public testing::TestWithParam<TruthCase> {};

TEST_P(EndColourCheck, AcceptsOnlyAnEmptyReadOnlyFile) {
  const TruthCase& c = GetParam();
  const TempFolder scratch("end_colour");
  const std::string path = scratch.Path() + "\\target";
  if (c.thing == Thing::kFolder) {
    Plant(scratch.Path(), {"d target"});
  } else if (c.thing == Thing::kFile) {
    Plant(scratch.Path(), {*c.bytes ? "f target" : "z target"});
  }
  if (c.thing != Thing::kNothing) {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
  }
  EXPECT_EQ(IsEmptyReadOnlyFile(path), c.emptyReadOnly);
}

INSTANTIATE_TEST_SUITE_P(Targets, EndColourCheck, testing::ValuesIn(kTruthCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
