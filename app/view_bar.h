#pragma once
// The view palette (window 12) and its collapsed form, the view bar (window 178): collapsing
// hides the palette and opens the bar 10 pixels below the palette's top-left; restoring closes
// the bar and shows the palette again 10 pixels above wherever the bar stands then.
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kViewPaletteWindow = 12;
constexpr int16_t kViewBarWindow = 178;
constexpr int16_t kViewBarDialog = 414;

void ToggleViewBar();

// The bar: dialog 414 in window 178, moved to a global position, sized to its own width and a
// height of 1 and shown there. It lives in its window slot: the window closer deletes it.
// Going, it puts the palette 10 pixels above where it stands and, while the palette is still
// marked collapsed, marks it restored and releases the palette's button on the actions palette.
class CViewBar : public CDlog {
 public:
  explicit CViewBar(Point position);
  ~CViewBar() override;
  // The bar's items have no help of their own.
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  WindowPtr window() const { return GetWindow(); }
};

// The bar while the palette is collapsed; null otherwise.
CViewBar* CurrentViewBar();
// Hides the window of a window number.
void HideWindowByNumber(int16_t windowNumber);
