// Prints, in UTF-8, the texts of the visible top-level window whose title is the argument
// and of its child windows, one per line. Exit code 1 when there is no such window.
#include <windows.h>

#include <string>

namespace {

void PrintLine(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8 += '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written,
            nullptr);
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  wchar_t text[2048] = {};
  GetWindowTextW(child, text, 2048);
  PrintLine(text);
  return TRUE;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2) return 2;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, nullptr, argv[1])) && !IsWindowVisible(window)) {
  }
  if (!window) return 1;
  PrintLine(argv[1]);
  EnumChildWindows(window, PrintChild, 0);
  return 0;
}
