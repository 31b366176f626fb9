/*
 * Both lookups take a fresh process snapshot and stop at the first entry whose executable name
 * matches, in snapshot order.
 */
#include <windows.h>
#include <tlhelp32.h>

#include "process/gbk_text.h"
#include "process/process.h"
#include "process/scoped_handle.h"

namespace {

// Walks a fresh snapshot of the process list and gives the first entry named `exeName`.
bool FindFirstByName(std::string_view exeName, bool caseSensitive, ProcessId* id) {
  ScopedSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;

  // The wanted name is folded once; each entry's name is folded at its comparison, so both sides
  // follow the same ASCII-only rule.
  const std::string wanted = caseSensitive ? std::string(exeName) : gbk::LowerAscii(exeName);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32First(snapshot.Get(), &entry); ok;
       ok = Process32Next(snapshot.Get(), &entry)) {
    const std::string_view name(entry.szExeFile);
    if (caseSensitive ? name == wanted : gbk::LowerAscii(name) == wanted) {
      *id = entry.th32ProcessID;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ProcessExists(std::string_view exeName, bool caseSensitive) {
  ProcessId id = 0;
  return FindFirstByName(exeName, caseSensitive, &id);
}

ProcessId FindProcessId(std::string_view exeName, bool caseSensitive) {
  ProcessId id = 0;
  // A failed snapshot and no match both give 0, which stands for no process.
  return FindFirstByName(exeName, caseSensitive, &id) ? id : 0;
}
