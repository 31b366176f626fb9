// The bundle tool and its configuration must lie beside the program; without them the third
// option is disabled for this run and says why.
#include <windows.h>

#include <string>

#include "app/globals.h"
#include "app/routines.h"
#include "app/ui/main_window.h"
#include "kit/properties.h"
#include "process/scoped_handle.h"

namespace {

constexpr char kMissingSuffix[] = " ---【缺失应用组件】";

// A folder of that name counts as present: only the search decides.
bool PathExists(const std::string& path) {
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA(path.c_str(), &found));
  return static_cast<bool>(search);
}

}  // namespace

void CheckCompanionFiles() {
  NetToolPath = ProgramFolder() + "\\.NET.xml";
  RdbConfigPath = ProgramFolder() + "\\RDB.exe.config";
  if (PathExists(NetToolPath) && PathExists(RdbConfigPath)) return;

  kit::SetProperty(选择框EX3, kit::kDisabled, 1u);
  kit::SetProperty(选择框EX3, kit::kCaption,
                   kit::GetTextProperty(选择框EX3, kit::kCaption) + kMissingSuffix);
  kit::SetProperty(选择框EX3, kit::kCaptionColour, kPinkRed);
}
