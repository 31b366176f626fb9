// Owners for the system's handles: one per kind, not copyable, closed when they go out of
// scope, each with its API's own "no handle" value.
#pragma once

#include <windows.h>

#include <utility>

template <typename Traits>
class Scoped {
 public:
  using Type = typename Traits::Type;

  Scoped() = default;
  explicit Scoped(Type h) : h_(h) {}
  Scoped(Scoped&& other) noexcept : h_(std::exchange(other.h_, Traits::Empty())) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, Traits::Empty()));
    return *this;
  }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  ~Scoped() { Reset(); }

  Type Get() const { return h_; }
  explicit operator bool() const { return h_ != Traits::Empty(); }
  void Reset(Type h = Traits::Empty()) {
    if (h_ != Traits::Empty()) Traits::Close(h_);
    h_ = h;
  }
  Type Release() { return std::exchange(h_, Traits::Empty()); }

 private:
  Type h_ = Traits::Empty();
};

// Process, thread, mutex and file-mapping handles: "none" is null.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { CloseHandle(h); }
};
// Snapshots and files: "none" is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { CloseHandle(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static Type Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { RegCloseKey(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { FreeLibrary(h); }
};

using ScopedHandle = Scoped<KernelHandleTraits>;
using ScopedFileHandle = Scoped<FileHandleTraits>;
using ScopedSnapshot = Scoped<FileHandleTraits>;
using ScopedFind = Scoped<FindHandleTraits>;
using ScopedRegKey = Scoped<RegKeyTraits>;
using ScopedModule = Scoped<ModuleTraits>;

// GDI objects (bitmaps, fonts) and memory DCs: "none" is null.
template <typename T>
struct GdiObjectTraits {
  using Type = T;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { DeleteObject(h); }
};
struct MemoryDcTraits {
  using Type = HDC;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { DeleteDC(h); }
};
struct IconTraits {
  using Type = HICON;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { DestroyIcon(h); }
};
// COM interface pointers: released, "none" is null.
template <typename T>
struct ComTraits {
  using Type = T*;
  static Type Empty() { return nullptr; }
  static void Close(Type p) { p->Release(); }
};

using ScopedBitmap = Scoped<GdiObjectTraits<HBITMAP>>;
using ScopedFont = Scoped<GdiObjectTraits<HFONT>>;
using ScopedMemoryDc = Scoped<MemoryDcTraits>;
using ScopedIcon = Scoped<IconTraits>;
template <typename T>
using ScopedCom = Scoped<ComTraits<T>>;
