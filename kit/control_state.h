// What can change on a control while the window runs: its caption, caption colour, checked and
// disabled flags and its mouse state; and the property numbers that read and write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/window_definition.h"

namespace kit {

enum class MouseState { Normal, Hover, Pressed };

struct ControlState {
  std::string caption;  // GBK
  std::uint32_t captionColour = 0;
  bool checked = false;
  bool disabled = false;
  MouseState mouse = MouseState::Normal;
};

std::vector<ControlState> InitialStates(const WindowDefinition& window);

// Each write returns whether the control's look changed. A number that the control's type
// does not have is ignored on write and reads as 0 or the empty text.
bool WriteProperty(ControlType type, ControlState& state, int number, std::uint32_t value);
bool WriteTextProperty(ControlType type, ControlState& state, int number, std::string_view text);
std::uint32_t ReadProperty(ControlType type, const ControlState& state, int number);
std::string ReadTextProperty(ControlType type, const ControlState& state, int number);

// The state image (1-based; 0 for none) that a button or check box shows: a check box's
// group image 1-3 by mouse state, plus 4 when checked; 4 or 8 while disabled.
int ImageNumber(ControlType type, const ControlState& state);

}  // namespace kit
