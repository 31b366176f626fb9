#include "kit/window_ex.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>

#include "kit/caption_text.h"
#include "kit/controls.h"
#include "kit/dib.h"
#include "kit/inspect.h"
#include "kit/mouse_router.h"
#include "kit/png_image.h"
#include "process/scoped_handle.h"

namespace kit {

namespace {

constexpr UINT_PTR kRedrawTimer = 1;
constexpr UINT kRedrawMilliseconds = 30;
constexpr LONG kCaptionAndBorder = 0x00C00000;
constexpr UINT kFrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS |
                                   SWP_FRAMECHANGED;  // 0x0127

// A plain SRWLOCK: it needs no destruction, so worker threads that write after the window is
// gone, or while the process ends, never meet a destroyed lock.
SRWLOCK gLock = SRWLOCK_INIT;

class Host;
std::unique_ptr<Host> gHost;  // main thread; its shared part only under the lock
SharedState* gShared = nullptr;
int gWindowCount = 0;

// The left button's real state, wherever the pointer is. GetAsyncKeyState reads the physical
// buttons, so with the buttons swapped the logical left one is the physical right one.
bool LeftButtonHeld() {
  const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return GetAsyncKeyState(button) < 0;
}

class Host {
 public:
  // The host keeps its own copy of the definition, so a caller's may go away after loading.
  explicit Host(const WindowDefinition& definition)
      : definition_(definition),
        shared_{&definition_, InitialStates(definition_), false},
        router_(definition_),
        images_(definition.controls.size()),
        captions_(definition.controls.size()),
        captionTexts_(definition.controls.size()) {}

  bool LoadImages() {
    for (std::size_t i = 0; i < definition_.controls.size(); ++i) {
      const auto& ids = definition_.controls[i].images;
      for (std::size_t n = 0; n < ids.size(); ++n) {
        if (ids[n] != 0 && !LoadPngResource(ids[n], images_[i][n])) return false;
      }
    }
    return true;
  }

  bool Create() {
    const WindowDefinition& definition = definition_;
    if (definition.controls.empty() || definition.controls[0].type != ControlType::WindowEx) {
      return false;
    }
    const int left = (GetSystemMetrics(SM_CXSCREEN) - definition.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - definition.height) / 2;
    HWND hwnd = CreateWindowExW(0, inspect::kHostClassName, L"",
                                WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, left,
                                top, definition.width, definition.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (!hwnd) return false;
    if (definition.icon) {
      icon_.Reset(static_cast<HICON>(
          LoadImageA(GetModuleHandleW(nullptr), definition.icon, IMAGE_ICON, 48, 48, 0)));
      SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Get()));
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.Get()));
    }
    // The controls exist from here on; the host is the first of them.
    return TakeOverFrame();
  }

  HWND Window() const { return hwnd_; }
  void MarkCounted() { counted_ = true; }
  SharedState& Shared() { return shared_; }

  void Redraw(bool onlyIfDue) {
    if (drawing_) return;
    std::vector<ControlState> look;
    {
      WindowLock lock;
      if (onlyIfDue && !shared_.due) return;
      shared_.due = false;
      look = shared_.states;
    }
    drawing_ = true;
    Draw(look);
    drawing_ = false;
  }

  Image CopyPicture() const {
    GdiFlush();
    Image copy{picture_.width, picture_.height,
               std::vector<std::uint32_t>(picture_.pixels, picture_.pixels +
                                                               picture_.width * picture_.height)};
    return copy;
  }
  unsigned RedrawCount() const { return redrawCount_; }

  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* host = static_cast<Host*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      host->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    }
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (host) Destroyed(host);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (host && host->hosted_) {
      LRESULT result = 0;
      if (host->Handle(message, wParam, lParam, result)) return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

 private:
  // The host's own set-up, while the window is still hidden: picture, frame off, layered,
  // own message handling, then due for drawing with the timer running.
  bool TakeOverFrame() {
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    dc_.Reset(CreateCompatibleDC(nullptr));
    std::uint32_t* bits = nullptr;
    bitmap_.Reset(CreateTopDownDib(dc_.Get(), width, height, &bits));
    if (!dc_ || !bitmap_) return false;
    SelectObject(dc_.Get(), bitmap_.Get());
    picture_ = {bits, width, height};

    SetWindowLongW(hwnd_, GWL_STYLE, GetWindowLongW(hwnd_, GWL_STYLE) ^ kCaptionAndBorder);
    SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_LAYERED);
    hosted_ = true;
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, kFrameChangeFlags);
    {
      WindowLock lock;
      shared_.due = true;
    }
    SetTimer(hwnd_, kRedrawTimer, kRedrawMilliseconds, nullptr);
    return true;
  }

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
      case WM_NCHITTEST:
        result = HTCLIENT;
        return true;
      case WM_NCCALCSIZE:
        result = 0;  // no non-client area: the client area is the whole outer rectangle
        return true;
      case WM_NCPAINT:
        return true;
      case WM_NCACTIVATE:
        result = TRUE;
        return true;
      case WM_TIMER:
        if (wParam != kRedrawTimer) return false;
        router_.Tick(LeftButtonHeld());
        Redraw(true);
        return true;
      case WM_MOUSEMOVE:
        if (!trackingLeave_) {
          TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
          trackingLeave_ = TrackMouseEvent(&track) != FALSE;
        }
        Route([&](std::vector<ControlState>& s, std::vector<MouseEvent>&) {
          return router_.Move(s, x, y, (wParam & MK_LBUTTON) != 0);
        });
        return true;
      case WM_MOUSELEAVE:
        trackingLeave_ = false;
        Route([&](std::vector<ControlState>& s, std::vector<MouseEvent>&) {
          return router_.Leave(s);
        });
        return true;
      case WM_LBUTTONDOWN:
        Route([&](std::vector<ControlState>& s, std::vector<MouseEvent>& e) {
          return router_.Down(s, x, y, static_cast<std::uint32_t>(wParam), e);
        });
        return true;
      case WM_LBUTTONUP:
        Route([&](std::vector<ControlState>& s, std::vector<MouseEvent>& e) {
          return router_.Up(s, x, y, e);
        });
        return true;
      default:
        return false;
    }
  }

  // Changes mouse states under the lock, then raises the resulting events without it. A
  // handler may destroy the window, so the handlers are picked out before any of them runs and
  // nothing of the host is touched afterwards.
  template <typename Change>
  void Route(Change change) {
    std::vector<MouseEvent> events;
    {
      WindowLock lock;
      if (change(shared_.states, events)) shared_.due = true;
    }
    struct Call {
      PressHandler onPress;
      EventHandler onClick;
      MouseEvent event;
    };
    std::vector<Call> calls;
    for (const MouseEvent& event : events) {
      const ControlDefinition& control = definition_.controls[event.control - 1];
      if (event.kind == MouseEvent::Kind::Press && control.onPress) {
        calls.push_back({control.onPress, nullptr, event});
      } else if (event.kind == MouseEvent::Kind::Click && control.onClick) {
        calls.push_back({nullptr, control.onClick, event});
      }
    }
    for (const Call& call : calls) {
      if (call.onPress) call.onPress(call.event.position, call.event.keyFlags);
      if (call.onClick) call.onClick();
    }
  }

  void Draw(const std::vector<ControlState>& look) {
    const WindowDefinition& definition = definition_;
    for (std::size_t i = 0; i < look.size(); ++i) {
      const CaptionPlace place = CaptionPlaceOf(definition.controls[i]);
      if (place.rect.width <= 0) continue;
      if (captions_[i].width > 0 && captionTexts_[i] == look[i].caption) continue;
      captions_[i] = text_.Render(look[i].caption, definition.controls[i].font, place.rect.width,
                                  place.rect.height, place.centred);
      captionTexts_[i] = look[i].caption;
    }
    GdiFlush();
    ComposeWindow(picture_, definition, look, images_, captions_);
    POINT source{0, 0};
    SIZE size{picture_.width, picture_.height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd_, nullptr, nullptr, &size, dc_.Get(), &source, 0, &blend, ULW_ALPHA);
    ++redrawCount_;
  }

  static void Destroyed(Host* host) {
    KillTimer(host->hwnd_, kRedrawTimer);
    host->hwnd_ = nullptr;
    // A window whose creation failed was never counted and ends no loop; CreateHostWindow,
    // still under way, frees its host.
    if (!host->counted_) return;
    std::unique_ptr<Host> gone;
    {
      WindowLock lock;
      if (gHost.get() == host) {
        gone = std::move(gHost);
        gShared = nullptr;
      }
    }
    if (gone && --gWindowCount == 0) PostQuitMessage(0);
  }

  const WindowDefinition definition_;
  SharedState shared_;
  MouseRouter router_;
  std::vector<ControlImages> images_;
  std::vector<Mask> captions_;
  std::vector<std::string> captionTexts_;
  CaptionRenderer text_;
  ScopedIcon icon_;
  // Before the DC, so the DC is deleted first and lets go of the picture: a bitmap still
  // selected into a DC cannot be deleted.
  ScopedBitmap bitmap_;
  ScopedMemoryDc dc_;
  Surface picture_;
  HWND hwnd_ = nullptr;
  bool hosted_ = false;
  bool counted_ = false;
  bool drawing_ = false;
  bool trackingLeave_ = false;
  unsigned redrawCount_ = 0;
};

bool RegisterHostClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Host::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = inspect::kHostClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  return registered;
}

}  // namespace

WindowLock::WindowLock() { AcquireSRWLockExclusive(&gLock); }
WindowLock::~WindowLock() { ReleaseSRWLockExclusive(&gLock); }

SharedState* LockedState() { return gShared; }

HWND CreateHostWindow(const WindowDefinition& definition) {
  if (gHost || !RegisterHostClass()) return nullptr;
  auto host = std::make_unique<Host>(definition);
  if (!host->LoadImages()) return nullptr;
  {
    WindowLock lock;
    gShared = &host->Shared();
    gHost = std::move(host);
  }
  if (!gHost->Create()) {
    if (HWND hwnd = gHost->Window()) DestroyWindow(hwnd);
    WindowLock lock;
    gShared = nullptr;
    gHost.reset();
    return nullptr;
  }
  ++gWindowCount;
  gHost->MarkCounted();
  return gHost->Window();
}

HWND HostWindow() { return gHost ? gHost->Window() : nullptr; }
void DrawIfDue() {
  if (gHost) gHost->Redraw(true);
}
int WindowCount() { return gWindowCount; }

namespace inspect {

Image CopyPicture() { return gHost ? gHost->CopyPicture() : Image{}; }
unsigned RedrawCount() { return gHost ? gHost->RedrawCount() : 0; }
bool IsDue() {
  WindowLock lock;
  return gShared && gShared->due;
}
void RedrawNow() {
  if (gHost) gHost->Redraw(false);
}

}  // namespace inspect

}  // namespace kit
