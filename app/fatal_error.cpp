#include "app/fatal_error.h"

#include <windows.h>

#include <cstdlib>
#include <new>

#include "process/scoped_handle.h"

namespace {

constexpr char kTitle[] = "错误";

[[noreturn]] void ShowAndEnd(const char* text) {
  MessageBoxA(nullptr, text, kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  // At once: no exit routine, no destructors, no waiting for worker threads.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
  ExitProcess(static_cast<UINT>(-1));
}

DWORD WINAPI ShowBoxAndEnd(void* text) { ShowAndEnd(static_cast<const char*>(text)); }

}  // namespace

void FatalWindowNotLoaded() { ShowAndEnd("程序主窗口无法载入，程序将退出。"); }

void FatalOutOfMemory(std::size_t bytes) {
  // Formatted on the stack: there is no memory to spare. wsprintf has no size_t form, so the
  // digits are made here, whatever the width of a size.
  char digits[24];
  char* first = digits + sizeof(digits) - 1;
  *first = '\0';
  do {
    *--first = static_cast<char>('0' + bytes % 10);
    bytes /= 10;
  } while (bytes != 0);
  char text[128];
  wsprintfA(text, "内存不足：无法申请 %s 字节的内存，程序将退出。", first);
  // The failing thread may hold a lock (the window's, QqFolderLock). A box shown on it would
  // run its messages, the window's redraw among them, which waits for that same lock; so the
  // box gets a thread of its own, and this thread waits for the process to end.
  ScopedHandle box(CreateThread(nullptr, 0, ShowBoxAndEnd, text, 0, nullptr));
  if (box) WaitForSingleObject(box.Get(), INFINITE);
  ShowAndEnd(text);  // no thread to be had: the box here, as the last resort
}

void FatalMissingRoutine(const char* library, const char* routine) {
  // Library and routine names are short; longer ones are cut rather than overrun the box text.
  char text[600];
  wsprintfA(text, "找不到所需的程序组件：库 \"%.250s\" 或其中的函数 \"%.250s\"，程序将退出。",
            library, routine);
  ShowAndEnd(text);
}

// Every allocation of the program goes through here, so running out of memory on any thread
// ends in the error box with the size that was asked for.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  FatalOutOfMemory(size);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
