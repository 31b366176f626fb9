// Stands in for "Message.dll" in tests that call it in-process: it records every call and gives
// the planned answer, both reached through two exports of its own.
#include <windows.h>

#include <string>

namespace {

std::string gCalls;
int gAnswer = 0;

}  // namespace

// One line per call: title|message|detail|a|b|c
extern "C" __declspec(dllexport) int __stdcall MessageBox_Show(const char* title,
                                                               const char* message,
                                                               const char* detail, int a, int b,
                                                               int c) {
  gCalls += std::string(title) + "|" + message + "|" + detail + "|" + std::to_string(a) + "|" +
            std::to_string(b) + "|" + std::to_string(c) + "\n";
  return gAnswer;
}

extern "C" __declspec(dllexport) void __stdcall MessageDouble_Plan(int answer) { gAnswer = answer; }

extern "C" __declspec(dllexport) const char* __stdcall MessageDouble_Calls() {
  return gCalls.c_str();
}
