/*
 * Keeps a byte text in a record's handle, derives a table of line starts from it, and uses that
 * table to draw, to turn points into offsets and back, and to place the caret. Typing, deletion,
 * insertion and paste pass through Replace, which builds the new text, has PutText store it and
 * Calc rebuild the table, then scrolls if asked and redraws. Measuring needs the record's font on
 * a port, so the routines that measure hold a TextScope meanwhile. Code that reads the table
 * relies on Calc having run since the text last changed.
 */
#include "platform/textedit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"

namespace {

bool Break(uint8_t c) { return c == 13 || c == 10; }

// The record's font on the current port for a while; the port's own settings come back after.
class TextScope {
 public:
  // The port is made current before the text calls, because those act on the current port. A
  // record without a port borrows the current one, so its settings are saved and put back too.
  explicit TextScope(const TERec& te) {
    GetPort(&saved_);
    port_ = te.inPort ? te.inPort : saved_;
    SetPort(port_);
    if (port_) {
      font_ = port_->txFont;
      face_ = port_->txFace;
      mode_ = port_->txMode;
      size_ = port_->txSize;
    }
    TextFont(te.txFont);
    TextFace(te.txFace);
    TextMode(te.txMode);
    TextSize(te.txSize);
  }
  // Writes the saved settings straight into the port's fields, so it doesn't matter which port is
  // current by then.
  ~TextScope() {
    if (port_) {
      port_->txFont = font_;
      port_->txFace = face_;
      port_->txMode = mode_;
      port_->txSize = size_;
    }
    SetPort(saved_);
  }
  GrafPtr port() const { return port_; }

 private:
  GrafPtr saved_ = nullptr;
  GrafPtr port_ = nullptr;
  int16_t font_ = 0, mode_ = 0, size_ = 0;
  uint8_t face_ = 0;
};

// Line starts of a text for a width, in the current port's font; the last entry is the length.
std::vector<int16_t> LineStarts(const uint8_t* text, int32_t n, int32_t width) {
  // With characters 10 wide and a width of 30, "ab cd" gives {0, 3, 5}: c doesn't fit, and the
  // line is cut after the blank. "abcd" has no blank and is cut before d, giving {0, 3, 4}.
  std::vector<int16_t> starts{0};
  int32_t start = 0, x = 0, lastBlank = -1, j = 0;
  while (j < n) {
    const uint8_t c = text[j];
    if (Break(c)) {
      j += (c == 13 && j + 1 < n && text[j + 1] == 10) ? 2 : 1;
      if (j < n) starts.push_back(int16_t(j));
      start = j;
      x = 0;
      lastBlank = -1;
      continue;
    }
    const int32_t w = CharWidth(c);
    // x may pass the width here without a cut; the next character that isn't a blank then fails to
    // fit and starts the new line.
    if (c == ' ') {  // blanks hang past the edge
      x += w;
      lastBlank = ++j;
      continue;
    }
    // The test j > start leaves at least one character on a line. Without it, a character wider
    // than the width would cut at its own position again and again, and the loop would never end.
    if (x + w > width && j > start) {
      // lastBlank is the offset just after the blank. Going back to it means the start of the
      // unfinished word is measured again on the new line.
      const int32_t end = lastBlank > start ? lastBlank : j;
      starts.push_back(int16_t(end));
      start = j = end;
      x = 0;
      lastBlank = -1;
      continue;
    }
    x += w;
    ++j;
  }
  if (starts.back() != n) starts.push_back(int16_t(n));
  // An empty text keeps the single entry 0, which Calc turns into nLines = 0.
  if (n == 0) starts.assign({0});
  return starts;
}

// Rebuilds hLines and nLines from the text, destRect's width and the font fields. It leaves
// lineHeight and fontAscent alone, so a caller that changes the font must set those itself.
void Calc(TERec& te) {
  const int32_t n = te.teLength;
  std::vector<int16_t> starts;
  {
    TextScope scope(te);
    // The text is locked because LineStarts holds a plain pointer into it while it calls the font
    // routines.
    HLock(te.hText);
    starts = LineStarts(n > 0 ? reinterpret_cast<const uint8_t*>(*te.hText) : nullptr, n,
                        int32_t(te.destRect.right) - te.destRect.left);
    HUnlock(te.hText);
  }
  const Size bytes = Size(starts.size() * sizeof(int16_t));
  SetHandleSize(te.hLines, bytes);
  // With no room for the table, nLines = 0 makes the drawing loop and the offset routines treat
  // the record as having no lines, so they don't read a table of the wrong size.
  if (MemError() != noErr || GetHandleSize(te.hLines) != bytes) {
    te.nLines = 0;
    return;
  }
  std::memcpy(*te.hLines, starts.data(), size_t(bytes));
  // The last entry is the end of the text and not a line: {0, 3, 5} is two lines.
  te.nLines = int16_t(starts.size() - 1);
}

// k may run from 0 to nLines inclusive; entry nLines is the end of the last line. The handle is
// followed on each call, so no pointer into the table is kept.
int16_t LineStart(const TERec& te, int32_t k) { return reinterpret_cast<const int16_t*>(*te.hLines)[k]; }

// The bytes of a line that are drawn (without its break) and, for justification, without its
// hanging blanks.
void LineExtent(const uint8_t* text, int32_t from, int32_t to, int32_t* drawn, int32_t* placed) {
  // For "ab", two blanks and a return, drawn is 4 and placed is 2.
  int32_t end = to;
  while (end > from && Break(text[end - 1])) --end;
  *drawn = end - from;
  while (end > from && text[end - 1] == ' ') --end;
  *placed = end - from;
}

int32_t LineLeft(const TERec& te, int32_t width) {
  const int32_t left = te.destRect.left, room = int32_t(te.destRect.right) - left;
  switch (te.just) {
    case teCenter: return left + (room - width) / 2;
    case teFlushRight: return left + room - width;
    default: return left;
  }
}

Rect Clamped(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  // Coordinates are summed in 32 bits and pinned here, so a line far outside the range stays at
  // the edge and doesn't wrap round to the other side.
  auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
  return Rect{c(top), c(left), c(bottom), c(right)};
}

}  // namespace

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
  if (destRect == nullptr || viewRect == nullptr) return nullptr;
  // The cleared record supplies the starting state: no text, no lines, selection (0, 0), automatic
  // viewing off, and no click or blink recorded yet.
  Handle record = NewHandleClear(Size(sizeof(TERec)));
  Handle text = NewHandle(0);
  // One zero entry is already the right table for an empty text.
  Handle lines = NewHandleClear(Size(sizeof(int16_t)));
  if (record == nullptr || text == nullptr || lines == nullptr) {
    DisposeHandle(record);
    DisposeHandle(text);
    DisposeHandle(lines);
    return nullptr;
  }
  TEHandle te = reinterpret_cast<TEHandle>(record);
  TERec& r = **te;
  r.destRect = *destRect;
  r.viewRect = *viewRect;
  r.active = 1;
  r.just = teFlushDefault;
  r.hText = text;
  r.hLines = lines;
  GrafPtr port = GetQDPort();
  r.inPort = port;
  if (port) {
    r.txFont = port->txFont;
    r.txFace = port->txFace;
    r.txMode = port->txMode;
    r.txSize = port->txSize;
  }
  // Measures the current port's font, which is the one just copied into the record.
  FontInfo fi{};
  GetFontInfo(&fi);
  r.lineHeight = int16_t(fi.ascent + fi.descent + fi.leading);
  r.fontAscent = fi.ascent;
  return te;
}

void TEDispose(TEHandle hTE) {
  if (hTE == nullptr) return;
  // The inner handles go first, since they can be reached only through the record.
  DisposeHandle((**hTE).hText);
  DisposeHandle((**hTE).hLines);
  DisposeHandle(reinterpret_cast<Handle>(hTE));
}

// Stores and breaks the text but draws nothing; the caller has to update the view.
void TESetText(const void* text, int32_t length, TEHandle hTE) {
  if (hTE == nullptr) return;
  TERec& te = **hTE;
  const int32_t n = (text == nullptr || length < 0) ? 0 : std::min<int32_t>(length, 32767);
  SetHandleSize(te.hText, Size(n));
  // If the text can't be held, the record ends up empty, whereas PutText keeps the old text when
  // it fails.
  if (MemError() != noErr || GetHandleSize(te.hText) != Size(n)) {
    SetHandleSize(te.hText, 0);
    te.teLength = 0;
  } else {
    if (n > 0) std::memcpy(*te.hText, text, size_t(n));
    te.teLength = int16_t(n);
  }
  te.selStart = te.selEnd = te.teLength;
  Calc(te);
}

Handle TEGetText(TEHandle hTE) { return hTE ? (**hTE).hText : nullptr; }

void TESetSelect(int32_t selStart, int32_t selEnd, TEHandle hTE) {
  if (hTE == nullptr) return;
  TERec& te = **hTE;
  // In a text of 10 bytes, (-5, 400) becomes 0..10 and (8, 3) becomes 3..8.
  int32_t a = std::clamp<int32_t>(selStart, 0, te.teLength), b = std::clamp<int32_t>(selEnd, 0, te.teLength);
  if (b < a) std::swap(a, b);
  te.selStart = int16_t(a);
  te.selEnd = int16_t(b);
}

// No new line breaks are needed, because justification is applied when a line's left edge is
// worked out. The change shows at the next drawing.
void TESetAlignment(int16_t just, TEHandle hTE) {
  if (hTE) (**hTE).just = just;
}
void TESetJust(int16_t just, TEHandle hTE) { TESetAlignment(just, hTE); }
void TEActivate(TEHandle hTE) {
  if (hTE) (**hTE).active = 1;
}
void TEDeactivate(TEHandle hTE) {
  if (hTE) (**hTE).active = 0;
}

void TECalText(TEHandle hTE) {
  if (hTE) Calc(**hTE);
}

void TEUpdate(const Rect* rUpdate, TEHandle hTE) {
  if (hTE == nullptr) return;
  Calc(**hTE);
  const TERec& te = **hTE;
  TextScope scope(te);
  GrafPtr port = scope.port();
  if (port == nullptr || port->clipRgn == nullptr) return;
  Rect area = te.viewRect;
  if (rUpdate && !SectRect(&area, rUpdate, &area)) return;
  if (EmptyRect(&area)) return;
  PenState pen;
  GetPenState(&pen);
  RgnHandle savedClip = NewRgn();
  RgnHandle clip = NewRgn();
  if (savedClip == nullptr || clip == nullptr) {
    DisposeRgn(savedClip);
    DisposeRgn(clip);
    return;
  }
  GetClip(savedClip);
  RectRgn(clip, &area);
  // Intersecting with the clip already set keeps the drawing inside whatever the port was limited
  // to before.
  SectRgn(clip, savedClip, clip);
  SetClip(clip);

  HLock(te.hText);
  const uint8_t* text = reinterpret_cast<const uint8_t*>(*te.hText);
  const bool showSelection = te.active != 0 && te.selStart < te.selEnd;
  Rect firstSel{0, 0, 0, 0};
  for (int32_t k = 0; k < te.nLines; ++k) {
    const int32_t from = LineStart(te, k), to = LineStart(te, k + 1);
    const int32_t top = int32_t(te.destRect.top) + k * te.lineHeight;
    // Lines go downwards, so the first one below the area ends the loop, while lines wholly above
    // it are skipped one by one.
    if (top >= area.bottom) break;
    if (top + te.lineHeight <= area.top) continue;
    int32_t drawn = 0, placed = 0;
    LineExtent(text, from, to, &drawn, &placed);
    // The left edge comes from the width without hanging blanks, yet the blanks are drawn, so
    // trailing blanks don't shift centred or right-aligned text.
    const int32_t left = LineLeft(te, TextWidth(text, int16_t(from), int16_t(placed)));
    MoveTo(int16_t(std::clamp<int32_t>(left, -32768, 32767)),
           int16_t(std::clamp<int32_t>(top + te.fontAscent, -32768, 32767)));
    DrawText(text, int16_t(from), int16_t(drawn));
    if (!showSelection || te.selEnd <= from || te.selStart >= to) continue;
    // From the selection's start (or the line's left edge when it began above) to its end (or
    // the rectangle's right edge when it goes on below).
    const int32_t a = std::max<int32_t>(te.selStart, from), b = std::min<int32_t>(te.selEnd, from + drawn);
    // For lines starting at 0, 5 and 10 and a selection 3..12, the first line is inverted from
    // byte 3 to the right edge, the second from edge to edge, and the third from the left edge to
    // byte 12.
    const int32_t x0 = te.selStart < from ? te.destRect.left : left + TextWidth(text, int16_t(from), int16_t(a - from));
    const int32_t x1 = te.selEnd > from + drawn ? std::max<int32_t>(te.destRect.right, left + TextWidth(text, int16_t(from), int16_t(drawn)))
                                                : left + TextWidth(text, int16_t(from), int16_t(b - from));
    Rect sel = Clamped(top, x0, top + te.lineHeight, x1);
    if (EmptyRect(&firstSel)) firstSel = sel;
    InvertRect(&sel);
  }
  HUnlock(te.hText);
  (**hTE).selRect = firstSel;

  SetClip(savedClip);
  DisposeRgn(savedClip);
  DisposeRgn(clip);
  SetPenState(&pen);
}

// ---- Editing ------------------------------------------------------------------------------------

namespace {

// The largest value the int16 offsets and teLength can hold.
constexpr int32_t kMaxText = 32767;

std::string Text(const TERec& te) {
  if (te.hText == nullptr || *te.hText == nullptr || te.teLength <= 0) return std::string();
  return std::string(*te.hText, size_t(te.teLength));
}

// The new size is confirmed before anything else changes, so a failed resize leaves the length,
// selection and line table as they were.
void PutText(TERec& te, const std::string& s, int32_t caret) {
  SetHandleSize(te.hText, Size(s.size()));
  if (MemError() != noErr || GetHandleSize(te.hText) != Size(s.size())) return;
  if (!s.empty()) std::memcpy(*te.hText, s.data(), s.size());
  te.teLength = int16_t(s.size());
  te.selStart = te.selEnd = int16_t(std::clamp<int32_t>(caret, 0, te.teLength));
  Calc(te);
}

void Redraw(TEHandle hTE) {
  TERec& te = **hTE;
  if (te.inPort == nullptr) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(te.inPort);
  EraseRect(&te.viewRect);
  SetPort(saved);
  // Erasing the view wiped any inverted caret, so the record must count it as hidden, or
  // caretState would disagree with the screen at the next blink.
  te.caretState = 0;
  TEUpdate(nullptr, hTE);
}

// The selection replaced by s; what would pass the limit is cut off.
void Replace(TEHandle hTE, std::string s) {
  TERec& te = **hTE;
  // Both selection ends must lie within the text, because substr throws when it starts past the
  // end.
  const std::string text = Text(te);
  const int32_t a = te.selStart, b = te.selEnd;
  // With 32,760 bytes and 3 of them selected, room is 10, so a 12-byte insertion loses its last 2
  // bytes.
  const int32_t room = kMaxText - (int32_t(text.size()) - (b - a));
  if (int32_t(s.size()) > room) s.resize(size_t(std::max<int32_t>(room, 0)));
  PutText(te, text.substr(0, size_t(a)) + s + text.substr(size_t(b)), a + int32_t(s.size()));
  // Scrolling comes before the redraw, so that the text is drawn once, at its new place.
  if (te.autoView) TESelView(hTE);
  Redraw(hTE);
}

int32_t LineOf(const TERec& te, int32_t offset) {
  int32_t k = 0;
  while (k + 1 < te.nLines && LineStart(te, k + 1) <= offset) ++k;
  return k;
}

bool WordByte(uint8_t c) { return std::isalnum(c) || c > 127; }

// Offset on line k nearest the horizontal position h.
int32_t OffsetOnLine(const TERec& te, int32_t k, int32_t h) {
  if (te.nLines <= 0) return 0;
  const int32_t from = LineStart(te, k), to = LineStart(te, k + 1);
  TextScope scope(te);
  const uint8_t* text = reinterpret_cast<const uint8_t*>(*te.hText);
  int32_t drawn = 0, placed = 0;
  LineExtent(text, from, to, &drawn, &placed);
  const int32_t left = LineLeft(te, TextWidth(text, int16_t(from), int16_t(placed)));
  int32_t x = left;
  for (int32_t j = from; j < from + drawn; ++j) {
    const int32_t w = TextWidth(text, int16_t(j), 1);
    // The split is at the character's middle, rounded up: in one 7 wide, pixels 0 to 3 give the
    // offset before it and 4 to 6 the one after.
    if (h < x + w / 2 + (w % 2)) return j;
    x += w;
  }
  return from + drawn;
}

}  // namespace

int16_t TEGetOffset(Point pt, TEHandle hTE) {
  if (hTE == nullptr) return 0;
  const TERec& te = **hTE;
  if (te.nLines <= 0 || te.lineHeight <= 0) return 0;
  int32_t k = (int32_t(pt.v) - te.destRect.top);
  k = k < 0 ? 0 : k / te.lineHeight;
  if (k >= te.nLines) return te.teLength;
  return int16_t(OffsetOnLine(te, k, pt.h));
}

Point TEGetPoint(int16_t offset, TEHandle hTE) {
  if (hTE == nullptr) return Point{0, 0};
  const TERec& te = **hTE;
  const int32_t at = std::clamp<int32_t>(offset, 0, te.teLength);
  const int32_t k = te.nLines > 0 ? LineOf(te, at) : 0;
  const int32_t top = int32_t(te.destRect.top) + k * te.lineHeight;
  if (te.nLines <= 0) return Point{int16_t(top), te.destRect.left};
  TextScope scope(te);
  const uint8_t* text = reinterpret_cast<const uint8_t*>(*te.hText);
  const int32_t from = LineStart(te, k), to = LineStart(te, k + 1);
  int32_t drawn = 0, placed = 0;
  LineExtent(text, from, to, &drawn, &placed);
  const int32_t left = LineLeft(te, TextWidth(text, int16_t(from), int16_t(placed)));
  // An offset inside or after the line's break is placed at the end of its drawn text.
  const int32_t upTo = std::min(at, from + drawn) - from;
  return Point{int16_t(top), int16_t(std::clamp<int32_t>(left + TextWidth(text, int16_t(from), int16_t(upTo)), -32768, 32767))};
}

void TEKey(int16_t key, TEHandle hTE) {
  if (hTE == nullptr) return;
  TERec& te = **hTE;
  const bool empty = te.selStart == te.selEnd;
  switch (key) {
    case 8:
      if (empty && te.selStart == 0) return;
      // An empty selection is widened by one byte so that Replace has something to remove; the
      // test above keeps selStart from going below 0.
      if (empty) --te.selStart;
      Replace(hTE, std::string());
      return;
    case 127:
      if (empty && te.selEnd >= te.teLength) return;
      if (empty) ++te.selEnd;
      Replace(hTE, std::string());
      return;
    case 28:
    case 29: {
      int32_t at = key == 28 ? te.selStart : te.selEnd;
      // Only a bare caret moves by a byte. A selection 3..7 just collapses, to 3 with the left
      // arrow or 7 with the right.
      if (empty) at += key == 28 ? -1 : 1;
      at = std::clamp<int32_t>(at, 0, te.teLength);
      te.selStart = te.selEnd = int16_t(at);
      if (te.autoView) TESelView(hTE);
      Redraw(hTE);
      return;
    }
    case 30:
    case 31: {
      const int32_t k = LineOf(te, te.selStart);
      const int32_t to = key == 30 ? k - 1 : k + 1;
      if (te.nLines <= 0 || to < 0 || to >= te.nLines) {
        te.selEnd = te.selStart;
      } else {
        // The horizontal position is measured afresh at each press, so a caret that has passed
        // through a short line doesn't return to its earlier column.
        const Point p = TEGetPoint(te.selStart, hTE);
        te.selStart = te.selEnd = int16_t(OffsetOnLine(**hTE, to, p.h));
      }
      Redraw(hTE);
      return;
    }
    default: Replace(hTE, std::string(1, char(key))); return;
  }
}

void TEClick(Point pt, bool extend, TEHandle hTE) {
  if (hTE == nullptr) return;
  TERec& te = **hTE;
  const int16_t at = TEGetOffset(pt, hTE);
  const uint32_t now = TickCount();
  // clickTick 0 means there is no click to pair with. The unsigned difference stays right when the
  // tick counter wraps.
  const bool twice = !extend && te.clickTick != 0 && now - te.clickTick <= GetDblTime() && at == te.clickOffset;
  int32_t anchor = at;
  if (twice) {
    const std::string text = Text(te);
    // Grows both ways from the click: in "an owl." offset 4 gives 3..6.
    int32_t a = at, b = at;
    while (a > 0 && WordByte(uint8_t(text[size_t(a - 1)]))) --a;
    while (b < int32_t(text.size()) && WordByte(uint8_t(text[size_t(b)]))) ++b;
    te.selStart = int16_t(a);
    te.selEnd = int16_t(b);
    te.clikStuff = 3;
    te.clickTick = 0;  // a third click starts again
  } else {
    // With 5..9 selected, a click at 2 keeps 9 and selects 2..9, while a click at 7 keeps 5 and
    // selects 5..7.
    if (extend) {
      // The far end of the selection stays.
      anchor = at < te.selStart ? te.selEnd : te.selStart;
    }
    te.selStart = int16_t(std::min<int32_t>(anchor, at));
    te.selEnd = int16_t(std::max<int32_t>(anchor, at));
    te.clikStuff = 0;
    te.clickTick = now;
  }
  te.clickLoc = pt;
  te.clickOffset = at;
  if (!twice) {
    // The anchor stays fixed, and min and max let the mouse cross it in either direction. The loop
    // changes offsets only; the redraw follows once the button is up.
    while (StillDown()) {
      Point m{};
      GetMouse(&m);
      const int16_t to = TEGetOffset(m, hTE);
      (**hTE).selStart = int16_t(std::min<int32_t>(anchor, to));
      (**hTE).selEnd = int16_t(std::max<int32_t>(anchor, to));
    }
  }
  Redraw(hTE);
}

void TEIdle(TEHandle hTE) {
  if (hTE == nullptr) return;
  TERec& te = **hTE;
  if (te.active == 0 || te.selStart != te.selEnd || te.inPort == nullptr) return;
  const uint32_t now = TickCount();
  if (te.caretTick != 0 && now - te.caretTick < GetCaretTime()) return;
  // 0 is kept to mean that no blink has happened, so a tick of 0 is stored as 1.
  te.caretTick = now == 0 ? 1 : now;
  const Point p = TEGetPoint(te.selStart, hTE);
  Rect caret{p.v, p.h, int16_t(p.v + te.lineHeight), int16_t(p.h + 1)};
  Rect shown{};
  if (!SectRect(&caret, &te.viewRect, &shown)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(te.inPort);
  // Inverting the same pixels twice restores them, so one call both shows and hides the caret, and
  // caretState has to flip with it.
  InvertRect(&shown);
  SetPort(saved);
  te.caretState = te.caretState ? 0 : 1;
}

void TEDelete(TEHandle hTE) {
  if (hTE == nullptr || (**hTE).selStart == (**hTE).selEnd) return;
  Replace(hTE, std::string());
}

void TEInsert(const void* text, int32_t length, TEHandle hTE) {
  if (hTE == nullptr || text == nullptr || length <= 0) return;
  TERec& te = **hTE;
  const int32_t a = te.selStart, b = te.selEnd;
  // Collapsing the selection makes Replace insert at its start without removing the selected
  // bytes.
  te.selEnd = te.selStart;
  const int16_t before = te.teLength;
  Replace(hTE, std::string(static_cast<const char*>(text), size_t(length)));
  // Measured from the real growth, because Replace may cut the text short or fail to store it.
  // Inserting 3 bytes before 4..7 gives 7..10.
  const int32_t added = (**hTE).teLength - before;
  (**hTE).selStart = int16_t(a + added);
  (**hTE).selEnd = int16_t(b + added);
}

void TECopy(TEHandle hTE) {
  if (hTE == nullptr) return;
  const TERec& te = **hTE;
  if (te.selStart == te.selEnd) return;
  const std::string sel = Text(te).substr(size_t(te.selStart), size_t(te.selEnd - te.selStart));
  const bool opened = OpenClipboard();
  if (!opened) return;
  EmptyClipboard();
  PutPrivateClipboard(sel.data(), kTEScrapFormat, sel.size());
  CloseClipboard();
}

void TECut(TEHandle hTE) {
  if (hTE == nullptr || (**hTE).selStart == (**hTE).selEnd) return;
  // The copy has to come first, as the deletion removes the bytes it reads.
  TECopy(hTE);
  TEDelete(hTE);
}

namespace {

// The scrap, read with the clipboard opened for the while (or as its owner left it open).
bool ReadScrap(std::vector<uint8_t>* out) {
  const bool opened = OpenClipboard();
  const bool found = GetClipboardData(RegisterClipboardFormat(kTEScrapFormat), *out);
  if (opened) CloseClipboard();
  return found;
}

}  // namespace

int32_t TEGetScrapLength() {
  std::vector<uint8_t> block;
  // An absent scrap and an empty one both give 0.
  return ReadScrap(&block) ? int32_t(block.size()) : 0;
}

void TEPaste(TEHandle hTE) {
  if (hTE == nullptr) return;
  std::vector<uint8_t> block;
  if (!ReadScrap(&block)) return;
  // A scrap that is present but empty still removes the selection.
  Replace(hTE, std::string(block.begin(), block.end()));
}

void TEAutoView(bool on, TEHandle hTE) {
  if (hTE) (**hTE).autoView = on ? 1 : 0;
}

void TESelView(TEHandle hTE) {
  if (hTE == nullptr || !(**hTE).autoView) return;
  const Point p = TEGetPoint((**hTE).selStart, hTE);
  const TERec& te = **hTE;
  int32_t dh = 0, dv = 0;
  if (p.h < te.viewRect.left) dh = te.viewRect.left - p.h;
  if (p.h >= te.viewRect.right) dh = te.viewRect.right - 1 - p.h;
  if (p.v < te.viewRect.top) dv = te.viewRect.top - p.v;
  if (p.v + te.lineHeight > te.viewRect.bottom) dv = te.viewRect.bottom - (p.v + te.lineHeight);
  if (dh || dv) {
    TERec& w = **hTE;
    // Moves the rectangle without drawing; Replace and TEKey redraw afterwards. Its width is
    // unchanged, so the line breaks still hold.
    OffsetRect(&w.destRect, int16_t(dh), int16_t(dv));
  }
}

void TEScroll(int16_t dh, int16_t dv, TEHandle hTE) {
  if (hTE == nullptr) return;
  OffsetRect(&(**hTE).destRect, dh, dv);
  Redraw(hTE);
}
