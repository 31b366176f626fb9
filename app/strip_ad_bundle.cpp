// Task 3: takes the URL file out of QQ's advertisement bundle. The companion tool unpacks the
// bundle into a work folder beside it and packs it back; the original is kept once as a backup.
// Each step is judged by the tool's exit code and by what is on disk, and a run that fails at
// any step puts QQ's folder back as it found it. One run at a time works on a folder, and a run
// that was cut off is undone by the next one before it starts its own work.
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
constexpr DWORD kRetryPauseMs = 50;
constexpr DWORD kJobEndWaitMs = 5000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes that a file's attribute call can set.
constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// What the user may have set on the bundle, and the new bundle takes over from the old one.
constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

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

// Waits until every process of `job` has gone: ending them is not immediate, and no process
// may write on after its files were looked at.
void WaitForJobToEmpty(HANDLE job) {
  const ULONGLONG deadline = GetTickCount64() + kJobEndWaitMs;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  while (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof(accounting), nullptr) &&
         accounting.ActiveProcesses != 0 && GetTickCount64() < deadline) {
    Sleep(10);
  }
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
// else works on its files meanwhile. The tool runs in a job of its own that ends every process
// it started when the job is closed, so none of them writes on after this returns; where the
// system refuses the job (the program may run in one that forbids it), only the tool is ended.
// It is started by its full path in the program's folder, so no ".NET.xml" elsewhere on the
// search path can stand in for it.
bool RunTool(const std::string& first, const std::string& second, DWORD waitMs) {
  const std::string tool = ProgramFolder() + "\\" + kToolName;
  std::string commandLine = std::string(kToolName) + " \"" + first + "\" \"" + second + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &started)) {
    return false;
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  // Assigned while suspended, so no process the tool starts can escape the job.
  ScopedHandle job(CreateJobObjectA(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job ||
      !SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits)) ||
      !AssignProcessToJobObject(job.Get(), process.Get())) {
    job.Reset();
  }
  ResumeThread(thread.Get());

  const bool ended = WaitForSingleObject(process.Get(), waitMs) == WAIT_OBJECT_0;
  DWORD exitCode = 1;
  const bool succeeded = ended && GetExitCodeProcess(process.Get(), &exitCode) && exitCode == 0;
  if (job) {
    // Whatever the tool left running goes too, and is gone before the files are looked at.
    TerminateJobObject(job.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
    WaitForJobToEmpty(job.Get());
  } else if (!ended) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), INFINITE);
  }
  return succeeded;
}

// Takes the URL file out of the unpacked tree and adds the marker; true when both hold.
bool StripWorkFolder(const std::string& work) {
  const std::string urlFile = work + "\\i18n\\2052\\urlbundle.xml.enc";
  DeleteFileA(urlFile.c_str());
  return !PathExists(urlFile) && WriteEmptyFile(work + "\\Valo Tessary");
}

// Runs a file step again while another process (a virus scanner, an indexer) holds a file it
// needs, until `deadline` (a GetTickCount64 value) has passed; true once the step succeeded.
template <typename Step>
bool Retrying(ULONGLONG deadline, Step step) {
  for (;;) {
    if (step()) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
        error != ERROR_LOCK_VIOLATION) {
      return false;
    }
    if (GetTickCount64() >= deadline) return false;
    Sleep(kRetryPauseMs);
  }
}

// Takes the read-only attribute off a file of this run's own, so that it can be flushed, deleted
// or replaced. Through the entry itself: where a link stands at the path, nothing changes and
// this is false. True also when there is no file.
bool ClearReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
    return true;
  }
  // Held without sharing deletion, so that no other file can take the name meanwhile.
  const ScopedFileHandle entry(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!entry || !GetFileInformationByHandle(entry.Get(), &info)) return false;
  // A file with a second name is not ours alone: a hard link planted under one of our names
  // must not make someone else's file writable.
  if (info.nNumberOfLinks != 1) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no retry changes that
    return false;
  }
  return SetEntryAttributes(path, info.dwFileAttributes & kSettable & ~FILE_ATTRIBUTE_READONLY);
}

// Deletes a file of this run's own, also a read-only one. One left standing after `deadline`
// keeps its read-only attribute: a keep file is the bundle as the user had it.
bool DeleteOwnFile(const std::string& path, ULONGLONG deadline) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (Retrying(deadline, [&] { return ClearReadOnly(path) && DeleteFileA(path.c_str()) != 0; })) {
    return true;
  }
  const DWORD now = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      now != INVALID_FILE_ATTRIBUTES && !(now & FILE_ATTRIBUTE_READONLY)) {
    SetEntryAttributes(path, (now & kSettable) | FILE_ATTRIBUTE_READONLY);
  }
  return false;
}

// Puts the keep file back at the bundle's path in one step, over whatever a run's tool left
// there; a read-only file there would refuse the replace.
bool PutKeepFileBack(const std::string& kept, const std::string& bundle, ULONGLONG deadline) {
  return Retrying(deadline, [&] {
    return ClearReadOnly(bundle) &&
           MoveFileExA(kept.c_str(), bundle.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  });
}

// Writes a file's data through to the disk before anything relies on it. The handle shares
// everything, so that a scanner reading the file does not stop the flush; the flush needs write
// access, which a read-only file refuses.
bool FlushToDisk(const std::string& path) {
  DWORD error = ERROR_SUCCESS;
  {
    ScopedFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !FlushFileBuffers(file.Get())) error = GetLastError();
  }
  SetLastError(error);  // for Retrying, whatever closing the handle did
  return error == ERROR_SUCCESS;
}

// Deletes the files in `folder` that are not among `before`: what an ended or failed tool left
// beside the bundle. The names in `keep` stay whatever happens.
bool DeleteNewFiles(const std::string& folder, const std::set<std::string>& before,
                    const std::set<std::string>& keep, ULONGLONG deadline) {
  const std::optional<std::set<std::string>> now = FileNames(folder);
  if (!now) return false;
  bool deleted = true;
  for (const std::string& name : *now) {
    if (before.count(name) || keep.count(name)) continue;
    const std::string path = folder + "\\" + name;
    deleted &= Retrying(deadline, [&] { return DeleteFileA(path.c_str()) != 0; });
  }
  return deleted;
}

// Copies the bundle to the backup through a name of our own and a rename, so that a copy cut
// off midway never stands as the backup. The copy is made only where nothing stands, so it is
// never written through a link planted there. It has the bundle's attributes, which the backup
// keeps; a read-only one gets its attribute back only after the flush. The copy's data is on
// the disk before it becomes the backup, which outlives the old bundle.
bool MakeBackup(const std::string& bundle, const std::string& copy, const std::string& backup,
                ULONGLONG deadline) {
  if (!CopyFileA(bundle.c_str(), copy.c_str(), TRUE)) return false;
  const DWORD attributes = GetFileAttributesA(copy.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !ClearReadOnly(copy) ||
      !Retrying(deadline, [&] { return FlushToDisk(copy); })) {
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) && !SetEntryAttributes(copy, attributes & kSettable)) {
    return false;
  }
  return MoveFileExA(copy.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH);
}

// Readies the new bundle before the old one goes: its data on the disk, and the attributes the
// user gave the old one (`old`, as the keep file shows them), read-only last, as it refuses the
// flush. False when that cannot be done by `deadline`.
bool FinishNewBundle(const std::string& bundle, DWORD old, ULONGLONG deadline) {
  if (!Retrying(deadline, [&] { return ClearReadOnly(bundle) && FlushToDisk(bundle); })) {
    return false;
  }
  const DWORD now = GetFileAttributesA(bundle.c_str());
  if (now == INVALID_FILE_ATTRIBUTES || old == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD wanted = (now & kSettable & ~kCarried) | (old & kCarried);
  return wanted == (now & kSettable) || SetEntryAttributes(bundle, wanted);
}

// The file work under QQ's folder. True when a newly packed bundle stands in place with the
// backup beside it. Otherwise the folder is put back as it was found; where another process
// holds a file for longer than `retryMs`, the old bundle waits under the keep name instead,
// and the next run puts it back first.
bool StripBundleUnder(const std::string& qqFolder, DWORD toolWaitMs, DWORD retryMs) {
  const std::string plugin = qqFolder + "\\Plugin\\Com.Tencent.Advertisement";
  const std::string bundle = plugin + "\\Bundle.rdb";
  const std::string work = plugin + "\\Bundle";
  const std::string backup = bundle + ".Valo_bak";
  const std::string backupCopy = bundle + ".Valo_copy";
  const std::string kept = bundle + ".Valo_keep";
  const std::string lockName = "Bundle.rdb.Valo_lock";

  // One run at a time on this folder, also across copies of the program and however its path is
  // spelt: a file held open without sharing. The system deletes it when the run ends, also when
  // the program is ended. A run that cannot take it touches nothing.
  ScopedFileHandle lock(CreateFileA((plugin + "\\" + lockName).c_str(), GENERIC_WRITE | DELETE, 0,
                                    nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!lock) return false;

  // A keep file is the old bundle of a run that was cut off during its pack: it goes back first,
  // in one step over whatever that run's tool left at the bundle's path.
  if (IsFile(kept) && !PutKeepFileBack(kept, bundle, GetTickCount64() + retryMs)) return false;
  DeleteOwnFile(backupCopy, 0);

  // Entries left by an earlier run must never reach the bundle: unpack into a new folder.
  DeleteFolderTree(work);
  if (!CreateDirectoryA(work.c_str(), nullptr)) return false;
  if (!RunTool(bundle, work, toolWaitMs) || !FolderHasEntries(work) || !StripWorkFolder(work)) {
    DeleteFolderTree(work);
    return false;
  }

  // The tool may write the bundle in place and not atomically, so the old bundle first moves
  // out of its way, to a name that tells the next run this one did not finish. A file at the
  // bundle's path after the pack can then only be the tool's.
  bool madeBackup = false;
  if (!PathExists(backup)) {
    if (!MakeBackup(bundle, backupCopy, backup, GetTickCount64() + retryMs)) {
      DeleteOwnFile(backupCopy, 0);
      DeleteFolderTree(work);
      return false;
    }
    madeBackup = true;
  }
  if (!Retrying(GetTickCount64() + retryMs,
                [&] { return MoveFileA(bundle.c_str(), kept.c_str()) != 0; })) {
    if (madeBackup) DeleteOwnFile(backup, 0);
    DeleteFolderTree(work);
    return false;
  }
  const DWORD keptAttributes = GetFileAttributesA(kept.c_str());
  const std::optional<std::set<std::string>> before = FileNames(plugin);
  const bool packed = RunTool(work, bundle, toolWaitMs) && IsFile(bundle);
  DeleteFolderTree(work);
  // The old bundle goes only once the new one is on the disk: a power cut soon after could
  // otherwise leave neither.
  if (packed && FinishNewBundle(bundle, keptAttributes, GetTickCount64() + retryMs)) {
    return DeleteOwnFile(kept, GetTickCount64() + retryMs);
  }

  // The old bundle goes back in one step over whatever the tool left at its path, so there is
  // no moment without a bundle; only then does the rest go.
  const ULONGLONG deadline = GetTickCount64() + retryMs;
  if (!PutKeepFileBack(kept, bundle, deadline)) return false;
  if (before) DeleteNewFiles(plugin, *before, {"Bundle.rdb", lockName}, deadline);
  if (madeBackup) DeleteOwnFile(backup, deadline);
  return false;
}

}  // namespace

void StripAdBundleWaiting(unsigned long toolWaitMs, unsigned long retryMs) {
  kit::SetProperty(选择框EX3, kit::kCaptionColour, kGrey);
  kit::SetProperty(选择框EX3, kit::kCaption,
                   kit::GetTextProperty(选择框EX3, kit::kCaption) + std::string(kProgressSuffix));

  const std::string qqFolder = CopyQqFolder();
  // Without QQ's folder every path would fall to the root of the drive: nothing to work on.
  const bool stripped = !qqFolder.empty() && StripBundleUnder(qqFolder, toolWaitMs, retryMs);

  kit::SetProperty(选择框EX3, kit::kCaption,
                   gbk::RemoveAll(kit::GetTextProperty(选择框EX3, kit::kCaption), kProgressSuffix));
  kit::SetProperty(选择框EX3, kit::kCaptionColour, stripped ? kGreen : kPinkRed);
}

void StripAdBundle() { StripAdBundleWaiting(kToolWaitMs, kRetryMs); }
