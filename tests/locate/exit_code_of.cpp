// Runs the program named by the rest of its command line, in the same current folder and
// environment, waits for it and prints its exit code as eight hexadecimal digits.
#include <windows.h>

#include <cstdio>

int main() {
  const char* rest = GetCommandLineA();
  if (*rest == '"') {
    for (++rest; *rest && *rest != '"'; ++rest) {
    }
    if (*rest) ++rest;
  } else {
    while (*rest && *rest != ' ' && *rest != '\t') ++rest;
  }
  while (*rest == ' ' || *rest == '\t') ++rest;

  char commandLine[4096];
  lstrcpynA(commandLine, rest, sizeof(commandLine));
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::printf("not started: %lu\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::printf("%08lX\n", code);
  return 0;
}
