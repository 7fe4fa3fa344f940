#pragma once
// The view palette (window 12) and its collapsed form, the view bar (window 178): collapsing
// hides the palette and opens the bar 10 pixels below the palette's top-left; restoring closes
// the bar and shows the palette again 10 pixels above wherever the bar stands then.
#include "platform/quickdraw.h"
#include "platform/windows.h"

constexpr int16_t kViewPaletteWindow = 12;
constexpr int16_t kViewBarWindow = 178;

void ToggleViewBar();

// The bar: until the dialog toolkit's dialog 414 exists, a plain window 178 as wide as the
// palette and 1 pixel high, at a global position.
class CViewBar {
 public:
  explicit CViewBar(Point position);
  ~CViewBar();
  CViewBar(const CViewBar&) = delete;
  CViewBar& operator=(const CViewBar&) = delete;
  WindowPtr window() const { return window_; }

 private:
  WindowPtr window_ = nullptr;
};

// The bar while the palette is collapsed; null otherwise.
CViewBar* CurrentViewBar();
// Hides the window of a window number.
void HideWindowByNumber(int16_t windowNumber);
