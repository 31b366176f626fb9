// The kit with a real layered window under Wine: the program's own window definition and skin,
// the composed picture, the mouse handling through window messages, property calls from many
// threads, redraw coalescing, and the runtime's loop, delay and exit routine.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/main_window.h"
#include "app/ui/main_window_definition.h"
#include "kit/inspect.h"
#include "kit/pixels.h"
#include "kit/properties.h"
#include "kit/runtime.h"
#include "process/scoped_handle.h"
#include "tests/support/refused_creation.h"

namespace {

using kit::GetProperty;
using kit::GetTextProperty;
using kit::Image;
using kit::SetProperty;

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

std::uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | r << 16 | g << 8 | b; }
std::uint32_t At(const Image& image, int x, int y) { return image.pixels[y * image.width + x]; }
int AlphaAt(const Image& image, int x, int y) { return At(image, x, y) >> 24; }

// The program's window without the creation event (it belongs to the QQ-folder routines).
kit::WindowDefinition MainWindowForTest() {
  kit::WindowDefinition definition = MainWindowDefinition();
  definition.onCreated = nullptr;
  return definition;
}

// A loaded window for one test: destroyed at the end, and the quit message its destruction
// posts is taken off the queue again.
class Loaded {
 public:
  explicit Loaded(const kit::WindowDefinition& definition, bool show = false)
      : ok_(kit::LoadWindow(definition, show)) {}
  ~Loaded() {
    if (HWND hwnd = kit::MainWindow()) DestroyWindow(hwnd);
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

// Runs the loop until the window has drawn what is due; a timer tick can come late on a busy
// machine, so this waits for the drawing rather than for a fixed time (two seconds at most).
void DelayUntilDrawn() {
  const DWORD start = GetTickCount();
  while (kit::inspect::IsDue() && GetTickCount() - start < 2000) kit::Delay(10);
}

Image Redrawn() {
  kit::inspect::RedrawNow();
  return kit::inspect::CopyPicture();
}

void Mouse(UINT message, int x, int y) {
  SendMessageW(kit::MainWindow(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
               MAKELPARAM(x, y));
}
void Move(int x, int y) { Mouse(WM_MOUSEMOVE, x, y); }
void Down(int x, int y) { Mouse(WM_LBUTTONDOWN, x, y); }
void Up(int x, int y) { Mouse(WM_LBUTTONUP, x, y); }

class KitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(kit::Startup()); }
  void TearDown() override { kit::Shutdown(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

TEST(Window, HiddenLayeredBorderlessCentredWithIcon) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  HWND hwnd = kit::MainWindow();
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // The system adds WS_CLIPSIBLINGS to every top-level window.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
            static_cast<DWORD>(WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
  RECT outer{}, client{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 520) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 230) / 2);
  EXPECT_EQ(outer.right - outer.left, 520);
  EXPECT_EQ(outer.bottom - outer.top, 230);
  EXPECT_EQ(client.right, 520);  // no non-client area at all
  EXPECT_EQ(client.bottom, 230);
  for (POINT p : {POINT{0, 0}, POINT{5, 5}, POINT{260, 20}, POINT{519, 229}}) {
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(outer.left + p.x, outer.top + p.y)),
              HTCLIENT);
  }
  HICON big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  HICON small = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big, small);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(big, &info));
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 48);
  EXPECT_EQ(bitmap.bmHeight, 48);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST(Window, PicturePanelShadowAndTransparentEdges) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  const Image picture = Redrawn();
  ASSERT_EQ(picture.width, 520);
  ASSERT_EQ(picture.height, 230);
  // The panel is opaque up to its rounded corners.
  for (int y = 9; y <= 218; ++y) {
    for (int x = 9; x <= 508; ++x) {
      const bool corner = (x < 14 || x > 503) && (y < 14 || y > 213);
      if (corner) continue;
      ASSERT_EQ(AlphaAt(picture, x, y), 255) << x << "," << y;
    }
  }
  const int shadow[] = {55, 44, 34, 26, 18, 12, 7, 4, 1};
  for (int d = 0; d < 9; ++d) {
    for (int x : {40, 260, 480}) {
      EXPECT_EQ(AlphaAt(picture, x, 8 - d), shadow[d]) << "top " << x << "," << 8 - d;
      EXPECT_EQ(AlphaAt(picture, x, 219 + d), shadow[d]) << "bottom " << x;
    }
    for (int y : {40, 120, 200}) {
      EXPECT_EQ(AlphaAt(picture, 8 - d, y), shadow[d]) << "left " << y;
      EXPECT_EQ(AlphaAt(picture, 509 + d, y), shadow[d]) << "right " << y;
    }
  }
  for (int y = 0; y < 230; ++y) {
    EXPECT_EQ(At(picture, 518, y), 0u);
    EXPECT_EQ(At(picture, 519, y), 0u);
  }
  for (int x = 0; x < 520; ++x) {
    EXPECT_EQ(At(picture, x, 228), 0u);
    EXPECT_EQ(At(picture, x, 229), 0u);
  }
  for (std::uint32_t p : picture.pixels) {
    const std::uint32_t a = p >> 24;
    ASSERT_TRUE(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a) << std::hex
                                                                                      << p;
  }
  EXPECT_EQ(At(picture, 300, 44), kOpaqueWhite);
  EXPECT_EQ(At(picture, 300, 177), Rgb(239, 239, 239));
  EXPECT_EQ(At(picture, 20, 200), Rgb(251, 251, 251));  // the resting wide button on the band
  EXPECT_EQ(At(picture, 4, 100) & 0x00FFFFFF, 0u);       // the shadow is black
}

struct Region {
  int left, top, width, height;
};

// Counts the caption's pixels over the opaque white panel and checks that each blends the
// caption colour over white with one coverage for all three channels.
void ExpectBlendedOverWhite(const Image& picture, Region r, std::uint32_t colour) {
  const int cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
  int inked = 0, partial = 0;
  for (int y = r.top; y < r.top + r.height; ++y) {
    for (int x = r.left; x < r.left + r.width; ++x) {
      const std::uint32_t p = At(picture, x, y);
      if (p == kOpaqueWhite) continue;
      ++inked;
      ASSERT_EQ(p >> 24, 255u);
      const int pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
      // Coverage from the channel that moves most, then the other two must agree with it.
      const int spread[] = {255 - cr, 255 - cg, 255 - cb};
      const int k = spread[0] >= spread[1] && spread[0] >= spread[2] ? 0 : spread[1] >= spread[2] ? 1 : 2;
      const int moved = 255 - (k == 0 ? pr : k == 1 ? pg : pb);
      const double c = static_cast<double>(moved) / spread[k];
      EXPECT_NEAR(pr, 255 - c * (255 - cr), 1.5) << x << "," << y;
      EXPECT_NEAR(pg, 255 - c * (255 - cg), 1.5) << x << "," << y;
      EXPECT_NEAR(pb, 255 - c * (255 - cb), 1.5) << x << "," << y;
      if (c > 0.02 && c < 0.98) ++partial;
    }
  }
  EXPECT_GT(inked, 150);
  EXPECT_GT(partial, 40);  // anti-aliased edges, not a one-bit mask
}

TEST(Window, CaptionsBlendTheirColourOverThePanel) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  SetProperty(标签EX1, kit::kCaption, std::string_view("C:\\Program Files\\Tencent\\QQ腾讯"));
  const Image picture = Redrawn();
  ExpectBlendedOverWhite(picture, {113, 49, 359, 31}, kBlue);
  ExpectBlendedOverWhite(picture, {33, 49, 71, 31}, kGrey);
  ExpectBlendedOverWhite(picture, {50, 97, 440, 23}, kGrey);
  ExpectBlendedOverWhite(picture, {17, 10, 455, 31}, kGrey);
}

void NoHandlerPress(std::uint32_t, std::uint32_t) {}

TEST(Window, CaptionOverTransparencyIsPremultipliedCoverage) {
  kit::WindowDefinition definition;
  definition.width = 240;
  definition.height = 60;
  definition.controls = {
      {.type = kit::ControlType::WindowEx},
      {.type = kit::ControlType::LabelEx,
       .rect = {10, 10, 220, 40},
       .caption = "QQ位置：一键去除QQ广告",
       .font = {"微软雅黑", 14},
       .captionColour = kBlue,
       .onPress = NoHandlerPress},
  };
  Loaded loaded(definition);
  ASSERT_TRUE(loaded.Ok());
  const Image picture = Redrawn();
  int covered = 0, partial = 0;
  for (std::uint32_t p : picture.pixels) {
    const int a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a == 0) {
      ASSERT_EQ(p, 0u);
      continue;
    }
    ++covered;
    if (a < 255) ++partial;
    EXPECT_EQ(r, 0);                          // blue 0xFF8800 has no red
    EXPECT_NEAR(g, 0x88 * a / 255.0, 1.0);    // each channel is the colour times its alpha
    EXPECT_EQ(b, a);
  }
  EXPECT_GT(covered, 150);
  EXPECT_GT(partial, 40);
}

// One step of a mouse sequence sent as window messages: 'm'ove, 'd'own, 'u'p, 'x' disable.
struct Step {
  char kind;
  int x, y;
};

struct LookCase {
  const char* name;
  std::vector<Step> steps;
  int x, y;
  std::uint32_t expected;
};

TEST(Window, StateImagesFollowTheMouse) {
  const LookCase cases[] = {
      {"close normal", {}, 491, 24, Rgb(130, 130, 130)},
      {"close hover", {{'m', 491, 24}}, 491, 24, Rgb(35, 31, 32)},
      {"close pressed", {{'d', 491, 24}}, 491, 24, Rgb(246, 69, 69)},
      {"wide hover", {{'m', 20, 200}}, 20, 200, Rgb(227, 227, 227)},
      {"wide pressed shows the band", {{'d', 20, 200}}, 20, 200, Rgb(251, 251, 251)},
      {"wide released is hover again", {{'d', 20, 200}, {'u', 20, 200}}, 20, 200,
       Rgb(227, 227, 227)},
      {"option normal border", {}, 29, 101, Rgb(178, 178, 178)},
      {"option normal margin", {}, 28, 100, kOpaqueWhite},
      {"option hover border", {{'m', 100, 108}}, 29, 101, Rgb(21, 131, 221)},
      {"option pressed ring", {{'d', 100, 108}}, 30, 102, Rgb(125, 173, 212)},
      {"option checked hover", {{'d', 100, 108}, {'u', 100, 108}}, 30, 102, Rgb(80, 196, 23)},
      {"option checked normal", {{'d', 100, 108}, {'u', 100, 108}, {'m', 300, 44}}, 30, 102,
       Rgb(111, 182, 76)},
      {"option checked pressed", {{'d', 100, 108}, {'u', 100, 108}, {'d', 100, 108}}, 30, 102,
       Rgb(78, 156, 40)},
      {"disabled outline, scaled to the box", {{'x', 8, 0}}, 28, 100, Rgb(217, 217, 217)},
      {"disabled inside is clear", {{'x', 8, 0}}, 30, 102, kOpaqueWhite},
      {"disabled ignores hover", {{'x', 8, 0}, {'m', 100, 108}}, 28, 100, Rgb(217, 217, 217)},
      {"checked then disabled", {{'d', 100, 108}, {'u', 100, 108}, {'x', 8, 0}}, 30, 102,
       Rgb(182, 219, 167)},
  };
  kit::WindowDefinition definition = MainWindowForTest();
  for (auto& control : definition.controls) {
    if (control.onPress) control.onPress = NoHandlerPress;
    control.onClick = nullptr;
  }
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded(definition);
    ASSERT_TRUE(loaded.Ok());
    for (const Step& s : c.steps) {
      if (s.kind == 'm') Move(s.x, s.y);
      if (s.kind == 'd') Down(s.x, s.y);
      if (s.kind == 'u') Up(s.x, s.y);
      if (s.kind == 'x') SetProperty(s.x, kit::kDisabled, 1u);
    }
    EXPECT_EQ(At(Redrawn(), c.x, c.y), c.expected) << std::hex << At(Redrawn(), c.x, c.y);
  }
}

struct Recorded {
  std::vector<std::string> events;
} gRecorded;

void RecordTitle(std::uint32_t position, std::uint32_t flags) {
  char text[64];
  std::snprintf(text, sizeof(text), "title %u,%u %u", static_cast<unsigned>(position & 0xFFFF),
                static_cast<unsigned>(position >> 16), static_cast<unsigned>(flags));
  gRecorded.events.push_back(text);
}
void RecordPicture(std::uint32_t, std::uint32_t) { gRecorded.events.push_back("picture"); }
void RecordPath(std::uint32_t, std::uint32_t) { gRecorded.events.push_back("path"); }
void RecordClose() { gRecorded.events.push_back("close"); }
void RecordWide() { gRecorded.events.push_back("wide"); }

TEST(Window, EventsReachTheBoundHandlersAndKeysDoNothing) {
  kit::WindowDefinition definition = MainWindowForTest();
  definition.controls[图片框EX1 - 1].onPress = RecordPicture;
  definition.controls[提示标题 - 1].onPress = RecordTitle;
  definition.controls[标签EX1 - 1].onPress = RecordPath;
  definition.controls[按钮EX1 - 1].onClick = RecordClose;
  definition.controls[按钮EX4 - 1].onClick = RecordWide;
  Loaded loaded(definition);
  ASSERT_TRUE(loaded.Ok());
  gRecorded.events.clear();
  Down(30, 20);
  Up(30, 20);
  Down(300, 44);
  Down(26, 108);  // the option's left column belongs to the picture area
  Down(200, 96);  // and so does its top row
  Down(200, 60);
  Down(491, 24);
  Up(491, 24);
  Down(491, 24);
  Move(300, 44);
  Up(300, 44);  // released elsewhere: no click
  Down(200, 200);
  Up(491, 24);  // pressed on the wide button, released on close: neither
  Down(200, 200);
  Up(200, 200);
  Down(5, 100);  // margin
  Down(200, 177);  // the gap between the picture area and the wide button
  const std::vector<std::string> expected = {"title 14,11 1", "picture", "picture", "picture",
                                             "path", "close", "wide"};
  EXPECT_EQ(gRecorded.events, expected);

  for (WPARAM key : {VK_SPACE, VK_RETURN, VK_ESCAPE}) {
    Move(100, 108);
    SendMessageW(kit::MainWindow(), WM_KEYDOWN, key, 0);
    SendMessageW(kit::MainWindow(), WM_CHAR, key, 0);
    SendMessageW(kit::MainWindow(), WM_KEYUP, key, 0);
  }
  EXPECT_EQ(GetProperty(选择框EX1, kit::kChecked), 0u);
  EXPECT_EQ(gRecorded.events.size(), expected.size());

  Down(100, 108);
  EXPECT_EQ(GetProperty(选择框EX1, kit::kChecked), 0u);  // toggles on release, not on press
  Up(100, 108);
  EXPECT_EQ(GetProperty(选择框EX1, kit::kChecked), 1u);

  SetProperty(选择框EX3, kit::kDisabled, 1u);
  Down(100, 156);
  Up(100, 156);
  Down(30, 150);  // on the disabled option, above the picture area: not even a drag
  EXPECT_EQ(GetProperty(选择框EX3, kit::kChecked), 0u);
  EXPECT_EQ(gRecorded.events.size(), expected.size());
}

// The left button as the system's input sees it, pressed or released away from the window (the
// pointer is put in the screen's corner first, where no window of the program lies). The window
// learns of it only by reading the button's real state. Let go again at the end of a test.
class RealLeftButton {
 public:
  RealLeftButton() { SetCursorPos(0, 0); }
  ~RealLeftButton() {
    if (held_) Send(false);
  }
  RealLeftButton(const RealLeftButton&) = delete;
  RealLeftButton& operator=(const RealLeftButton&) = delete;

  void Send(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(input));
    held_ = down;
  }
  bool SeenHeld() const { return GetAsyncKeyState(VK_LBUTTON) < 0; }

 private:
  bool held_ = false;
};

// The mouse is not captured, so a release outside the window is never seen as a message: a press
// held out of the window and back still clicks, one that ended out there must not let a later
// release over the close button click it.
TEST(Window, APressEndsWhenThePointerMovesOrWaitsOutsideWithTheButtonUp) {
  struct Case {
    const char* name;
    // besides 'd' and 'u': 'l' leave, 'm' move, 'h' move held; 'D' and 'U' the real button
    // going down and up away from the window, 't' the next redraw tick
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the leave handled before the release on close", {{'d', 491, 24}, {'l', 0, 0},
       {'u', 491, 24}}, {"close"}},
      {"left the window and released out there, a later release on close",
       {{'d', 491, 24}, {'l', 0, 0}, {'t', 0, 0}, {'u', 491, 24}}, {}},
      {"moved with the button up, released on close",
       {{'d', 491, 24}, {'m', 492, 25}, {'u', 492, 25}}, {}},
      {"held off and back, released on close",
       {{'d', 491, 24}, {'h', 300, 44}, {'h', 491, 24}, {'u', 491, 24}}, {"close"}},
      {"held out of the window and back, released on close",
       {{'D', 0, 0}, {'d', 491, 24}, {'l', 0, 0}, {'t', 0, 0}, {'h', 491, 24}, {'u', 491, 24},
        {'U', 0, 0}},
       {"close"}},
      {"released outside, pressed in another window, dragged back, released on close",
       {{'D', 0, 0}, {'d', 491, 24}, {'l', 0, 0}, {'U', 0, 0}, {'t', 0, 0}, {'D', 0, 0},
        {'h', 491, 24}, {'u', 491, 24}, {'U', 0, 0}},
       {}},
  };
  kit::WindowDefinition definition = MainWindowForTest();
  definition.controls[按钮EX1 - 1].onClick = RecordClose;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded(definition);
    ASSERT_TRUE(loaded.Ok());
    RealLeftButton button;
    gRecorded.events.clear();
    for (const Step& s : c.steps) {
      if (s.kind == 'd') Down(s.x, s.y);
      if (s.kind == 'u') Up(s.x, s.y);
      if (s.kind == 'm') Move(s.x, s.y);
      if (s.kind == 'h') {
        SendMessageW(kit::MainWindow(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(s.x, s.y));
      }
      if (s.kind == 'l') SendMessageW(kit::MainWindow(), WM_MOUSELEAVE, 0, 0);
      if (s.kind == 'D' || s.kind == 'U') {
        button.Send(s.kind == 'D');
        ASSERT_EQ(button.SeenHeld(), s.kind == 'D') << "the system took the real button";
      }
      if (s.kind == 't') {
        const unsigned before = kit::inspect::RedrawCount();
        SetProperty(选择框EX1, kit::kCaptionColour, GetProperty(选择框EX1, kit::kCaptionColour) ^ 1);
        const DWORD start = GetTickCount();
        while (kit::inspect::RedrawCount() == before && GetTickCount() - start < 2000) {
          kit::Delay(10);
        }
        ASSERT_NE(kit::inspect::RedrawCount(), before) << "no redraw tick came";
      }
    }
    EXPECT_EQ(gRecorded.events, c.expected);
  }
}

TEST(Properties, ManyThreadsNeverSeeOrDrawAHalfWrittenCaption) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  const std::string captions[] = {"去掉聊天窗口左下角广告(通常为文字连接)",
                                  "去掉聊天窗口左下角广告(通常为文字连接)   【执行中...】"};
  const std::uint32_t colours[] = {kGrey, kGreen};
  const kit::ControlId options[] = {选择框EX1, 选择框EX2, 选择框EX3};
  const Region rows[] = {{49, 97, 444, 23}, {49, 121, 444, 23}, {49, 145, 444, 23}};
  auto regionOf = [](const Image& picture, Region r) {
    std::vector<std::uint32_t> pixels;
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) pixels.push_back(At(picture, x, y));
    }
    return pixels;
  };
  // Every look that whole writes can give: two captions in two colours.
  std::vector<std::vector<std::uint32_t>> looks[3];
  for (const std::string& caption : captions) {
    for (std::uint32_t colour : colours) {
      for (kit::ControlId id : options) {
        SetProperty(id, kit::kCaption, caption);
        SetProperty(id, kit::kCaptionColour, colour);
      }
      const Image picture = Redrawn();
      for (int i = 0; i < 3; ++i) looks[i].push_back(regionOf(picture, rows[i]));
    }
  }
  std::atomic<bool> stop{false};
  std::atomic<int> wrongReads{0};
  std::vector<std::thread> threads;
  for (kit::ControlId id : options) {
    threads.emplace_back([&, id] {
      for (unsigned n = 0; !stop; ++n) {
        const std::string& caption = captions[n % 2];
        SetProperty(id, kit::kCaption, caption);
        if (GetTextProperty(id, kit::kCaption) != caption) ++wrongReads;
        SetProperty(id, kit::kCaptionColour, colours[(n / 3) % 2]);
        if (GetProperty(id, kit::kCaptionColour) != colours[(n / 3) % 2]) ++wrongReads;
      }
    });
  }
  for (int reader = 0; reader < 2; ++reader) {
    threads.emplace_back([&] {
      while (!stop) {
        for (kit::ControlId id : options) {
          const std::string text = GetTextProperty(id, kit::kCaption);
          if (text != captions[0] && text != captions[1]) ++wrongReads;
        }
      }
    });
  }
  int frames = 0, torn = 0;
  unsigned seen = kit::inspect::RedrawCount();
  const DWORD start = GetTickCount();
  // At least a second and a half, and until enough frames have been seen.
  for (DWORD elapsed = 0; elapsed < 1500 || (frames <= 10 && elapsed < 10000);
       elapsed = GetTickCount() - start) {
    kit::Delay(5);
    if (kit::inspect::RedrawCount() == seen) continue;
    seen = kit::inspect::RedrawCount();
    const Image picture = kit::inspect::CopyPicture();
    ++frames;
    for (int i = 0; i < 3; ++i) {
      const auto region = regionOf(picture, rows[i]);
      bool known = false;
      for (const auto& look : looks[i]) known = known || look == region;
      if (!known) ++torn;
    }
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrongReads, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(frames, 10);
}

TEST(Properties, WritesCoalesceIntoOneRedrawPerTick) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  DelayUntilDrawn();
  EXPECT_FALSE(kit::inspect::IsDue());
  const unsigned before = kit::inspect::RedrawCount();
  kit::Delay(200);
  EXPECT_EQ(kit::inspect::RedrawCount(), before) << "no redraw while nothing changes";
  SetProperty(选择框EX1, kit::kCaptionColour, kGrey);  // the value it has: nothing to draw
  EXPECT_FALSE(kit::inspect::IsDue());
  for (int n = 0; n < 50; ++n) {
    SetProperty(选择框EX1 + n % 3, kit::kCaption, n % 2 ? std::string_view("甲") : "乙乙");
    SetProperty(选择框EX1 + n % 3, kit::kCaptionColour, n % 2 ? kGreen : kPinkRed);
  }
  EXPECT_TRUE(kit::inspect::IsDue());
  DelayUntilDrawn();
  EXPECT_EQ(kit::inspect::RedrawCount(), before + 1);
  kit::Delay(200);
  EXPECT_EQ(kit::inspect::RedrawCount(), before + 1);
}

TEST(Properties, UnknownControlsAndAGoneWindowAreIgnored) {
  {
    Loaded loaded(MainWindowForTest());
    ASSERT_TRUE(loaded.Ok());
    EXPECT_EQ(GetTextProperty(标签EX2, kit::kCaption), "QQ位置：");
    EXPECT_EQ(GetProperty(标签EX1, kit::kCaptionColour), kBlue);
    EXPECT_EQ(GetProperty(选择框EX3, kit::kDisabled), 0u);
    SetProperty(0, kit::kCaption, std::string_view("x"));
    SetProperty(11, kit::kCaptionColour, kGreen);
    EXPECT_EQ(GetTextProperty(11, kit::kCaption), "");
    EXPECT_EQ(GetProperty(-1, kit::kChecked), 0u);
  }
  EXPECT_EQ(kit::MainWindow(), nullptr);
  SetProperty(选择框EX3, kit::kCaption, std::string_view("x"));
  SetProperty(选择框EX3, kit::kCaptionColour, kGreen);
  EXPECT_EQ(GetTextProperty(选择框EX3, kit::kCaption), "");
  EXPECT_EQ(GetProperty(选择框EX3, kit::kCaptionColour), 0u);
}

TEST(Runtime, TheLoopEndsWhenTheCloseButtonIsClicked) {
  kit::WindowDefinition definition = MainWindowForTest();
  ASSERT_TRUE(kit::LoadWindow(definition, false));
  HWND hwnd = kit::MainWindow();
  Down(491, 24);
  Up(491, 24);
  EXPECT_TRUE(IsWindow(hwnd)) << "destroyed only after the click has returned";
  kit::RunMessageLoop();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(kit::MainWindow(), nullptr);
  const DWORD start = GetTickCount();
  kit::RunMessageLoop();  // no window left: returns at once
  EXPECT_LT(GetTickCount() - start, 1000u);
}

TEST(Runtime, DelayDispatchesAndStopsAtTheQuitMessage) {
  Loaded loaded(MainWindowForTest());
  ASSERT_TRUE(loaded.Ok());
  DelayUntilDrawn();
  const unsigned before = kit::inspect::RedrawCount();
  SetProperty(标签EX1, kit::kCaption, std::string_view("D:\\QQ"));
  DelayUntilDrawn();
  EXPECT_EQ(kit::inspect::RedrawCount(), before + 1) << "the timer ran during the delay";
  PostQuitMessage(7);
  const DWORD start = GetTickCount();
  kit::Delay(2000);
  EXPECT_LT(GetTickCount() - start, 500u);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

int gExitRuns = 0;
void CountExit() { ++gExitRuns; }

TEST(Runtime, ExitRoutineRunsOnce) {
  kit::RunExitRoutine();
  kit::RegisterExitRoutine(CountExit);
  kit::RunExitRoutine();
  kit::RunExitRoutine();
  EXPECT_EQ(gExitRuns, 1);
}

struct CreationSeen {
  bool ran = false;
  bool visible = true;
} gCreation;

void OnCreatedForTest() {
  gCreation.ran = true;
  gCreation.visible = IsWindowVisible(kit::MainWindow());
  SetProperty(标签EX1, kit::kCaption, std::string_view("C:\\QQ"));
  SetProperty(选择框EX3, kit::kDisabled, 1u);
}

TEST(Runtime, CreationEventRunsHiddenAndBeforeTheWindowShows) {
  kit::WindowDefinition definition = MainWindowDefinition();
  definition.onCreated = OnCreatedForTest;
  Loaded loaded(definition, true);
  ASSERT_TRUE(loaded.Ok());
  EXPECT_TRUE(gCreation.ran);
  EXPECT_FALSE(gCreation.visible);
  EXPECT_TRUE(IsWindowVisible(kit::MainWindow()));
  EXPECT_EQ(GetTextProperty(标签EX1, kit::kCaption), "C:\\QQ");
  EXPECT_EQ(GetProperty(选择框EX3, kit::kDisabled), 1u);
}

// The process's live GDI objects. Wine keeps no count for GetGuiResources (it returns 0), but
// its handle table answers GetObjectType for a bare table index, so there they are counted.
DWORD GdiObjectCount() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return counted;
  DWORD live = 0;
  for (std::uintptr_t index = 1; index < 0x10000; ++index) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  }
  return live;
}

// Windows refuses to delete a bitmap that is still selected into a DC, and the bitmap leaks;
// Wine marks it and frees it with the DC, which hides the leak there. While this lives, the
// program's DeleteObject (its import-table entry) follows the Windows rule and counts refusals.
class DeleteObjectAsOnWindows {
 public:
  DeleteObjectAsOnWindows() : probe_(CreateCompatibleDC(nullptr)) {
    real_ = reinterpret_cast<Delete>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("gdi32.dll"), "DeleteObject")));
    slot_ = ImportSlot(real_);
    if (slot_) Patch(&Refusing);
    active_ = this;
  }
  ~DeleteObjectAsOnWindows() {
    if (slot_) Patch(real_);
    active_ = nullptr;
  }
  DeleteObjectAsOnWindows(const DeleteObjectAsOnWindows&) = delete;
  DeleteObjectAsOnWindows& operator=(const DeleteObjectAsOnWindows&) = delete;

  bool Installed() const { return slot_ != nullptr && probe_; }
  int Refused() const { return refused_; }

 private:
  using Delete = BOOL(WINAPI*)(HGDIOBJ);

  static BOOL WINAPI Refusing(HGDIOBJ object) {
    DeleteObjectAsOnWindows& self = *active_;
    if (GetObjectType(object) == OBJ_BITMAP) {
      // A bitmap is selected into one DC at a time: if the probe cannot take it, a DC holds it.
      HGDIOBJ previous = SelectObject(self.probe_.Get(), object);
      if (!previous) {
        ++self.refused_;
        return FALSE;
      }
      SelectObject(self.probe_.Get(), previous);
    }
    return self.real_(object);
  }

  static void** ImportSlot(Delete target) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
      for (auto* slot = reinterpret_cast<void**>(base + module->FirstThunk); *slot; ++slot) {
        if (*slot == reinterpret_cast<void*>(target)) return slot;
      }
    }
    return nullptr;
  }

  void Patch(Delete with) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &protection);
    *slot_ = reinterpret_cast<void*>(with);
    VirtualProtect(slot_, sizeof(*slot_), protection, &protection);
  }

  static inline DeleteObjectAsOnWindows* active_ = nullptr;
  ScopedMemoryDc probe_;
  Delete real_ = nullptr;
  void** slot_ = nullptr;
  int refused_ = 0;
};

TEST(Runtime, LoadingAndDestroyingTheWindowGivesBackItsPictures) {
  DeleteObjectAsOnWindows windowsRule;
  ASSERT_TRUE(windowsRule.Installed());
  {
    Loaded first(MainWindowForTest());  // fonts and classes that stay for the process
    ASSERT_TRUE(first.Ok());
    Redrawn();
  }
  const DWORD before = GdiObjectCount();
  ASSERT_GT(before, 0u);
  for (int n = 0; n < 20; ++n) {
    Loaded loaded(MainWindowForTest());
    ASSERT_TRUE(loaded.Ok());
    Redrawn();  // the caption scratch picture exists only once a caption is drawn
  }
  EXPECT_EQ(GdiObjectCount(), before);
  EXPECT_EQ(windowsRule.Refused(), 0);
}

TEST(Runtime, AWindowWithoutItsImagesIsNotLoaded) {
  kit::WindowDefinition definition = MainWindowForTest();
  definition.controls[按钮EX1 - 1].images[1] = 9999;
  EXPECT_FALSE(kit::LoadWindow(definition, false));
  EXPECT_EQ(kit::MainWindow(), nullptr);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  definition.controls.erase(definition.controls.begin());  // no host first
  EXPECT_FALSE(kit::LoadWindow(definition, false));
  Loaded loaded(MainWindowForTest());
  EXPECT_TRUE(loaded.Ok()) << "a failed load leaves nothing behind";
}

TEST(Runtime, AWindowWhoseCreationIsRefusedIsNotLoaded) {
  {
    RefusedCreation refused;
    ASSERT_TRUE(refused.Installed());
    EXPECT_FALSE(kit::LoadWindow(MainWindowForTest(), false));
  }
  EXPECT_EQ(kit::MainWindow(), nullptr);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  Loaded loaded(MainWindowForTest());
  EXPECT_TRUE(loaded.Ok()) << "a refused window leaves nothing behind";
}

}  // namespace
