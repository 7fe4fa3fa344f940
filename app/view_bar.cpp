#include "app/view_bar.h"

#include "app/window_helpers.h"
#include "app/window_table.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

Point GlobalTopLeft(WindowPtr w) {
  Point p{w->portRect.top, w->portRect.left};
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

}  // namespace

CViewBar::CViewBar(Point position) : CDlog(kViewBarDialog, kViewBarWindow, false) {
  WindowPtr w = GetWindow();
  if (!w) return;
  const int16_t width = int16_t(w->portRect.right - w->portRect.left);
  ZMKMoveWindow(w, position.h, position.v, false);
  SizeWindow(w, width, 1, false);
  // Shown where it was put: the palette's place decides the bar's, not a palette's default place.
  ShowWindowSlot(kViewBarWindow, false);
}

CViewBar::~CViewBar() {
  WindowPtr palette = GetWindowOfNumber(kViewPaletteWindow);
  WindowPtr w = GetWindow();
  // The palette comes back where the bar stands now, 10 pixels higher.
  if (w && palette && GetWindowOfNumber(kViewBarWindow) == w) {
    const Point at = GlobalTopLeft(w);
    ZMKMoveWindow(palette, at.h, int16_t(at.v - 10), false);
  }
  // The bar closed on its own: the palette is no longer collapsed and its button comes up.
  if (palette && IsWindowCollapsed(kViewPaletteWindow)) {
    SetWindowCollapsed(kViewPaletteWindow, false);
    if (GetWindowTableHooks().toggleActionsItem) GetWindowTableHooks().toggleActionsItem(5);
  }
}

int16_t CViewBar::GetHelpIndex(int16_t, int16_t) { return -1; }

CViewBar* CurrentViewBar() { return dynamic_cast<CViewBar*>(DialogObjectOf(kViewBarWindow)); }

void HideWindowByNumber(int16_t windowNumber) {
  if (WindowPtr w = GetWindowOfNumber(windowNumber)) HideWindow(w);
}

void ToggleViewBar() {
  WindowPtr palette = GetWindowOfNumber(kViewPaletteWindow);
  if (palette == nullptr) return;
  if (IsWindowCollapsed(kViewPaletteWindow)) {
    SetWindowCollapsed(kViewPaletteWindow, false);
    CloseWindowByNumber(kViewBarWindow);
    ShowWindow(palette);
    return;
  }
  Point at = GlobalTopLeft(palette);
  at.v = int16_t(at.v + 10);
  HideWindow(palette);
  ZMKXSetResizeFlags(nullptr, -3601, 0);
  // A bar still standing (the shell may have opened the palette under it) is closed before the
  // new one takes its window slot.
  if (GetWindowOfNumber(kViewBarWindow)) CloseWindowByNumber(kViewBarWindow);
  auto* bar = new CViewBar(at);  // its window slot holds it until the window closer deletes it
  if (!bar->HasWindow()) delete bar;  // its dialog could not be made (logged)
  SetWindowCollapsed(kViewPaletteWindow, true);
}
