// Task 3's own cost: its wall time minus the time the bundle tool itself needs for the same
// unpack and pack. Usage: strip_ad_bundle_bench <QQ folder> <rounds>
// The QQ folder holds "Plugin\Com.Tencent.Advertisement\Bundle.rdb.pristine"; ".NET.xml" lies
// beside this program.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/routines.h"
#include "app/strip_ad_bundle.h"

namespace {

// Absolute counter time in milliseconds; only the difference of two calls means anything.
double NowMs() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The command line starts with the tool's own name as argument zero, then the two quoted paths; it
// waits for the tool to end, ignores its exit code, and ends the bench with code 1 if it cannot
// start.
void RunTool(const std::string& first, const std::string& second) {
  const std::string tool = ProgramFolder() + "\\.NET.xml";
  std::string command = ".NET.xml \"" + first + "\" \"" + second + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(tool.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    std::fprintf(stderr, "cannot start the tool\n");
    std::exit(1);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// Takes the copy by value so sorting leaves the caller's order; with an even count it picks the
// upper middle, index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string qq = argv[1];
  const int rounds = std::atoi(argv[2]);
  const std::string plugin = qq + "\\Plugin\\Com.Tencent.Advertisement";
  const std::string bundle = plugin + "\\Bundle.rdb";
  const std::string pristine = bundle + ".pristine";
  {
    std::lock_guard<std::mutex> lock(QqFolderLock);
    QqFolder = qq;
  }
  std::vector<double> task, tool;
  for (int round = 0; round < rounds; ++round) {
    // Every round restores the pristine bundle and drops any .Valo_bak from the round before, so
    // each timed run starts from the same files.
    CopyFileA(pristine.c_str(), bundle.c_str(), FALSE);
    DeleteFileA((bundle + ".Valo_bak").c_str());
    double start = NowMs();
    StripAdBundle();
    task.push_back(NowMs() - start);

    CopyFileA(pristine.c_str(), bundle.c_str(), FALSE);
    const std::string work = plugin + "\\bench_work";
    CreateDirectoryA(work.c_str(), nullptr);
    // Only the two tool runs are timed: unpacking the bundle into bench_work, then packing that
    // folder into bench.rdb; their cleanup happens after the timing.
    start = NowMs();
    RunTool(bundle, work);
    RunTool(work, plugin + "\\bench.rdb");
    tool.push_back(NowMs() - start);
    DeleteFolderTree(work);
    DeleteFileA((plugin + "\\bench.rdb").c_str());
    std::printf("round %d: task %.1f ms, tool alone %.1f ms\n", round + 1, task.back(),
                tool.back());
  }
  // A difference of medians, not a median of differences: a task median of 900 ms and a tool
  // median of 700 ms give 200 ms.
  std::printf("median: task %.1f ms, tool alone %.1f ms, task's own cost %.1f ms\n", Median(task),
              Median(tool), Median(task) - Median(tool));
  return 0;
}
