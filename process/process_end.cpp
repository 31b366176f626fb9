/*
 * Opens the process with only the terminate right and asks the system to end it; a failed open
 * gives false.
 */
#include <windows.h>

#include "process/process.h"
#include "process/scoped_handle.h"

bool TerminateProcessById(ProcessId id, int flag) {
  if (flag == 0) id = GetOwnProcessId();
  ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
  if (!process) return false;
  return TerminateProcess(process.Get(), 0) == 1;
}

ProcessId GetOwnProcessId() { return GetCurrentProcessId(); }
