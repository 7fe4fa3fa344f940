#pragma once
// The window object of a scrolling text window in the window table: the shell's routing of
// updates, clicks, keys, grows and zooms of the window reaches the scrolling text operations
// through it, and closing the slot disposes the view.
#include "toolkit/scrolltext/scroll_text.h"
#include "toolkit/wind/cwind.h"

// The 'fntr' record whose font and size the report windows open with.
constexpr int16_t kScrollTextFontRecord = 14;
// What they open with when that record is missing: the fixed-width font (4) at 9 points.
constexpr int16_t kScrollTextDefaultFont = 4;
constexpr int16_t kScrollTextDefaultSize = 9;

class CScrollTextWind : public CWind {
 public:
  // Opens 'WIND' windId as window number windowNumber (in its slot's storage), with that font.
  // GetWindow() is null when the window could not be made.
  CScrollTextWind(int16_t windId, int16_t windowNumber, int16_t font, int16_t size);
  ~CScrollTextWind() override;

  void Update() override;
  bool Click(EventRecord& event) override;
  bool Key(char c, EventRecord& event) override;
  void Zoom(int16_t part, Point where) override;
  void Grow(EventRecord& event) override;

  ScrollTextViewHandle GetView() const { return GetScrollTextView(window); }
};
