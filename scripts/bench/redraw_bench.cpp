// Times full redraws of the real main window (background, ten controls, captions, and the
// hand-over to the system), shown on the display: with captions unchanged, and with one
// caption rewritten before each redraw so its text is rendered again.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/ui/main_window.h"
#include "app/ui/main_window_definition.h"
#include "kit/inspect.h"
#include "kit/properties.h"
#include "kit/runtime.h"

namespace {

template <typename Before>
void Measure(const char* name, int rounds, Before before) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> ms;
  for (int n = 0; n < rounds; ++n) {
    before(n);
    QueryPerformanceCounter(&start);
    kit::inspect::RedrawNow();
    QueryPerformanceCounter(&end);
    ms.push_back(1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %.3f ms  p90 %.3f ms  max %.3f ms  (%d redraws)\n", name,
              ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), rounds);
}

}  // namespace

int main() {
  kit::Startup();
  kit::WindowDefinition definition = MainWindowDefinition();
  definition.onCreated = nullptr;
  if (!kit::LoadWindow(definition, true)) return 1;
  kit::SetProperty(标签EX1, kit::kCaption, std::string_view("C:\\Program Files\\Tencent\\QQ"));
  kit::Delay(300);
  Measure("full redraw, captions unchanged", 500, [](int) {});
  Measure("full redraw, one caption rewritten", 500, [](int n) {
    kit::SetProperty(选择框EX3, kit::kCaption,
                     n % 2 ? std::string_view("去掉聊天窗口左下角广告(通常为文字连接)   【执行中...】")
                           : std::string_view("去掉聊天窗口左下角广告(通常为文字连接)"));
  });
  DestroyWindow(kit::MainWindow());
  kit::Shutdown();
  return 0;
}
