// The program's few global texts (GBK) and the lock of the one that a worker thread reads.
#pragma once

#include <mutex>
#include <string>

// QQ's installation folder; may be empty. Replaced on the main thread only, always under
// QqFolderLock; task 3 copies it once under the lock. The main thread reads it without.
extern std::string QqFolder;
extern std::mutex QqFolderLock;

// A copy of QqFolder for a worker thread. Memory for it is asked for with the lock given back,
// so a failure is reported without the lock held.
std::string CopyQqFolder();

// The companion tool and its configuration beside the program; main thread only.
extern std::string NetToolPath;
extern std::string RdbConfigPath;

// The folder of the program's own file, without a trailing backslash ("C:" in a drive root).
std::string ProgramFolder();
