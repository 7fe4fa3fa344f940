/*
 * Draws and hit-tests push buttons, check boxes and radio buttons. ControlDefProc0 takes the
 * messages; a draw goes through Draw, which puts the port's colours back afterwards, to the
 * push-button or the glyph path, and both have a native and a classic branch. Classic glyphs and
 * the files searched for button pictures come from one shared block, so TKSetGlobalsBlock has to
 * run before either can appear. Without the block a push button falls back to a drawn face and
 * title.
 */
#include "toolkit/draw/control_def_proc.h"

#include "platform/resources.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"

namespace {

TKGlobalsBlock* gBlock = nullptr;

enum : int16_t { kPushButton = 0, kCheckBox = 1, kRadioButton = 2 };
enum : int16_t { kTitlePush = 0, kTitleCheck = 1, kTitleRadio = 2 };
constexpr uint8_t kInactive = 255;
constexpr int16_t kTitleIndent = 18;

bool Native() { return ZMKXGetNativeMode(); }

// The components need not be equal: HiliteButtonPict makes a yellow with it, and several control
// colours have a slightly lower blue.
RGBColor Grey(uint16_t r, uint16_t g, uint16_t b) { return RGBColor{r, g, b}; }

bool Inactive(const ControlRecord& c) { return c.contrlHilite == kInactive; }
// Any highlight other than 0 and 255 counts as pressed, so pressed and inactive exclude each
// other.
bool Pressed(const ControlRecord& c) { return c.contrlHilite != 0 && c.contrlHilite != kInactive; }

GrafPtr CurrentPort() {
  GrafPtr p = nullptr;
  GetPort(&p);
  return p;
}

// The disabled look: near black and the disabled grey swapped (in native mode the toolbox's
// shadow grey for the grey).
void DimControlRect(const Rect& r) {
  if (!Native()) {
    TKDimRect(&r);
    return;
  }
  const RGBColor nearBlack = ControlNearBlack(), highlight = ZmkColor(14);
  HiliteRectColors(&r, &nearBlack, &highlight);
}

void HiliteButtonPict(const Rect& r, int16_t index) {
  RGBColor background;
  Index2Color(index, &background);
  const RGBColor highlight = Grey(0xE6E6, 0xE6E6, 0);
  HiliteRectColors(&r, &background, &highlight);
}

// Saves the text state on construction and restores it on destruction, whichever way the scope is
// left. The given port must be the current one, because the colours are read from the current
// port. The text face is not covered, so code that changes it must restore it itself.
struct SavedText {
  RGBColor fore, back;
  int16_t font, size, mode;
  explicit SavedText(GrafPtr port) {
    GetForeColor(&fore);
    GetBackColor(&back);
    font = port->txFont;
    size = port->txSize;
    mode = port->txMode;
  }
  ~SavedText() {
    RGBForeColor(&fore);
    RGBBackColor(&back);
    TextFont(font);
    TextSize(size);
    TextMode(mode);
  }
};

void DrawControlTitle(const ControlRecord& c, int16_t kind) {
  GrafPtr port = CurrentPort();
  if (!port) return;
  SavedText saved(port);
  // Push buttons use font 0 at size 12 whatever their window uses; the other kinds follow the
  // owner window's font.
  if (kind == kTitlePush) {
    TextFont(0);
    TextSize(12);
  } else if (c.contrlOwner) {
    TextFont(c.contrlOwner->txFont);
    TextSize(c.contrlOwner->txSize);
  }
  // srcCopy paints the background behind the letters as well, so the back colour set below is
  // visible around the title.
  TextMode(srcCopy);
  const RGBColor ink = ControlNearBlack(), back = ControlTitleBackColor();
  RGBForeColor(&ink);
  RGBBackColor(&back);
  FontInfo fi;
  GetFontInfo(&fi);
  const Rect& r = c.contrlRect;
  Rect box = r;
  const int16_t textHeight = int16_t(fi.ascent + fi.descent);
  // Centres the text line vertically. With top 10, bottom 30, ascent 12 and descent 3 the line is
  // 15 high, the box runs from 12 to 27 and a push-button baseline falls at 23. Text at least as
  // tall as the control keeps the full rectangle.
  if (textHeight < r.bottom - r.top) {
    box.top = int16_t(r.top + (r.bottom - r.top - textHeight) / 2);
    box.bottom = int16_t(box.top + textHeight);
  }
  int16_t h, v;
  if (kind == kTitlePush) {
    // With left 10, right 90 and a title 50 wide this gives 10 + 40 - 25 = 25. A title wider than
    // the button starts left of its edge.
    h = int16_t(r.left + (r.right - r.left) / 2 - StringWidth(c.contrlTitle) / 2);
    v = int16_t(box.top + fi.ascent - 1);
    // A pressed title moves one pixel right and down.
    if (Pressed(c)) {
      ++h;
      ++v;
    }
  } else {
    h = int16_t(r.left + kTitleIndent);
    if (Native()) {
      const Rect rest{box.top, h, box.bottom, r.right};
      ZMKXEraseUIRect(&rest);
    }
    v = int16_t(box.top + fi.ascent - (kind == kTitleRadio ? 1 : 0));
  }
  MoveTo(h, v);
  DrawString(c.contrlTitle);
}

// The classic push-button faces: the toolkit's shared face in the control face colour.
void DrawPushFaceRaised(Rect r) {
  const RGBColor face = ControlFaceColor();
  TKDrawButtonFace(&r, true, &face, false, false);
}

void DrawPushFacePressed(Rect r) {
  const RGBColor face = ControlFaceColor();
  TKDrawButtonFace(&r, false, &face, false, false);
}

// Copies glyph port `index` of the block into dst; `extend` takes one pixel more at the right
// and bottom of its port rectangle (white: outside the port).
void CopyGlyph(int index, const Rect& dst, bool extend) {
  if (!gBlock) return;
  // The block holds the glyph ports as 64-bit integers; a zero entry draws nothing.
  const uint64_t address = gBlock->pictures[index];
  CGrafPtr glyph = reinterpret_cast<CGrafPtr>(uintptr_t(address));
  GrafPtr port = CurrentPort();
  if (!glyph || !port) return;
  Rect src = glyph->portRect;
  // With a 12 x 12 glyph port the source becomes 13 x 13, the size of the check box's destination,
  // and CopyBits does not have to scale.
  if (extend) {
    ++src.right;
    ++src.bottom;
  }
  const RGBColor ink = ControlNearBlack(), white = Grey(0xFFFF, 0xFFFF, 0xFFFF);
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  // CopyBits colours its result with the port's fore and back colours, so both are set for the
  // copy and put back after it.
  RGBForeColor(&ink);
  RGBBackColor(&white);
  CopyBits(GetPortBitMapForCopyBits(glyph), GetPortBitMapForCopyBits(port), &src, &dst, srcCopy, nullptr);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

void DrawGlyphControl(ControlRecord& c, bool radio) {
  const Rect& r = c.contrlRect;
  const int16_t size = radio ? 14 : 13;
  // In a control 20 high a radio glyph starts 3 below the top and a check box 4 below, since the
  // check box is centred as 12 high though 13 are copied.
  const int16_t top = int16_t(r.top + (r.bottom - r.top - (radio ? 14 : 12)) / 2);
  const Rect glyph{top, r.left, int16_t(top + size), int16_t(r.left + size)};
  if (Native()) {
    // The state is a sum: 1 for on, 2 for inactive, 8 for the default mark. A checked, inactive
    // box without the mark gives 3.
    int32_t state = c.contrlValue != 0 ? 1 : 0;
    if (Inactive(c)) state += 2;
    if (c.defaultMark == 1) state += 8;
    const int16_t part = radio ? 6 : 5;
    ZMKXDrawControlBackground(part, state, &glyph);
    Rect text = r;
    text.left = int16_t(text.left + kTitleIndent);
    ZMKXDrawControlText(part, state, &text, c.contrlTitle);
    return;
  }
  const bool on = c.contrlValue != 0;
  CopyGlyph(radio ? (on ? kGlyphRadioOn : kGlyphRadioOff) : (on ? kGlyphCheckOn : kGlyphCheckOff), glyph, !radio);
  DrawControlTitle(c, radio ? kTitleRadio : kTitleCheck);
  // Dimming covers the whole control, so it has to follow both the glyph and the title.
  if (Inactive(c)) DimControlRect(r);
}

// A button picture takes precedence over the title. When no entry matches or its picture cannot be
// loaded, the button is drawn with its text. An inactive button loses its default mark in the
// record itself, not just for this drawing.
void DrawPushButton(ControlHandle control, ControlRecord& c) {
  const Rect r = c.contrlRect;
  const bool pressed = Pressed(c), inactive = Inactive(c);
  // A disabled button is never the default one.
  if (inactive) c.defaultMark = 0;
  const int16_t index = FindButtonPict(control);
  const ButtonPictEntry* e = index >= 0 ? TKButtonPictAt(index) : nullptr;
  PicHandle pict = e ? GetButtonPict(pressed ? e->pressedPict : e->normalPict) : nullptr;
  // Without a flagged picture the sums are 2 for inactive, 4 for pressed, 8 for default and 12 for
  // pressed and default.
  int32_t state = 0;
  if (Native()) {
    if (pict && e->hiliteFlag) state = 0x1008;
    if (inactive) state += 2;
    else if (pressed) state += 4 + (c.defaultMark == 1 ? 8 : 0);
    else if (c.defaultMark == 1) state += 8;
    ZMKXDrawControlBackground(1, state, &r);
  }
  if (pict) {
    DrawPicture(pict, &r);
    if (inactive) DimControlRect(r);
    // pict can only be non-null when e is, so e needs no test here. This runs after the dimming
    // and so works on the dimmed picture.
    if (e->hiliteFlag) HiliteButtonPict(r, e->hiliteColor);
    return;
  }
  if (Native()) {
    ZMKXDrawControlText(1, state, &r, c.contrlTitle);
    return;
  }
  if (pressed) {
    DrawPushFacePressed(r);
    DrawControlTitle(c, kTitlePush);
  } else {
    DrawPushFaceRaised(r);
    DrawControlTitle(c, kTitlePush);
    if (inactive) DimControlRect(r);
  }
}

void Draw(int16_t variant, ControlHandle control) {
  ControlRecord& c = **control;
  if (c.contrlVis == 0) return;
  GrafPtr port = CurrentPort();
  if (!port) return;
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  switch (variant) {
    case kCheckBox: DrawGlyphControl(c, false); break;
    case kRadioButton: DrawGlyphControl(c, true); break;
    // Any variant other than check box and radio button is drawn as a push button.
    default: DrawPushButton(control, c); break;
  }
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

}  // namespace

void TKSetGlobalsBlock(TKGlobalsBlock* block) {
  gBlock = block;
  // The counter is a snapshot of the picture count at this moment; only the pointer to the block
  // is kept, so the block must outlive its use here.
  if (gBlock) gBlock->counter = TKButtonPictCount();
}
TKGlobalsBlock* TKGetGlobalsBlock() { return gBlock; }

RGBColor ControlNearBlack() { return Grey(0x0505, 0x0505, 0x0505); }
RGBColor ControlFaceColor() { return Native() ? ZmkColor(11) : Grey(0xDCDC, 0xDCDC, 0xDCDB); }
RGBColor ControlLightColor() { return Native() ? ZmkColor(13) : Grey(0xE1E1, 0xE1E1, 0xE1E0); }
RGBColor ControlMidColor() { return Native() ? ZmkColor(14) : Grey(0x7878, 0x7878, 0x7875); }
RGBColor ControlDarkColor() { return Native() ? ZmkColor(16) : Grey(0x2323, 0x2323, 0x231F); }
RGBColor ControlTitleBackColor() { return Native() ? ZmkColor(11) : Grey(0xDC28, 0xDC28, 0xDC28); }

int16_t FirstButtonPictOfWindow(WindowPtr window) {
  const int16_t count = TKButtonPictCount();
  for (int16_t i = 0; i < count; ++i)
    if (const ButtonPictEntry* e = TKButtonPictAt(i); e && e->dialog == window) return i;
  return -1;
}

// A picture belongs to a control by owner window and exact rectangle, so a control moved or
// resized without its entry no longer finds its picture.
int16_t FindButtonPict(ControlHandle control) {
  if (!control || !*control) return -1;
  const ControlRecord& c = **control;
  const int16_t first = FirstButtonPictOfWindow(c.contrlOwner);
  if (first < 0) return -1;
  const int16_t count = TKButtonPictCount();
  // Entries of other windows may lie between this window's, so the owner is tested again for each
  // one.
  for (int16_t i = first; i < count; ++i) {
    const ButtonPictEntry* e = TKButtonPictAt(i);
    if (e && e->dialog == c.contrlOwner && EqualRect(&e->rect, &c.contrlRect)) return i;
  }
  return -1;
}

PicHandle GetButtonPict(int16_t pictId) {
  if (!gBlock) return nullptr;
  const int16_t current = CurResFile();
  // The order of this array is the search order: Get1Resource looks in the current file only, so
  // the first file holding the id wins.
  const int16_t files[4] = {gBlock->defaultsRef, gBlock->languageRef, gBlock->wizardRef, gBlock->imagesRef};
  PicHandle found = nullptr;
  for (int16_t file : files) {
    if (file <= 0) continue;
    UseResFile(file);
    if (CurResFile() != file) continue;  // not an open file
    if (Handle h = Get1Resource(FourCC("PICT"), pictId)) {
      found = reinterpret_cast<PicHandle>(h);
      break;
    }
  }
  // The caller's resource file is made current again whether or not a picture was found.
  UseResFile(current);
  return found;
}

int32_t ControlDefProc0(int16_t variant, ControlHandle control, int16_t message, intptr_t param) {
  if (!control || !*control) return 0;
  ControlRecord& c = **control;
  switch (message) {
    case drawCntl:
      Draw(variant, control);
      return 0;
    case testCntl: {
      // An inactive control answers 0 for every point, so it cannot be clicked.
      if (Inactive(c)) return 0;
      const uint32_t p = uint32_t(param);
      // The high word is the vertical coordinate and the low word the horizontal: 0x0014001E is v
      // 20, h 30.
      const Point pt{int16_t(p >> 16), int16_t(p & 0xFFFF)};
      if (!PtInRect(pt, &c.contrlRect)) return 0;
      return variant == kCheckBox ? inCheckBox : inButton;
    }
    case calcCRgns:
      if (param) RectRgn(reinterpret_cast<RgnHandle>(param), &c.contrlRect);
      return 0;
    case calcCntlRgn:
    case calcThumbRgn:
      if (param) RectRgn(reinterpret_cast<RgnHandle>(param), &c.contrlRect);
      return 1;
    default:
      return 0;
  }
}
