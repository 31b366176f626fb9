// The scripted "Message.dll" double: it logs every call with the exact GBK bytes and answers
// as planned. Also checks that both libraries export MessageBox_Show under its plain name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/companions/test_files.h"

namespace {

using ShowFunction = int(__stdcall*)(const char*, const char*, const char*, int, int, int);

std::string DoublePath() { return FromTestFolder(DOUBLE_FROM_TEST "/Message.dll"); }
std::string RealPath() { return FromTestFolder(DIST_FROM_TEST "/Message.dll"); }

TEST(MessageLibraries, ExportMessageBoxShowUndecorated) {
  for (const std::string& path : {RealPath(), DoublePath()}) {
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library, nullptr) << path;
    EXPECT_NE(GetProcAddress(library, "MessageBox_Show"), nullptr) << path;
    EXPECT_EQ(GetProcAddress(library, "MessageBox_Show@24"), nullptr) << path;
    EXPECT_EQ(GetProcAddress(library, "_MessageBox_Show@24"), nullptr) << path;
    FreeLibrary(library);
  }
}

// Each test loads its own copy of the double, so its count of calls starts at zero.
class MessageDouble : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = scratch_ / "calls.log";
    SetEnvironmentVariableA("MESSAGE_DOUBLE_LOG", log_.c_str());
    SetEnvironmentVariableA("MESSAGE_DOUBLE_ANSWERS", nullptr);
    library_ = LoadLibraryExA(DoublePath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(library_, nullptr);
    show_ = reinterpret_cast<ShowFunction>(
        reinterpret_cast<void*>(GetProcAddress(library_, "MessageBox_Show")));
    ASSERT_NE(show_, nullptr);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  Scratch scratch_{"message_double"};
  std::string log_;
  HMODULE library_ = nullptr;
  ShowFunction show_ = nullptr;
};

TEST_F(MessageDouble, LogsTheExactGbkTextsAndAnswersAsPlanned) {
  SetEnvironmentVariableA("MESSAGE_DOUBLE_ANSWERS", "5,1,-7");
  EXPECT_EQ(show_("Valo提示：", "检测到您正在使用QQ，请先关闭！", "a b", 2, 1, 0), 5);
  EXPECT_EQ(show_("Valo提示:", "", nullptr, 0, 0, 0), 1);
  EXPECT_EQ(show_(nullptr, "x", "y", -1, 2147483647, 3), -7);
  EXPECT_EQ(show_("t", "m", "d", 2, 1, 0), 2);  // past the plan: as if the box were closed

  EXPECT_EQ(ReadBytes(log_),
            // "Valo提示：" and "检测到..." as GBK; the ASCII colon of the notice's title is 3a.
            "56616c6fcce1cabea3ba "
            "bcecb2e2b5bdc4fad5fdd4dacab9d3c35151a3acc7ebcfc8b9d8b1d5a3a1 "
            "612062 2 1 0 0\n"
            "56616c6fcce1cabe3a - - 0 0 0 0\n"
            "- 78 79 -1 2147483647 3 0\n"
            "74 6d 64 2 1 0 0\n");
}

TEST_F(MessageDouble, WithoutAPlanEveryCallAnswersCancel) {
  EXPECT_EQ(show_("t", "m", "d", 2, 1, 0), 2);
  EXPECT_EQ(show_("t", "m", "d", 2, 1, 0), 2);
  EXPECT_EQ(ReadBytes(log_), "74 6d 64 2 1 0 0\n74 6d 64 2 1 0 0\n");
}

TEST_F(MessageDouble, WithoutALogNothingIsWritten) {
  SetEnvironmentVariableA("MESSAGE_DOUBLE_LOG", nullptr);
  SetEnvironmentVariableA("MESSAGE_DOUBLE_ANSWERS", "5");
  EXPECT_EQ(show_("t", "m", "d", 2, 1, 0), 5);
  EXPECT_FALSE(Exists(log_));
  EXPECT_TRUE(ListTree(scratch_.Path()).empty());
}

TEST_F(MessageDouble, CountsTheCallersVisibleWindows) {
  HWND hidden = CreateWindowExA(0, "STATIC", "hidden", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  show_("a", "b", "c", 0, 0, 0);
  ShowWindow(hidden, SW_SHOWNOACTIVATE);
  show_("a", "b", "c", 0, 0, 0);
  DestroyWindow(hidden);
  EXPECT_EQ(ReadBytes(log_), "61 62 63 0 0 0 0\n61 62 63 0 0 0 1\n");
}

}  // namespace
