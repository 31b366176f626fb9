// QQ's folder: found when the main window is created, or chosen by hand in the shell's
// folder dialog from the path label.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/qq_folder_lookup.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "kit/properties.h"
#include "process/scoped_handle.h"

namespace {

constexpr char kNoticeTitle[] = "Valo提示:";
constexpr char kNoticeMessage[] = "当前没有检测到您的QQ路径！";
constexpr char kNoticeDetail[] =
    "请手动填写QQ安装目录，此提示消失后点击主界面 QQ位置 右侧即可手动选择QQ安卓目录。";
constexpr char kPickerTitle[] = "请选择QQ安装根目录";

// The lock is held for the swap alone: never across a property call or a dialog.
void ReplaceQqFolder(std::string folder) {
  std::lock_guard<std::mutex> lock(QqFolderLock);
  QqFolder = std::move(folder);
}

void ShowQqFolder(const std::string& folder) { kit::SetProperty(标签EX1, kit::kCaption, folder); }

// An item list from the shell, given back through the shell's allocator.
struct ItemIdListTraits {
  using Type = PIDLIST_ABSOLUTE;
  static Type Empty() { return nullptr; }
  static void Close(Type list) {
    IMalloc* raw = nullptr;
    if (FAILED(SHGetMalloc(&raw))) return;
    ScopedCom<IMalloc> allocator(raw);
    allocator.Get()->Free(list);
  }
};

struct TopLevelWindow {
  HWND window;
  bool wasEnabled;
};

BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM param) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == GetCurrentProcessId()) {
    reinterpret_cast<std::vector<TopLevelWindow>*>(param)->push_back({window, false});
  }
  return TRUE;
}

// Every top-level window of this program, disabled, so that none takes input while the
// dialog is up; each remembers its state to get it back afterwards.
std::vector<TopLevelWindow> DisableOwnWindows() {
  std::vector<TopLevelWindow> windows;
  EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
  for (TopLevelWindow& w : windows) {
    w.wasEnabled = IsWindowEnabled(w.window) != FALSE;
    EnableWindow(w.window, FALSE);
  }
  return windows;
}

void RestoreWindows(const std::vector<TopLevelWindow>& windows) {
  for (const TopLevelWindow& w : windows) EnableWindow(w.window, w.wasEnabled ? TRUE : FALSE);
}

}  // namespace

void OnMainWindowCreated() {
  if (std::optional<std::string> folder = FindQqFolder()) {
    ReplaceQqFolder(std::move(*folder));
  } else {
    MessageBox_Show(kNoticeTitle, kNoticeMessage, kNoticeDetail, 0, 0, 0);
  }
  ShowQqFolder(QqFolder);
  CheckCompanionFiles();
}

void OnPathLabelMouseDown(std::uint32_t, std::uint32_t) {
  const std::string folder = FolderPicker(kPickerTitle);
  ReplaceQqFolder(folder);
  ShowQqFolder(folder);
}

std::string FolderPicker(const std::string& title) {
  const HWND active = GetActiveWindow();
  const HWND owner = IsWindow(active) ? active : nullptr;
  const HWND foreground = GetForegroundWindow();
  const std::vector<TopLevelWindow> windows = DisableOwnWindows();

  char displayName[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_EDITBOX;
  info.lpfn = nullptr;
  Scoped<ItemIdListTraits> chosen(SHBrowseForFolderA(&info));

  RestoreWindows(windows);
  if (IsWindow(foreground)) SetForegroundWindow(foreground);
  if (IsWindow(active)) SetActiveWindow(active);

  if (!chosen) return {};
  char path[MAX_PATH];
  std::memset(path, 0, sizeof(path));
  if (!SHGetPathFromIDListA(chosen.Get(), path)) return {};
  return path;
}
