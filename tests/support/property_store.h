// A stand-in for the window kit's control properties, for tests that run the program's routines
// without a window: plain values kept in memory, safe from any thread, with a log of the
// writes in their order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/properties.h"

namespace property_store {

// The caption that the window definition gives the third option.
inline constexpr char kOption3Caption[] = "去掉聊天窗口左下角广告(通常为文字连接)";

// Back to the definition's values: only the third option's caption is set.
void Reset();

// Each write as "control:number", oldest first.
std::vector<std::string> Writes();

// The caption colours (13) written to `control` since the last Reset, oldest first.
std::vector<std::uint32_t> ColourWrites(kit::ControlId control);

// Whether any thread, the caller included, holds QqFolderLock now.
bool QqFolderLockIsHeld();

// Whether QqFolderLock was held by anyone during one of the writes since the last Reset.
bool LockHeldDuringAWrite();

}  // namespace property_store
