// Task 3: takes the URL file out of QQ's advertisement bundle. The companion tool unpacks the
// bundle into a work folder beside it and packs it back; the original is kept once as a backup.
#include "app/strip_ad_bundle.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "app/globals.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "process/gbk_text.h"
#include "process/scoped_handle.h"

namespace {

constexpr std::string_view kProgressSuffix = "   【执行中...】";
constexpr char kToolName[] = ".NET.xml";

bool PathExists(const std::string& path) {
  WIN32_FIND_DATAA data;
  return static_cast<bool>(ScopedFind(FindFirstFileA(path.c_str(), &data)));
}

bool FolderHasEntries(const std::string& folder) {
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return false;
  do {
    const std::string_view name(data.cFileName);
    if (name != "." && name != "..") return true;
  } while (FindNextFileA(find.Get(), &data));
  return false;
}

enum class ToolRun { kFinished, kTimedOut, kNotStarted };

// Runs the tool hidden on two paths and waits for its end. It is started by its full path in the
// program's folder, so no ".NET.xml" elsewhere on the search path can stand in for it.
ToolRun RunTool(const std::string& first, const std::string& second, DWORD waitMs,
                bool endOnTimeout) {
  const std::string tool = ProgramFolder() + "\\" + kToolName;
  std::string commandLine = std::string(kToolName) + " \"" + first + "\" \"" + second + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return ToolRun::kNotStarted;
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  if (WaitForSingleObject(process.Get(), waitMs) == WAIT_OBJECT_0) return ToolRun::kFinished;
  if (endOnTimeout) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 5000);
  }
  return ToolRun::kTimedOut;
}

// The file work under QQ's folder; true when a newly packed bundle stands in place.
// The tool reports nothing, so each step is judged by what it left on disk.
bool StripBundleUnder(const std::string& qqFolder, DWORD toolWaitMs) {
  const std::string bundle = qqFolder + "\\Plugin\\Com.Tencent.Advertisement\\Bundle.rdb";
  const std::string work = qqFolder + "\\Plugin\\Com.Tencent.Advertisement\\Bundle";
  const std::string backup = bundle + ".Valo_bak";

  CreateDirectoryA(work.c_str(), nullptr);
  // While unpacking the tool writes only into the work folder, so one that hangs is ended
  // before that folder goes; the bundle has not been touched yet.
  if (RunTool(bundle, work, toolWaitMs, true) != ToolRun::kFinished || !FolderHasEntries(work)) {
    DeleteFolderTree(work);
    return false;
  }

  DeleteFileA((work + "\\i18n\\2052\\urlbundle.xml.enc").c_str());
  WriteEmptyFile(work + "\\Valo Tessary");
  if (!PathExists(backup)) MoveFileA(bundle.c_str(), backup.c_str());

  // A pack that is still running may yet write the bundle from the work folder: keep it.
  if (RunTool(work, bundle, toolWaitMs, false) != ToolRun::kFinished) return false;
  DeleteFolderTree(work);
  return PathExists(bundle);
}

}  // namespace

void StripAdBundleWaiting(unsigned long toolWaitMs) {
  kit::SetProperty(选择框EX3, kit::kCaptionColour, kGrey);
  kit::SetProperty(选择框EX3, kit::kCaption,
                   kit::GetTextProperty(选择框EX3, kit::kCaption) + std::string(kProgressSuffix));

  const std::string qqFolder = CopyQqFolder();
  // Without QQ's folder every path would fall to the root of the drive: nothing to work on.
  const bool stripped = !qqFolder.empty() && StripBundleUnder(qqFolder, toolWaitMs);

  kit::SetProperty(选择框EX3, kit::kCaption,
                   gbk::RemoveAll(kit::GetTextProperty(选择框EX3, kit::kCaption), kProgressSuffix));
  kit::SetProperty(选择框EX3, kit::kCaptionColour, stripped ? kGreen : kPinkRed);
}

void StripAdBundle() { StripAdBundleWaiting(kToolWaitMs); }
