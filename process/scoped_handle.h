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
// A COM interface pointer that this owner holds one reference of.
template <typename Interface>
struct ComTraits {
  using Type = Interface*;
  static Type Empty() { return nullptr; }
  static void Close(Type p) { p->Release(); }
};

struct MemoryDcTraits {
  using Type = HDC;
  static Type Empty() { return nullptr; }
  static void Close(Type h) { DeleteDC(h); }
};

using ScopedHandle = Scoped<KernelHandleTraits>;
using ScopedFileHandle = Scoped<FileHandleTraits>;
using ScopedSnapshot = Scoped<FileHandleTraits>;
using ScopedFind = Scoped<FindHandleTraits>;
using ScopedRegKey = Scoped<RegKeyTraits>;
using ScopedMemoryDc = Scoped<MemoryDcTraits>;
using ScopedModule = Scoped<ModuleTraits>;
template <typename Interface>
using ScopedCom = Scoped<ComTraits<Interface>>;
