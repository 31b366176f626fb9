/*
 * Builds, once, the description from which the kit makes the main window: its size, icon, creation
 * handler and ten controls, each with a position and, where it has them, a caption, font, colour,
 * skin images and event handlers taken from app/routines.h. Build fills a fresh definition.
 * MainWindowDefinition keeps the only copy in a function-local static, so every caller gets a
 * reference to the same object.
 */
#include "app/ui/main_window_definition.h"

#include "app/routines.h"
#include "app/ui/main_window.h"
#include "app/ui/skin_ids.h"

namespace {

using kit::ControlType;

constexpr const char* kFace = "微软雅黑";
// Captions, labels and the wide button use size 14. The three options use 12.
constexpr kit::Font kCaptionFont{kFace, 14};
constexpr kit::Font kOptionFont{kFace, 12};
// The three choice boxes share these eight check images.
constexpr std::array<int, 8> kOptionImages{IDR_CHECK_1, IDR_CHECK_2, IDR_CHECK_3, IDR_CHECK_4,
                                           IDR_CHECK_5, IDR_CHECK_6, IDR_CHECK_7, IDR_CHECK_8};

// The controls are listed in the same order as their ids in main_window.h, from the host at 1 to
// the third option at 10.
kit::WindowDefinition Build() {
  kit::WindowDefinition window;
  window.width = 520;
  window.height = 230;
  window.icon = "DEFAULT_ICON";
  window.onCreated = OnMainWindowCreated;
  window.controls = {
      {.type = ControlType::WindowEx,
       .name = "窗口EX1",
       .rect = {0, 0, 48, 48},  // the host takes the whole window whatever its stored size
       .images = {IDR_WINDOW_BACKGROUND}},
      {.type = ControlType::PictureEx,
       .name = "图片框EX1",
       .rect = {11, 11, 496, 165},
       .onPress = OnPictureMouseDown},
      {.type = ControlType::ButtonEx,
       .name = "按钮EX1",
       .rect = {484, 17, 16, 16},
       .images = {IDR_CLOSE_1, IDR_CLOSE_2, IDR_CLOSE_3},
       .onClick = OnCloseClicked},
      {.type = ControlType::LabelEx,
       .name = "提示标题",
       .rect = {16, 9, 456, 32},
       .caption = "QQ广告去除工具 By:Valo",
       .font = kCaptionFont,
       .captionColour = kGrey,
       .onPress = OnTitleMouseDown},
      {.type = ControlType::LabelEx,
       .name = "标签EX1",
       .rect = {112, 48, 360, 32},
       .caption = "",
       .font = kCaptionFont,
       .captionColour = kBlue,
       .onPress = OnPathLabelMouseDown},
      {.type = ControlType::LabelEx,
       .name = "标签EX2",
       .rect = {32, 48, 72, 32},
       .caption = "QQ位置：",
       .font = kCaptionFont,
       .captionColour = kGrey},
      {.type = ControlType::ButtonEx,
       .name = "按钮EX4",
       .rect = {9, 178, 500, 41},
       .caption = "一键去除QQ广告",
       .font = kCaptionFont,
       .captionColour = kBlue,
       .images = {IDR_WIDE_BUTTON_1, IDR_WIDE_BUTTON_2},  // no pressed image: the band shows
       .onClick = OnRemoveAdsClicked},
      {.type = ControlType::ChoiceboxEx,
       .name = "选择框EX1",
       .rect = {26, 96, 468, 24},
       .caption = "去掉聊天窗口右上角广告 (通常为图片)",
       .font = kOptionFont,
       .captionColour = kGrey,
       .images = kOptionImages},
      {.type = ControlType::ChoiceboxEx,
       .name = "选择框EX2",
       .rect = {26, 120, 468, 24},
       .caption = "去掉位于QQ秀位置的广告(通常为Flash或GIF)",
       .font = kOptionFont,
       .captionColour = kGrey,
       .images = kOptionImages},
      {.type = ControlType::ChoiceboxEx,
       .name = "选择框EX3",
       .rect = {26, 144, 468, 24},
       .caption = "去掉聊天窗口左下角广告(通常为文字连接)",
       .font = kOptionFont,
       .captionColour = kGrey,
       .images = kOptionImages},
  };
  return window;
}

}  // namespace

const kit::WindowDefinition& MainWindowDefinition() {
  // Built on the first call only. C++ makes this initialisation thread-safe, and the reference
  // stays valid until the program ends.
  static const kit::WindowDefinition definition = Build();
  return definition;
}
