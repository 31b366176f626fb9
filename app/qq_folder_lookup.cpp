#include "app/qq_folder_lookup.h"

#include <windows.h>

#include <cstring>

#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

// Key and value name in one text, split at its last backslash.
constexpr char kInstallEntry[] = "SOFTWARE\\Tencent\\QQ2009\\Install";
constexpr char kQqExe[] = "QQ.exe";

struct RegistryEntry {
  std::string key;
  std::string value;
};

RegistryEntry SplitEntry(std::string_view entry) {
  const std::size_t cut = gbk::FindLastBackslash(entry);
  return {std::string(entry.substr(0, cut)), std::string(entry.substr(cut + 1))};
}

// QQ is a 32-bit program, so its value lives in the 32-bit view also on 64-bit Windows.
ScopedRegKey OpenKey(const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) !=
      ERROR_SUCCESS) {
    return {};
  }
  return ScopedRegKey(opened);
}

bool ValueExists(const RegistryEntry& entry) {
  ScopedRegKey key = OpenKey(entry.key);
  if (!key) return false;
  DWORD type = 0, size = 0;
  return RegQueryValueExA(key.Get(), entry.value.c_str(), nullptr, &type, nullptr, &size) ==
         ERROR_SUCCESS;
}

std::string UpToFirstZero(std::string text) {
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string ExpandEnvironment(const std::string& text) {
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::string expanded(needed, '\0');
  const DWORD written = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed);
  if (written == 0 || written > needed) return {};
  return UpToFirstZero(std::move(expanded));
}

std::string ReadValueText(const RegistryEntry& entry) {
  ScopedRegKey key = OpenKey(entry.key);
  if (!key) return {};
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.Get(), entry.value.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return {};
  }
  // One byte more than reported, so the text always ends in a zero here.
  std::string data(size + 1, '\0');
  DWORD got = size;
  if (RegQueryValueExA(key.Get(), entry.value.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  std::string text = UpToFirstZero(std::move(data));
  return type == REG_EXPAND_SZ ? ExpandEnvironment(text) : text;
}

}  // namespace

std::optional<std::string> ReadQqInstallValue() {
  const RegistryEntry entry = SplitEntry(kInstallEntry);
  if (!ValueExists(entry)) return std::nullopt;
  return ReadValueText(entry);
}

std::string QqFolderFromModulePath(std::string_view modulePath) {
  return gbk::CutAtLastBackslash(gbk::CutAtLastBackslash(modulePath));
}

std::optional<std::string> FolderOfQqProcess(ProcessId id) {
  // For id 0 the module path would be this program's own, and its folder would pass for QQ's.
  if (id == 0) return std::nullopt;
  return QqFolderFromModulePath(GetProcessModulePath(id));
}

std::optional<std::string> FindQqFolder() {
  if (std::optional<std::string> value = ReadQqInstallValue()) return value;
  if (!ProcessExists(kQqExe, false)) return std::nullopt;
  return FolderOfQqProcess(FindProcessId(kQqExe, false));
}
