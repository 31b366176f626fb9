// The main window's controls, named as in its definition, and the colours the program uses.
#pragma once

#include <cstdint>

#include "kit/properties.h"

inline constexpr kit::ControlId 窗口EX1 = 1;    // skinned host
inline constexpr kit::ControlId 图片框EX1 = 2;  // transparent drag area
inline constexpr kit::ControlId 按钮EX1 = 3;    // close button
inline constexpr kit::ControlId 提示标题 = 4;   // title line
inline constexpr kit::ControlId 标签EX1 = 5;    // path label: QQ's folder
inline constexpr kit::ControlId 标签EX2 = 6;    // "QQ位置："
inline constexpr kit::ControlId 按钮EX4 = 7;    // the wide button
inline constexpr kit::ControlId 选择框EX1 = 8;  // option of task 1
inline constexpr kit::ControlId 选择框EX2 = 9;  // option of task 2
inline constexpr kit::ControlId 选择框EX3 = 10; // option of task 3

// Colours are 0x00BBGGRR.
inline constexpr std::uint32_t kGrey = 0x808080;     // a task started; default caption colour
inline constexpr std::uint32_t kGreen = 0x80E000;    // a task finished well
inline constexpr std::uint32_t kPinkRed = 0x8050FF;  // a problem on an option
inline constexpr std::uint32_t kBlue = 0xFF8800;     // path label and button text
