// Task 3 on a real QQ folder in the prefix, with the real bundle tool, or with a fixture tool
// where the tool has to misbehave. The tool under test is laid beside this program as
// ".NET.xml", as it lies beside the program itself.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/routines.h"
#include "app/strip_ad_bundle.h"
#include "app/ui/main_window.h"
#include "process/process.h"
#include "process/scoped_handle.h"
#include "tests/support/property_store.h"
#include "tests/tasks/scratch_tree.h"

namespace {

using Colours = std::vector<std::uint32_t>;

const std::string kCaption = "去掉聊天窗口左下角广告(通常为文字连接)";
const std::string kSuffix = "   【执行中...】";
const char kPlugin[] = "\\Plugin\\Com.Tencent.Advertisement";

// What the advertisement bundle holds before the task; the URL file and a marker with bytes.
const Layout kOriginal = {"d i18n",           "d i18n\\2052",  "f i18n\\2052\\urlbundle.xml.enc",
                          "f i18n\\2052\\strings.xml", "d res", "f res\\banner.png",
                          "z res\\empty.dat", "d res\\none", "f Valo Tessary"};
// ...and what the packed bundle must hold afterwards.
const Layout kStripped = {"d i18n", "d i18n\\2052", "d res", "d res\\none", "f i18n\\2052\\strings.xml",
                          "f res\\banner.png", "z Valo Tessary", "z res\\empty.dat"};

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs the real tool (kept beside this program as "bundle_tool.exe") and waits for it.
DWORD RunRealTool(const std::string& first, const std::string& second) {
  const std::string tool = OwnFolder() + "\\bundle_tool.exe";
  std::string command = "\"" + tool + "\" \"" + first + "\" \"" + second + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(tool.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return 999;
  }
  ScopedHandle process(pi.hProcess), thread(pi.hThread);
  WaitForSingleObject(process.Get(), 60000);
  DWORD code = 999;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

// What a bundle holds, unpacked by the real tool into a folder of its own.
Layout Contents(const std::string& bundle) {
  const TempFolder out("bundle_contents");
  const std::string folder = out.Path() + "\\x";
  CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_EQ(RunRealTool(bundle, folder), 0u) << bundle;
  return Snapshot(folder);
}

// Which tool stands beside this program as ".NET.xml" for a test, and how it behaves.
enum class Tool {
  kReal, kMissing, kHang, kFail, kNothing, kSlow, kUnpackPart, kPackFails, kPackPart, kPackHangs,
  kPackSpawns, kPackHeld, kPackKillsParent, kPackHeldDone
};

// The ids of the ".NET.xml" processes started from beside this program. Only ours: other tests
// may run a ".NET.xml" of their own meanwhile.
std::vector<DWORD> ToolsRunning() {
  const std::string beside = OwnFolder() + "\\.NET.xml";
  std::vector<DWORD> ids;
  ScopedSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32First(snapshot.Get(), &entry); ok;
       ok = Process32Next(snapshot.Get(), &entry)) {
    if (lstrcmpiA(GetProcessModulePath(entry.th32ProcessID).c_str(), beside.c_str()) == 0) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  return ids;
}

class ToolBeside {
 public:
  explicit ToolBeside(Tool tool) {
    const std::string beside = OwnFolder() + "\\.NET.xml";
    DeleteFileA(beside.c_str());
    const char* modes[] = {"",           "",           "hang",      "fail",      "nothing",
                           "slow",       "unpack-part", "pack-fails", "pack-part", "pack-hangs",
                           "pack-spawns", "pack-held", "pack-kills-parent", "pack-held-done"};
    SetEnvironmentVariableA("FIXTURE_TOOL_MODE", modes[static_cast<int>(tool)]);
    SetEnvironmentVariableA("FIXTURE_TOOL_LOG", log_.c_str());
    DeleteFileA(log_.c_str());
    if (tool == Tool::kReal) {
      CopyFileA((OwnFolder() + "\\bundle_tool.exe").c_str(), beside.c_str(), FALSE);
    } else if (tool != Tool::kMissing) {
      CopyFileA((OwnFolder() + "\\fixture_tool.exe").c_str(), beside.c_str(), FALSE);
      // What the fixture passes on to the real tool.
      CopyFileA((OwnFolder() + "\\bundle_tool.exe").c_str(),
                (OwnFolder() + "\\real_tool.exe").c_str(), FALSE);
    }
  }
  ~ToolBeside() {
    // A tool left hanging by a test is ended here, so it holds no file of the next one.
    for (DWORD id : ToolsRunning()) {
      ScopedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id));
      if (!process) continue;
      TerminateProcess(process.Get(), 1);
      WaitForSingleObject(process.Get(), 5000);
    }
    const std::string beside = OwnFolder() + "\\.NET.xml";
    DeleteFileA(beside.c_str());
  }
  ToolBeside(const ToolBeside&) = delete;
  ToolBeside& operator=(const ToolBeside&) = delete;

  // One line per start of the fixture tool: "<its own path>|<its command line>".
  std::string Log() const { return ReadBytes(log_).value_or(""); }

 private:
  std::string log_ = OwnFolder() + "\\fixture_tool.log";
};

// A QQ folder (with a space and GBK characters in its path) holding the advertisement bundle.
class QqInstall {
 public:
  explicit QqInstall(const std::string& tag = "strip 腾讯")
      : root_(tag), folder_(root_.Path() + "\\QQ 目录") {
    CreateDirectoryA(folder_.c_str(), nullptr);
    CreateDirectoryA((folder_ + "\\Plugin").c_str(), nullptr);
    CreateDirectoryA(Plugin().c_str(), nullptr);
  }
  const std::string& Folder() const { return folder_; }
  std::string Plugin() const { return folder_ + kPlugin; }
  std::string Bundle() const { return Plugin() + "\\Bundle.rdb"; }
  std::string Backup() const { return Bundle() + ".Valo_bak"; }
  std::string Work() const { return Plugin() + "\\Bundle"; }

  // Packs `layout` with the real tool into the bundle; gives the bundle's bytes.
  std::string MakeBundle(const Layout& layout) const {
    const TempFolder source("bundle_source");
    Plant(source.Path(), layout);
    EXPECT_EQ(RunRealTool(source.Path(), Bundle()), 0u);
    return ReadBytes(Bundle()).value_or("");
  }

 private:
  TempFolder root_;
  std::string folder_;
};

unsigned long gToolWaitMs = kToolWaitMs;
unsigned long gRetryMs = kRetryMs;
void StripWithTestWait() { StripAdBundleWaiting(gToolWaitMs, gRetryMs); }

// One run on a worker thread, as the command starts it, from a given caption.
void RunTask(const std::string& qqFolder, const std::string& caption = kCaption) {
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    QqFolder = qqFolder;
  }
  property_store::Reset();
  kit::SetProperty(选择框EX3, kit::kCaption, caption);
  RunOnWorkerThread(StripWithTestWait);
}

std::string Caption() { return kit::GetTextProperty(选择框EX3, kit::kCaption); }
Colours ColourWrites() { return property_store::ColourWrites(选择框EX3); }

// After a run that ended well: the stripped bundle with `backup` beside it and nothing else, and
// the caption grey, then green. `kind` is both files' kind in a snapshot ('r': read-only).
void ExpectStripped(const QqInstall& qq, const std::string& backup, char kind = 'f') {
  const std::string k(1, kind);
  EXPECT_EQ(Snapshot(qq.Plugin()), (Layout{k + " Bundle.rdb", k + " Bundle.rdb.Valo_bak"}));
  EXPECT_EQ(ReadBytes(qq.Backup()), backup);
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kGreen}));
}

TEST(StripAdBundle, FirstRunKeepsTheOriginalAndStripsTheBundle) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);

  RunTask(qq.Folder());

  EXPECT_EQ(ReadBytes(qq.Backup()), original);
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
  EXPECT_FALSE(Exists(qq.Work()));
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kGreen}));
  EXPECT_EQ(Caption(), kCaption);
}

void MakeReadOnly(const std::string& path) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
}

// Users make the bundle read-only to keep QQ's updater off it. It is stripped like any other and
// stays read-only; the backup is the original, attributes and all, and later runs leave it be.
TEST(StripAdBundle, AReadOnlyBundleIsStrippedAndStaysReadOnly) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  MakeReadOnly(qq.Bundle());
  for (const char* run : {"first run", "later run"}) {
    SCOPED_TRACE(run);
    RunTask(qq.Folder());
    ExpectStripped(qq, original, 'r');
  }
}

// Someone else's read-only file planted under the name of the copy to the backup, as a second
// name of it (a hard link): the run must not make that file writable. Unable to clear the name,
// it ends pink-red and leaves both folders as they were.
TEST(StripAdBundle, NeverClearsReadOnlyOnAFileWithAnotherName) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  qq.MakeBundle(kOriginal);
  const TempFolder elsewhere("not ours");
  Plant(elsewhere.Path(), {"r theirs.dat"});
  ASSERT_TRUE(CreateHardLinkA((qq.Bundle() + ".Valo_copy").c_str(),
                              (elsewhere.Path() + "\\theirs.dat").c_str(), nullptr));
  const Layout before = SnapshotWithBytes(qq.Plugin());
  const Layout theirs = SnapshotWithBytes(elsewhere.Path());

  RunTask(qq.Folder());

  EXPECT_EQ(SnapshotWithBytes(elsewhere.Path()), theirs);
  EXPECT_EQ(SnapshotWithBytes(qq.Plugin()), before);
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
}

TEST(StripAdBundle, LaterRunsRepackInPlaceAndNeverTouchTheBackup) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  qq.MakeBundle(kOriginal);
  HANDLE keep = CreateFileA(qq.Backup().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(keep, "an older backup", 15, &written, nullptr);
  CloseHandle(keep);

  RunTask(qq.Folder());

  EXPECT_EQ(ReadBytes(qq.Backup()), std::optional<std::string>("an older backup"));
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
  EXPECT_FALSE(Exists(qq.Work()));
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kGreen}));
}

TEST(StripAdBundle, LeftoverWorkFolderIsUsedAndRemoved) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  CreateDirectoryA(qq.Work().c_str(), nullptr);

  RunTask(qq.Folder());

  EXPECT_EQ(ReadBytes(qq.Backup()), original);
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
  EXPECT_FALSE(Exists(qq.Work()));
  EXPECT_EQ(kit::GetProperty(选择框EX3, kit::kCaptionColour), kGreen);
}

TEST(StripAdBundle, CaptionLosesEveryProgressSuffix) {
  ToolBeside tool(Tool::kReal);
  QqInstall qq;
  qq.MakeBundle(kOriginal);
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {kCaption, kCaption},
      {kCaption + kSuffix + kSuffix, kCaption},
      {kSuffix + kCaption, kCaption},
  };
  for (const Case& c : cases) {
    RunTask(qq.Folder(), c.before);
    EXPECT_EQ(Caption(), c.after) << c.before;
  }
}

TEST(StripAdBundle, StartsTheToolBesideTheProgramWithTwoQuotedPaths) {
  ToolBeside tool(Tool::kSlow);  // the fixture tool, passing the work on to the real one
  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "0");
  CopyFileA((OwnFolder() + "\\bundle_tool.exe").c_str(), (OwnFolder() + "\\real_tool.exe").c_str(),
            FALSE);
  QqInstall qq;
  qq.MakeBundle(kOriginal);

  RunTask(qq.Folder());

  const std::string self = OwnFolder() + "\\.NET.xml";
  EXPECT_EQ(tool.Log(), self + "|.NET.xml \"" + qq.Bundle() + "\" \"" + qq.Work() + "\"\n" +
                            self + "|.NET.xml \"" + qq.Work() + "\" \"" + qq.Bundle() + "\"\n");
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
}

TEST(StripAdBundle, NeverRunsAToolFoundOnTheSearchPath) {
  ToolBeside tool(Tool::kMissing);
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  // A ".NET.xml" in the current folder and on PATH: neither may run.
  const TempFolder elsewhere("planted_tool");
  CopyFileA((OwnFolder() + "\\fixture_tool.exe").c_str(), (elsewhere.Path() + "\\.NET.xml").c_str(),
            FALSE);
  const CurrentFolder current(elsewhere.Path());
  char path[8192];
  GetEnvironmentVariableA("PATH", path, sizeof(path));
  SetEnvironmentVariableA("PATH", (elsewhere.Path() + ";" + path).c_str());

  RunTask(qq.Folder());

  SetEnvironmentVariableA("PATH", path);
  EXPECT_EQ(tool.Log(), "");
  EXPECT_EQ(ReadBytes(qq.Bundle()), original);
  EXPECT_EQ(kit::GetProperty(选择框EX3, kit::kCaptionColour), kPinkRed);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A work folder left by an earlier run, with entries that must never reach the bundle.
const Layout kStaleWork = {"f stale.txt", "d stale", "f stale\\old.xml", "d i18n",
                           "d i18n\\2052", "f i18n\\2052\\old.xml"};

// Whatever the tool does, a run ends in one of two states, and its colour says which:
//   done: a stripped bundle in place with the backup beside it, and nothing else;
//   as found: the advertisement folder exactly as before the run, byte for byte.
// Either way the tool has ended by the time the run does.
TEST(StripAdBundle, EveryRunEndsDoneOrAsFound) {
  enum class Bundle { kGood, kNotReadable, kMissing };
  struct Case {
    const char* name;
    Tool tool;
    bool backup;
    Bundle bundle;
    Layout work;  // a leftover work folder, when not empty
    bool done;
    bool readOnly = false;  // the bundle
  } cases[] = {
      {"tool missing", Tool::kMissing, false, Bundle::kGood, {}, false},
      {"bundle not readable", Tool::kReal, false, Bundle::kNotReadable, {}, false},
      {"bundle missing", Tool::kReal, false, Bundle::kMissing, {}, false},
      {"unpack hangs", Tool::kHang, false, Bundle::kGood, {}, false},
      {"unpack fails at once", Tool::kFail, false, Bundle::kGood, {}, false},
      {"unpack writes part, then fails", Tool::kUnpackPart, false, Bundle::kGood, {}, false},
      {"unpack writes nothing", Tool::kNothing, false, Bundle::kGood, {}, false},
      {"pack refused, backup present", Tool::kPackFails, true, Bundle::kGood, {}, false},
      {"pack refused, first run", Tool::kPackFails, false, Bundle::kGood, {}, false},
      {"pack writes part over the bundle, then fails, backup present", Tool::kPackPart, true,
       Bundle::kGood, {}, false},
      {"pack writes part over the bundle, then fails, first run", Tool::kPackPart, false,
       Bundle::kGood, {}, false},
      {"pack hangs, backup present", Tool::kPackHangs, true, Bundle::kGood, {}, false},
      {"pack hangs, first run", Tool::kPackHangs, false, Bundle::kGood, {}, false},
      {"stale work folder, first run", Tool::kReal, false, Bundle::kGood, kStaleWork, true},
      {"stale work folder, backup present", Tool::kReal, true, Bundle::kGood, kStaleWork, true},
      {"read-only, pack refused, first run", Tool::kPackFails, false, Bundle::kGood, {}, false,
       true},
      {"read-only, pack writes part over the bundle, then fails, first run", Tool::kPackPart,
       false, Bundle::kGood, {}, false, true},
      {"read-only, stale work folder, first run", Tool::kReal, false, Bundle::kGood, kStaleWork,
       true, true},
  };
  gToolWaitMs = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolBeside tool(c.tool);
    QqInstall qq;
    const std::string original = qq.MakeBundle(kOriginal);
    if (c.bundle == Bundle::kNotReadable) WriteBytes(qq.Bundle(), "not a bundle at all");
    if (c.bundle == Bundle::kMissing) DeleteFileA(qq.Bundle().c_str());
    if (c.backup) WriteBytes(qq.Backup(), "an older backup");
    if (!c.work.empty()) {
      CreateDirectoryA(qq.Work().c_str(), nullptr);
      Plant(qq.Work(), c.work);
    }
    if (c.readOnly) MakeReadOnly(qq.Bundle());
    const Layout before = SnapshotWithBytes(qq.Plugin());

    RunTask(qq.Folder());

    EXPECT_TRUE(ToolsRunning().empty());
    EXPECT_EQ(Caption(), kCaption);
    if (c.done) {
      ExpectStripped(qq, c.backup ? "an older backup" : original, c.readOnly ? 'r' : 'f');
    } else {
      EXPECT_EQ(SnapshotWithBytes(qq.Plugin()), before);
      EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
    }
  }
  gToolWaitMs = kToolWaitMs;
}

TEST(StripAdBundle, EmptyQqFolderMeansNoFileWork) {
  ToolBeside tool(Tool::kSlow);
  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "0");

  RunTask("");

  EXPECT_EQ(tool.Log(), "");  // the tool never started
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
  EXPECT_EQ(Caption(), kCaption);
}

// The run works on the folder it copied at its start; a folder chosen meanwhile is the next
// run's.
TEST(StripAdBundle, KeepsItsCopyOfTheFolder) {
  ToolBeside tool(Tool::kSlow);
  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "1500");
  CopyFileA((OwnFolder() + "\\bundle_tool.exe").c_str(), (OwnFolder() + "\\real_tool.exe").c_str(),
            FALSE);
  QqInstall first("strip 腾讯 1"), second("strip 腾讯 2");
  const std::string firstOriginal = first.MakeBundle(kOriginal);
  const std::string secondOriginal = second.MakeBundle(kOriginal);
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    QqFolder = first.Folder();
  }
  property_store::Reset();
  kit::SetProperty(选择框EX3, kit::kCaption, kCaption);

  struct Replace {
    static DWORD WINAPI Run(LPVOID folder) {
      // Once the first tool run has started, the user picks another folder.
      const std::string log = OwnFolder() + "\\fixture_tool.log";
      for (int i = 0; i < 500 && GetFileAttributesA(log.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(10);
      }
      std::lock_guard<std::mutex> lock(QqFolderLock);
      QqFolder = *static_cast<std::string*>(folder);
      return 0;
    }
  };
  std::string secondFolder = second.Folder();
  ScopedHandle replacer(CreateThread(nullptr, 0, Replace::Run, &secondFolder, 0, nullptr));
  RunOnWorkerThread(StripWithTestWait);
  WaitForSingleObject(replacer.Get(), 10000);

  EXPECT_EQ(ReadBytes(first.Backup()), firstOriginal);
  EXPECT_EQ(ReadBytes(second.Bundle()), secondOriginal);
  EXPECT_FALSE(Exists(second.Backup()));

  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "0");
  RunOnWorkerThread(StripWithTestWait);
  EXPECT_EQ(ReadBytes(second.Backup()), secondOriginal);
  EXPECT_EQ(Contents(second.Bundle()), kStripped);
}

const char kHalfBundle[] = "QARBNDL\x1a half a bundle";  // what the fixture tool leaves

std::string LockFile(const QqInstall& qq) { return qq.Bundle() + ".Valo_lock"; }
std::string KeepFile(const QqInstall& qq) { return qq.Bundle() + ".Valo_keep"; }

// One run at a time on a QQ folder, also from a second copy of the program: a run that finds
// the folder taken ends pink-red at once and touches nothing.
TEST(StripAdBundle, ARunFindingTheFolderTakenTouchesNothing) {
  ToolBeside tool(Tool::kSlow);
  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "0");
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  // Taken the way another copy of the program takes it.
  ScopedFileHandle other(CreateFileA(LockFile(qq).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr));
  ASSERT_TRUE(other);
  const Layout before = SnapshotWithBytes(qq.Plugin());

  RunTask(qq.Folder());

  EXPECT_EQ(tool.Log(), "");
  EXPECT_EQ(SnapshotWithBytes(qq.Plugin()), before);
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));

  other.Reset();
  RunTask(qq.Folder());
  EXPECT_EQ(Snapshot(qq.Plugin()), (Layout{"f Bundle.rdb", "f Bundle.rdb.Valo_bak"}));
  EXPECT_EQ(ReadBytes(qq.Backup()), original);
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kGreen}));
}

// A second run pressed while the first one's tool works: the second ends pink-red without
// starting the tool, the first finishes undisturbed.
TEST(StripAdBundle, TwoRunsOnOneFolderNeverOverlap) {
  ToolBeside tool(Tool::kSlow);
  SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "1500");
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);

  struct Second {
    static DWORD WINAPI Run(LPVOID) {
      const std::string log = OwnFolder() + "\\fixture_tool.log";
      for (int i = 0; i < 1000 && GetFileAttributesA(log.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(10);
      }
      StripWithTestWait();
      return 0;
    }
  };
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    QqFolder = qq.Folder();
  }
  property_store::Reset();
  kit::SetProperty(选择框EX3, kit::kCaption, kCaption);
  ScopedHandle second(CreateThread(nullptr, 0, Second::Run, nullptr, 0, nullptr));
  RunOnWorkerThread(StripWithTestWait);
  WaitForSingleObject(second.Get(), 20000);

  const std::string log = tool.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;  // the first run's unpack, pack
  EXPECT_EQ(Snapshot(qq.Plugin()), (Layout{"f Bundle.rdb", "f Bundle.rdb.Valo_bak"}));
  EXPECT_EQ(ReadBytes(qq.Backup()), original);
  EXPECT_EQ(Contents(qq.Bundle()), kStripped);
  EXPECT_EQ(ColourWrites(), (Colours{kGrey, kGrey, kPinkRed, kGreen}));
  EXPECT_EQ(Caption(), kCaption);
}

// Another process's hold on a file (a virus scanner, say), played by a thread: once the fixture
// tool sets the event `ready`, the file is opened with `share` and held for `holdMs`; the tool
// learns of the hold through "fixture_tool_held".
class HoldOnSignal {
 public:
  HoldOnSignal(std::string path, DWORD share, DWORD holdMs, const char* ready)
      : path_(std::move(path)),
        share_(share),
        holdMs_(holdMs),
        ready_(CreateEventA(nullptr, TRUE, FALSE, ready)),
        held_(CreateEventA(nullptr, TRUE, FALSE, "fixture_tool_held")) {
    ResetEvent(ready_.Get());
    ResetEvent(held_.Get());
    thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
  }
  ~HoldOnSignal() { WaitForSingleObject(thread_.Get(), 30000); }
  HoldOnSignal(const HoldOnSignal&) = delete;
  HoldOnSignal& operator=(const HoldOnSignal&) = delete;

  // Whether the file was held, once the hold has ended.
  bool WasHeld() const {
    WaitForSingleObject(thread_.Get(), 30000);
    DWORD result = 9;
    GetExitCodeThread(thread_.Get(), &result);
    return result == 0;
  }

 private:
  static DWORD WINAPI Run(LPVOID self) {
    const HoldOnSignal& h = *static_cast<HoldOnSignal*>(self);
    if (WaitForSingleObject(h.ready_.Get(), 20000) != WAIT_OBJECT_0) return 1;
    ScopedFileHandle file(CreateFileA(h.path_.c_str(), GENERIC_READ, h.share_, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    SetEvent(h.held_.Get());
    Sleep(h.holdMs_);
    return file ? 0 : 2;
  }

  std::string path_;
  DWORD share_;
  DWORD holdMs_;
  ScopedHandle ready_;
  ScopedHandle held_;
  ScopedHandle thread_;
};

// Another process (a virus scanner, say) holds the half-written bundle open without sharing
// when the pack has failed. Held for a moment, the rollback waits for it and puts the bundle
// back as found. Held beyond the retries, the run ends pink-red with the old bundle kept aside,
// and the next run puts it back and does its work; the backup survives either way.
TEST(StripAdBundle, RollbackWaitsForAHeldBundle) {
  struct Case {
    const char* name;
    bool backup;
    DWORD holdMs;
    unsigned long retryMs;
    bool asFound;
  } cases[] = {
      {"held for 2 s, backup present", true, 2000, kRetryMs, true},
      {"held for 2 s, first run", false, 2000, kRetryMs, true},
      {"held beyond the retries, backup present", true, 2000, 200, false},
      {"held beyond the retries, first run", false, 2000, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QqInstall qq;
    const std::string original = qq.MakeBundle(kOriginal);
    if (c.backup) WriteBytes(qq.Backup(), original);
    const Layout before = SnapshotWithBytes(qq.Plugin());
    {
      ToolBeside tool(Tool::kPackHeld);
      HoldOnSignal scanner(qq.Bundle(), 0, c.holdMs, "fixture_tool_half_written");
      gRetryMs = c.retryMs;
      RunTask(qq.Folder());
      gRetryMs = kRetryMs;
      EXPECT_TRUE(scanner.WasHeld()) << "the half bundle was never held";
    }
    EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
    if (c.asFound) {
      EXPECT_EQ(SnapshotWithBytes(qq.Plugin()), before);
      continue;
    }
    EXPECT_EQ(ReadBytes(KeepFile(qq)), original);
    EXPECT_EQ(ReadBytes(qq.Backup()), original);

    ToolBeside tool(Tool::kReal);
    RunTask(qq.Folder());
    ExpectStripped(qq, original);
  }
}

// A scanner reads the new bundle right after a good pack and shares only reading, so the new
// bundle cannot be opened to be flushed. Held for a moment, the run waits and ends green. Held
// beyond the retries, the old bundle must not go while the new one's data may not be on the
// disk: the run ends pink-red with the old bundle kept aside (the held file cannot be replaced
// either), and the next run puts it back and does its work.
TEST(StripAdBundle, TheOldBundleStaysUntilTheNewOneIsFlushed) {
  struct Case {
    const char* name;
    bool backup;
    DWORD holdMs;
    unsigned long retryMs;
    bool done;
  } cases[] = {
      {"held for 1 s, first run", false, 1000, kRetryMs, true},
      {"held beyond the retries, first run", false, 3000, 200, false},
      {"held beyond the retries, backup present", true, 3000, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QqInstall qq;
    const std::string original = qq.MakeBundle(kOriginal);
    if (c.backup) WriteBytes(qq.Backup(), original);
    {
      ToolBeside tool(Tool::kPackHeldDone);
      HoldOnSignal scanner(qq.Bundle(), FILE_SHARE_READ, c.holdMs, "fixture_tool_packed");
      gRetryMs = c.retryMs;
      RunTask(qq.Folder());
      gRetryMs = kRetryMs;
      EXPECT_TRUE(scanner.WasHeld()) << "the new bundle was never held";
    }
    if (c.done) {
      ExpectStripped(qq, original);
      continue;
    }
    EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
    EXPECT_EQ(ReadBytes(KeepFile(qq)), original);
    EXPECT_EQ(ReadBytes(qq.Backup()), original);

    ToolBeside tool(Tool::kReal);
    RunTask(qq.Folder());
    ExpectStripped(qq, original);
  }
}

// What a run leaves when it is cut off (the program ended, the power gone), planted: the next
// run first puts the bundle back as it was before that run, then does its work and ends green,
// with the backup byte for byte the original. Of a read-only bundle, the keep file, the copy to
// the backup and the backup are read-only too, and so is a new bundle that was already given the
// old one's attributes.
TEST(StripAdBundle, ARunFindingACutOffRunPutsTheBundleBackFirst) {
  enum class Bundle { kIntact, kHalf, kHalfReadOnly, kMissing };
  struct Case {
    const char* name;
    bool backup;
    bool keep;
    Bundle bundle;
    bool backupCopy;  // a copy to the backup, cut off
    bool work;
    bool readOnly;  // the bundle as the user had it
  } cases[] = {
      {"keep and half a bundle", true, true, Bundle::kHalf, false, false, false},
      {"keep and no bundle", true, true, Bundle::kMissing, false, false, false},
      {"keep, half a bundle and the work folder", true, true, Bundle::kHalf, false, true, false},
      {"a cut-off copy to the backup", false, false, Bundle::kIntact, true, false, false},
      {"keep beside a cut-off copy to the backup", false, true, Bundle::kMissing, true, false,
       false},
      {"read-only: a cut-off copy to the backup", false, false, Bundle::kIntact, true, false, true},
      {"read-only: keep and half a bundle", true, true, Bundle::kHalf, false, false, true},
      {"read-only: keep and a read-only new bundle", true, true, Bundle::kHalfReadOnly, false,
       false, true},
  };
  ToolBeside tool(Tool::kReal);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QqInstall qq;
    const std::string original = qq.MakeBundle(kOriginal);
    std::vector<std::string> readOnly;
    if (c.backup) {
      WriteBytes(qq.Backup(), original);
      readOnly.push_back(qq.Backup());
    }
    if (c.keep) {
      WriteBytes(KeepFile(qq), original);
      readOnly.push_back(KeepFile(qq));
    }
    if (c.bundle == Bundle::kIntact) readOnly.push_back(qq.Bundle());
    if (c.bundle == Bundle::kHalf || c.bundle == Bundle::kHalfReadOnly) {
      WriteBytes(qq.Bundle(), kHalfBundle);
    }
    if (c.bundle == Bundle::kMissing) DeleteFileA(qq.Bundle().c_str());
    if (c.backupCopy) {
      WriteBytes(qq.Bundle() + ".Valo_copy", original.substr(0, 10));
      readOnly.push_back(qq.Bundle() + ".Valo_copy");
    }
    if (c.work) {
      CreateDirectoryA(qq.Work().c_str(), nullptr);
      Plant(qq.Work(), kStaleWork);
    }
    if (c.readOnly) {
      for (const std::string& path : readOnly) MakeReadOnly(path);
    }
    if (c.bundle == Bundle::kHalfReadOnly) MakeReadOnly(qq.Bundle());

    RunTask(qq.Folder());

    ExpectStripped(qq, original, c.readOnly ? 'r' : 'f');
  }
}

// A scanner reads the old, read-only bundle for longer than the retries right after a good
// pack, so it cannot be deleted: the run ends pink-red with it kept aside as it was, read-only,
// and the new bundle read-only in place. The next run puts the old one back over the new one
// and ends green.
TEST(StripAdBundle, AReadOnlyBundleHeldAfterThePackIsPutBackByTheNextRun) {
  struct Holder {
    std::string path;
    static DWORD WINAPI Run(LPVOID self) {
      const std::string& path = static_cast<Holder*>(self)->path;
      for (int i = 0; i < 4000 && !Exists(path); ++i) Sleep(5);
      ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      Sleep(5000);
      return file ? 0 : 2;
    }
  };
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  MakeReadOnly(qq.Bundle());
  {
    // The pack waits a second, so the keep file is held before the run tries to delete it.
    ToolBeside tool(Tool::kSlow);
    SetEnvironmentVariableA("FIXTURE_TOOL_DELAY_MS", "1000");
    Holder holder{KeepFile(qq)};
    ScopedHandle holding(CreateThread(nullptr, 0, Holder::Run, &holder, 0, nullptr));
    gRetryMs = 200;
    RunTask(qq.Folder());
    gRetryMs = kRetryMs;
    EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
    EXPECT_EQ(Snapshot(qq.Plugin()),
              (Layout{"r Bundle.rdb", "r Bundle.rdb.Valo_bak", "r Bundle.rdb.Valo_keep"}));
    EXPECT_EQ(ReadBytes(KeepFile(qq)), original);
    EXPECT_EQ(ReadBytes(qq.Backup()), original);
    EXPECT_EQ(Contents(qq.Bundle()), kStripped);
    WaitForSingleObject(holding.Get(), 30000);
    DWORD holderResult = 9;
    GetExitCodeThread(holding.Get(), &holderResult);
    EXPECT_EQ(holderResult, 0u) << "the keep file was never held";
  }
  ToolBeside tool(Tool::kReal);
  RunTask(qq.Folder());
  ExpectStripped(qq, original, 'r');
}

// The run that the test below starts in a process of its own: before any test runs, it does one
// run, which its tool ends during the pack.
class RunEndedByItsTool : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv("STRIP_TEST_QQ_FOLDER");
    if (!folder) return;
    SetEnvironmentVariableA("FIXTURE_PARENT_PID", std::to_string(GetCurrentProcessId()).c_str());
    RunTask(folder);
    std::fprintf(stderr, "the tool did not end this process\n");
    ExitProcess(1);
  }
};
const auto* const kRunEndedByItsTool =
    ::testing::AddGlobalTestEnvironment(new RunEndedByItsTool);

// The program ended for real in the middle of a first run's pack. Its lock goes with it, and
// so does its tool; the next run puts the bundle back, strips it and ends green.
TEST(StripAdBundle, ARunEndedDuringThePackIsFinishedByTheNext) {
  QqInstall qq;
  const std::string original = qq.MakeBundle(kOriginal);
  {
    ToolBeside tool(Tool::kPackKillsParent);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string(1, '"') + self;
    // The environment above takes the run before this test could start again in the child.
    command += "\" --gtest_filter=StripAdBundle.ARunEndedDuringThePackIsFinishedByTheNext";
    SetEnvironmentVariableA("STRIP_TEST_QQ_FOLDER", qq.Folder().c_str());
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const bool started = CreateProcessA(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &si, &pi);
    SetEnvironmentVariableA("STRIP_TEST_QQ_FOLDER", nullptr);
    ASSERT_TRUE(started);
    ScopedHandle process(pi.hProcess), thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    ASSERT_EQ(code, 9u) << "the run was not ended by its tool";

    for (int i = 0; i < 100 && !ToolsRunning().empty(); ++i) Sleep(50);
    EXPECT_TRUE(ToolsRunning().empty());
    EXPECT_FALSE(Exists(LockFile(qq)));
    EXPECT_EQ(ReadBytes(qq.Bundle()), std::optional<std::string>(kHalfBundle));
    EXPECT_EQ(ReadBytes(KeepFile(qq)), original);
    EXPECT_EQ(ReadBytes(qq.Backup()), original);
  }
  ToolBeside tool(Tool::kReal);
  RunTask(qq.Folder());

  ExpectStripped(qq, original);
}

// A tool that overruns is ended with every process it started: nothing writes into the folder
// after the rollback.
TEST(StripAdBundle, AnOverrunEndsEveryProcessTheToolStarted) {
  gToolWaitMs = 1500;
  for (const bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "backup present" : "first run");
    ToolBeside tool(Tool::kPackSpawns);
    QqInstall qq;
    qq.MakeBundle(kOriginal);
    if (backup) WriteBytes(qq.Backup(), "an older backup");
    const Layout before = SnapshotWithBytes(qq.Plugin());

    RunTask(qq.Folder());
    Sleep(300);  // a process left running rewrites its file beside the bundle meanwhile

    const std::string log = tool.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;  // unpack, pack, its child
    EXPECT_TRUE(ToolsRunning().empty());
    EXPECT_EQ(SnapshotWithBytes(qq.Plugin()), before);
    EXPECT_EQ(ColourWrites(), (Colours{kGrey, kPinkRed}));
  }
  gToolWaitMs = kToolWaitMs;
}

}  // namespace
