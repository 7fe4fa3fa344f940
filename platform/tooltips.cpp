/*
 * Places, records and draws one tip and a fixed set of balloons. The two show calls measure the
 * text in the window manager's port, settle a global box and store it in gTip or gBalloons;
 * nothing is drawn then. ZMKXDrawHelpPopups later shifts these records into the target port's
 * coordinates and paints them, and hit testing and the getters read the same records. Measuring
 * and drawing both run under TextSettings, because widths and line breaks found in one font would
 * not fit text drawn in another.
 */
#include "platform/tooltips.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Tip {
  bool shown = false;
  ZMKXToolTipShown rec;
};

struct Balloon {
  bool shown = false;
  ZMKXBalloonShown rec;
  std::vector<std::string> lines;
  // Outlives the record around it: ZMKXShowBalloon carries the count over when it clears the slot,
  // and ZMKXResetHelpPopups sets it back to 0.
  int32_t shows = 0;
};

Tip gTip;
Balloon gBalloons[kZMKXBalloonSlots];

constexpr int16_t kTipPad = 4;       // text to frame, left and right
constexpr int16_t kTipGap = 2;       // item rectangle to tip
constexpr int16_t kBalloonPad = 7;   // text to frame
constexpr int16_t kBalloonCorner = 12;
constexpr int16_t kTailBase = 12;    // width of the tail where it leaves the box
constexpr int16_t kTailInset = 14;   // from the box's corner to the point, boxes above and below
constexpr int16_t kSideTailInset = 8;  // the same for the boxes beside the point (often one line)

const RGBColor kInk{0, 0, 0};
const RGBColor kTipFill{0xFFFF, 0xFFFF, 0xE1E1};
const RGBColor kBalloonFill{0xFFFF, 0xFAFA, 0xCDCD};

// The system font at size 12 on the current port for a while, the port's own settings after.
class TextSettings {
 public:
  // The old values are read from port, but TextFont and the calls after it act on the current
  // port, so port must be current here. The destructor writes the fields directly and does not
  // depend on that.
  explicit TextSettings(GrafPtr port)
      : port_(port), font_(port->txFont), size_(port->txSize), mode_(port->txMode), face_(port->txFace) {
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    TextMode(srcOr);
  }
  ~TextSettings() {
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txMode = mode_;
    port_->txFace = face_;
  }
  TextSettings(const TextSettings&) = delete;
  TextSettings& operator=(const TextSettings&) = delete;

 private:
  GrafPtr port_;
  int16_t font_, size_, mode_;
  uint8_t face_;
};

// Measuring happens in the window manager's port, whose text settings are the system font's
// while a TextSettings lives.
struct Measure {
  GrafPtr saved = nullptr;
  GrafPtr port = nullptr;
  // port stays null when there is no window manager port, and the callers then give up before
  // measuring. Declare a TextSettings after the Measure: destruction runs in reverse, so the text
  // fields are put back before the old port returns.
  Measure() {
    GetPort(&saved);
    CGrafPtr wm = nullptr;
    GetCWMgrPort(&wm);
    port = wm;
    if (port) SetPort(port);
  }
  ~Measure() { SetPort(saved); }
};

int16_t Width(const std::string& s) {
  Str255 p{};
  const size_t n = std::min<size_t>(s.size(), 255);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, s.data(), n);
  return StringWidth(p);
}

void LineHeight(int16_t* ascent, int16_t* height) {
  FontInfo fi{};
  GetFontInfo(&fi);
  *ascent = fi.ascent;
  *height = int16_t(fi.ascent + fi.descent + fi.leading);
}

Rect DeviceRect() {
  GDHandle gd = GetMainDevice();
  return gd ? (**gd).gdRect : Rect{0, 0, 480, 640};
}

// Moves r by whole pixels so that it lies on the device where it can.
void KeepOnDevice(Rect* r) {
  const Rect d = DeviceRect();
  int16_t dh = 0, dv = 0;
  if (r->right > d.right) dh = int16_t(d.right - r->right);
  // Tested with the shift already chosen, so the left edge wins when r is wider than the device.
  // On a device from 0 to 640, a box from 10 to 710 first gets dh = -70, which would put its left
  // at -60; dh then becomes -10.
  if (r->left + dh < d.left) dh = int16_t(d.left - r->left);
  if (r->bottom > d.bottom) dv = int16_t(d.bottom - r->bottom);
  if (r->top + dv < d.top) dv = int16_t(d.top - r->top);
  OffsetRect(r, dh, dv);
}

// Greedy word wrap at kZMKXBalloonTextWidth; a word wider than a line stands alone on its line.
std::vector<std::string> Wrap(const std::string& text) {
  std::vector<std::string> lines;
  std::string paragraph;
  auto flushParagraph = [&](const std::string& para) {
    std::string line;
    size_t i = 0;
    // The bound includes para.size() so that an empty paragraph still makes one pass and yields
    // one empty line, which keeps blank lines in the balloon. Spaces at the start of a line
    // vanish, because an empty line takes the next word alone.
    while (i <= para.size()) {
      const size_t end = std::min(para.find(' ', i), para.size());
      const std::string word = para.substr(i, end - i);
      const std::string tried = line.empty() ? word : line + " " + word;
      if (!line.empty() && Width(tried) > kZMKXBalloonTextWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      i = end + 1;
    }
    lines.push_back(line);
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    flushParagraph(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

// The box of a balloon whose tail tip is at p, before it is kept on the device.
Rect BalloonBox(Point p, int32_t variant, int16_t w, int16_t h) {
  // Variant 5 gives side 2 and lean 1. With p at h 100, v 100 and a box 80 wide and 30 high, left
  // is 100 + 14 = 114 and top is 100 + 8 - 30 = 78, so the point lies 8 pixels above the box's
  // bottom.
  const int32_t side = variant / 2, lean = variant % 2;
  const int16_t reach = kZMKXBalloonTailLength;
  Rect r{};
  if (side == 0 || side == 1) {
    const int16_t top = side == 0 ? int16_t(p.v - reach - h) : int16_t(p.v + reach);
    const int16_t left = lean == 0 ? int16_t(p.h - kTailInset) : int16_t(p.h + kTailInset - w);
    r = Rect{top, left, int16_t(top + h), int16_t(left + w)};
  } else {
    const int16_t left = side == 2 ? int16_t(p.h + reach) : int16_t(p.h - reach - w);
    const int16_t top = lean == 0 ? int16_t(p.v - kSideTailInset) : int16_t(p.v + kSideTailInset - h);
    r = Rect{top, left, int16_t(top + h), int16_t(left + w)};
  }
  return r;
}

// The tail's three corners: two on the box's edge facing the point, then the point.
void TailCorners(const Rect& box, Point p, int32_t variant, Point out[3]) {
  const int32_t side = variant / 2;
  // The root of the tail is centred on the point but held 6 pixels off either end, clear of the
  // rounded corners. For a box from h 86 to 200 and a point at h 100 the limits are 92 and 182, so
  // the root runs from 94 to 106.
  auto clampH = [&](int32_t h) {
    return int16_t(std::clamp<int32_t>(h, box.left + kBalloonCorner / 2, box.right - kBalloonCorner / 2 - kTailBase));
  };
  auto clampV = [&](int32_t v) {
    return int16_t(std::clamp<int32_t>(v, box.top + kBalloonCorner / 2, box.bottom - kBalloonCorner / 2 - kTailBase));
  };
  if (side == 0 || side == 1) {
    const int16_t v = side == 0 ? int16_t(box.bottom - 1) : box.top;
    const int16_t h = clampH(p.h - kTailBase / 2);
    out[0] = Point{v, h};
    out[1] = Point{v, int16_t(h + kTailBase)};
  } else {
    const int16_t h = side == 2 ? box.left : int16_t(box.right - 1);
    const int16_t v = clampV(p.v - kTailBase / 2);
    out[0] = Point{v, h};
    out[1] = Point{int16_t(v + kTailBase), h};
  }
  out[2] = p;
}

// Whether p lies in the triangle (edges included).
bool InTriangle(const Point t[3], Point p) {
  auto cross = [](Point a, Point b, Point c) {
    return int64_t(b.h - a.h) * (c.v - a.v) - int64_t(b.v - a.v) * (c.h - a.h);
  };
  // Each cross product tells on which side of one edge p lies. Mixed signs put p outside; a zero,
  // on the edge's line, counts for neither sign. Testing for both signs makes the order of the
  // corners irrelevant.
  const int64_t d1 = cross(t[0], t[1], p), d2 = cross(t[1], t[2], p), d3 = cross(t[2], t[0], p);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

void DrawTip(Point o) {
  if (!gTip.shown) return;
  GrafPtr port = GetQDPort();
  TextSettings text(port);
  Rect box = gTip.rec.box;
  OffsetRect(&box, o.h, o.v);
  RGBForeColor(&kTipFill);
  PaintRect(&box);
  RGBForeColor(&kInk);
  FrameRect(&box);
  int16_t ascent = 0, height = 0;
  LineHeight(&ascent, &height);
  // Text is drawn from its baseline, hence the ascent; the 2 is half of the 4 spare pixels
  // ZMKXMapToolTip adds to the line height.
  MoveTo(int16_t(box.left + kTipPad), int16_t(box.top + 2 + ascent));
  Str255 p{};
  const size_t n = std::min<size_t>(gTip.rec.text.size(), 255);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, gTip.rec.text.data(), n);
  DrawString(p);
}

void DrawBalloon(const Balloon& b, Point o) {
  if (!b.shown) return;
  GrafPtr port = GetQDPort();
  TextSettings text(port);
  Rect box = b.rec.box;
  OffsetRect(&box, o.h, o.v);
  Point tip = b.rec.tail;
  tip.h = int16_t(tip.h + o.h);
  tip.v = int16_t(tip.v + o.v);
  const int32_t variant = b.rec.variant;
  Point t[3];
  TailCorners(box, tip, variant, t);
  PolyHandle tail = OpenPoly();
  MoveTo(t[0].h, t[0].v);
  LineTo(t[2].h, t[2].v);
  LineTo(t[1].h, t[1].v);
  LineTo(t[0].h, t[0].v);
  ClosePoly();
  RGBForeColor(&kBalloonFill);
  PaintRoundRect(&box, kBalloonCorner, kBalloonCorner);
  if (tail) PaintPoly(tail);
  RGBForeColor(&kInk);
  FrameRoundRect(&box, kBalloonCorner, kBalloonCorner);
  // The tail's two sides in ink; the stretch of frame between them is painted over so that the
  // tail opens into the box.
  MoveTo(t[0].h, t[0].v);
  LineTo(t[2].h, t[2].v);
  LineTo(t[1].h, t[1].v);
  RGBForeColor(&kBalloonFill);
  const int32_t side = variant / 2;
  if (side == 0 || side == 1) {
    // One pixel short at either end, so that the ink where the tail's sides meet the frame stays:
    // a root from 94 to 106 is painted over from 95 to 105.
    MoveTo(int16_t(t[0].h + 1), t[0].v);
    LineTo(int16_t(t[1].h - 1), t[1].v);
  } else {
    MoveTo(t[0].h, int16_t(t[0].v + 1));
    LineTo(t[1].h, int16_t(t[1].v - 1));
  }
  if (tail) KillPoly(tail);
  RGBForeColor(&kInk);
  int16_t ascent = 0, height = 0;
  LineHeight(&ascent, &height);
  int16_t v = int16_t(box.top + kBalloonPad + ascent);
  for (const std::string& line : b.lines) {
    MoveTo(int16_t(box.left + kBalloonPad), v);
    Str255 p{};
    const size_t n = std::min<size_t>(line.size(), 255);
    p[0] = uint8_t(n);
    std::memcpy(p + 1, line.data(), n);
    DrawString(p);
    v = int16_t(v + height);
  }
}

}  // namespace

void ZMKXMapToolTip(WindowPtr window, const ZMKXToolTipRec* tip, int32_t delay) {
  // Runs before the checks, so a call without a usable tip also takes the old one down. The new
  // tip is built in a local and copied to gTip last, which leaves no half-filled record on an
  // early return.
  ZMKXUnmapToolTip();
  if (!tip || tip->text[0] == 0) return;
  Tip t;
  t.rec.window = window;
  t.rec.text.assign(reinterpret_cast<const char*>(tip->text + 1), tip->text[0]);
  t.rec.itemRect = tip->rect;
  t.rec.delay = delay;
  Measure m;
  if (!m.port) return;
  TextSettings text(m.port);
  int16_t ascent = 0, height = 0;
  LineHeight(&ascent, &height);
  const int16_t w = int16_t(Width(t.rec.text) + 2 * kTipPad);
  const int16_t h = int16_t(height + 4);
  Rect box{int16_t(tip->rect.bottom + kTipGap), tip->rect.left, 0, 0};
  box.bottom = int16_t(box.top + h);
  box.right = int16_t(box.left + w);
  // For an item from v 80 to 100 and a box 20 high, the box first spans 102 to 122. If the device
  // ends at 110 the shift is 80 - 2 - 122 = -44, giving 58 to 78.
  if (box.bottom > DeviceRect().bottom) OffsetRect(&box, 0, int16_t(tip->rect.top - kTipGap - box.bottom));
  KeepOnDevice(&box);
  t.rec.box = box;
  t.shown = true;
  gTip = t;
}

void ZMKXUnmapToolTip() { gTip = Tip{}; }

bool ZMKXGetShownToolTip(ZMKXToolTipShown* out) {
  if (!gTip.shown) return false;
  if (out) *out = gTip.rec;
  return true;
}

void ZMKXShowBalloon(int32_t slot, int32_t x, int32_t y, bool show, int32_t variant, const char* text) {
  if (slot < 0 || slot >= kZMKXBalloonSlots) return;
  Balloon& b = gBalloons[slot];
  // The slot is emptied before the checks, so hiding and a refused show end alike, with the count
  // kept. Showing the same balloon again counts again.
  const int32_t shows = b.shows;
  b = Balloon{};
  b.shows = shows;
  if (!show || !text || !*text) return;
  if (variant < 0 || variant > 7) variant = 0;
  b.rec.text.assign(text, strnlen(text, 255));
  b.rec.tail = Point{int16_t(y), int16_t(x)};
  b.rec.variant = variant;
  Measure m;
  if (!m.port) return;
  TextSettings settings(m.port);
  b.lines = Wrap(b.rec.text);
  int16_t widest = 0;
  for (const std::string& line : b.lines) widest = std::max(widest, Width(line));
  int16_t ascent = 0, height = 0;
  LineHeight(&ascent, &height);
  const int16_t w = int16_t(widest + 2 * kBalloonPad);
  const int16_t h = int16_t(int16_t(b.lines.size()) * height + 2 * kBalloonPad);
  Rect box = BalloonBox(b.rec.tail, variant, w, h);
  KeepOnDevice(&box);
  b.rec.box = box;
  b.shown = true;
  ++b.shows;
}

bool ZMKXIsInBalloon(Point where) {
  for (const Balloon& b : gBalloons) {
    if (!b.shown) continue;
    // The whole rectangle counts, the corners outside the rounding included. The stored values are
    // global like the point, so no offset is needed.
    if (PtInRect(where, &b.rec.box)) return true;
    Point t[3];
    TailCorners(b.rec.box, b.rec.tail, b.rec.variant, t);
    if (InTriangle(t, where)) return true;
  }
  return false;
}

bool ZMKXGetShownBalloon(int32_t slot, ZMKXBalloonShown* out) {
  if (slot < 0 || slot >= kZMKXBalloonSlots || !gBalloons[slot].shown) return false;
  if (out) *out = gBalloons[slot].rec;
  return true;
}

int32_t ZMKXGetBalloonShowCount(int32_t slot) {
  return slot >= 0 && slot < kZMKXBalloonSlots ? gBalloons[slot].shows : 0;
}

void ZMKXDrawHelpPopups(GrafPtr port) {
  if (!port) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  PenNormal();
  Point o{0, 0};
  // Becomes the local position of global (0, 0), the amount to add to global coordinates. If local
  // 0 lies at global h 40, o.h is -40 and global 150 is drawn at 110.
  GlobalToLocal(&o);
  // Painting order is stacking order: a later slot covers an earlier one, and the tip covers both.
  for (const Balloon& b : gBalloons) DrawBalloon(b, o);
  DrawTip(o);
  // Colour and pen go back while port is still current, since both calls act on the current port.
  RGBForeColor(&fore);
  SetPenState(&pen);
  SetPort(saved);
}

void ZMKXResetHelpPopups() {
  gTip = Tip{};
  for (Balloon& b : gBalloons) b = Balloon{};
}
