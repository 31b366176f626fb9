// Reading and writing the properties of the main window's controls, by number.
// Callable from any thread; each call is applied whole and returns once its value is stored,
// so a read after a write on the same thread sees it. Once the window is gone a write does
// nothing and a read gives the empty text or 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

using ControlId = int;  // the control's place in the window definition, from 1

enum PropertyNumber : int {
  kCaption = 8,        // text
  kChecked = 10,       // 1 checked, 0 not
  kCaptionColour = 13, // 0x00BBGGRR
  kDisabled = 17,      // 1 disabled, 0 enabled
};

void SetProperty(ControlId control, int number, std::string_view text);
void SetProperty(ControlId control, int number, std::uint32_t value);
std::string GetTextProperty(ControlId control, int number);
std::uint32_t GetProperty(ControlId control, int number);

}  // namespace kit
