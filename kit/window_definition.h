// The stored description of a window and its controls, from which the kit builds the window.
// Texts are GBK. No Windows headers, so the kit's logic can be checked natively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kit {

enum class ControlType { WindowEx, ButtonEx, LabelEx, PictureEx, ChoiceboxEx };

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A press event gets the press position (x low 16 bits, y high 16 bits, relative to the control)
// and the key flags of the system's left-button message.
using PressHandler = void (*)(std::uint32_t position, std::uint32_t keyFlags);
using EventHandler = void (*)();

struct Font {
  const char* face = nullptr;  // no face: the control draws no caption
  int size = 0;                // em height in pixels
};

struct ControlDefinition {
  ControlType type = ControlType::PictureEx;
  const char* name = "";
  Rect rect{};
  const char* caption = "";
  Font font{};
  std::uint32_t captionColour = 0x808080;  // 0x00BBGGRR
  // RCDATA ids of the PNG for state image 1, 2, ... ; 0 where the control has no such image.
  std::array<int, 8> images{};
  PressHandler onPress = nullptr;  // labels and picture areas
  EventHandler onClick = nullptr;  // buttons and check boxes
};

struct WindowDefinition {
  int width = 0;  // outer size
  int height = 0;
  const char* icon = nullptr;  // name of the ICON resource, used as the big and the small icon
  EventHandler onCreated = nullptr;
  // In creation order; a control's id is its place here, from 1. Later ones lie above earlier
  // ones. The WindowEx host comes first and covers the whole window.
  std::vector<ControlDefinition> controls;
};

}  // namespace kit
