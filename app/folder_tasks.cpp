#include "app/folder_tasks.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <optional>

#include "app/link_proof.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "process/gbk_text.h"

namespace {

constexpr char kUserDataIni[] = "C:\\Users\\Public\\Documents\\Tencent\\QQ\\UserDataInfo.ini";
constexpr DWORD kIniValueSize = 10240;

std::string RoamingAppDataFolder() {
  char folder[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE)) return {};
  std::string base(folder);
  if (!base.empty() && gbk::FindLastBackslash(base) != base.size() - 1) base += '\\';
  return base;
}

std::string QqUserDataFolder() {
  std::string value(kIniValueSize, '\0');
  const DWORD length = GetPrivateProfileStringA("UserDataSet", "UserDataSavePath", "", value.data(),
                                                kIniValueSize, kUserDataIni);
  value.resize(length);
  return value;
}

bool ReplaceFolderByFile(const FolderTaskRow& row) {
  const std::string base = row.baseFolder();
  // Without a base the relative path alone would name a folder under the program's folder or
  // in a drive's root, none of them QQ's: nothing there is touched.
  if (base.empty()) return false;
  const std::string target = base + std::string(row.relativePath);
  // Where no proof can be made, the folder would go and the file stay writable: touch nothing.
  if (!CanProveEntryAt(target)) return false;
  DeleteFolderTree(target);
  WriteEmptyFile(target);
  SetEntryAttributes(target, FILE_ATTRIBUTE_READONLY);
  return IsEmptyReadOnlyFile(target);
}

}  // namespace

const FolderTaskRow kAdvertisementTask{选择框EX1, RoamingAppDataFolder,
                                       "Tencent\\QQ\\Misc\\com.tencent.advertisement"};
const FolderTaskRow kQqShowTask{选择框EX2, QqUserDataFolder,
                                "\\All Users\\QQ\\Misc\\com.tencent.qqshow"};

std::uint32_t RunFolderTask(const FolderTaskRow& row) {
  kit::SetProperty(row.option, kit::kCaptionColour, kGrey);
  const std::uint32_t colour = ReplaceFolderByFile(row) ? kGreen : kPinkRed;
  kit::SetProperty(row.option, kit::kCaptionColour, colour);
  return colour;
}

bool IsEmptyReadOnlyFile(std::string_view path) {
  const std::string name(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return false;
  // Once synced, a file kept in OneDrive carries the cloud tag; only a link is refused.
  const std::optional<std::uint32_t> tag =
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ReparseTagAt(name) : std::nullopt;
  const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return IsEmptyReadOnlyEntry(data.dwFileAttributes, tag, size);
}

void RemoveAdvertisementFolder() { RunFolderTask(kAdvertisementTask); }

void RemoveQqShowFolder() { RunFolderTask(kQqShowTask); }
