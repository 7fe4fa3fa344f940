/*
 * Keeps one record per window number holding the port and clip to put back after a dialog's items
 * are drawn. A non-null window in the record marks the bracket as open, and begin, end and the
 * query all test that field.
 */
#include "toolkit/dlog/dialog_update.h"

#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

#include <array>

namespace {

struct OpenBracket {
  WindowPtr window = nullptr;
  GrafPtr savedPort = nullptr;
  RgnHandle savedClip = nullptr;
};
std::array<OpenBracket, kNoWindow> gBrackets{};

WindowPtr DialogOf(int16_t n) {
  if (n < 0 || n >= kNoWindow) return nullptr;
  WindowPtr w = GetWindowOfNumber(n);
  return w && IsDialog(w) ? w : nullptr;
}

}  // namespace

void TKUpdateBegin(int16_t window) {
  WindowPtr w = DialogOf(window);
  if (!w || gBrackets[size_t(window)].window) return;
  OpenBracket& b = gBrackets[size_t(window)];
  b.window = w;
  GetPort(&b.savedPort);
  SetPort(w);
  b.savedClip = NewRgn();
  GetClip(b.savedClip);
  RgnHandle clip = NewRgn();
  GetWindowUpdateRgn(w, clip);
  // Intersecting with the old clip lets the bracket narrow the drawing area but not widen it.
  SectRgn(clip, b.savedClip, clip);
  SetClip(clip);
  DisposeRgn(clip);
}

void TKUpdateEnd(int16_t window, int32_t) {
  if (window < 0 || window >= kNoWindow) return;
  OpenBracket& b = gBrackets[size_t(window)];
  if (!b.window) return;
  // A window closed inside the bracket has no port to put back.
  if (IsValidWindowPtr(b.window)) {
    SetPort(b.window);
    SetClip(b.savedClip);
  }
  DisposeRgn(b.savedClip);
  if (b.savedPort && (b.savedPort != b.window || IsValidWindowPtr(b.window))) SetPort(b.savedPort);
  // Emptying the record lets the next begin for this number through and drops the handle of the
  // region just disposed.
  b = OpenBracket{};
}

bool TKInUpdate(int16_t window) {
  return window >= 0 && window < kNoWindow && gBrackets[size_t(window)].window != nullptr;
}

void RepaintWholeDialog(int16_t window) {
  if (WindowPtr w = DialogOf(window)) InvalWindowRect(w, &w->portRect);
}
