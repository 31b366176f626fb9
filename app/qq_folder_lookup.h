// Where QQ's installation folder comes from at start: QQ's registry value, else a running
// "QQ.exe". No window is involved, so the decision can be checked on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "process/process.h"

// HKLM\SOFTWARE\Tencent\QQ2009, value "Install", in the 32-bit view. nullopt when the value
// does not exist; "" when it exists but gives no text (another type, size 0, a failed read).
std::optional<std::string> ReadQqInstallValue();

// A main-module path less its last two components: "D:\Apps\QQ\Bin\QQ.exe" gives "D:\Apps\QQ".
std::string QqFolderFromModulePath(std::string_view modulePath);

// The folder of QQ's process `id`; "" when its path cannot be read; nullopt for id 0, which
// means that QQ ended before its id could be found.
std::optional<std::string> FolderOfQqProcess(ProcessId id);

// The registry value when it exists, else the folder of a running "QQ.exe"; nullopt when
// neither is there and the user has to be asked for the folder.
std::optional<std::string> FindQqFolder();
