// The process utilities against real processes: a waiting fixture copied under QQ-like names.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process/process.h"
#include "process/scoped_handle.h"
#include "tests/support/idle_process.h"

namespace {

std::string ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string dir = std::string(temp) + "process_test_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA d;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &d);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = d.cFileName;
      if (name == "." || name == "..") continue;
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + "\\" + name);
      else DeleteFileA((path + "\\" + name).c_str());
    } while (FindNextFileA(find, &d));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

// The scratch folder goes once every child of the run has ended.
class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override { RemoveTree(ScratchFolder()); }
};
const auto* const kScratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

// The idle fixture running as <scratch folder>\<subfolder>\<name>.
class Child : public IdleProcess {
 public:
  Child(const std::string& subfolder, const std::string& name)
      : IdleProcess(MadeFolder(subfolder) + "\\" + name) {}

 private:
  static std::string MadeFolder(const std::string& subfolder) {
    const std::string folder = ScratchFolder() + "\\" + subfolder;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
  }
};

// Wine keeps an ended process's object for a moment after its last handle is closed.
void WaitUntilReleased(ProcessId id) {
  for (int i = 0; i < 500; ++i) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!h) return;
    CloseHandle(h);
    Sleep(10);
  }
}

TEST(ProcessLookup, CaseAndWholeNameRules) {
  ASSERT_FALSE(ProcessExists("QQ.exe", false)) << "a QQ.exe is already running";
  struct Case {
    const char* running;
    const char* asked;
    bool caseSensitive;
    bool found;
  } cases[] = {
      {"QQ.exe", "QQ.exe", false, true},
      {"qq.EXE", "QQ.exe", false, true},
      {"QQ.EXE", "QQ.exe", false, true},
      {"qq.exe", "QQ.exe", false, true},
      {"QQ.exe", "QQ.exe", true, true},
      {"qq.EXE", "QQ.exe", true, false},
      {"QQ.exe.bak", "QQ.exe", false, false},
      {"xQQ.exe", "QQ.exe", false, false},
      {"QQ.exe", "Q.exe", false, false},
      {"腾讯QQ.exe", "腾讯qq.EXE", false, true},
      {"腾讯QQ.exe", "腾讯qq.EXE", true, false},
      {"ＱＱ.exe", "ｑｑ.exe", false, false},  // full-width letters are not folded
  };
  int row = 0;
  for (const Case& c : cases) {
    // A folder per row: a copy over an existing file would keep that file's letter case.
    Child child("rules" + std::to_string(row++), c.running);
    ASSERT_NE(child.Id(), 0u) << "could not start " << c.running;
    EXPECT_EQ(ProcessExists(c.asked, c.caseSensitive), c.found) << c.running << " / " << c.asked;
    EXPECT_EQ(FindProcessId(c.asked, c.caseSensitive), c.found ? child.Id() : 0u)
        << c.running << " / " << c.asked;
    // The empty name matches no named process. (Wine lists a process that is just starting
    // with an empty name for a moment, so only this one is asked about.)
    EXPECT_NE(FindProcessId("", false), child.Id());
    EXPECT_NE(FindProcessId("", true), child.Id());
  }
}

TEST(ProcessLookup, FirstListedProcessWins) {
  Child a("a", "QQ.exe"), b("b", "qq.EXE"), c("c", "QQ.exe");
  ASSERT_TRUE(a.Id() && b.Id() && c.Id());

  // The order in which the system lists them, read independently.
  std::vector<ProcessId> listed;
  ScopedSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 e;
  e.dwSize = sizeof(e);
  for (BOOL ok = Process32First(snapshot.Get(), &e); ok; ok = Process32Next(snapshot.Get(), &e)) {
    if (lstrcmpiA(e.szExeFile, "QQ.exe") == 0) listed.push_back(e.th32ProcessID);
  }
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(FindProcessId("QQ.exe", false), listed.front());
  EXPECT_EQ(FindProcessId("QQ.exe", true), listed.front() == b.Id() ? listed[1] : listed.front());
}

TEST(ProcessEnd, EndsTheProcessWithExitCodeZero) {
  Child child("end", "QQ.exe");
  ASSERT_NE(child.Id(), 0u);
  EXPECT_TRUE(TerminateProcessById(FindProcessId("QQ.exe", false), 1));
  ASSERT_EQ(WaitForSingleObject(child.Handle(), 5000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(child.Handle(), &code);
  EXPECT_EQ(code, 0u);

  const ProcessId ended = child.Id();
  child.Forget();  // the last handle goes, and with it the process
  WaitUntilReleased(ended);
  EXPECT_FALSE(TerminateProcessById(ended, 1));
  EXPECT_FALSE(ProcessExists("QQ.exe", false));
}

TEST(ProcessEnd, IdZeroEndsNothing) {
  Child child("zero", "QQ.exe");
  EXPECT_FALSE(TerminateProcessById(0, 1));
  EXPECT_EQ(WaitForSingleObject(child.Handle(), 200), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(GetOwnProcessId(), GetCurrentProcessId());
}

TEST(ModulePath, SystemOwnAndOtherProcesses) {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string folder = GetSystemFolder();
  EXPECT_EQ(folder, std::string(system) + "\\");
  EXPECT_EQ(GetProcessModulePath(4), folder);
  ASSERT_GE(folder.size(), 2u);
  EXPECT_NE(folder[folder.size() - 2], '\\');

  char own[MAX_PATH];
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  EXPECT_EQ(GetProcessModulePath(0), own);

  Child child("中文目录", "QQ.exe");
  ASSERT_NE(child.Id(), 0u);
  EXPECT_EQ(GetProcessModulePath(child.Id()), child.Path());

  const ProcessId ended = child.Id();
  TerminateProcess(child.Handle(), 0);
  WaitForSingleObject(child.Handle(), 5000);
  child.Forget();
  WaitUntilReleased(ended);
  EXPECT_EQ(GetProcessModulePath(ended), "");
}

TEST(ProcessUtilities, RepeatedCallsLeaveNoHandleOpen) {
  Child running("leak", "QQ.exe");
  Child ended("leak2", "QQ.exe.bak");
  ASSERT_TRUE(running.Id() && ended.Id());
  TerminateProcess(ended.Handle(), 0);
  WaitForSingleObject(ended.Handle(), 5000);  // still open here, so OpenProcess succeeds on it

  DWORD before = 0, after = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
  for (int i = 0; i < 1000; ++i) {
    ProcessExists("QQ.exe", false);
    ProcessExists("nothing.exe", true);
    FindProcessId("QQ.exe", false);
    GetProcessModulePath(running.Id());
    GetProcessModulePath(4);
    GetSystemFolder();
    TerminateProcessById(ended.Id(), 1);
    TerminateProcessById(0, 1);
  }
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
  EXPECT_EQ(after, before);
}

}  // namespace
