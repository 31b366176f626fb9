// Task 3: takes the URL file out of QQ's advertisement bundle. The companion tool unpacks the
// bundle into a work folder beside it and packs it back; the original is kept once as a backup.
// Each step is judged by the tool's exit code and by what is on disk, and a run that fails at
// any step puts QQ's folder back as it found it.
#include "app/strip_ad_bundle.h"

#include <windows.h>

#include <optional>
#include <set>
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

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names of the files directly in `folder`; nothing when it cannot be listed.
std::optional<std::set<std::string>> FileNames(const std::string& folder) {
  WIN32_FIND_DATAA data;
  ScopedFind find(FindFirstFileA((folder + "\\*").c_str(), &data));
  if (!find) return std::nullopt;
  std::set<std::string> names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(data.cFileName);
  } while (FindNextFileA(find.Get(), &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
  return names;
}

// Runs the tool hidden on two paths; true when it ended by itself with exit code 0. A tool that
// has not finished within `waitMs` is ended, and this returns only once it has gone, so nothing
// else works on its files meanwhile. It is started by its full path in the program's folder,
// so no ".NET.xml" elsewhere on the search path can stand in for it.
bool RunTool(const std::string& first, const std::string& second, DWORD waitMs) {
  const std::string tool = ProgramFolder() + "\\" + kToolName;
  std::string commandLine = std::string(kToolName) + " \"" + first + "\" \"" + second + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    return false;
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  if (WaitForSingleObject(process.Get(), waitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    return false;
  }
  DWORD exitCode = 1;
  return GetExitCodeProcess(process.Get(), &exitCode) && exitCode == 0;
}

// Takes the URL file out of the unpacked tree and adds the marker; true when both hold.
bool StripWorkFolder(const std::string& work) {
  const std::string urlFile = work + "\\i18n\\2052\\urlbundle.xml.enc";
  DeleteFileA(urlFile.c_str());
  return !PathExists(urlFile) && WriteEmptyFile(work + "\\Valo Tessary");
}

// Deletes the files in `folder` that are not among `before`: what an ended or failed tool left
// beside the bundle. `keep` stays whatever happens.
void DeleteNewFiles(const std::string& folder, const std::set<std::string>& before,
                    const std::string& keep) {
  const std::optional<std::set<std::string>> now = FileNames(folder);
  if (!now) return;
  for (const std::string& name : *now) {
    const std::string path = folder + "\\" + name;
    if (!before.count(name) && path != keep) DeleteFileA(path.c_str());
  }
}

// The file work under QQ's folder, all or nothing: true when a newly packed bundle stands in
// place with the backup beside it; otherwise the folder is left as it was found.
bool StripBundleUnder(const std::string& qqFolder, DWORD toolWaitMs) {
  const std::string plugin = qqFolder + "\\Plugin\\Com.Tencent.Advertisement";
  const std::string bundle = plugin + "\\Bundle.rdb";
  const std::string work = plugin + "\\Bundle";
  const std::string backup = bundle + ".Valo_bak";
  const std::string kept = bundle + ".Valo_keep";

  // Entries left by an earlier run must never reach the bundle: unpack into a new folder.
  DeleteFolderTree(work);
  if (!CreateDirectoryA(work.c_str(), nullptr)) return false;
  if (!RunTool(bundle, work, toolWaitMs) || !FolderHasEntries(work) || !StripWorkFolder(work)) {
    DeleteFolderTree(work);
    return false;
  }

  // The tool may write the bundle in place and not atomically, so the old bundle first moves
  // out of its way: for good to the backup on a first run, else to a name of our own until the
  // new one stands. A file at the bundle's path after the pack can then only be the tool's.
  const std::string aside = PathExists(backup) ? kept : backup;
  if (!MoveFileA(bundle.c_str(), aside.c_str())) {
    DeleteFolderTree(work);
    return false;
  }
  const std::optional<std::set<std::string>> before = FileNames(plugin);
  const bool packed = RunTool(work, bundle, toolWaitMs) && IsFile(bundle);
  DeleteFolderTree(work);
  if (packed) {
    if (aside == kept) DeleteFileA(kept.c_str());
    return true;
  }
  if (before) DeleteNewFiles(plugin, *before, aside);
  DeleteFileA(bundle.c_str());
  MoveFileA(aside.c_str(), bundle.c_str());
  return false;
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
