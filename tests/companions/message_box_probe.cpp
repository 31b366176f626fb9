// Calls MessageBox_Show of the library named on the command line, for the GUI test, and
// reports in UTF-8 what the box holds, then the answer:
//   box <title>
//   control <class> <id> <left> <top> <width> <height> <text>    (screen pixels)
//   icon information|warning|error|other
//   shown
//   answer <n>
// usage: message_box_probe <library> prompt|notice <buttons> <icon> <defaultButton>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using ShowFunction = int(__stdcall*)(const char*, const char*, const char*, int, int, int);

// Sizes the buffer with a first call that returns the byte count including the terminator. If the
// conversion fails (n <= 0), a one-byte zeroed buffer is used. The final resize drops the counted
// terminator, so failure yields an empty string.
std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Text longer than 1023 characters is cut. A failed read leaves the zeroed buffer, so the result
// is "".
std::string TextOf(HWND window) {
  wchar_t text[1024] = L"";
  GetWindowTextW(window, text, 1024);
  return Utf8(text);
}

// The system icons that the library may show (information, warning, error).
const char* IconName(HICON icon) {
  if (icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32516))) return "information";
  if (icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32515))) return "warning";
  if (icon == LoadIconW(nullptr, MAKEINTRESOURCEW(32513))) return "error";
  return "other";
}

// Prints one "control" line per child window, with its rectangle in screen pixels from
// GetWindowRect. Returning TRUE keeps the enumeration going over every child.
BOOL CALLBACK ReportControl(HWND control, LPARAM) {
  char cls[64];
  GetClassNameA(control, cls, sizeof(cls));
  RECT r;
  GetWindowRect(control, &r);
  std::printf("control %s %d %ld %ld %ld %ld %s\n", cls, GetDlgCtrlID(control), r.left, r.top,
              r.right - r.left, r.bottom - r.top, TextOf(control).c_str());
  // The "icon" line is written only for Static controls with the icon style. It follows that
  // control's own line.
  if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && !_stricmp(cls, "Static")) {
    std::printf("icon %s\n",
                IconName(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0))));
  }
  return TRUE;
}

// The first visible "#32770" window owned by this process is written through `found`. Returning
// FALSE then stops EnumWindows.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char cls[16];
  GetClassNameA(window, cls, sizeof(cls));
  if (owner == GetCurrentProcessId() && IsWindowVisible(window) && !std::strcmp(cls, "#32770")) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Polls every 10 ms, up to 2000 times (about 20 seconds). If no box appears, nothing is printed
// and "shown" never comes. The flush lets the reader see the box lines while the box still waits
// for its answer.
void ReportBox() {
  for (int i = 0; i < 2000; ++i) {
    HWND box = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box) {
      std::printf("box %s\n", TextOf(box).c_str());
      EnumChildWindows(box, ReportControl, 0);
      std::printf("shown\n");
      std::fflush(stdout);
      return;
    }
    Sleep(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means a wrong argument count, and 3 means the library or its export could not be
  // found.
  if (argc != 6) return 2;
  HMODULE library = LoadLibraryExA(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  auto show = reinterpret_cast<ShowFunction>(
      reinterpret_cast<void*>(library ? GetProcAddress(library, "MessageBox_Show") : nullptr));
  if (!show) return 3;
  // Any second argument other than "prompt" selects the notice texts. The two titles differ only
  // in a full-width versus an ASCII colon.
  const bool prompt = !std::strcmp(argv[2], "prompt");
  const char* title = prompt ? "Valo提示：" : "Valo提示:";
  const char* message = prompt ? "检测到您正在使用QQ，请先关闭！" : "当前没有检测到您的QQ路径！";
  const char* detail =
      prompt ? "如QQ正在运行，这时修改QQ的数据文件可能不会成功修改，因为QQ正在读取数据。"
               "所以请先关闭您的QQ！"
             : "请手动填写QQ安装目录，此提示消失后点击主界面 QQ位置 右侧即可手动选择QQ安卓目录。";
  // The reporter has to run on its own thread because `show` blocks until the box is answered. It
  // is detached so that returning from main never waits for it.
  std::thread(ReportBox).detach();
  // A non-numeric buttons, icon or default-button argument becomes 0 through atoi.
  const int answer =
      show(title, message, detail, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  std::printf("answer %d\n", answer);
  std::fflush(stdout);
  return 0;
}
