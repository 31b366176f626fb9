// Points this test program's own import of one system function at a stand-in while in scope,
// so that a test can act at the very moment a routine linked into it makes that call. Only
// calls through the program's import table are caught, not the system's calls inside its DLLs.
#pragma once

#include <windows.h>

#include <cstring>

class PatchedImport {
 public:
  PatchedImport(const char* dll, const char* function, void* standIn)
      : slot_(FindSlot(dll, function)) {
    if (!slot_) return;
    original_ = *slot_;
    Write(standIn);
  }
  ~PatchedImport() {
    if (slot_) Write(original_);
  }
  PatchedImport(const PatchedImport&) = delete;
  PatchedImport& operator=(const PatchedImport&) = delete;

  bool Installed() const { return slot_ != nullptr; }
  // The system's function, for the stand-in to call on.
  template <typename Function>
  Function Original() const {
    return reinterpret_cast<Function>(original_);
  }

 private:
  static void** FindSlot(const char* dll, const char* function) {
    BYTE* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), dll) != 0) continue;
      const DWORD namesAt =
          module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk;
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void Write(void* value) {
    DWORD previous = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &previous);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, previous, &previous);
  }

  void** slot_;
  void* original_ = nullptr;
};
