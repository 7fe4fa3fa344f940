/*
 * Keeps a text annotation as an owned character handle, an anchor in the coordinates of its CS and
 * a box whose width and height are in pixels. Content comes from a record, a text-edit record or
 * `SetChars`; `Measure` then refreshes the font values and fits the box to the characters. Screen
 * tests and bounds project the anchor through the text's own CS and lay the box size from there.
 * Font number and size come from the dimension font settings, so drawing and exported records use
 * the current font.
 */
#include "display/annotations/text_annot.h"

#include "display/annotations/annotation_drawing.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/textedit.h"
#include "services/log.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by all texts: it holds the outcome of the latest `Recalc`, whichever text that was for.
bool gMeasureFailed = false;

// The legacy text-edit record's fields.
constexpr Size kLegacyTESize = 101;
constexpr int32_t kLegacyViewRect = 8;
constexpr int32_t kLegacyAlignment = 69;
constexpr int32_t kLegacyText = 73;
constexpr int32_t kLegacyMode = 99;

// Restores the current port on each way out of a scope, but not the font or size set on a port in
// between.
class CurrentPortSaver {
 public:
  CurrentPortSaver() { GetPort(&port_); }
  ~CurrentPortSaver() { SetPort(port_); }

 private:
  GrafPtr port_ = nullptr;
};

// `HandToHand` replaces the handle it is given with the copy, so the variable starts as the
// source. On failure null is returned rather than the source, which would otherwise end up with
// two owners.
Handle CopyOf(Handle h) {
  if (h == nullptr) return nullptr;
  Handle copy = h;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

Handle HandleOf(const std::string& chars) {
  Handle h = nullptr;
  return PtrToHand(chars.data(), &h, Size(chars.size())) == noErr ? h : nullptr;
}

// The anchor's screen point in the text's CS.
Point AnchorOnScreen(int16_t cs, TPt3d anchor, bool* clamped) {
  DrawingCSSaver saver;
  // The anchor is stored in the text's CS, so that CS must be the display CS before the
  // projection.
  SetDisplayCS(cs, false);
  bool c = false;
  const Point at = UnpackPoint(WorldToScreenPt(&anchor, &c));
  if (clamped) *clamped = c;
  return at;
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

}  // namespace

int16_t GetAnnotFontNum() { return GetDimFontNumber(); }
int16_t GetAnnotFontSize() { return GetDimFontSize(); }

void GetAnnotFontInfo(int16_t* ascent, int16_t* font, int16_t* size, int16_t* lineHeight) {
  const int16_t num = GetAnnotFontNum(), pts = GetAnnotFontSize();
  if (font) *font = num;
  if (size) *size = pts;
  CurrentPortSaver saver;
  FontInfo fi{};
  bool measured = false;
  // Both ports get the font and size and keep them afterwards. When both exist, the window comes
  // last and its metrics are the ones returned.
  for (GrafPtr port : {reinterpret_cast<GrafPtr>(GetGeoOffscreenPort()), reinterpret_cast<GrafPtr>(GetGeoWindow())}) {
    if (port == nullptr) continue;
    SetPort(port);
    TextFont(num);
    TextSize(pts);
    GetFontInfo(&fi);
    measured = true;
  }
  if (!measured) {
    // Without the window the font is measured on the port in use.
    if (GetQDPort() == nullptr) {
      if (ascent) *ascent = 0;
      if (lineHeight) *lineHeight = 0;
      return;
    }
    // This port belongs to whoever is drawing now, so its font and size are put back after the
    // measurement.
    const int16_t f = GetQDPort()->txFont, s = GetQDPort()->txSize;
    TextFont(num);
    TextSize(pts);
    GetFontInfo(&fi);
    TextFont(f);
    TextSize(s);
  }
  if (ascent) *ascent = fi.ascent;
  if (lineHeight) *lineHeight = int16_t(fi.ascent + fi.descent + fi.leading);
}

// Returns 0 without a window, which `Recalc` takes as a failed measurement. The width is in the
// current annotation font, not in one stored with a text.
int16_t GetAnnotCharWidth(const std::string& text) {
  ZMKXFlushWinEvents(0xFFFF);
  WindowPtr w = GetGeoWindow();
  if (w == nullptr) return 0;
  CurrentPortSaver saver;
  SetPort(w);
  const int16_t f = w->txFont, s = w->txSize;
  TextFont(GetAnnotFontNum());
  TextSize(GetAnnotFontSize());
  const int16_t width = stringwidth(text.c_str());
  TextFont(f);
  TextSize(s);
  return width;
}

bool IsTextMeasureFailed() { return gMeasureFailed; }

CText::CText() {
  status = 0;
  cs = 0;
  flagA = 1;
  flagB = 0;
  GetAnnotFontInfo(&ascent, nullptr, nullptr, &lineHeight);
}

CText::~CText() {
  if (text) DisposeHandle(text);
}

// The text handle is duplicated, so each object disposes of its own. Without the self test the
// source characters would be disposed of before they were copied.
void CText::CopyFrom(const CText& other) {
  if (&other == this) return;
  CAnnGeneral::CopyFrom(other);
  if (text) DisposeHandle(text);
  text = CopyOf(other.text);
  anchor = other.anchor;
  box = other.box;
  mode = other.mode;
  attribute = other.attribute;
  alignment = other.alignment;
  highlight = other.highlight;
  GetAnnotFontInfo(&ascent, nullptr, nullptr, &lineHeight);
}

void CText::GetRecord(TextAnnotRec* rec) const {
  if (rec == nullptr) return;
  TextAnnotRec r{};
  r.state = status;
  r.cs = cs;
  r.shown = 1;
  r.flag = flagB;
  // The record gets its own copy of the characters, which the receiver must dispose of. The whole
  // record is overwritten below, so a handle it held before is not released here.
  r.text = CopyOf(text);
  r.anchor[0] = anchor.x;
  r.anchor[1] = anchor.y;
  r.anchor[2] = anchor.z;
  r.boxTop = box.top;
  r.boxLeft = box.left;
  r.boxBottom = box.bottom;
  r.boxRight = box.right;
  GetAnnotFontInfo(&r.ascent, &r.font, &r.size, &r.lineHeight);
  r.mode = mode;
  r.attribute = attribute;
  r.alignment = alignment;
  r.highlight = highlight;
  std::memcpy(static_cast<void*>(rec), &r, sizeof r);
}

void CText::SetFromRecord(const TextAnnotRec& rec) {
  status = rec.state;
  cs = rec.cs;
  flagA = 1;
  flagB = rec.flag;
  Handle chars = rec.text;
  if (text) DisposeHandle(text);
  text = CopyOf(chars);
  anchor = TPt3d{rec.anchor[0], rec.anchor[1], rec.anchor[2]};
  box = Rect{rec.boxTop, rec.boxLeft, rec.boxBottom, rec.boxRight};
  mode = rec.mode;
  attribute = rec.attribute;
  lineHeight = rec.lineHeight;
  alignment = rec.alignment;
  highlight = rec.highlight;
  ascent = int16_t(rec.ascent + 3);
  // With no outputs asked for, the call serves only to set the annotation font and size on the
  // drawing ports.
  GetAnnotFontInfo(nullptr, nullptr, nullptr, nullptr);
}

namespace {

// What both text-edit forms give: the view rectangle, the characters, mode and alignment.
void FromTextEdit(CText* t, const Rect& view, Handle chars, int16_t mode, int16_t alignment) {
  t->status = 3;
  t->flagA = 1;
  t->flagB = 0;
  t->cs = GetCurCS();
  if (t->text) DisposeHandle(t->text);
  t->text = CopyOf(chars);
  t->box = view;
  {
    DrawingCSSaver saver;
    SetDisplayCS(t->cs, false);
    TPt3d world{0, 0, 0};
    // The anchor becomes the world point under the view's top left corner; if the conversion
    // fails, the earlier anchor stays.
    if (ScreenToWorld(PackPoint(Point{view.top, view.left}), 0, &world)) t->anchor = world;
  }
  GetAnnotFontInfo(&t->ascent, &t->font, &t->size, &t->lineHeight);
  t->mode = mode;
  t->attribute = 0;
  t->alignment = alignment;
  t->highlight = 1;
}

}  // namespace

bool CText::SetFromTERecord(Handle legacy) {
  // A null or emptied handle counts as length 0 and is refused by the same length test, before any
  // field is read.
  const Size n = legacy && *legacy ? GetHandleSize(legacy) : 0;
  if (n < kLegacyTESize) {
    KvLogInfo("CText::SetFromTERecord: a text-edit record of %ld bytes is too short (%ld needed)",
              long(n), long(kLegacyTESize));
    return false;
  }
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*legacy);
  const Rect view{lecodec::GetI16(b + kLegacyViewRect), lecodec::GetI16(b + kLegacyViewRect + 2),
                  lecodec::GetI16(b + kLegacyViewRect + 4), lecodec::GetI16(b + kLegacyViewRect + 6)};
  Handle chars = nullptr;
  // The handle sits at an odd offset in the packed record, so its bytes are copied out instead of
  // being read through a cast pointer.
  std::memcpy(&chars, b + kLegacyText, sizeof chars);
  FromTextEdit(this, view, chars, lecodec::GetI16(b + kLegacyMode), lecodec::GetI16(b + kLegacyAlignment));
  return true;
}

bool CText::SetFromTE(const TERec& te) {
  FromTextEdit(this, te.viewRect, te.hText, te.txMode, te.just);
  // The record's text handle may be longer than its text.
  if (text && GetHandleSize(text) > te.teLength && te.teLength >= 0) SetHandleSize(text, te.teLength);
  return true;
}

int32_t CText::GetFileSize() const { return 71 + int32_t(text ? GetHandleSize(text) : 0); }

// The font values are refreshed first because `Recalc` works with the stored `lineHeight` and
// `size`.
int32_t CText::Measure() {
  GetAnnotFontInfo(&ascent, &font, &size, &lineHeight);
  return Recalc() ? 0 : -1;
}

// Fits the box to the text, keeping its top left corner. Empty text, or text whose widths all come
// out as 0, returns false, sets the failure flag and leaves the box unchanged.
bool CText::Recalc() {
  const std::string chars = Chars();
  int32_t lines = 1, widest = 0;
  auto measure = [&] {
    lines = 1;
    widest = 0;
    int32_t line = 0;
    for (char c : chars) {
      if (c == '\r') {
        ++lines;
        widest = std::max(widest, line);
        line = 0;
      } else {
        // Characters are measured one at a time and summed, so each one costs a port switch and an
        // event flush.
        line += GetAnnotCharWidth(std::string(1, c));
      }
    }
    widest = std::max(widest, line);
  };
  measure();
  // A zero width gets one more attempt after pending window events are flushed.
  if (widest <= 0) {
    ZMKXFlushWinEvents(0xFFFF);
    measure();
  }
  if (widest <= 0) {
    gMeasureFailed = true;
    return false;
  }
  gMeasureFailed = false;
  const int16_t newRight = int16_t(box.left + 3 + widest);
  int16_t newBottom = int16_t(box.top + lines * lineHeight);
  if (!chars.empty() && chars.back() == '\r') newBottom = int16_t(newBottom + lineHeight);
  // Shrinking has a slack of half the font size. With left 10, widest 50 and size 12, `newRight`
  // is 63: a right edge of 68 stays, since 69 is not below it, while 80 is pulled in to 63. Growth
  // is applied at once.
  const bool narrowed = newRight + size / 2 < box.right;
  bool redraw = false;
  if (narrowed || newBottom < box.bottom) {
    // The old box on the screen, where the text stood.
    const Rect old = GetScreenRect();
    RefreshGeoWindow(false, &old);
    redraw = true;
  }
  box.right = narrowed ? newRight : std::max(box.right, newRight);
  box.bottom = newBottom;
  if (redraw) {
    const Rect now = GetScreenRect();
    ValidWindowRect(9, &now);
  }
  return true;
}

// Only the box's width and height count here, not its own position. An anchor at v 100, h 200 with
// a box 60 wide and 15 high gives top 100, left 200, bottom 115, right 260. Zooming therefore
// moves the text but does not scale it.
Rect CText::GetScreenRect() const {
  const Point at = AnchorOnScreen(cs, anchor, nullptr);
  return Rect{at.v, at.h, int16_t(at.v + Height(box)), int16_t(at.h + Width(box))};
}

bool CText::SectsRect(const Rect& r) const {
  const Rect mine = GetScreenRect();
  Rect common{};
  return SectRect(&mine, &r, &common);
}

bool CText::ContainsPoint(Point pt) const {
  const Rect mine = GetScreenRect();
  return PtInRect(pt, &mine);
}

void CText::ExtendBox(CBox3d* out) const {
  if (out == nullptr) return;
  DrawingCSSaver saver;
  SetDisplayCS(cs, false);
  TPt3d a = anchor;
  bool clamped = false;
  const Point at = UnpackPoint(WorldToScreenPt(&a, &clamped));
  auto grow = [out](const TPt3d& p) {
    // An empty box takes the first point as both corners; merging with its old limits would mix in
    // values that mean nothing.
    if (out->IsEmpty()) {
      out->min = out->max = p;
      return;
    }
    out->min = TPt3d{std::min(out->min.x, p.x), std::min(out->min.y, p.y), std::min(out->min.z, p.z)};
    out->max = TPt3d{std::max(out->max.x, p.x), std::max(out->max.y, p.y), std::max(out->max.z, p.z)};
  };
  grow(anchor);
  TPt3d far{};
  // The opposite screen corner is turned back into world coordinates at the anchor's depth, so the
  // extent depends on the current view. If that fails, only the anchor is counted.
  if (ScreenToWorld(PackPoint(Point{int16_t(at.v + Height(box)), int16_t(at.h + Width(box))}), anchor.z, &far))
    grow(far);
}

namespace {

TextAnnotationDrawRec DrawValues(const CText& t) {
  TextAnnotationDrawRec d;
  d.cs = t.cs;
  d.anchor = t.anchor;
  d.box = t.box;
  d.chars = t.Chars();
  GetAnnotFontInfo(&d.ascent, &d.font, &d.size, &d.lineHeight);
  d.mode = t.mode;
  d.attribute = t.attribute;
  d.alignment = t.alignment;
  d.highlight = t.highlight != 0;
  return d;
}

}  // namespace

void CText::Draw(int32_t kind) const {
  if (!IsDisplayBarItem14On()) return;
  DrawTextAnnotation(DrawValues(*this), kind);
}

// The status drops to 0 even when annotations are hidden and nothing is erased; the characters
// stay until they are replaced or the object is destroyed.
void CText::Remove() {
  if (IsDisplayBarItem14On()) EraseTextAnnotation(DrawValues(*this));
  status = 0;
}

std::string CText::Chars() const {
  if (text == nullptr || *text == nullptr) return std::string();
  // The length comes from the handle, not from a terminator, so zero bytes within the text are
  // kept.
  return std::string(*text, size_t(GetHandleSize(text)));
}

// The box is not refitted here, so `Measure` has to follow for it to match the new characters. If
// the allocation fails the text becomes null, which `Chars` reads as empty.
void CText::SetChars(const std::string& chars) {
  if (text) DisposeHandle(text);
  text = HandleOf(chars);
}
