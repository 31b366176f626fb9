// Makes the next kit window created on this thread fail after WM_NCCREATE: its procedure is
// wrapped as it is created, and the wrapper refuses WM_CREATE, so the system destroys the
// half-made window (WM_DESTROY, WM_NCDESTROY) and CreateWindowEx returns null. Windows of other
// classes, such as the one the input method makes for the thread, are left alone.
#pragma once

#include <windows.h>

#include "kit/inspect.h"
#include "process/scoped_handle.h"

class RefusedCreation {
 public:
  RefusedCreation() {
    wrapped_ = nullptr;
    hook_.Reset(SetWindowsHookExW(WH_CBT, &WrapOnCreate, nullptr, GetCurrentThreadId()));
  }
  bool Installed() const { return static_cast<bool>(hook_); }

 private:
  struct HookTraits {
    using Type = HHOOK;
    static Type Empty() { return nullptr; }
    static void Close(Type h) { UnhookWindowsHookEx(h); }
  };

  static LRESULT CALLBACK WrapOnCreate(int code, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && !wrapped_ && IsKitWindow(hwnd)) {
      wrapped_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Refusing)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static bool IsKitWindow(HWND hwnd) {
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    return lstrcmpW(name, kit::inspect::kHostClassName) == 0;
  }

  static LRESULT CALLBACK Refusing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return -1;
    return CallWindowProcW(wrapped_, hwnd, message, wParam, lParam);
  }

  static inline WNDPROC wrapped_ = nullptr;
  Scoped<HookTraits> hook_;
};
