// The program's folder, its global texts and its three fatal errors, each fatal error in a
// fixture process of its own: the box, its text, exit code -1 and no exit routine.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "app/globals.h"
#include "app/routines.h"
#include "process/scoped_handle.h"

namespace {

std::string OwnFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path);
  return s.substr(0, s.rfind('\\'));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A copy of the fixture at `path`, run with `mode`; its output and exit code.
struct Outcome {
  std::string output;
  DWORD exitCode = 0;
};

struct BoxSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<BoxSearch*>(lParam);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  char name[32] = {};
  GetClassNameA(hwnd, name, sizeof(name));
  if (owner != search->processId || std::string(name) != "#32770" || !IsWindowVisible(hwnd)) {
    return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

class Fixture {
 public:
  explicit Fixture(const std::string& path) : path_(path) {
    CopyFileA((OwnFolder() + "\\start_fixture.exe").c_str(), path.c_str(), FALSE);
    DeleteFileA(Marker().c_str());
  }
  ~Fixture() {
    if (process_) {
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 5000);
    }
    process_.Reset();
    DeleteFileA(Marker().c_str());
    DeleteFileA(path_.c_str());
  }
  std::string Marker() const { return path_.substr(0, path_.rfind('\\')) + "\\exit_routine_ran"; }

  bool Start(const std::string& mode) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return false;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    output_.Reset(read);
    ScopedHandle writeEnd(write);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = write;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + path_ + "\" " + mode;
    if (!CreateProcessA(path_.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &si, &pi)) {
      return false;
    }
    CloseHandle(pi.hThread);
    process_.Reset(pi.hProcess);
    id_ = pi.dwProcessId;
    return true;
  }

  // The error box of the fixture, once it is up; null if none comes within the time.
  HWND WaitForBox(DWORD milliseconds = 15000) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      BoxSearch search{id_, nullptr};
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      if (WaitForSingleObject(process_.Get(), 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // Whether the fixture leaves a file of that name beside it within the time.
  bool WaitForMark(const char* name, DWORD milliseconds = 15000) {
    const std::string mark = path_.substr(0, path_.rfind('\\')) + "\\" + name;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
      if (Exists(mark)) return DeleteFileA(mark.c_str()) != FALSE;
      Sleep(50);
    }
    return false;
  }

  bool StillRunning() { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

  Outcome Finish() {
    Outcome run;
    const bool ended = WaitForSingleObject(process_.Get(), 15000) == WAIT_OBJECT_0;
    GetExitCodeProcess(process_.Get(), &run.exitCode);
    if (!ended) {  // a hung fixture keeps its end of the pipe open: end it, or the read waits
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 5000);
    }
    char buffer[512];
    DWORD got = 0;
    while (ReadFile(output_.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
      run.output.append(buffer, got);
    }
    return run;
  }

 private:
  std::string path_;
  ScopedHandle process_;
  ScopedHandle output_;
  DWORD id_ = 0;
};

std::string DialogText(HWND box, int item) {
  char text[1024] = {};
  if (item == 0) {
    GetWindowTextA(box, text, sizeof(text));
  } else {
    // Asked with a time limit: a box whose thread hangs gives no text instead of hanging here.
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(GetDlgItem(box, item), WM_GETTEXT, sizeof(text),
                        reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  }
  return text;
}

TEST(ProgramFolder, IsThePathCutBeforeItsLastBackslash) {
  const std::string base = "C:\\program_start_test_" + std::to_string(GetCurrentProcessId());
  // "乗" is 0x81 0x5C: its second byte is a backslash that must not be taken for one.
  const std::string gbkFolder = base + "\\乗";
  CreateDirectoryA(base.c_str(), nullptr);
  CreateDirectoryA(gbkFolder.c_str(), nullptr);
  struct Case {
    std::string exe, folder;
  } cases[] = {
      {gbkFolder + "\\start.exe", gbkFolder},
      {"C:\\start_fixture_" + std::to_string(GetCurrentProcessId()) + ".exe", "C:"},
  };
  for (const Case& c : cases) {
    Fixture fixture(c.exe);
    ASSERT_TRUE(fixture.Start("folder")) << c.exe;
    const Outcome run = fixture.Finish();
    EXPECT_EQ(run.output, c.folder);
    EXPECT_EQ(run.exitCode, 0u);
  }
  RemoveDirectoryA(gbkFolder.c_str());
  RemoveDirectoryA(base.c_str());
}

TEST(Globals, ExitRoutineReleasesTheTextsAndTheLock) {
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    QqFolder = "C:\\Program Files\\Tencent\\QQ";
  }
  NetToolPath = "C:\\tool\\.NET.xml";
  RdbConfigPath = "C:\\tool\\RDB.exe.config";
  FreeGlobalsAtExit();
  EXPECT_TRUE(QqFolder.empty());
  EXPECT_TRUE(NetToolPath.empty());
  EXPECT_TRUE(RdbConfigPath.empty());
  EXPECT_TRUE(QqFolderLock.try_lock());
  QqFolderLock.unlock();
  FreeGlobalsAtExit();  // with everything empty already
  QqFolder = "x";
  InitGlobals();
  EXPECT_TRUE(QqFolder.empty());
  EXPECT_EQ(StartupRoutine(), 0);
}

// A folder of its own with the scripted "Message.dll", removed at the end of the test.
struct FolderWithDouble {
  explicit FolderWithDouble(const std::string& path)
      : folder(path), library(path + "\\Message.dll") {
    CreateDirectoryA(folder.c_str(), nullptr);
    copied = CopyFileA((OwnFolder() + "\\..\\double\\Message.dll").c_str(), library.c_str(), FALSE);
  }
  ~FolderWithDouble() {
    DeleteFileA(library.c_str());
    RemoveDirectoryA(folder.c_str());
  }
  std::string folder, library;
  bool copied = false;
};

// The program's own start and end in the fixture: the texts that the start set are released by
// the end. The double answers the notice when QQ is not found.
TEST(ExitRoutine, RunsAtTheNormalEnd) {
  FolderWithDouble place(OwnFolder() + "\\normal_end_" + std::to_string(GetCurrentProcessId()));
  ASSERT_TRUE(place.copied);
  Fixture fixture(place.folder + "\\start_normal.exe");
  ASSERT_TRUE(fixture.Start("normal"));
  const Outcome run = fixture.Finish();
  EXPECT_EQ(run.output, "texts set, then released");
  EXPECT_EQ(run.exitCode, 0u);
}

// The program's file carries its icon, a version resource and a manifest asking for
// administrator rights (Wine ignores the request, so it is read from the file).
TEST(ProgramFile, CarriesIconVersionAndAdministratorManifest) {
  const std::string exe = OwnFolder() + "\\..\\..\\dist\\QQAdRemover.exe";
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  EXPECT_NE(FindResourceA(module, "DEFAULT_ICON", MAKEINTRESOURCEA(14)), nullptr);  // RT_GROUP_ICON
  HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr);
  const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                         SizeofResource(module, manifest));
  EXPECT_NE(text.find("level=\"requireAdministrator\""), std::string::npos);
  FreeLibrary(module);

  std::string version(GetFileVersionInfoSizeA(exe.c_str(), nullptr), '\0');
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, version.size(), version.data()));
  char* name = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(version.data(), "\\StringFileInfo\\080404B0\\OriginalFilename",
                             reinterpret_cast<void**>(&name), &length));
  EXPECT_STREQ(name, "QQAdRemover.exe");
}

struct FatalCase {
  const char* mode;
  const char* text;  // the box's message, in full
};

class FatalError : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalError, ShowsTheBoxThenEndsWithMinusOneWithoutTheExitRoutine) {
  const FatalCase& c = GetParam();
  Fixture fixture(OwnFolder() + "\\start_" + c.mode + ".exe");
  ASSERT_TRUE(fixture.Start(c.mode));
  HWND box = fixture.WaitForBox();
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(DialogText(box, 0xFFFF), c.text);
  EXPECT_EQ(DialogText(box, 0), "错误");
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);  // one button: OK
  Sleep(200);
  EXPECT_TRUE(fixture.StillRunning()) << "it waits for the box to be closed";
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  const Outcome run = fixture.Finish();
  EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
  EXPECT_FALSE(Exists(fixture.Marker()));
}

INSTANTIATE_TEST_SUITE_P(
    Program, FatalError,
    ::testing::Values(
        FatalCase{"window", "程序主窗口无法载入，程序将退出。"},
        FatalCase{"refused", "程序主窗口无法载入，程序将退出。"},
        FatalCase{"memory", sizeof(void*) == 4
                                ? "内存不足：无法申请 2147483393 字节的内存，程序将退出。"
                                : "内存不足：无法申请 140737488355329 字节的内存，程序将退出。"},
        FatalCase{"routine",
                  "找不到所需的程序组件：库 \"Message.dll\" 或其中的函数 \"MessageBox_Show\"，程序将退出。"}),
    [](const ::testing::TestParamInfo<FatalCase>& param) { return std::string(param.param.mode); });

struct LockedCase {
  const char* mode;
  bool givesTheLockBack;  // the lock is free again while the box is up
};

class MemoryFailureUnderALock : public ::testing::TestWithParam<LockedCase> {};

// Whatever lock the failing thread holds, the box comes up and answers, and the program ends.
TEST_P(MemoryFailureUnderALock, ShowsTheBoxThenEndsWithMinusOne) {
  const LockedCase& c = GetParam();
  Fixture fixture(OwnFolder() + "\\start_" + c.mode + ".exe");
  ASSERT_TRUE(fixture.Start(c.mode));
  HWND box = fixture.WaitForBox();
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(DialogText(box, 0xFFFF).rfind("内存不足：无法申请 ", 0), 0u) << DialogText(box, 0xFFFF);
  if (c.givesTheLockBack) {
    EXPECT_TRUE(fixture.WaitForMark("lock_given_back"));
  }
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(fixture.Finish().exitCode, 0xFFFFFFFFu);
  EXPECT_FALSE(Exists(fixture.Marker()));
}

INSTANTIATE_TEST_SUITE_P(Program, MemoryFailureUnderALock,
                         ::testing::Values(LockedCase{"locked-write", false},
                                           LockedCase{"locked-read", false},
                                           LockedCase{"locked-draw", false},
                                           LockedCase{"locked-worker", false},
                                           LockedCase{"locked-qqfolder", true}),
                         [](const ::testing::TestParamInfo<LockedCase>& param) {
                           std::string name = param.param.mode;
                           name.erase(name.find('-'), 1);
                           return name;
                         });

}  // namespace
