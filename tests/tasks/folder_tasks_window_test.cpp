// Tasks 1 and 2 with the program's real window loaded: each run goes on a worker thread while
// this thread handles the window's messages, and the option's caption colour is read back
// through the property call on that window while the run works and at its end.
//
// How a read is known to fall inside the run: before the start the test writes a marker colour
// that no run writes, and the target holds a bulk folder of many files. A colour read counts
// when it is no longer the marker (the run's first write has happened) and the bulk folder
// still exists when looked at right after the read (its deletion, and so the end colour, was
// still to come). Such a read can only be the run's working colour. The bulk folder keeps the
// run in its deletion long enough for reads to land there; the run is not paused from outside,
// since a suspended worker could be holding the window's lock or the heap.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/folder_tasks.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "app/ui/main_window_definition.h"
#include "kit/properties.h"
#include "kit/runtime.h"
#include "process/scoped_handle.h"
#include "tests/tasks/qq_files.h"
#include "tests/tasks/scratch_tree.h"

namespace {

using Colours = std::vector<std::uint32_t>;

constexpr int kBulkFiles = 1000;
constexpr std::uint32_t kMarker = kBlue;

class KitEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(kit::Startup()); }
  void TearDown() override { kit::Shutdown(); }
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new KitEnvironment);

// The program's main window, hidden and without its creation event (that one looks for QQ's
// folder). Destroyed at the end; the quit message its destruction posts is taken off again.
class MainWindow {
 public:
  MainWindow() {
    kit::WindowDefinition definition = MainWindowDefinition();
    definition.onCreated = nullptr;
    loaded_ = kit::LoadWindow(definition, false);
  }
  ~MainWindow() {
    if (HWND hwnd = kit::MainWindow()) DestroyWindow(hwnd);
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  bool Loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

struct Member {
  const char* name;
  void (*routine)();
  kit::ControlId option;
  kit::ControlId otherOption;
  const char* targetName;
  bool underAppData;  // task 1; task 2 works under the folder QQ's INI file names
};

const Member kMembers[] = {
    {"Task1", RemoveAdvertisementFolder, 选择框EX1, 选择框EX2, "com.tencent.advertisement", true},
    {"Task2", RemoveQqShowFolder, 选择框EX2, 选择框EX1, "com.tencent.qqshow", false},
};

// Layouts under the folder that holds "Misc"; "@" is the target.
struct End {
  const char* name;
  bool holdFile;  // the test keeps "held.dat" open without sharing, so it cannot be deleted
  Layout after;
  std::uint32_t colour;
};

const End kEnds[] = {
    {"TreeBecomesTheFile", false, {"d Misc", "e Misc\\@"}, kGreen},
    {"OpenFileKeepsTheFolder", true, {"d Misc", "d Misc\\@", "f Misc\\@\\held.dat"}, kPinkRed},
};

Layout TargetWithBulk() {
  Layout layout = {"d Misc", "d Misc\\@", "f Misc\\@\\held.dat", "d Misc\\@\\bulk"};
  for (int i = 0; i < kBulkFiles; ++i) {
    char line[32];
    std::snprintf(line, sizeof(line), "z Misc\\@\\bulk\\%04d.tmp", i);
    layout.push_back(line);
  }
  return layout;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD WINAPI CallRoutine(LPVOID member) {
  static_cast<const Member*>(member)->routine();
  return 0;
}

struct Watched {
  int readsDuringRun = 0;
  Colours otherColoursDuringRun;  // anything but grey read during the run
  std::uint32_t endColour = 0;
};

// Runs the member's routine on a worker thread; meanwhile this thread handles the window's
// messages and reads the option's caption colour over and over.
Watched RunWatched(const Member& member, const std::string& bulk) {
  Watched watched;
  ScopedHandle worker(CreateThread(nullptr, 0, CallRoutine, const_cast<Member*>(&member), 0,
                                   nullptr));
  EXPECT_TRUE(worker);
  if (!worker) return watched;
  do {
    const std::uint32_t colour = kit::GetProperty(member.option, kit::kCaptionColour);
    if (colour != kMarker && IsFolder(bulk)) {
      ++watched.readsDuringRun;
      if (colour != kGrey) watched.otherColoursDuringRun.push_back(colour);
    }
    kit::Delay(1);
  } while (WaitForSingleObject(worker.Get(), 0) == WAIT_TIMEOUT);
  watched.endColour = kit::GetProperty(member.option, kit::kCaptionColour);
  return watched;
}

class RealWindow : public testing::TestWithParam<std::tuple<Member, End>> {};

TEST_P(RealWindow, GreyWhileTheRunWorksThenTheColourOfWhatIsOnDisk) {
  const auto& [member, end] = GetParam();
  const MainWindow window;
  ASSERT_TRUE(window.Loaded());
  IniFile ini;
  const TempFolder scratch("folder_tasks_window");
  std::string holder;  // the folder that holds "Misc"
  if (member.underAppData) {
    holder = AppDataFolder() + "\\Tencent\\QQ";
  } else {
    const std::string base = scratch.Path() + "\\base";
    ini.Write("[UserDataSet]\r\nUserDataSavePath=" + base + "\r\n");
    holder = base + "\\All Users\\QQ";
  }
  const MadeFolder made(holder);
  const RemovedAtEnd misc(holder + "\\Misc");
  Plant(holder, Expand(TargetWithBulk(), member.targetName));
  const std::string target = holder + "\\Misc\\" + member.targetName;
  ScopedFileHandle held;
  if (end.holdFile) {
    held.Reset(CreateFileA((target + "\\held.dat").c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
  }
  for (kit::ControlId option : {member.option, member.otherOption}) {
    kit::SetProperty(option, kit::kCaptionColour, kMarker);
    ASSERT_EQ(kit::GetProperty(option, kit::kCaptionColour), kMarker);
  }

  const Watched watched = RunWatched(member, target + "\\bulk");
  held.Reset();

  EXPECT_GT(watched.readsDuringRun, 0) << "the marker stayed until the bulk folder was gone";
  EXPECT_EQ(watched.otherColoursDuringRun, Colours());
  EXPECT_EQ(watched.endColour, end.colour);
  EXPECT_EQ(IsEmptyReadOnlyFile(target), watched.endColour == kGreen);
  EXPECT_EQ(Snapshot(holder), Expand(end.after, member.targetName));
  EXPECT_EQ(kit::GetProperty(member.otherOption, kit::kCaptionColour), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Members, RealWindow,
                         testing::Combine(testing::ValuesIn(kMembers), testing::ValuesIn(kEnds)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" +
                                  std::get<1>(test.param).name;
                         });

}  // namespace
