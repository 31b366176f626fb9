#include <windows.h>
#include <tlhelp32.h>

#include <cstring>

#include "process/kernel_path.h"
#include "process/process.h"
#include "process/scoped_handle.h"

namespace {

constexpr ProcessId kSystemProcessId = 4;

// The variable SystemRoot; not set and empty are alike.
std::string SystemRootVariable() {
  const DWORD size = GetEnvironmentVariableA("SystemRoot", nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  const DWORD length = GetEnvironmentVariableA("SystemRoot", value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace

std::string GetProcessModulePath(ProcessId id) {
  if (id == kSystemProcessId) return GetSystemFolder();

  ScopedSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id));
  if (!snapshot) return {};

  MODULEENTRY32 entry;
  std::memset(&entry, 0, sizeof(entry));
  entry.dwSize = sizeof(entry);
  Module32First(snapshot.Get(), &entry);  // when it fails the path stays empty

  return RewriteKernelPath(entry.szExePath, SystemRootVariable());
}

std::string GetSystemFolder() {
  char buffer[256];
  std::memset(buffer, ' ', 255);
  buffer[255] = '\0';
  const UINT length = GetSystemDirectoryA(buffer, 255);
  // No folder, or one that does not fit: never hand the blank buffer on as a path.
  if (length == 0 || length >= 255) return {};

  std::string folder(buffer);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}
