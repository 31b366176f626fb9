// Times DeleteFolderTree on one tree and "cmd /c rd /s /q" on an identical one, in the order
// given, and the start of an empty "cmd /c rem" that the second figure includes.
//   delete_folder_tree_bench <tree for DeleteFolderTree> <tree for rd> routine-first|rd-first
// Prints: routine_ms rd_ms cmd_start_ms
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/routines.h"
#include "process/scoped_handle.h"

namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

double RunCommand(std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot start: %s\n", commandLine.c_str());
    return -1;
  }
  ScopedHandle processHandle(process.hProcess);
  ScopedHandle threadHandle(process.hThread);
  WaitForSingleObject(processHandle.Get(), INFINITE);
  QueryPerformanceCounter(&end);
  return Milliseconds(start, end);
}

double TimeRoutine(const std::string& tree) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  const bool removed = DeleteFolderTree(tree);
  QueryPerformanceCounter(&end);
  if (!removed) std::fprintf(stderr, "DeleteFolderTree left %s\n", tree.c_str());
  return Milliseconds(start, end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <tree> <tree for rd> routine-first|rd-first\n", argv[0]);
    return 2;
  }
  const std::string routineTree = argv[1];
  const std::string rdCommand = "cmd /c rd /s /q \"" + std::string(argv[2]) + "\"";
  double routineMs, rdMs;
  if (std::strcmp(argv[3], "rd-first") == 0) {
    rdMs = RunCommand(rdCommand);
    routineMs = TimeRoutine(routineTree);
  } else {
    routineMs = TimeRoutine(routineTree);
    rdMs = RunCommand(rdCommand);
  }
  const double cmdStartMs = RunCommand("cmd /c rem");
  std::printf("%.1f %.1f %.1f\n", routineMs, rdMs, cmdStartMs);
  return GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}
