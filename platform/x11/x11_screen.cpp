#include "platform/x11/x11_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen_overlay.h"
#include "platform/windows.h"
#include "platform/x11/x11_link.h"
#include "platform/x11/x11_popup_menu.h"

namespace {

struct ScreenState {
  bool open = false;
  // The picture the window shows, 0x00RRGGBB words, and its size (the main device's when made).
  std::vector<uint32_t> shown;
  int width = 0;
  int height = 0;
  bool anyShown = false;
  CGrafPtr compose = nullptr;  // the main device's size, depth 32
  int requestedWidth = 0, requestedHeight = 0;

  unsigned int xState = 0;  // X's modifier bits after the last input
  Point mouse{0, 0};        // what the pump last gave SetMouseState
  bool button1 = false;
  bool inPump = false;
  bool inputSinceShown = false;
  std::chrono::steady_clock::time_point lastCompose{};
  int intervalMs = kX11PresentIntervalMs;  // grows while the screen stays the same
  bool keyDown[256] = {};  // by X key code: a press of a key already down repeats it
  X11ScreenHooks hooks;
  std::string displayName;
  // Until the server says otherwise, a newly shown window has the focus and the pointer.
  bool focused = true;
  bool pointerInside = true;
  CGrafPtr overlay = nullptr;  // laid over the composition (SetX11ScreenOverlay)
  Rect overlayRect{0, 0, 0, 0};
};

ScreenState& S() {
  static ScreenState s;
  return s;
}

void (*gPumpListener)() = nullptr;

// The menus of the bar are tracked with the window showing every change at once.
void PresentForMenus() { PresentX11Screen(); }

// A tracking loop's picture over the windows, shown at once.
void PresentOverlay(CGrafPtr picture, const Rect* where) {
  SetX11ScreenOverlay(picture, where);
  PresentX11Screen();
}

EventModifiers ToolboxModifiers(unsigned int state) {
  EventModifiers m = 0;
  if (state & x11link::kControl) m |= cmdKey | controlKey;
  if (state & x11link::kMod1) m |= optionKey;
  if (state & x11link::kShift) m |= shiftKey;
  if (state & x11link::kLock) m |= alphaLock;
  return m;
}

Rect DeviceRect() {
  GDHandle gd = GetMainDevice();
  return (gd && *gd) ? (**gd).gdRect : Rect{0, 0, 0, 0};
}

// The picture and the compose port at the main device's size; the window is asked to follow.
bool FitToDevice(ScreenState& s) {
  const Rect r = DeviceRect();
  const int w = int(r.right) - r.left, h = int(r.bottom) - r.top;
  if (w <= 0 || h <= 0) return false;
  if (!s.compose || w != s.width || h != s.height) {
    if (s.compose) DisposeOffscreenPort(s.compose);
    s.compose = NewOffscreenPort(&r, 32);
    if (s.compose == nullptr) return false;
    s.width = w;
    s.height = h;
    s.shown.assign(size_t(w) * size_t(h), 0);
    s.anyShown = false;
  }
  const bool windowDiffers = x11link::WindowWidth() != w || x11link::WindowHeight() != h;
  if (windowDiffers && (s.requestedWidth != w || s.requestedHeight != h)) {
    s.requestedWidth = w;
    s.requestedHeight = h;
    x11link::RequestSize(w, h);
  }
  return true;
}

bool Present(ScreenState& s) {
  if (!s.open || !FitToDevice(s)) return false;
  s.lastCompose = std::chrono::steady_clock::now();
  s.inputSinceShown = false;
  ComposeScreen(s.compose);
  if (s.overlay) {
    GrafPtr saved = GetQDPort();
    SetPort(s.compose);
    // The compose port's rectangle is the main device's, so global is local there.
    CopyBitsAsIs(GetPortBitMapForCopyBits(s.overlay), GetPortBitMapForCopyBits(s.compose), &s.overlay->portRect,
                 &s.overlayRect, nullptr);
    SetPort(saved);
  }
  const PixMap& pm = **GetPortPixMap(s.compose);
  const size_t stride = size_t(pm.rowBytes & 0x3FFF);
  int first = -1, last = -1;
  for (int row = 0; row < s.height; ++row) {
    const auto* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(row) * stride);
    uint32_t* dst = &s.shown[size_t(row) * size_t(s.width)];
    if (s.anyShown && std::memcmp(src, dst, size_t(s.width) * 4) == 0) continue;
    std::memcpy(dst, src, size_t(s.width) * 4);
    if (first < 0) first = row;
    last = row;
  }
  s.anyShown = true;
  if (first >= 0) x11link::Put(s.shown.data(), s.width, s.height, 0, first, s.width, last - first + 1);
  // A screen that keeps still is looked at less and less often, down to kX11IdlePresentIntervalMs.
  s.intervalMs = first >= 0 ? kX11PresentIntervalMs : std::min(s.intervalMs * 2, kX11IdlePresentIntervalMs);
  return true;
}

// ---- Input ---------------------------------------------------------------------------------

Point Where(int x, int y) {
  return Point{int16_t(std::clamp(y, -32768, 32767)), int16_t(std::clamp(x, -32768, 32767))};
}

void SetMouse(ScreenState& s, Point where, bool button1) {
  s.mouse = where;
  s.button1 = button1;
  SetMouseState(where, button1);
}

void SetState(ScreenState& s, unsigned int xState) {
  s.xState = xState;
  SetKeyModifiers(ToolboxModifiers(xState));
}

void PostWheel(int16_t delta) { PostEvent(kWheelEvt, intptr_t(uint16_t(delta))); }

void ReleaseEverything(ScreenState& s) {
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), false);
  SetState(s, 0);
  ClearAsyncKeys();
  if (s.button1) {
    SetMouse(s, s.mouse, false);
    PostEvent(mouseUp, 0);
  }
}

void OnKey(ScreenState& s, const x11link::Input& in) {
  // The state is X's before the event: a modifier key changes its own bit.
  unsigned int state = in.state;
  if (in.modifierBit) state = in.press ? (state | in.modifierBit) : (state & ~in.modifierBit);
  SetState(s, state);
  if (in.modifierKey || !in.translated) return;
  if (in.virtualKey) SetAsyncKeyDown(in.virtualKey, in.press);
  bool& down = s.keyDown[in.keycode & 0xFF];
  const bool repeat = in.press && down;
  down = in.press;
  SetMouse(s, Where(in.x, in.y), s.button1);
  PostEvent(in.press ? (repeat ? autoKey : keyDown) : keyUp, intptr_t(in.charCode) | (intptr_t(in.keyCode) << 8));
}

void OnButton(ScreenState& s, const x11link::Input& in) {
  SetState(s, in.state);
  const Point where = Where(in.x, in.y);
  switch (in.button) {
    case 1: {
      SetMouse(s, where, in.press);
      // A press in the menu bar's strip is a menu selection at that point, with the same
      // modifiers, as the platform's menus deliver it; its release ends the tracking.
      const Rect d = DeviceRect();
      const bool inBar = in.press && where.v >= d.top && where.v < d.top + GetMBarHeight() && where.h >= d.left &&
                         where.h < d.right;
      PostEvent(inBar ? kMenuSelectEvt : in.press ? mouseDown : mouseUp, 0);
      break;
    }
    case 2:
      SetAsyncKeyDown(VK_MBUTTON, in.press);
      SetMouse(s, where, s.button1);
      PostWheel(in.press ? 121 : -121);
      break;
    case 3:
      SetAsyncKeyDown(VK_RBUTTON, in.press);
      SetMouse(s, where, s.button1);
      break;
    case 4:
    case 5:
      // A wheel step is one press; its release says nothing more.
      if (in.press) {
        SetMouse(s, where, s.button1);
        PostWheel(in.button == 4 ? 120 : -120);
      }
      break;
    default:
      break;
  }
}

void Handle(ScreenState& s, const x11link::Input& in) {
  switch (in.kind) {
    case x11link::Input::kExpose:
      if (!s.anyShown) {
        Present(s);
      } else {
        x11link::Put(s.shown.data(), s.width, s.height, in.x, in.y, in.width, in.height);
      }
      break;
    case x11link::Input::kKey:
      OnKey(s, in);
      s.inputSinceShown = true;
      break;
    case x11link::Input::kButton:
      OnButton(s, in);
      s.inputSinceShown = true;
      break;
    case x11link::Input::kMotion:
      SetState(s, in.state);
      SetMouse(s, Where(in.x, in.y), s.button1);
      if (s.hooks.pointerMoved) s.hooks.pointerMoved();
      break;
    case x11link::Input::kFocusOut:
      ReleaseEverything(s);
      // Focus passed to a child of ours stays the program's.
      if (!in.inferior) s.focused = false;
      break;
    case x11link::Input::kFocusIn:
      s.focused = true;
      break;
    case x11link::Input::kEnter:
      s.pointerInside = true;
      break;
    case x11link::Input::kLeave:
      if (!in.inferior) s.pointerInside = false;
      break;
    case x11link::Input::kConfigure: {
      // Our own request answered, or the user sized the window: then the screen takes its size.
      // A late answer to an older request is followed by the answer to the newest one.
      const Rect r = DeviceRect();
      if (in.width == int(r.right) - r.left && in.height == int(r.bottom) - r.top) break;
      Rect sized{0, 0, int16_t(std::min(in.height, 32767)), int16_t(std::min(in.width, 32767))};
      s.requestedWidth = in.width;
      s.requestedHeight = in.height;
      ZMKXSetMainDeviceBounds(&sized);
      s.inputSinceShown = true;
      break;
    }
    case x11link::Input::kClose:
      if (s.hooks.closeRequested) s.hooks.closeRequested();
      break;
    case x11link::Input::kDrop: {
      std::vector<const char*> paths;
      for (const std::string& p : in.paths) paths.push_back(p.c_str());
      if (s.hooks.filesDropped) s.hooks.filesDropped(paths.data(), paths.size());
      break;
    }
    case x11link::Input::kLost: {
      // The window is gone with its server: the run goes on headless, and is asked to end as
      // when the window is closed.
      std::fprintf(stderr, "korvanex: the connection to the X display was lost\n");
      // No release can come any more: what was held is let go, so that a loop following a press
      // (a pop-up menu, a button) ends as on a focus loss.
      ReleaseEverything(s);
      const X11ScreenHooks hooks = s.hooks;
      CloseX11Screen();
      if (hooks.closeRequested) hooks.closeRequested();
      break;
    }
    default:
      break;
  }
}

void Pump(bool loopPass) {
  ScreenState& s = S();
  if (!s.open || s.inPump) return;
  s.inPump = true;
  x11link::Input in;
  while (x11link::NextInput(&in)) {
    Handle(s, in);
    if (!s.open) return;  // the close hook closed the screen
  }
  s.inPump = false;
  if (gPumpListener) gPumpListener();
  if (!s.open || !loopPass) return;
  const auto since = std::chrono::steady_clock::now() - s.lastCompose;
  if (s.inputSinceShown || !s.anyShown || since >= std::chrono::milliseconds(s.intervalMs)) Present(s);
}

}  // namespace

void SetX11ScreenHooks(const X11ScreenHooks& hooks) { S().hooks = hooks; }

bool OpenX11Screen(const char* displayName, std::string* error) {
  ScreenState& s = S();
  if (s.open) return true;
  const Rect r = DeviceRect();
  if (!x11link::Open(displayName, int(r.right) - r.left, int(r.bottom) - r.top, error)) return false;
  s.open = true;
  s.focused = s.pointerInside = true;
  if (!FitToDevice(s)) {
    CloseX11Screen();
    if (error) *error = "the screen's picture for the X window cannot be made";
    return false;
  }
  x11link::Map();
  SetEventSourcePump(Pump);
  SetPopUpMenuTracker(X11TrackPopUpMenu);
  SetMenuScreenPresenter(PresentForMenus);
  SetScreenOverlayPresenter(PresentOverlay);
  const char* env = std::getenv("DISPLAY");
  s.displayName = displayName && *displayName ? displayName : env ? env : "";
  return true;
}

void CloseX11Screen() {
  ScreenState& s = S();
  if (!s.open) return;
  SetEventSourcePump(nullptr);
  if (GetPopUpMenuTracker() == X11TrackPopUpMenu) SetPopUpMenuTracker(nullptr);
  if (GetMenuScreenPresenter() == PresentForMenus) SetMenuScreenPresenter(nullptr);
  if (GetScreenOverlayPresenter() == PresentOverlay) SetScreenOverlayPresenter(nullptr);
  if (s.compose) DisposeOffscreenPort(s.compose);
  x11link::Close();
  const X11ScreenHooks hooks = s.hooks;
  s = ScreenState{};
  s.hooks = hooks;
}

bool IsX11ScreenOpen() { return S().open; }
bool X11ScreenHasFocus() { return !S().open || S().focused; }
bool X11ScreenHasPointer() { return !S().open || S().pointerInside; }

bool GetX11ScreenResolution(int16_t* h, int16_t* v) { return S().open && x11link::Resolution(h, v); }

bool PresentX11Screen() { return Present(S()); }

void PumpX11Events() { Pump(false); }

uint32_t GetX11WindowId() { return S().open ? x11link::WindowId() : 0; }

void SetX11PumpListener(void (*listener)()) { gPumpListener = listener; }

std::string GetX11DisplayName() { return S().open ? S().displayName : std::string(); }

void SetX11ScreenOverlay(CGrafPtr picture, const Rect* where) {
  ScreenState& s = S();
  s.overlay = (picture && where) ? picture : nullptr;
  s.overlayRect = s.overlay ? *where : Rect{0, 0, 0, 0};
}
