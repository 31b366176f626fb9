// DeleteFolderTree, WriteEmptyFile and SetEntryAttributes on real folders: a scratch folder
// under the temporary folder, a drive letter on a scratch folder, and Unix symbolic links in a
// tree and at the paths handed over; the drive letter and the links are made natively by the
// scratch fixture.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <utility>

#include "app/routines.h"
#include "process/scoped_handle.h"
#include "tests/support/patched_import.h"
#include "tests/tasks/scratch_tree.h"

namespace {

// Letter and folders as the scratch fixture makes them.
const char kScratchDrive[] = "T:";
std::string FixtureFolder() { return OwnFolder() + "\\scratch"; }

struct DeleteCase {
  const char* name;
  Layout before;       // under the scratch root; the folder handed over is "tree"
  const char* prefix;  // put before the folder's path
  bool removed;
  Layout after;
};

const DeleteCase kDeleteCases[] = {
    {"DeepTreeWithDotAndHiddenEntries",
     {"d tree", "f tree\\a.txt", "f tree\\.profile", "d tree\\.cache", "f tree\\.cache\\.x",
      "d tree\\..dots", "d tree\\s1", "d tree\\s1\\s2", "d tree\\s1\\s2\\s3",
      "f tree\\s1\\s2\\s3\\deep.bin", "h tree\\s1\\hidden.dat", "z tree\\s1\\empty",
      "d tree\\s1\\emptyfolder", "d treetop", "f treetop\\kept.txt", "f tree.txt"},
     "",
     true,
     {"d treetop", "f treetop\\kept.txt", "f tree.txt"}},
    {"LeadingSpacesPassedOver",
     {"d tree", "f tree\\a.txt", "d tree\\b", "f tree\\b\\c.txt"},
     "   ",
     true,
     {}},
    {"EmptyFolder", {"d tree"}, "", true, {}},
    {"ReadOnlyFileKeepsItselfAndItsFoldersUnchanged",
     {"d tree", "f tree\\a.txt", "d tree\\gone", "f tree\\gone\\b.txt", "d tree\\keep",
      "f tree\\keep\\c.txt", "d tree\\keep\\inner", "r tree\\keep\\inner\\locked.dat",
      "d tree\\keep\\inner\\empty"},
     "",
     false,
     {"d tree", "d tree\\keep", "d tree\\keep\\inner", "r tree\\keep\\inner\\locked.dat"}},
    {"PathNamesAFile", {"f tree"}, "", false, {"f tree"}},
    {"PathMissing", {"d other"}, "", false, {"d other"}},
};

class DeleteFolderTreeCases : public testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteFolderTreeCases, DeletesWhatCanBeDeleted) {
  const DeleteCase& c = GetParam();
  const TempFolder scratch("delete_tree");
  const std::string& root = scratch.Path();
  Plant(root, c.before);
  EXPECT_EQ(DeleteFolderTree(c.prefix + root + "\\tree"), c.removed);
  EXPECT_EQ(Snapshot(root), Expand(c.after, ""));
}

INSTANTIATE_TEST_SUITE_P(Trees, DeleteFolderTreeCases, testing::ValuesIn(kDeleteCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A drive letter on a scratch folder stands in for a real drive, so that a broken guard
// would empty only the scratch folder.
TEST(DeleteFolderTree, RefusesEmptyPathsAndDriveRoots) {
  const std::string drive = kScratchDrive;  // "T:": trees below are planted as "T:\\..."
  const std::string root = drive + "\\";
  ASSERT_NE(GetFileAttributesA(root.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the scratch fixture maps " << drive;
  const RemovedAtEnd here(root + "here");
  const RemovedAtEnd rootFile(root + "root.txt");
  Plant(drive, {"f root.txt", "d here", "f here\\a.txt", "d here\\b", "f here\\b\\c.txt"});
  const Layout before = Snapshot(drive);
  ASSERT_EQ(before.size(), 5u);
  const CurrentFolder inside(root + "here");

  for (const std::string& path : {std::string(), std::string("   "), drive, root, "  " + root,
                                  std::string("t:"), std::string("t:\\")}) {
    EXPECT_FALSE(DeleteFolderTree(path)) << "\"" << path << "\"";
    EXPECT_EQ(Snapshot(drive), before) << "\"" << path << "\"";
  }
}

// The fixture's tree holds two links to a folder outside it, one a level down and relative. Wine
// cannot remove a link to a folder that has files (it fails), so only the survival of what the
// links point to is asserted, not the links' removal.
TEST(DeleteFolderTree, NeverFollowsALinkInsideTheTree) {
  const std::string fixture = FixtureFolder();
  const DWORD link = GetFileAttributesA((fixture + "\\tree\\folder-link").c_str());
  ASSERT_NE(link, INVALID_FILE_ATTRIBUTES) << "the scratch fixture makes " << fixture;
  ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
  const Layout outside = Snapshot(fixture + "\\outside");
  ASSERT_EQ(outside, Expand({"d sub", "f a.txt", "f sub\\b.txt"}, ""));

  DeleteFolderTree(fixture + "\\tree");

  EXPECT_EQ(Snapshot(fixture + "\\outside"), outside);
  EXPECT_EQ(GetFileAttributesA((fixture + "\\tree\\c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((fixture + "\\tree\\inner\\d.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// Listings of folders, watched at the moment DeleteFolderTree asks for them, whether by a
// search on a path or through a handle of the folder: the call is passed on after the watcher
// has had its look.
class ListingWatch {
 public:
  virtual ~ListingWatch() = default;
  // Before a folder is listed; `folder` as the system spells it.
  virtual void BeforeListing(const std::string& folder) { (void)folder; }
  // Whether the reparse-point bit is to be dropped from what the listing shows.
  virtual bool HidesReparsePoints() const { return false; }

  // Calls DeleteFolderTree on `path` with the watch in place.
  bool DeleteTree(const std::string& path) {
    watch_ = this;
    const PatchedImport findFirst("kernel32.dll", "FindFirstFileA",
                                  reinterpret_cast<void*>(&FindFirst));
    const PatchedImport findNext("kernel32.dll", "FindNextFileA",
                                 reinterpret_cast<void*>(&FindNext));
    const PatchedImport byHandle("kernel32.dll", "GetFileInformationByHandleEx",
                                 reinterpret_cast<void*>(&ByHandle));
    findFirst_ = findFirst.Original<decltype(findFirst_)>();
    findNext_ = findNext.Original<decltype(findNext_)>();
    byHandle_ = byHandle.Original<decltype(byHandle_)>();
    // The routines list in one of these two ways; at least one must be caught.
    EXPECT_TRUE(findFirst.Installed() || byHandle.Installed());
    const bool removed = DeleteFolderTree(path);
    watch_ = nullptr;
    return removed;
  }

 private:
  static HANDLE WINAPI FindFirst(LPCSTR pattern, LPWIN32_FIND_DATAA found) {
    std::string folder = pattern;
    folder.erase(folder.find_last_of('\\'));
    watch_->BeforeListing(folder);
    const HANDLE search = findFirst_(pattern, found);
    if (search != INVALID_HANDLE_VALUE && watch_->HidesReparsePoints()) {
      found->dwFileAttributes &= ~FILE_ATTRIBUTE_REPARSE_POINT;
    }
    return search;
  }

  static BOOL WINAPI FindNext(HANDLE search, LPWIN32_FIND_DATAA found) {
    const BOOL more = findNext_(search, found);
    if (more && watch_->HidesReparsePoints()) {
      found->dwFileAttributes &= ~FILE_ATTRIBUTE_REPARSE_POINT;
    }
    return more;
  }

  // The listing classes; their records agree with FILE_FULL_DIR_INFO up to the attributes.
  static BOOL WINAPI ByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                              DWORD size) {
    const bool listing = kind == FileIdBothDirectoryInfo ||
                         kind == FileIdBothDirectoryRestartInfo || kind == FileFullDirectoryInfo ||
                         kind == FileFullDirectoryRestartInfo;
    if (!listing) return byHandle_(handle, kind, info, size);
    char folder[MAX_PATH * 2] = "";
    const DWORD length = GetFinalPathNameByHandleA(handle, folder, sizeof folder, 0);
    const std::string path(folder, length < sizeof folder ? length : 0);
    watch_->BeforeListing(path.starts_with("\\\\?\\") ? path.substr(4) : path);
    const BOOL listed = byHandle_(handle, kind, info, size);
    if (listed && watch_->HidesReparsePoints()) {
      auto* record = static_cast<BYTE*>(info);
      for (;;) {
        auto* entry = reinterpret_cast<FILE_FULL_DIR_INFO*>(record);
        entry->FileAttributes &= ~FILE_ATTRIBUTE_REPARSE_POINT;
        if (entry->NextEntryOffset == 0) break;
        record += entry->NextEntryOffset;
      }
    }
    return listed;
  }

  static inline ListingWatch* watch_ = nullptr;
  static inline decltype(&FindFirstFileA) findFirst_ = nullptr;
  static inline decltype(&FindNextFileA) findNext_ = nullptr;
  static inline decltype(&GetFileInformationByHandleEx) byHandle_ = nullptr;
};

// At each listing, tries to rename the folder being listed and each folder above it up to the
// tree's own, each moved back at once where that worked. Held while they are worked on, none
// of them can be renamed, replaced by a link or deleted meanwhile.
class RenameAttempts : public ListingWatch {
 public:
  explicit RenameAttempts(std::string tree) : tree_(std::move(tree)) {}
  void BeforeListing(const std::string& folder) override {
    if (folder.size() < tree_.size() ||
        lstrcmpiA(folder.substr(0, tree_.size()).c_str(), tree_.c_str()) != 0 ||
        (folder.size() > tree_.size() && folder[tree_.size()] != '\\')) {
      return;
    }
    const std::string below = folder.substr(tree_.size());
    listed.insert(below);
    for (std::string relative = below;; relative.erase(relative.find_last_of('\\'))) {
      const std::string path = tree_ + relative;
      if (MoveFileA(path.c_str(), (path + "~").c_str())) {
        renamed.insert(relative);
        MoveFileA((path + "~").c_str(), path.c_str());
      }
      if (relative.empty()) break;
    }
  }

  std::set<std::string> listed;   // below the tree, "" for the tree itself
  std::set<std::string> renamed;  // the same

 private:
  std::string tree_;
};

TEST(DeleteFolderTree, HoldsEachFolderWhileItIsWorkedOn) {
  const TempFolder scratch("held_tree");
  const std::string tree = scratch.Path() + "\\tree";
  Plant(scratch.Path(), {"d tree", "f tree\\a.txt", "d tree\\s1", "f tree\\s1\\b.txt",
                         "d tree\\s1\\s2", "f tree\\s1\\s2\\c.txt", "d tree\\t1"});
  RenameAttempts attempts(tree);

  EXPECT_TRUE(attempts.DeleteTree(tree));

  EXPECT_EQ(attempts.listed, (std::set<std::string>{"", "\\s1", "\\s1\\s2", "\\t1"}));
  EXPECT_EQ(attempts.renamed, std::set<std::string>());
  EXPECT_EQ(Snapshot(scratch.Path()), Layout());
}

// A folder listed as a folder, with a link standing in its place by the time it is entered: the
// listing is made to hide that the entry is a reparse point. The fixture's row "swap" holds
// tree\link, pointing to outside, and tree\c.txt. What the link points to must stay whole.
class HiddenReparsePoints : public ListingWatch {
  bool HidesReparsePoints() const override { return true; }
};

TEST(DeleteFolderTree, NeverEntersALinkSwappedInAfterTheListing) {
  const std::string row = FixtureFolder() + "\\links\\swap";
  const DWORD link = GetFileAttributesA((row + "\\tree\\link").c_str());
  ASSERT_NE(link, INVALID_FILE_ATTRIBUTES) << "the scratch fixture makes " << row;
  ASSERT_TRUE(link & FILE_ATTRIBUTE_REPARSE_POINT);
  const Layout outside = SnapshotWithBytes(row + "\\outside");
  ASSERT_EQ(Snapshot(row + "\\outside"), Expand({"d sub", "f a.txt", "f sub\\b.txt"}, ""));
  HiddenReparsePoints hidden;

  hidden.DeleteTree(row + "\\tree");

  EXPECT_EQ(SnapshotWithBytes(row + "\\outside"), outside);
  EXPECT_EQ(GetFileAttributesA((row + "\\tree\\c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A link standing at the very path a routine is given, made natively by the scratch fixture as
// links\<row>\link, pointing to links\<row>\outside. Wine opens what a link points to even
// when asked for the link itself, so no routine can prove a link there and remove it; what it
// shows is the link left alone, false, and nothing behind it listed, deleted, created, cut or
// given attributes. On Windows the link would go as a link and the result be true.
enum class Routine { kDeleteFolderTree, kWriteEmptyFile, kSetEntryAttributes };

struct LinkCase {
  const char* row;
  Routine routine;
  Layout fixture;  // the row's folder as Wine shows it; a link to a file looks like a file
};

const Layout kFolderLink = {"d outside", "d outside\\sub", "f outside\\a.txt",
                            "f outside\\sub\\b.txt", "l link"};
const Layout kEmptyFolderLink = {"d outside", "l link"};
const Layout kFileLink = {"f link", "f outside"};
const Layout kDanglingLink = {};  // Wine lists no link whose target is missing

// Each row, with what acting through its link would do there.
const LinkCase kLinkCases[] = {
    {"delete-folder", Routine::kDeleteFolderTree, kFolderLink},      // empty it, remove it
    {"delete-empty", Routine::kDeleteFolderTree, kEmptyFolderLink},  // remove it
    {"write-empty", Routine::kWriteEmptyFile, kEmptyFolderLink},     // remove it, unproved
    {"write-file", Routine::kWriteEmptyFile, kFileLink},             // cut it to zero
    {"write-dangling", Routine::kWriteEmptyFile, kDanglingLink},     // create it
    {"attributes-file", Routine::kSetEntryAttributes, kFileLink},    // make it read-only
};

bool RunRoutine(Routine routine, const std::string& path) {
  switch (routine) {
    case Routine::kDeleteFolderTree:
      return DeleteFolderTree(path);
    case Routine::kWriteEmptyFile:
      return WriteEmptyFile(path);
    case Routine::kSetEntryAttributes:
      return SetEntryAttributes(path, FILE_ATTRIBUTE_READONLY);
  }
  return false;
}

class LinkAtThePath : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkAtThePath, IsNeverActedThrough) {
  const LinkCase& c = GetParam();
  const std::string row = FixtureFolder() + "\\links\\" + c.row;
  ASSERT_NE(GetFileAttributesA(row.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the scratch fixture makes " << row;
  ASSERT_EQ(Snapshot(row), c.fixture);
  const Layout before = SnapshotWithBytes(row);

  EXPECT_FALSE(RunRoutine(c.routine, row + "\\link"));
  EXPECT_EQ(SnapshotWithBytes(row), before);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkAtThePath, testing::ValuesIn(kLinkCases), [](const auto& test) {
  std::string name = test.param.row;
  name.erase(name.find('-'), 1);
  return name;
});

// A second name (hard link) of a file outside the folder stands at the path. It is no
// reparse point, so no link proof sees it; cutting it or changing its attributes would change
// the file outside. Writing replaces the name with a file of its own, where the name may go.
struct SecondNameCase {
  const char* name;
  Routine routine;
  const char* outside;  // the layout line of the file that the second name shares
  bool result;
  const char* after;  // the layout line at the path afterwards
  unsigned names;     // the names the file at the path then has
};

const SecondNameCase kSecondNameCases[] = {
    {"WriteReplacesTheName", Routine::kWriteEmptyFile, "f outside\\file", true, "z x", 1},
    {"WriteLeavesAReadOnlyName", Routine::kWriteEmptyFile, "r outside\\file", false, "r x", 2},
    {"AttributesAreNotSet", Routine::kSetEntryAttributes, "f outside\\file", false, "f x", 2},
};

class SecondNameAtThePath : public testing::TestWithParam<SecondNameCase> {};

TEST_P(SecondNameAtThePath, LeavesTheFileOutsideAsItWas) {
  const SecondNameCase& c = GetParam();
  const TempFolder scratch("second_name");
  const std::string& root = scratch.Path();
  Plant(root, {"d outside", c.outside, "d tree"});
  const std::string outside = root + "\\outside";
  const std::string path = root + "\\tree\\x";
  ASSERT_TRUE(CreateHardLinkA(path.c_str(), (outside + "\\file").c_str(), nullptr));
  ASSERT_EQ(NameCount(path), 2u);
  const Layout before = SnapshotWithBytes(outside);

  EXPECT_EQ(RunRoutine(c.routine, path), c.result);
  EXPECT_EQ(SnapshotWithBytes(outside), before);
  EXPECT_EQ(Snapshot(root + "\\tree"), Layout{c.after});
  EXPECT_EQ(NameCount(path), c.names);
}

INSTANTIATE_TEST_SUITE_P(HardLinks, SecondNameAtThePath, testing::ValuesIn(kSecondNameCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct WriteCase {
  const char* name;
  Layout before;  // under the scratch root; the path handed over is "x" unless empty
  bool emptyPath;
  bool written;
  Layout after;
};

const WriteCase kWriteCases[] = {
    {"EmptyPath", {"f x"}, true, false, {"f x"}},
    {"NewFile", {}, false, true, {"z x"}},
    {"FileWithBytesIsCutToZero", {"f x"}, false, true, {"z x"}},
    {"FolderHoldsTheName", {"d x", "f x\\a.txt"}, false, false, {"d x", "f x\\a.txt"}},
    {"ReadOnlyFileIsLeft", {"r x"}, false, false, {"r x"}},
    {"HiddenFileIsLeft", {"h x"}, false, false, {"h x"}},
};

class WriteEmptyFileCases : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteEmptyFileCases, MakesTheEmptyFileOrNothing) {
  const WriteCase& c = GetParam();
  const TempFolder scratch("write_empty");
  const std::string& root = scratch.Path();
  Plant(root, c.before);
  EXPECT_EQ(WriteEmptyFile(c.emptyPath ? std::string() : root + "\\x"), c.written);
  EXPECT_EQ(Snapshot(root), Expand(c.after, ""));
}

INSTANTIATE_TEST_SUITE_P(Paths, WriteEmptyFileCases, testing::ValuesIn(kWriteCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(WriteEmptyFile, CreatesNoFolders) {
  const TempFolder scratch("write_empty");
  EXPECT_FALSE(WriteEmptyFile(scratch.Path() + "\\missing\\x"));
  EXPECT_EQ(Snapshot(scratch.Path()), Layout());
}

// No sharing: a file that another handle holds open is left as it is.
TEST(WriteEmptyFile, LeavesAFileThatIsOpenElsewhere) {
  const TempFolder scratch("write_empty");
  const std::string& root = scratch.Path();
  Plant(root, {"f x"});
  {
    ScopedFileHandle held(CreateFileA((root + "\\x").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(WriteEmptyFile(root + "\\x"));
  }
  EXPECT_EQ(Snapshot(root), Layout{"f x"});
}

}  // namespace
