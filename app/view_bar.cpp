#include "app/view_bar.h"

#include <memory>

#include "app/window_helpers.h"
#include "app/window_table.h"

namespace {

std::unique_ptr<CViewBar> gBar;

Point GlobalTopLeft(WindowPtr w) {
  Point p{w->portRect.top, w->portRect.left};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

}  // namespace

CViewBar::CViewBar(Point position) {
  WindowPtr palette = GetWindowOfNumber(kViewPaletteWindow);
  const int16_t width = palette ? int16_t(palette->portRect.right - palette->portRect.left) : 100;
  Rect r{position.v, position.h, int16_t(position.v + 1), int16_t(position.h + width)};
  window_ = NewCWindow(nullptr, &r, nullptr, false, plainDBox, kFirstWindowOfClass(), false, 0);
  if (window_ == nullptr) return;
  ZMKXSetWindowNumber(window_, kViewBarWindow);
  gWindowTable[kViewBarWindow].window = window_;
  ZMKMoveWindow(window_, position.h, position.v, false);
  SizeWindow(window_, width, 1, false);
  ShowWindow(window_);
}

CViewBar::~CViewBar() {
  WindowPtr palette = GetWindowOfNumber(kViewPaletteWindow);
  // The shell may have closed the bar's window by number already (its slot is cleared then):
  // that window is gone and neither placed from nor disposed again.
  if (window_ != nullptr && gWindowTable[kViewBarWindow].window == window_) {
    // The palette comes back where the bar stands now, 10 pixels higher.
    const Point at = GlobalTopLeft(window_);
    if (palette) ZMKMoveWindow(palette, at.h, int16_t(at.v - 10), false);
    gWindowTable[kViewBarWindow].window = nullptr;
    DisposeWindow(window_);
  }
  // The bar closed on its own: the palette is no longer collapsed and its button comes up.
  if (palette && IsWindowCollapsed(kViewPaletteWindow)) {
    SetWindowCollapsed(kViewPaletteWindow, false);
    if (GetWindowTableHooks().toggleActionsItem) GetWindowTableHooks().toggleActionsItem(5);
  }
}

CViewBar* CurrentViewBar() { return gBar.get(); }

void HideWindowByNumber(int16_t windowNumber) {
  if (WindowPtr w = GetWindowOfNumber(windowNumber)) HideWindow(w);
}

void ToggleViewBar() {
  WindowPtr palette = GetWindowOfNumber(kViewPaletteWindow);
  if (palette == nullptr) return;
  if (IsWindowCollapsed(kViewPaletteWindow)) {
    SetWindowCollapsed(kViewPaletteWindow, false);
    gBar.reset();
    ShowWindow(palette);
    return;
  }
  Point at = GlobalTopLeft(palette);
  at.v = int16_t(at.v + 10);
  HideWindow(palette);
  ZMKXSetResizeFlags(nullptr, -3601, 0);
  // A bar still standing (the shell may have opened the palette under it) goes before the new
  // one takes the bar's window slot: its window, if the shell closed it, may have been freed
  // and handed out again as the new bar's, and the old bar would take the slot for its own and
  // dispose the new bar's window.
  gBar.reset();
  gBar = std::make_unique<CViewBar>(at);
  SetWindowCollapsed(kViewPaletteWindow, true);
}
