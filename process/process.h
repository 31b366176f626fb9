// Process utilities: finding processes by executable name, a process's main-module path,
// the system folder, and ending a process. No state is kept between calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using ProcessId = std::uint32_t;  // 0 stands for no process

// Whether the process list holds an executable named exactly `exeName`; without
// `caseSensitive` only ASCII letters are folded (GBK characters are compared as bytes).
bool ProcessExists(std::string_view exeName, bool caseSensitive);

// The id of the first process, in the system's order, named `exeName`; 0 when there is none.
ProcessId FindProcessId(std::string_view exeName, bool caseSensitive);

// The drive path of a process's main module; the system folder for id 4; empty when unknown.
std::string GetProcessModulePath(ProcessId id);

// The Windows system folder with a trailing backslash; empty when the system gives none.
std::string GetSystemFolder();

// Ends process `id` with exit code 0, or the program itself when `flag` is 0.
// True when the system accepted the request; it does not wait for the end.
bool TerminateProcessById(ProcessId id, int flag);

ProcessId GetOwnProcessId();
