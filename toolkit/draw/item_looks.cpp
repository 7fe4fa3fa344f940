/*
 * Draws the push-button face and the dimmed look of disabled items, and finds the rectangles of
 * dialog items. Drawing goes to the current port, which is not chosen here, so the caller must set
 * the dialog's port first. The face is the toolbox's themed background in native mode, otherwise
 * nested rectangles and edge lines in fixed greys. Dimming is a highlight inversion with its own
 * pair of colours.
 */
#include "toolkit/draw/item_looks.h"

#include "platform/dialogs.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFaceLight{0xE1E1, 0xE1E1, 0xE1E0};
constexpr RGBColor kFaceMid{0x7878, 0x7878, 0x7875};
constexpr RGBColor kFaceDark{0x2323, 0x2323, 0x231F};

void PaintIn(const Rect& r, const RGBColor& colour) {
  RGBForeColor(&colour);
  PaintRect(&r);
}

// Two joined segments, each point given h before v; the foreground colour stays changed, so the
// caller restores it.
void Line(const RGBColor& colour, int h0, int v0, int h1, int v1, int h2, int v2) {
  RGBForeColor(&colour);
  MoveTo(int16_t(h0), int16_t(v0));
  LineTo(int16_t(h1), int16_t(v1));
  LineTo(int16_t(h2), int16_t(v2));
}

}  // namespace

Rect TKGetItemRect(WindowPtr window, int16_t item) {
  Rect box{0, 0, 0, 0};
  // The kind is tested before the window is used as a dialog; a refused window or item gives the
  // empty rectangle.
  if (!window || item < 1 || window->windowKind != dialogKind) return box;
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(window, item, &type, &h, &box);
  return box;
}

Rect TKGetItemRectInSlot(int16_t windowNumber, int16_t item) {
  return TKGetItemRect(GetWindowOfNumber(windowNumber), item);
}

Rect OffsetRectEdges(Rect r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  r.left = int16_t(r.left + left);
  r.top = int16_t(r.top + top);
  r.right = int16_t(r.right + right);
  r.bottom = int16_t(r.bottom + bottom);
  return r;
}

void HiliteRectColors(const Rect* r, const RGBColor* background, const RGBColor* highlight) {
  if (!r) return;
  RGBColor savedBack;
  GetBackColor(&savedBack);
  RGBBackColor(background);
  HiliteColor(highlight);
  // With the highlight bit cleared the next inversion swaps the background and highlight
  // colours; the toolbox sets the bit again after it. The bit is numbered as BitClr numbers
  // bits: pHiliteBit 0 is the byte's 0x80 bit.
  uint8_t mode = LMGetHiliteMode();
  BitClr(&mode, pHiliteBit);
  LMSetHiliteMode(mode);
  InvertRect(r);
  // Only the background colour was saved: the port ends with the system highlight colour, whatever
  // it had before.
  RGBColor system;
  LMGetHiliteRGB(&system);
  HiliteColor(&system);
  RGBBackColor(&savedBack);
}

void TKDimRect(const Rect* r) {
  const RGBColor background{0x7373, 0x7373, 0x7370};
  const RGBColor highlight{0x0505, 0x0505, 0x0505};
  HiliteRectColors(r, &background, &highlight);
}

void TKDrawButtonFace(const Rect* rect, bool raised, const RGBColor* face, bool isDefault, bool hot) {
  if (!rect) return;
  if (ZMKXGetNativeMode()) {
    // Pressed and hot together give 12; the face colour is not read on this path and may be null.
    const int32_t state = (raised ? 0 : 4) + (hot ? 8 : 0);
    ZMKXDrawControlBackground(isDefault ? 2 : 1, state, rect);
    return;
  }
  RGBColor saved;
  GetForeColor(&saved);
  Rect r = *rect;
  PaintIn(r, kWhite);
  if (raised) {
    // For a rectangle 60 wide and 20 high at (0, 0), white stays in row 0 and column 0, dark
    // covers row 19 and column 59, and the light and mid lines run just inside them.
    ++r.top;
    ++r.left;
    PaintIn(r, *face);
    --r.right;
    --r.bottom;
    Line(kFaceDark, r.left - 1, r.bottom, r.right, r.bottom, r.right, r.top - 1);
    Line(kFaceLight, r.left, r.bottom - 2, r.left, r.top, r.right - 2, r.top);
    Line(kFaceMid, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1, r.top);
  } else {
    // The same rectangle pressed keeps white in row 19 and column 59; the light line then covers
    // the dark frame's bottom and right sides, in row 18 and column 58.
    --r.right;
    --r.bottom;
    PaintIn(r, *face);
    RGBForeColor(&kFaceDark);
    FrameRect(&r);
    --r.right;
    --r.bottom;
    Line(kFaceLight, r.left + 1, r.bottom, r.right, r.bottom, r.right, r.top + 1);
    Line(kFaceMid, r.left + 1, r.bottom - 1, r.left + 1, r.top + 1, r.right - 1, r.top + 1);
  }
  RGBForeColor(&saved);
}
