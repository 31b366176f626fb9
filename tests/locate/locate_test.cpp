// Finding QQ's folder at start, against the real registry, real processes and the
// recording "Message.dll" beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/message_box.h"
#include "app/qq_folder_lookup.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "kit/properties.h"
#include "process/scoped_handle.h"
#include "tests/support/property_store.h"
#include "tests/locate/test_support.h"

namespace {

using test_support::IdleProcess;
using test_support::OwnFolder;
using test_support::ScratchFolder;

constexpr char kKey[] = "SOFTWARE\\Tencent\\QQ2009";
constexpr char kValue[] = "Install";

constexpr char kNotice[] =
    "Valo提示:|当前没有检测到您的QQ路径！|"
    "请手动填写QQ安装目录，此提示消失后点击主界面 QQ位置 右侧即可手动选择QQ安卓目录。|0|0|0\n";

ScopedRegKey OpenQqKey(REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, access | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) {
    return {};
  }
  return ScopedRegKey(key);
}

void DeleteQqKey() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0); }

void SetInstallValue(DWORD type, const std::string& bytes) {
  HKEY raw = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY,
                            nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  ScopedRegKey key(raw);
  ASSERT_EQ(RegSetValueExA(key.Get(), kValue, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

// QQ's key as it was before the test, put back when the test ends.
class RegistryGuard {
 public:
  RegistryGuard() {
    ScopedRegKey key = OpenQqKey(KEY_READ);
    keyExisted_ = static_cast<bool>(key);
    DWORD size = 0;
    if (key &&
        RegQueryValueExA(key.Get(), kValue, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      valueExisted_ = true;
      data_.resize(size);
      RegQueryValueExA(key.Get(), kValue, nullptr, &type_, reinterpret_cast<BYTE*>(data_.data()),
                       &size);
    }
  }
  ~RegistryGuard() {
    if (!keyExisted_) {
      DeleteQqKey();
    } else if (!valueExisted_) {
      if (ScopedRegKey key = OpenQqKey(KEY_WRITE)) RegDeleteValueA(key.Get(), kValue);
    } else {
      SetInstallValue(type_, data_);
    }
  }

 private:
  bool keyExisted_ = false;
  bool valueExisted_ = false;
  DWORD type_ = 0;
  std::string data_;
};

std::string DoublePath() { return OwnFolder() + "\\Message.dll"; }

// The calls that the recording "Message.dll" has seen since it was loaded; "" when it is not.
std::string RecordedCalls() {
  HMODULE module = GetModuleHandleA(DoublePath().c_str());
  if (!module) return {};
  using Calls = const char*(__stdcall*)();
  auto calls = reinterpret_cast<Calls>(
      reinterpret_cast<void*>(GetProcAddress(module, "MessageDouble_Calls")));
  return calls ? calls() : "(no MessageDouble_Calls)";
}

void PlanAnswer(int answer) {
  HMODULE module = GetModuleHandleA(DoublePath().c_str());
  ASSERT_NE(module, nullptr);
  using Plan = void(__stdcall*)(int);
  auto plan =
      reinterpret_cast<Plan>(reinterpret_cast<void*>(GetProcAddress(module, "MessageDouble_Plan")));
  ASSERT_NE(plan, nullptr);
  plan(answer);
}

class LocateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ProcessExists("QQ.exe", false)) << "a QQ.exe is already running";
    ResetProgram();
  }
  void TearDown() override { UnloadOutsideLibraries(); }

  static void ResetProgram() {
    UnloadOutsideLibraries();
    property_store::Reset();
    QqFolder.clear();
    NetToolPath.clear();
    RdbConfigPath.clear();
  }

  RegistryGuard registry_;
};

constexpr DWORD kKeyAbsent = 0xFFFFFFF0;
constexpr DWORD kValueAbsent = 0xFFFFFFF1;

TEST_F(LocateTest, StartFindsTheFolderFromRegistryElseRunningQqElseAsks) {
  // "淺" is 9C 5C in GBK: its second byte is a backslash that must not be cut at.
  const ScratchFolder scratch("start");
  const std::string qqRoot = scratch.Path() + "\\QQ淺";
  const std::string qqBin = qqRoot + "\\Bin淺";
  ASSERT_EQ(std::string("淺"), "\x9C\x5C");
  CreateDirectoryA(qqRoot.c_str(), nullptr);
  CreateDirectoryA(qqBin.c_str(), nullptr);

  struct Case {
    const char* what;
    DWORD type;
    std::string data;  // the value's bytes as stored
    bool qqRuns;
    std::optional<std::string> folder;  // nullopt: the running QQ's folder
    bool notice;
  } cases[] = {
      {"REG_SZ", REG_SZ, std::string("D:\\QQ\0", 6), false, "D:\\QQ", false},
      {"REG_SZ wins over a running QQ", REG_SZ, std::string("D:\\QQ\0", 6), true, "D:\\QQ", false},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%ProgramFiles%\\Tencent\\QQ\0", 26), false,
       "C:\\Program Files\\Tencent\\QQ", false},
      {"REG_SZ without its zero", REG_SZ, "D:\\QQ", false, "D:\\QQ", false},
      {"REG_SZ up to its first zero", REG_SZ, std::string("D:\\QQ\0E:\\x\0", 11), false, "D:\\QQ",
       false},
      {"REG_SZ in GBK", REG_SZ, std::string("C:\\腾讯\\QQ淺\0", 13), false, "C:\\腾讯\\QQ淺",
       false},
      {"REG_SZ empty text", REG_SZ, std::string("\0", 1), true, "", false},
      {"REG_SZ of size 0", REG_SZ, "", true, "", false},
      {"REG_DWORD", REG_DWORD, std::string("\x10\0\0\0", 4), true, "", false},
      {"REG_BINARY", REG_BINARY, "D:\\QQ", true, "", false},
      {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("D:\\QQ\0\0", 7), true, "", false},
      {"value absent, qq.EXE runs", kValueAbsent, "", true, std::nullopt, false},
      {"key absent, qq.EXE runs", kKeyAbsent, "", true, std::nullopt, false},
      {"key absent, no QQ", kKeyAbsent, "", false, "", true},
      {"value absent, no QQ", kValueAbsent, "", false, "", true},
  };
  const std::vector<std::string> captionThenCheck = {"5:8", "10:17", "10:8", "10:13"};

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgram();
    DeleteQqKey();
    if (c.type == kValueAbsent) {
      SetInstallValue(REG_SZ, std::string("x\0", 2));
      ScopedRegKey key = OpenQqKey(KEY_WRITE);
      ASSERT_TRUE(key);
      ASSERT_EQ(RegDeleteValueA(key.Get(), kValue), ERROR_SUCCESS);
    } else if (c.type != kKeyAbsent) {
      SetInstallValue(c.type, c.data);
    }
    std::optional<IdleProcess> qq;
    if (c.qqRuns) {
      qq.emplace(qqBin + "\\qq.EXE");
      ASSERT_NE(qq->Id(), 0u);
    }

    OnMainWindowCreated();

    const std::string expected = c.folder.value_or(qqRoot);
    EXPECT_EQ(QqFolder, expected);
    EXPECT_EQ(kit::GetTextProperty(标签EX1, kit::kCaption), expected);
    EXPECT_EQ(property_store::Writes(), captionThenCheck);
    EXPECT_FALSE(property_store::LockHeldDuringAWrite());
    EXPECT_EQ(NetToolPath, OwnFolder() + "\\.NET.xml");
    if (c.notice) {
      EXPECT_EQ(RecordedCalls(), kNotice);
    } else {
      EXPECT_EQ(GetModuleHandleA(DoublePath().c_str()), nullptr) << "Message.dll was loaded";
    }
  }
}

TEST_F(LocateTest, ReplacesTheFolderOnlyUnderItsLock) {
  SetInstallValue(REG_SZ, std::string("D:\\QQ\0", 6));
  std::atomic<bool> done = false;
  std::thread start;
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    start = std::thread([&done] {
      OnMainWindowCreated();
      done = true;
    });
    Sleep(300);
    EXPECT_FALSE(done);
    EXPECT_EQ(QqFolder, "");
  }
  start.join();
  EXPECT_EQ(QqFolder, "D:\\QQ");
  EXPECT_EQ(kit::GetTextProperty(标签EX1, kit::kCaption), "D:\\QQ");
}

TEST_F(LocateTest, ReadsTheRegistryValueOnlyWhenItExists) {
  DeleteQqKey();
  EXPECT_EQ(ReadQqInstallValue(), std::nullopt);
  SetInstallValue(REG_DWORD, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(ReadQqInstallValue(), std::optional<std::string>(""));
  SetInstallValue(REG_SZ, std::string("D:\\QQ\0", 6));
  EXPECT_EQ(ReadQqInstallValue(), std::optional<std::string>("D:\\QQ"));
}

TEST(QqFolderFromModulePath, CutsTwoLevelsNeverInsideACharacter) {
  struct Case {
    std::string path;
    std::string folder;
  } cases[] = {
      {"D:\\Apps\\QQ\\Bin\\QQ.exe", "D:\\Apps\\QQ"},
      {"C:\\QQ.exe", ""},
      {"C:\\Bin\\QQ.exe", "C:"},
      {"\\\\server\\share\\QQ\\Bin\\QQ.exe", "\\\\server\\share\\QQ"},
      {"QQ.exe", ""},
      {"", ""},
      // 9C 5C and 89 5C are characters whose second byte is a backslash.
      {"D:\\QQ\x9C\x5C\\Bin\x9C\x5C\\QQ.exe", "D:\\QQ\x9C\x5C"},
      {"D:\\a\\\x89\x5C\x89\x5C.exe", "D:"},
      {"D:\\\x89\x5C\\QQ.exe", "D:"},
  };
  for (const Case& c : cases) EXPECT_EQ(QqFolderFromModulePath(c.path), c.folder) << c.path;
}

// QQ may end between the test that it runs and the lookup of its id. Id 0 would give this
// program's own path, so it must count as "QQ does not run".
TEST(FolderOfQqProcess, IdZeroIsNoFolderAtAll) {
  ASSERT_FALSE(GetProcessModulePath(0).empty());
  EXPECT_EQ(FolderOfQqProcess(0), std::nullopt);
}

TEST(FolderOfQqProcess, RunningAndEndedProcess) {
  const ScratchFolder scratch("process");
  const std::string root = scratch.Path() + "\\QQ";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "\\Bin").c_str(), nullptr);
  ProcessId ended = 0;
  {
    IdleProcess qq(root + "\\Bin\\QQ.exe");
    ASSERT_NE(qq.Id(), 0u);
    EXPECT_EQ(FolderOfQqProcess(qq.Id()), std::optional<std::string>(root));
    ended = qq.Id();
  }
  // An ended process has no readable path: the folder is empty, and nobody is asked.
  for (int i = 0; i < 500 && !GetProcessModulePath(ended).empty(); ++i) Sleep(10);
  EXPECT_EQ(FolderOfQqProcess(ended), std::optional<std::string>(""));
}

TEST_F(LocateTest, MessageBoxShowCallsTheLibraryBesideTheProgram) {
  ASSERT_EQ(GetModuleHandleA(DoublePath().c_str()), nullptr);
  EXPECT_EQ(MessageBox_Show("Valo提示：", "检测到您正在使用QQ，请先关闭！", "详情", 2, 1, 0), 0);
  HMODULE loaded = GetModuleHandleA(DoublePath().c_str());
  ASSERT_NE(loaded, nullptr);
  char path[MAX_PATH];
  GetModuleFileNameA(loaded, path, MAX_PATH);
  EXPECT_STREQ(path, DoublePath().c_str());

  PlanAnswer(5);
  EXPECT_EQ(MessageBox_Show("t", "m", "d", -1, 7, 2147483647), 5);
  EXPECT_EQ(RecordedCalls(),
            "Valo提示：|检测到您正在使用QQ，请先关闭！|详情|2|1|0\n"
            "t|m|d|-1|7|2147483647\n");

  UnloadOutsideLibraries();
  EXPECT_EQ(GetModuleHandleA(DoublePath().c_str()), nullptr);
  EXPECT_EQ(MessageBox_Show("again", "m", "d", 0, 0, 0), 0);
  EXPECT_EQ(RecordedCalls(), "again|m|d|0|0|0\n");
}

}  // namespace
