// The wide button: makes sure QQ is closed, then starts one worker per checked option.
#include <windows.h>

#include <atomic>

#include "app/routines.h"
#include "app/ui/main_window.h"
#include "process/process.h"
#include "process/scoped_handle.h"

namespace {

constexpr char kQqExe[] = "QQ.exe";
constexpr char kPromptTitle[] = "Valo提示：";
constexpr char kPromptMessage[] = "检测到您正在使用QQ，请先关闭！";
constexpr char kPromptDetail[] =
    "如QQ正在运行，这时修改QQ的数据文件可能不会成功修改，因为QQ正在读取数据。所以请先关闭您的QQ！";
constexpr int kAgree = 5;
constexpr DWORD kEndWaitMs = 5000;

// Each task expects to be the only run on its files and its caption, so a press while a run
// still works does not start that task again.
std::atomic<bool> gTaskRunning[3];

DWORD RunTask(int slot, void (*task)()) {
  task();
  gTaskRunning[slot] = false;
  return 0;
}

// Ends QQ and gives the system a moment to drop it, so the prompt does not come back for the
// very process the user has just agreed to end. A refused request has nothing to wait for.
void EndQq(ProcessId id) {
  ScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (TerminateProcessById(id, 1) && process) WaitForSingleObject(process.Get(), kEndWaitMs);
}

}  // namespace

DWORD WINAPI Task1Thread(LPVOID) { return RunTask(0, RemoveAdvertisementFolder); }
DWORD WINAPI Task2Thread(LPVOID) { return RunTask(1, RemoveQqShowFolder); }
DWORD WINAPI Task3Thread(LPVOID) { return RunTask(2, StripAdBundle); }

void OnRemoveAdsClicked() {
  while (ProcessExists(kQqExe, false)) {
    if (MessageBox_Show(kPromptTitle, kPromptMessage, kPromptDetail, 2, 1, 0) != kAgree) return;
    EndQq(FindProcessId(kQqExe, false));
  }

  struct TaskRow {
    kit::ControlId option;
    LPTHREAD_START_ROUTINE entry;
  };
  static const TaskRow kTasks[] = {
      {选择框EX1, Task1Thread}, {选择框EX2, Task2Thread}, {选择框EX3, Task3Thread}};
  for (int slot = 0; slot < 3; ++slot) {
    if (kit::GetProperty(kTasks[slot].option, kit::kChecked) != 1) continue;
    if (gTaskRunning[slot].exchange(true)) continue;
    ScopedHandle thread(CreateThread(nullptr, 0, kTasks[slot].entry, nullptr, 0, nullptr));
    if (!thread) gTaskRunning[slot] = false;
  }
}
