// "Message.dll": the program's message box.
//
//   int __stdcall MessageBox_Show(title, message, detail, buttons, icon, defaultButton)
//
// shows a modal box with the title, the message and a longer detail (GBK texts) and returns
// the user's answer. The three integers:
//   buttons        0: one button "确定" (answer 1)
//                  1: "确定" (answer 1) and "取消" (answer 2)
//                  2: "同意" (answer 5) and "取消" (answer 2)
//   icon           0: information, 1: warning, 2: error
//   defaultButton  0: the first button has the focus and takes Return, 1: the second one
// Any other value counts as 0. Closing the box without a button (Escape, Alt+F4) answers 2;
// -1 means the box could not be shown.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "process/scoped_handle.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr int kAnswerOk = IDOK;
constexpr int kAnswerCancel = IDCANCEL;
constexpr int kAnswerAgree = 5;

// The system's IDI_INFORMATION, IDI_WARNING and IDI_ERROR, whatever UNICODE says.
constexpr WORD kIconInformation = 32516;
constexpr WORD kIconWarning = 32515;
constexpr WORD kIconError = 32513;

// Layout in pixels.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kTextLeft = kMargin + kIconSize + 14;
constexpr int kTextWidth = 360;
constexpr int kTextGap = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kBottomMargin = 12;

constexpr DWORD kBoxStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_SETFOREGROUND;
constexpr wchar_t kFontFace[] = L"微软雅黑";
constexpr WORD kFontPoints = 9;

struct Button {
  const wchar_t* caption;
  int answer;  // also the control id, so a click ends the box with it
};

struct Request {
  std::wstring title;
  std::wstring message;
  std::wstring detail;
  std::vector<Button> buttons;
  WORD icon;  // a system icon
  std::size_t defaultIndex;
};

std::wstring FromGbk(const char* text) {
  if (!text || !*text) return {};
  const int n = MultiByteToWideChar(936, 0, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring out(n, L'\0');
  MultiByteToWideChar(936, 0, text, -1, out.data(), n);
  out.resize(n - 1);
  return out;
}

Request MakeRequest(const char* title, const char* message, const char* detail, int buttons,
                    int icon, int defaultButton) {
  Request r{FromGbk(title), FromGbk(message), FromGbk(detail), {}, kIconInformation, 0};
  switch (buttons) {
    case 1:
      r.buttons = {{L"确定", kAnswerOk}, {L"取消", kAnswerCancel}};
      break;
    case 2:
      r.buttons = {{L"同意", kAnswerAgree}, {L"取消", kAnswerCancel}};
      break;
    default:
      r.buttons = {{L"确定", kAnswerOk}};
      break;
  }
  if (icon == 1) r.icon = kIconWarning;
  if (icon == 2) r.icon = kIconError;
  if (defaultButton == 1 && r.buttons.size() > 1) r.defaultIndex = 1;
  return r;
}

// A dialog without controls: they are made in WM_INITDIALOG, once the texts are measured.
std::vector<WORD> EmptyDialogTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE header{};
  header.style = kBoxStyle;
  std::memcpy(words.data(), &header, sizeof(header));
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  words.push_back(0);  // title set later
  words.push_back(kFontPoints);
  for (const wchar_t* c = kFontFace; *c; ++c) words.push_back(static_cast<WORD>(*c));
  words.push_back(0);
  return words;
}

// Height of `text` wrapped at `width`, measured as the static control will draw it.
int TextHeight(HFONT font, const std::wstring& text, int width) {
  if (text.empty()) return 0;
  ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
  SelectObject(dc.Get(), font);
  RECT r{0, 0, width, 0};
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
  return r.bottom;
}

HWND AddControl(HWND box, const wchar_t* cls, const std::wstring& text, DWORD style, int id, int x,
                int y, int w, int h) {
  HWND control = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                 box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr);
  SendMessageW(control, WM_SETFONT, SendMessageW(box, WM_GETFONT, 0, 0), FALSE);
  return control;
}

BOOL OnInitDialog(HWND box, const Request& r) {
  SetWindowTextW(box, r.title.c_str());
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  constexpr DWORD kTextStyle = SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL;

  HWND icon = AddControl(box, L"Static", L"", SS_ICON, 100, kMargin, kMargin, kIconSize, kIconSize);
  SendMessageW(icon, STM_SETICON,
               reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(r.icon))), 0);

  int y = kMargin;
  const int messageHeight = TextHeight(font, r.message, kTextWidth);
  if (messageHeight > 0) {
    AddControl(box, L"Static", r.message, kTextStyle, 101, kTextLeft, y, kTextWidth, messageHeight);
    y += messageHeight + kTextGap;
  }
  const int detailHeight = TextHeight(font, r.detail, kTextWidth);
  if (detailHeight > 0) {
    AddControl(box, L"Static", r.detail, kTextStyle, 102, kTextLeft, y, kTextWidth, detailHeight);
    y += detailHeight + kTextGap;
  }

  const int clientWidth = kTextLeft + kTextWidth + kMargin;
  const int buttonsTop = std::max(y, kMargin + kIconSize + kTextGap) + kTextGap;
  int x = clientWidth - kMargin - static_cast<int>(r.buttons.size()) * (kButtonWidth + kButtonGap) +
          kButtonGap;
  HWND defaultButton = nullptr;
  for (std::size_t i = 0; i < r.buttons.size(); ++i) {
    const bool isDefault = i == r.defaultIndex;
    const DWORD style =
        WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = AddControl(box, L"Button", r.buttons[i].caption, style, r.buttons[i].answer, x,
                             buttonsTop, kButtonWidth, kButtonHeight);
    if (isDefault) defaultButton = button;
    x += kButtonWidth + kButtonGap;
  }

  RECT frame{0, 0, clientWidth, buttonsTop + kButtonHeight + kBottomMargin};
  AdjustWindowRectEx(&frame, kBoxStyle, FALSE, 0);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  SetWindowPos(box, nullptr, work.left + (work.right - work.left - w) / 2,
               work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  SendMessageW(box, DM_SETDEFID, r.buttons[r.defaultIndex].answer, 0);
  SetFocus(defaultButton);
  return FALSE;  // the focus is set
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(box, *reinterpret_cast<const Request*>(lParam));
    case WM_COMMAND: {
      // Buttons carry their answer as id; Escape arrives as IDCANCEL even without a cancel
      // button, and Return as the default button's id.
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) == BN_CLICKED &&
          (id == kAnswerOk || id == kAnswerCancel || id == kAnswerAgree)) {
        EndDialog(box, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(box, kAnswerCancel);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

extern "C" int __stdcall MessageBox_Show(const char* title, const char* message, const char* detail,
                                         int buttons, int icon, int defaultButton) {
  const Request request = MakeRequest(title, message, detail, buttons, icon, defaultButton);
  const std::vector<WORD> dialog = EmptyDialogTemplate();
  // Owned by the caller's active window, which stays disabled while the box is up.
  const INT_PTR answer =
      DialogBoxIndirectParamW(reinterpret_cast<HINSTANCE>(&__ImageBase),
                              reinterpret_cast<const DLGTEMPLATE*>(dialog.data()),
                              GetActiveWindow(), BoxProc, reinterpret_cast<LPARAM>(&request));
  return static_cast<int>(answer);
}
