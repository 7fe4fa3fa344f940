/*
 * Ties a scrolling text window to its slot in the window table and passes window events on to the
 * scrolling text operations. The constructor opens the window in the slot's own storage and only
 * then fills in the slot record. The event methods do nothing while the window is null, which is
 * how a failed opening is left. On destruction the view goes first and the base class ends the
 * window.
 */
#include "toolkit/scrolltext/scroll_text_wind.h"

#include "platform/resources.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/table/window_table.h"

CScrollTextWind::CScrollTextWind(int16_t windId, int16_t number, int16_t font, int16_t size)
    : CWind(NoOpen{}, windId, number) {
  // A window already holding this number is closed first, because the new one is built in the same
  // slot storage.
  if (GetWindowOfNumber(number)) CloseSlotWindow(number);
  WindowSlotRec* slot = WindowSlotOf(number);
  if (slot == nullptr) return;
  Handle res = GetResource(FourCC("WIND"), windId);
  const int16_t file = res ? HomeResFile(res) : -1;
  window = NewScrollTextWindow(windId, WindowStorageOf(number), kFirstWindowOfClass(), font, size);
  if (window == nullptr) return;
  ZMKXSetWindowNumber(window, number);
  slot->window = window;
  slot->resFile = file;
  slot->resourceId = windId;
  slot->kindTag = int32_t(FourCC("WIND"));
  slot->ownerObject = this;
  SetLiveWindowFlag(number, true);
  ReadStoredBounds(FourCC("WIND"), windId, &boundsRect);
}

CScrollTextWind::~CScrollTextWind() {
  // The view and its record go first; the window itself closes with the slot (CWind).
  if (window) DisposeScrollTextView(window);
}

void CScrollTextWind::Update() {
  if (!window) return;
  // A window collapsed to its title bar has no grow box.
  const auto& h = GetToolkitHooks();
  const bool collapsed = h.isWindowCollapsed && h.isWindowCollapsed(GetWindowNumber());
  ScrollTextUpdate(window, window->visRgn, !collapsed);
}

bool CScrollTextWind::Click(EventRecord& event) {
  if (!window) return false;
  ScrollTextClick(window, event);
  return true;
}

bool CScrollTextWind::Key(char c, EventRecord&) {
  if (!window) return false;
  switch (uint8_t(c)) {
    case 1: case 4: case 11: case 12: case 28: case 29: case 30: case 31:
      ScrollTextKey(window, uint8_t(c));
      return true;
    default:
      return false;
  }
}

void CScrollTextWind::Zoom(int16_t part, Point where) {
  // TrackBox follows the mouse until the button is released; released outside the box, the window
  // keeps its size.
  if (!window || !TrackBox(window, where, part)) return;
  ScrollTextZoom(window, part);
}

void CScrollTextWind::Grow(EventRecord& event) {
  if (window) ScrollTextGrow(window, event);
}
