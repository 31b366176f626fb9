// The kit's logic without a window: pixel blending, properties, state images, hit testing,
// the mouse state machine and the composition of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/control_state.h"
#include "kit/controls.h"
#include "kit/mouse_router.h"
#include "kit/pixels.h"
#include "kit/properties.h"

namespace kit {
namespace {

// Packs the channels with alpha in the top byte. Nothing is masked, so each argument must already
// be 0-255.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// A premultiplied pixel never has a colour channel above its alpha. This checks that rule for red,
// green and blue.
bool Premultiplied(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  return ((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a;
}

// Each channel is source + destination * (255 - source alpha) / 255, rounded. In the last case,
// alpha is 100 + 100*155/255 = 160.8, which rounds to 161, and green is 0 + 60.8, which rounds to
// 61. A transparent source leaves the destination unchanged. A transparent destination leaves the
// source.
TEST(Pixels, OverBlendsPremultipliedSourceOverDestination) {
  struct Case {
    std::uint32_t source, destination, expected;
  } cases[] = {
      {Argb(255, 10, 20, 30), Argb(255, 200, 200, 200), Argb(255, 10, 20, 30)},
      {Argb(0, 0, 0, 0), Argb(255, 200, 100, 50), Argb(255, 200, 100, 50)},
      {Argb(128, 0, 0, 128), Argb(255, 255, 255, 255), Argb(255, 127, 127, 255)},
      {Argb(55, 0, 0, 0), Argb(0, 0, 0, 0), Argb(55, 0, 0, 0)},
      {Argb(100, 100, 0, 0), Argb(100, 0, 100, 0), Argb(161, 100, 61, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Over(c.source, c.destination), c.expected) << std::hex << c.source;
  }
}

// The mask coverage becomes alpha, and each colour channel is scaled by coverage/255. For coverage
// 128, green becomes 136*128/255 ≈ 68 and blue 255*128/255 = 128. Zero coverage leaves the pixel
// at 0. The colour is given as 0x00BBGGRR and comes out as ARGB.
TEST(Pixels, CaptionCoverageBecomesPremultipliedColour) {
  Image picture{3, 1, std::vector<std::uint32_t>(3, 0)};
  Mask mask{3, 1, {0, 128, 255}};
  DrawMask(picture.View(), mask, 0, 0, 0xFF8800);  // 0x00BBGGRR: blue 255, green 136, red 0
  EXPECT_EQ(picture.pixels[0], 0u);
  EXPECT_EQ(picture.pixels[1], Argb(128, 0, 68, 128));
  EXPECT_EQ(picture.pixels[2], Argb(255, 0, 136, 255));
  for (std::uint32_t p : picture.pixels) EXPECT_TRUE(Premultiplied(p));
}

// A 13x13 image with a one-pixel grey border is stretched to 15x15 at (1,1). The border must stay
// one pixel thick at row 1, row 15 and column 1. The interior must stay transparent, and column 0
// must stay untouched.
TEST(Pixels, ScaledImageKeepsOnePixelOutlineAndIsClipped) {
  Image outline{13, 13, std::vector<std::uint32_t>(13 * 13, 0)};
  for (int i = 0; i < 13; ++i) {
    for (int j : {0, 12}) {
      outline.pixels[j * 13 + i] = outline.pixels[i * 13 + j] = Argb(255, 217, 217, 217);
    }
  }
  Image target{16, 16, std::vector<std::uint32_t>(16 * 16, 0)};
  DrawImage(target.View(), outline, 1, 1, 15, 15);
  auto at = [&](int x, int y) { return target.pixels[y * 16 + x]; };
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(at(i, 1), Argb(255, 217, 217, 217)) << i;
    EXPECT_EQ(at(i, 15), Argb(255, 217, 217, 217)) << i;
    EXPECT_EQ(at(1, i), Argb(255, 217, 217, 217)) << i;
  }
  EXPECT_EQ(at(2, 2), 0u);
  EXPECT_EQ(at(14, 14), 0u);
  EXPECT_EQ(at(0, 5), 0u);
  // This draw spans (10,10) to (24,24) on a 16x16 target. Only the part inside is written, and
  // (15,10) lies on the stretched top edge.
  DrawImage(target.View(), outline, 10, 10, 15, 15);  // runs off the edge: clipped, no overrun
  EXPECT_EQ(at(15, 10), Argb(255, 217, 217, 217));
}

// Each case starts from captionColour 0x808080, so writing that same value reports no change. A
// checked value of 7 reads back as 1. Labels have no checked or disabled property, buttons cannot
// be disabled, and the host window has no caption colour. An unknown number (99) is refused and
// reads as 0.
TEST(Properties, WritesAndReadsByNumberAndType) {
  struct Case {
    ControlType type;
    int number;
    std::uint32_t value;
    bool changes;
    std::uint32_t readBack;
  } cases[] = {
      {ControlType::ChoiceboxEx, kCaptionColour, 0x80E000, true, 0x80E000},
      {ControlType::ChoiceboxEx, kCaptionColour, 0x808080, false, 0x808080},
      {ControlType::ChoiceboxEx, kChecked, 1, true, 1},
      {ControlType::ChoiceboxEx, kChecked, 7, true, 1},
      {ControlType::ChoiceboxEx, kDisabled, 1, true, 1},
      {ControlType::ChoiceboxEx, kDisabled, 0, false, 0},
      {ControlType::LabelEx, kCaptionColour, 0xFF8800, true, 0xFF8800},
      {ControlType::LabelEx, kChecked, 1, false, 0},
      {ControlType::LabelEx, kDisabled, 1, false, 0},
      {ControlType::ButtonEx, kDisabled, 1, false, 0},
      {ControlType::WindowEx, kCaptionColour, 0x123456, false, 0},
      {ControlType::ChoiceboxEx, 99, 1, false, 0},
  };
  for (const Case& c : cases) {
    ControlState state;
    state.captionColour = 0x808080;
    EXPECT_EQ(WriteProperty(c.type, state, c.number, c.value), c.changes) << c.number;
    EXPECT_EQ(ReadProperty(c.type, state, c.number), c.readBack) << c.number;
  }
}

// Clearing `text` after the write must not change what is read back, so the caption is stored as a
// copy. Rewriting an equal caption reports no change. The label write of "" changes the same
// state, which still holds the option's caption. A non-text property reads as "".
TEST(Properties, CaptionIsCopiedAndOnlyOnControlsWithCaptions) {
  ControlState state;
  std::string text = "去掉聊天窗口左下角广告";
  EXPECT_TRUE(WriteTextProperty(ControlType::ChoiceboxEx, state, kCaption, text));
  text.clear();
  EXPECT_EQ(ReadTextProperty(ControlType::ChoiceboxEx, state, kCaption), "去掉聊天窗口左下角广告");
  EXPECT_FALSE(WriteTextProperty(ControlType::ChoiceboxEx, state, kCaption, "去掉聊天窗口左下角广告"));
  EXPECT_TRUE(WriteTextProperty(ControlType::LabelEx, state, kCaption, ""));
  EXPECT_EQ(ReadTextProperty(ControlType::LabelEx, state, kCaption), "");
  EXPECT_FALSE(WriteTextProperty(ControlType::WindowEx, state, kCaption, "x"));
  EXPECT_FALSE(WriteTextProperty(ControlType::LabelEx, state, kCaptionColour, "x"));
  EXPECT_EQ(ReadTextProperty(ControlType::LabelEx, state, kChecked), "");
}

// Disabling drops any mouse state back to Normal. Disabling again reports no change. Enabling
// reports a change and leaves the state Normal.
TEST(Properties, DisablingReturnsTheBoxToNormal) {
  ControlState state;
  state.mouse = MouseState::Pressed;
  EXPECT_TRUE(WriteProperty(ControlType::ChoiceboxEx, state, kDisabled, 1));
  EXPECT_EQ(state.mouse, MouseState::Normal);
  EXPECT_FALSE(WriteProperty(ControlType::ChoiceboxEx, state, kDisabled, 1));
  EXPECT_TRUE(WriteProperty(ControlType::ChoiceboxEx, state, kDisabled, 0));
  EXPECT_EQ(state.mouse, MouseState::Normal);
}

// Buttons use images 1-3 for normal, hover and pressed. Options use 1-3 unchecked and 5-7 checked.
// A disabled option uses 4, or 8 when checked; those cases are tested only with a Normal mouse
// state. Labels have no state image (0).
TEST(StateImages, ByTypeMouseStateCheckedAndDisabled) {
  struct Case {
    ControlType type;
    MouseState mouse;
    bool checked, disabled;
    int image;
  } cases[] = {
      {ControlType::ButtonEx, MouseState::Normal, false, false, 1},
      {ControlType::ButtonEx, MouseState::Hover, false, false, 2},
      {ControlType::ButtonEx, MouseState::Pressed, false, false, 3},
      {ControlType::ChoiceboxEx, MouseState::Normal, false, false, 1},
      {ControlType::ChoiceboxEx, MouseState::Hover, false, false, 2},
      {ControlType::ChoiceboxEx, MouseState::Pressed, false, false, 3},
      {ControlType::ChoiceboxEx, MouseState::Normal, false, true, 4},
      {ControlType::ChoiceboxEx, MouseState::Normal, true, false, 5},
      {ControlType::ChoiceboxEx, MouseState::Hover, true, false, 6},
      {ControlType::ChoiceboxEx, MouseState::Pressed, true, false, 7},
      {ControlType::ChoiceboxEx, MouseState::Normal, true, true, 8},
      {ControlType::LabelEx, MouseState::Hover, false, false, 0},
  };
  for (const Case& c : cases) {
    ControlState state;
    state.mouse = c.mouse;
    state.checked = c.checked;
    state.disabled = c.disabled;
    EXPECT_EQ(ImageNumber(c.type, state), c.image);
  }
}

// The main window's layout, with the same stacking: ids 1 host, 2 picture, 3 close, 4 title,
// 5 path, 6 "QQ位置：", 7 wide button, 8-10 options.
WindowDefinition Layout() {
  // The ids used by the tests are the index in `controls` plus one. Later entries lie above
  // earlier ones.
  WindowDefinition w;
  w.width = 520;
  w.height = 230;
  w.controls = {
      {.type = ControlType::WindowEx, .rect = {0, 0, 48, 48}},
      {.type = ControlType::PictureEx, .rect = {11, 11, 496, 165}},
      {.type = ControlType::ButtonEx, .rect = {484, 17, 16, 16}},
      {.type = ControlType::LabelEx, .rect = {16, 9, 456, 32}},
      {.type = ControlType::LabelEx, .rect = {112, 48, 360, 32}},
      {.type = ControlType::LabelEx, .rect = {32, 48, 72, 32}},
      {.type = ControlType::ButtonEx, .rect = {9, 178, 500, 41}},
      {.type = ControlType::ChoiceboxEx, .rect = {26, 96, 468, 24}},
      {.type = ControlType::ChoiceboxEx, .rect = {26, 120, 468, 24}},
      {.type = ControlType::ChoiceboxEx, .rect = {26, 144, 468, 24}},
  };
  return w;
}

// A point hits a control only strictly inside its rectangle: left < x < left+width and top < y <
// top+height. For the wide button {9,178,500,41}, x 10-508 and y 179-218 hit, and 9, 509, 178 and
// 219 miss. Where controls overlap, the highest id wins, so (27,108) is option 8 but (26,108)
// falls to the picture, 2. A result of 0 means no control.
TEST(HitTest, StrictEdgesAndStacking) {
  const WindowDefinition w = Layout();
  struct Case {
    int x, y, control;
  } cases[] = {
      {0, 0, 0},      {5, 100, 0},     {11, 50, 0},     {12, 50, 2},     {12, 12, 2},
      {506, 175, 2},  {507, 100, 0},   {200, 176, 0},   {200, 177, 0},   {200, 178, 0},
      {200, 179, 7},  {9, 200, 0},     {10, 200, 7},    {508, 200, 7},   {509, 200, 0},
      {200, 218, 7},  {200, 219, 0},   {26, 108, 2},    {27, 108, 8},    {200, 96, 2},
      {200, 97, 8},   {493, 108, 8},   {494, 108, 2},   {200, 119, 8},   {200, 120, 2},
      {200, 121, 9},  {200, 144, 2},   {200, 167, 10},  {200, 168, 2},   {484, 25, 2},
      {485, 25, 3},   {499, 32, 3},    {500, 25, 2},    {471, 20, 4},    {472, 20, 2},
      {16, 20, 2},    {17, 10, 4},     {300, 44, 2},    {104, 60, 2},    {112, 60, 2},
      {113, 60, 5},   {103, 60, 6},    {33, 49, 6},     {519, 229, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControlAt(w, c.x, c.y), c.control) << c.x << "," << c.y;
  }
}

// A mouse sequence: "m x y" move, "d x y" left down, "u x y" left up, "l" leave,
// "o" the left button comes up and "p" it goes down again where the router sees nothing (out of
// the window, or not yet handled), "t" a redraw tick, "x id" disable, "e id" enable. Moves,
// and ticks see the left button as held from a down until its up, or from "p" to "o".
struct Sequence {
  // Used only by SCOPED_TRACE to tell the failing sequence.
  const char* name;
  std::vector<std::string> steps;
  std::string events;  // "p<id>@x,y" press, "c<id>" click
  // Expected mouse states after the sequence, keyed by the 1-based control id.
  std::vector<std::pair<int, MouseState>> mouse;
  // Ids among the options 8-10 that must end checked. All others must end unchecked.
  std::vector<int> checked;
};

// `held` mirrors the left button for Move and Tick. "o" and "p" change only this flag, so the
// router never hears of that release or press. Steps without numbers leave a and b at 0. "x" and
// "e" take a 1-based id, so states are indexed with id-1.
std::string Replay(const WindowDefinition& w, std::vector<ControlState>& states,
                const std::vector<std::string>& steps) {
  MouseRouter router(w);
  std::string log;
  bool held = false;
  for (const std::string& step : steps) {
    char kind = 0;
    int a = 0, b = 0;
    std::sscanf(step.c_str(), "%c %d %d", &kind, &a, &b);
    std::vector<MouseEvent> events;
    switch (kind) {
      case 'm': router.Move(states, a, b, held); break;
      case 'd': router.Down(states, a, b, 1, events); held = true; break;
      case 'u': router.Up(states, a, b, events); held = false; break;
      case 'o': held = false; break;
      case 'p': held = true; break;
      case 'l': router.Leave(states); break;
      case 't': router.Tick(held); break;
      case 'x': WriteProperty(w.controls[a - 1].type, states[a - 1], kDisabled, 1); break;
      case 'e': WriteProperty(w.controls[a - 1].type, states[a - 1], kDisabled, 0); break;
    }
    for (const MouseEvent& e : events) {
      if (e.kind == MouseEvent::Kind::Press) {
        log.append("p").append(std::to_string(e.control)).append("@");
        // The position packs x in the low 16 bits and y in the high 16, relative to the control's
        // rectangle. For "d 26 108" on the picture at (11,11), this logs "p2@15,97".
        log.append(std::to_string(e.position & 0xFFFF)).append(",");
        log.append(std::to_string(e.position >> 16)).append(" ");
      } else {
        log.append("c").append(std::to_string(e.control)).append(" ");
      }
    }
  }
  return log;
}

// These rules hold in the cases below. A click comes only when down and up both land on the same
// control, and the control is then left in Hover. An option toggles on its click, so two clicks
// leave it unchecked. Controls without a look (the picture and the labels) raise a press at once,
// with control-relative coordinates. A disabled option swallows input and also hides the picture
// beneath it.
TEST(MouseRouter, SequencesGiveStatesAndEvents) {
  using enum MouseState;
  // For example, "title press" at (30,20) on the title at (16,9) logs p4@14,11. "path label press"
  // at (113,49) on label 5 at (112,48) logs p5@1,1.
  const Sequence sequences[] = {
      {"hover and leave a button", {"m 490 25"}, "", {{3, Hover}}, {}},
      {"hover moves on", {"m 490 25", "m 200 200"}, "", {{3, Normal}, {7, Hover}}, {}},
      {"pointer leaves the window", {"m 200 200", "l"}, "", {{7, Normal}}, {}},
      {"down presses, up over it clicks", {"d 490 25"}, "", {{3, Pressed}}, {}},
      {"click on close", {"d 490 25", "u 490 25"}, "c3 ", {{3, Hover}}, {}},
      {"close pressed, released elsewhere", {"d 490 25", "m 300 100", "u 300 100"}, "",
       {{3, Normal}}, {}},
      {"close pressed, off and back, released on it", {"d 490 25", "m 300 100", "m 490 25",
       "u 490 25"}, "c3 ", {{3, Hover}}, {}},
      {"wide button pressed, released on close", {"d 200 200", "m 490 25", "u 490 25"}, "",
       {{7, Normal}, {3, Hover}}, {}},
      {"release without a press", {"u 200 200"}, "", {{7, Hover}}, {}},
      {"release outside then another press", {"d 200 200", "l", "d 490 25", "m 200 200",
       "u 200 200"}, "", {{7, Hover}, {3, Normal}}, {}},
      {"close held out of the window and back, released on it",
       {"d 490 25", "l", "t", "m 490 25", "u 490 25"}, "c3 ", {{3, Hover}}, {}},
      {"close released outside, back with the button up, then a click elsewhere",
       {"d 490 25", "l", "o", "m 490 25", "d 100 108", "u 100 108"}, "c8 ", {{3, Normal}}, {8}},
      {"close released outside, pressed elsewhere, dragged back in, released on it",
       {"d 490 25", "l", "o", "t", "p", "m 490 25", "u 490 25"}, "", {{3, Hover}}, {}},
      {"option released, the leave handled before that release, which still clicks",
       {"d 100 108", "o", "l", "u 100 108"}, "c8 ", {{8, Hover}}, {8}},
      {"close released, the leave handled first, a tick after the release",
       {"d 490 25", "o", "l", "u 490 25", "t"}, "c3 ", {{3, Hover}}, {}},
      {"a release still to be handled inside is not taken by a tick",
       {"d 490 25", "o", "t", "u 490 25"}, "c3 ", {{3, Hover}}, {}},
      {"close pressed, released unseen, moved over with the button up", {"d 490 25", "o",
       "m 491 26"}, "", {{3, Hover}}, {}},
      {"close pressed, released unseen, released on it again", {"d 490 25", "o", "m 491 26",
       "u 491 26"}, "", {{3, Hover}}, {}},
      {"option toggles on release", {"d 100 108", "u 100 108"}, "c8 ", {{8, Hover}}, {8}},
      {"option twice", {"d 100 108", "u 100 108", "d 100 108", "u 100 108"}, "c8 c8 ", {}, {}},
      {"option pressed, released on the next", {"d 100 108", "m 100 130", "u 100 130"}, "",
       {{8, Normal}, {9, Hover}}, {}},
      {"option held out of the window and back, released on it",
       {"d 100 108", "l", "m 100 108", "u 100 108"}, "c8 ", {{8, Hover}}, {8}},
      {"option released outside, pressed elsewhere, dragged back in, released on it",
       {"d 100 108", "l", "o", "t", "p", "m 100 108", "u 100 108"}, "", {{8, Hover}}, {}},
      {"option pressed, released unseen, released on it again", {"d 100 108", "o", "m 100 108",
       "u 100 108"}, "", {{8, Hover}}, {}},
      {"option pressed shows pressed", {"m 100 108", "d 100 108"}, "", {{8, Pressed}}, {}},
      {"option's left column reaches the picture", {"d 26 108", "u 26 108"}, "p2@15,97 ", {}, {}},
      {"option's top row reaches the picture", {"d 200 96"}, "p2@189,85 ", {{8, Normal}}, {}},
      {"title press", {"d 30 20"}, "p4@14,11 ", {}, {}},
      {"path label press", {"d 113 49"}, "p5@1,1 ", {}, {}},
      {"label without handler still raises", {"d 40 60"}, "p6@8,12 ", {}, {}},
      {"margin and gaps do nothing", {"d 5 100", "u 5 100", "d 200 177", "u 200 177"}, "", {}, {}},
      {"disabled option ignores everything", {"x 10", "m 100 156", "d 100 156", "u 100 156"},
       "", {{10, Normal}}, {}},
      {"disabled option blocks the picture beneath", {"x 10", "d 30 150"}, "", {}, {}},
      {"disabling a pressed option", {"d 100 156", "x 10", "u 100 156"}, "", {{10, Normal}}, {}},
      {"enabled again", {"x 10", "e 10", "m 100 20", "d 100 156", "u 100 156"}, "c10 ",
       {{10, Hover}}, {10}},
  };
  // Every sequence gets a fresh layout, fresh states and a new router. Options 8-10 are checked in
  // every sequence, so an empty `checked` list demands that all three stay unchecked.
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    const WindowDefinition w = Layout();
    std::vector<ControlState> states(w.controls.size());
    EXPECT_EQ(Replay(w, states, s.steps), s.events);
    for (const auto& [id, mouse] : s.mouse) EXPECT_EQ(states[id - 1].mouse, mouse) << id;
    for (int id = 8; id <= 10; ++id) {
      const bool expected = std::find(s.checked.begin(), s.checked.end(), id) != s.checked.end();
      EXPECT_EQ(states[id - 1].checked, expected) << id;
    }
  }
}

// Move returns true only when some control's look changed. Moving within the same control, or over
// the picture or title, returns false. After a Down, a Move with the button not held is taken as
// the press having ended unseen. Pressed then turns to Hover and Move returns true.
TEST(MouseRouter, ReportsWhetherTheLookChanged) {
  const WindowDefinition w = Layout();
  std::vector<ControlState> states(w.controls.size());
  MouseRouter router(w);
  std::vector<MouseEvent> events;
  EXPECT_TRUE(router.Move(states, 490, 25, false));   // the close button turns hover
  EXPECT_FALSE(router.Move(states, 491, 26, false));  // still over it
  EXPECT_TRUE(router.Move(states, 300, 44, false));   // back to normal
  EXPECT_FALSE(router.Move(states, 301, 44, false));  // the picture area has no look of its own
  EXPECT_FALSE(router.Move(states, 30, 20, false));   // nor has the title
  router.Down(states, 491, 26, 1, events);
  EXPECT_TRUE(router.Move(states, 492, 27, false));   // a press ended unseen: pressed to hover
  EXPECT_FALSE(router.Move(states, 492, 28, false));
}

// A w by h image filled with one pixel value.
Image Solid(int w, int h, std::uint32_t p) { return {w, h, std::vector<std::uint32_t>(w * h, p)}; }

// The host control's image 0 paints the background, and the controls then go on in list order, so
// later ones cover earlier ones. Control 4 is pressed but has only its normal image, so nothing of
// it is drawn and the background shows. The label's caption colour 0x0000FF (0x00BBGGRR) with full
// coverage gives opaque red.
TEST(Compose, BackgroundThenControlsFromLowestToHighest) {
  WindowDefinition w;
  w.width = 40;
  w.height = 20;
  w.controls = {
      {.type = ControlType::WindowEx},
      {.type = ControlType::ButtonEx, .rect = {0, 0, 20, 10}},
      {.type = ControlType::ButtonEx, .rect = {10, 0, 20, 10}},
      {.type = ControlType::ButtonEx, .rect = {0, 10, 20, 10}},
      {.type = ControlType::LabelEx, .rect = {30, 10, 10, 10}, .font = {"x", 12}},
  };
  std::vector<ControlImages> images(w.controls.size());
  images[0][0] = Solid(40, 20, Argb(255, 1, 1, 1));
  images[1][0] = Solid(20, 10, Argb(255, 200, 0, 0));
  images[2][0] = Solid(20, 10, Argb(255, 0, 200, 0));
  images[3][0] = Solid(20, 10, Argb(255, 0, 0, 200));  // only a normal image
  std::vector<ControlState> states(w.controls.size());
  states[3].mouse = MouseState::Pressed;
  states[4].captionColour = 0x0000FF;
  std::vector<Mask> captions(w.controls.size());
  captions[4] = {10, 10, std::vector<std::uint8_t>(100, 255)};
  Image picture = Solid(40, 20, Argb(255, 9, 9, 9));
  ComposeWindow(picture.View(), w, states, images, captions);
  auto at = [&](int x, int y) { return picture.pixels[y * 40 + x]; };
  EXPECT_EQ(at(5, 5), Argb(255, 200, 0, 0));
  EXPECT_EQ(at(15, 5), Argb(255, 0, 200, 0));  // the later button lies above
  EXPECT_EQ(at(35, 5), Argb(255, 1, 1, 1));
  EXPECT_EQ(at(5, 15), Argb(255, 1, 1, 1));  // pressed without a pressed image: nothing drawn
  EXPECT_EQ(at(35, 15), Argb(255, 255, 0, 0));
}

// Without a background image, every pixel is reset to 0, even though the picture started opaque
// grey.
TEST(Compose, NoBackgroundLeavesThePictureTransparent) {
  WindowDefinition w;
  w.controls = {{.type = ControlType::WindowEx}};
  std::vector<ControlImages> images(1);
  Image picture = Solid(4, 4, Argb(255, 9, 9, 9));
  ComposeWindow(picture.View(), w, std::vector<ControlState>(1), images, {});
  for (std::uint32_t p : picture.pixels) EXPECT_EQ(p, 0u);
}

// An option's caption starts at left + 2 + 15 + 6 = 70, reaches the control's right edge at 494,
// and is not centred. A button with a font has a centred caption. The close button, which has no
// font, gets a caption width of 0.
TEST(CaptionPlaces, BoxAndCaptionOfAnOption) {
  const ControlDefinition option{.type = ControlType::ChoiceboxEx, .rect = {26, 96, 468, 24},
                                 .font = {"x", 12}};
  const CaptionPlace place = CaptionPlaceOf(option);
  EXPECT_EQ(place.rect.left, 26 + 2 + 15 + 6);
  EXPECT_EQ(place.rect.left + place.rect.width, 26 + 468);
  EXPECT_FALSE(place.centred);
  const ControlDefinition button{.type = ControlType::ButtonEx, .rect = {9, 178, 500, 41},
                                 .font = {"x", 14}};
  EXPECT_TRUE(CaptionPlaceOf(button).centred);
  const ControlDefinition close{.type = ControlType::ButtonEx, .rect = {484, 17, 16, 16}};
  EXPECT_EQ(CaptionPlaceOf(close).rect.width, 0);
}

}  // namespace
}  // namespace kit
