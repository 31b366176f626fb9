// Runs one of the program's routines in a process of its own, for tests that need the
// program's folder, its exit code or a window of their own:
//   companion  CheckCompanionFiles, then the paths and the third option's properties
//   message    MessageBox_Show("探针", "消息", "详情", 2, 1, 0); exits with its answer
//   load-bare  LoadLibraryA("Message.dll"), the careless load that the program never does
//   picker     a press on the path label, from a window of this process; while the folder
//              dialog is up, "tree <items> <selected text>" whenever its tree changes
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/globals.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "kit/properties.h"
#include "tests/support/property_store.h"

namespace {

std::string OwnPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

void TouchBesideSelf(const char* suffix) {
  const std::string marker = OwnPath() + suffix;
  HANDLE file = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

int Companion() {
  CheckCompanionFiles();
  std::string writes;
  for (const std::string& w : property_store::Writes()) writes += (writes.empty() ? "" : " ") + w;
  std::printf("net=%s\nrdb=%s\nwrites=%s\ndisabled=%u\ncolour=%06X\ncaption=%s\n",
              NetToolPath.c_str(), RdbConfigPath.c_str(), writes.c_str(),
              static_cast<unsigned>(kit::GetProperty(选择框EX3, kit::kDisabled)),
              static_cast<unsigned>(kit::GetProperty(选择框EX3, kit::kCaptionColour)),
              kit::GetTextProperty(选择框EX3, kit::kCaption).c_str());
  return 0;
}

// Stands in for the program's exit routine: it leaves a mark if it ever runs.
void ExitRoutine() { TouchBesideSelf(".exit-routine"); }

int Message() {
  std::atexit(ExitRoutine);
  const int answer = MessageBox_Show("探针", "消息", "详情", 2, 1, 0);
  TouchBesideSelf(".returned");
  return answer;
}

int LoadBare() { return LoadLibraryA("Message.dll") ? 0 : 1; }

struct PickerState {
  HWND main = nullptr;
  HWND second = nullptr;
  HWND disabledOther = nullptr;
  bool inDialog = false;
  int dialogTicks = 0;
  int enabledTicks = 0;  // ticks during the dialog on which the main or second window was enabled
  int clicksDuringDialog = 0;
  int lockHeldTicks = 0;  // ticks during the dialog on which QqFolderLock was taken
};
PickerState gPicker;

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

BOOL CALLBACK FindTree(HWND window, LPARAM found) {
  char cls[32];
  GetClassNameA(window, cls, sizeof(cls));
  if (std::string(cls) != WC_TREEVIEWA) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

BOOL CALLBACK FindDialogTree(HWND window, LPARAM found) {
  char cls[16];
  GetClassNameA(window, cls, sizeof(cls));
  if (IsWindowVisible(window) && std::string(cls) == "#32770") {
    EnumChildWindows(window, FindTree, found);
  }
  return *reinterpret_cast<HWND*>(found) == nullptr;
}

// The dialog's tree as the script driving it needs to see it: its item count and the
// selected item's text, one line whenever either changes.
void ReportTree() {
  static std::string last;
  HWND tree = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialogTree, reinterpret_cast<LPARAM>(&tree));
  if (!tree) return;
  wchar_t text[MAX_PATH] = L"";
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = TreeView_GetSelection(tree);
  item.pszText = text;
  item.cchTextMax = MAX_PATH;
  if (item.hItem) SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  const std::string line = "tree " + std::to_string(TreeView_GetCount(tree)) + " " + Utf8(text);
  if (line == last) return;
  last = line;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void ReportPicker() {
  std::printf(
      "folder=%s\ncaption=%s\nticks=%d\nenabledTicks=%d\nclicksDuringDialog=%d\n"
      "lockHeldTicks=%d\nlockHeldDuringAWrite=%d\n"
      "mainEnabledAfter=%d\nsecondEnabledAfter=%d\notherEnabledAfter=%d\n"
      "foregroundAfter=%d\nactiveAfter=%d\n",
      QqFolder.c_str(), kit::GetTextProperty(标签EX1, kit::kCaption).c_str(), gPicker.dialogTicks,
      gPicker.enabledTicks, gPicker.clicksDuringDialog, gPicker.lockHeldTicks,
      property_store::LockHeldDuringAWrite(), IsWindowEnabled(gPicker.main) != FALSE,
      IsWindowEnabled(gPicker.second) != FALSE, IsWindowEnabled(gPicker.disabledOther) != FALSE,
      GetForegroundWindow() == gPicker.main, GetActiveWindow() == gPicker.main);
  std::fflush(stdout);
}

LRESULT CALLBACK PickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_APP:
      std::printf("activeBefore=%d\n", GetActiveWindow() == window);
      gPicker.inDialog = true;
      OnPathLabelMouseDown(0, 0);
      gPicker.inDialog = false;
      ReportPicker();
      DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam == 2) {
        std::printf("watchdog\n");
        std::fflush(stdout);
        ExitProcess(2);
      }
      if (gPicker.inDialog) {
        ReportTree();
        ++gPicker.dialogTicks;
        if (IsWindowEnabled(gPicker.main) || IsWindowEnabled(gPicker.second)) {
          ++gPicker.enabledTicks;
        }
        if (property_store::QqFolderLockIsHeld()) ++gPicker.lockHeldTicks;
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (gPicker.inDialog) ++gPicker.clicksDuringDialog;
      return 0;
    case WM_DESTROY:
      if (window == gPicker.main) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateProbeWindow(const char* title, DWORD style, int x, int y, int width, int height) {
  return CreateWindowExA(0, "LocateProbe", title, WS_POPUP | WS_VISIBLE | style, x, y, width,
                         height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Windows of this process stand in for the program's: the main window presses the path
// label; a second one is enabled and inactive; a third is disabled already and must stay so.
// The folder known before is "D:\QQ".
int Picker() {
  OleInitialize(nullptr);
  QqFolder = "D:\\QQ";
  kit::SetProperty(标签EX1, kit::kCaption, QqFolder);

  WNDCLASSA wc{};
  wc.lpfnWndProc = PickerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = "LocateProbe";
  RegisterClassA(&wc);
  gPicker.disabledOther = CreateProbeWindow("locate-probe-other", WS_DISABLED, 800, 450, 200, 100);
  gPicker.second = CreateProbeWindow("locate-probe-second", 0, 800, 100, 300, 200);
  gPicker.main = CreateProbeWindow("locate-probe-main", 0, 100, 100, 300, 200);
  SetForegroundWindow(gPicker.main);
  SetActiveWindow(gPicker.main);
  SetTimer(gPicker.main, 1, 50, nullptr);
  SetTimer(gPicker.main, 2, 60000, nullptr);
  PostMessageA(gPicker.main, WM_APP, 0, 0);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  OleUninitialize();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "companion") return Companion();
  if (mode == "message") return Message();
  if (mode == "load-bare") return LoadBare();
  if (mode == "picker") return Picker();
  std::fprintf(stderr, "usage: locate_probe companion|message|load-bare|picker\n");
  return 64;
}
