// A stand-in for the window's control properties, for tests that run the program's routines
// without a window: it implements kit/properties.h over a map and records every caption-colour
// write, so that a test can see the colours a run went through, in order.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/properties.h"

namespace property_store {

// Forgets every stored value and every recorded write.
void Clear();

// The caption colours (13) written to `control` since the last Clear, oldest first.
std::vector<std::uint32_t> ColourWrites(kit::ControlId control);

}  // namespace property_store
