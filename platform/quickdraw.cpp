// The drawing core: devices, ports, colours, pixel access, pens, shapes and bit transfer.
// Regions live in regions.cpp, pictures in pictures.cpp.
#include "platform/quickdraw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "platform/codepage.h"
#include "platform/font_renderer.h"
#include "platform/memory.h"
#include "platform/offscreen_worlds.h"
#include "platform/png_codec.h"
#include "platform/port_services.h"
#include "platform/quickdraw_internal.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

// Turns calls on the current port into pixel changes. A shape becomes bands of spans in local
// coordinates, is cut to the port's clip, and is written through a PixTarget that hides whether
// the map has 1, 8 or 32 bits. The public verbs first look for a procedure in the port's grafProcs
// and otherwise run the matching Std routine, which does the drawing. The routines share the
// current port in qd, one main device and one error code. The device is built on first need by
// EnsureGraf, and ports opened on the screen borrow its pixels, so replacing or freeing those
// pixels must also update the ports.
static_assert(std::endian::native == std::endian::little,
              "32-bit pixels are stored as native words 0x00RRGGBB, which is their file order only on little-endian hosts");

// Most calls take their port from qd.thePort instead of an argument, so code that switches ports
// has to put the earlier one back. The patterns in here stay zero until EnsureGraf has run.
QDGlobals qd{};

namespace qdi {

namespace {

// Holds the last result stored, not the result of the last call: many drawing routines store a
// code on failure and leave it alone on success. Read it directly after a call that sets it, such
// as CopyBits.
OSErr gError = noErr;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// A row size shares its 16-bit field with two flag bits at the top, which leaves 14 bits for the
// number. The largest even value is 0x3FFE, so a 32-bit map can be at most 4095 pixels wide (16380
// bytes).
constexpr int32_t kMaxStride = 0x3FFE;

// ---- palette ---------------------------------------------------------------------------------

// The shared 256-colour table as 24-bit values. Its entries are all of the form 0xVVVV per
// component, so the nearest entry by 8-bit distance is the one Color2Index finds by 16-bit
// distance (both keep the lower index on a tie).
struct Palette {
  uint32_t rgb[256];
  Palette() {
    for (int i = 0; i < 256; ++i) {
      RGBColor c;
      Index2Color(i, &c);
      rgb[i] = ToRGB24(c);
    }
  }
};
// Built on the first call, not at program start, because the constructor depends on Index2Color.
// Later calls reuse the same table.
const Palette& ThePalette() {
  static const Palette p;
  return p;
}

// A direct-mapped cache of colour searches: one colour per slot, and a newcomer with the same slot
// replaces the old entry. Keys are 24-bit colours, so the fill value 0xFFFFFFFF marks a slot that
// matches nothing.
struct NearestCache {
  uint32_t key[4096];
  uint8_t value[4096];
};
// Allocated by the first search that needs it. Being per thread, it can be read and filled without
// a lock.
thread_local NearestCache* tCache = nullptr;

// ---- device ----------------------------------------------------------------------------------

struct MainDevice {
  bool inited = false;
  GDevice gd{};
  // A device handle is the address of this pointer, so the struct has to stay at one address. The
  // function-local static in Dev provides that; the same holds for pmMaster below.
  GDevice* gdMaster = &gd;
  PixMap pm{};
  PixMap* pmMaster = &pm;
  // Rect lists top, left, bottom, right, so this is a screen 1280 pixels wide and 1024 high.
  Rect rect{0, 0, 1024, 1280};
  int16_t depth = 32;
  GrafPort wmgr{};
  bool wmgrOpen = false;
  std::vector<GrafPtr> screenPorts;  // ports drawing on the screen's pixels
};
MainDevice& Dev() {
  static MainDevice d;
  return d;
}

// Gives the smallest even number of bytes that holds a row. At 1 bit a row is rounded up to 16
// pixels, so width 17 takes 4 bytes; at 8 bits width 5 takes 6 bytes. The -1 for another depth
// fails the caller's check that the size is positive.
int32_t StrideFor(int32_t width, int16_t depth) {
  switch (depth) {
    case 1: return ((width + 15) / 16) * 2;
    case 8: return (width + 1) & ~1;
    case 32: return width * 4;
    default: return -1;
  }
}

// Pixels of a new map, white, rows rowBytes apart (0: the narrowest even rows). A row size
// narrower than the row's pixels, odd, or not whole words at 32 bits is refused, as is a size
// beyond the stride field. Null when the size is refused or memory is short.
Ptr NewWhitePixels(int32_t width, int32_t height, int16_t depth, int32_t* stride, int32_t rowBytes = 0) {
  const int32_t least = StrideFor(width, depth);
  *stride = rowBytes == 0 ? least : rowBytes;
  if (least <= 0 || *stride < least || (*stride & 1) != 0 || (depth == 32 && (*stride & 3) != 0) ||
      *stride > kMaxStride || height <= 0) {
    SetError(pixmapTooDeepErr);
    return nullptr;
  }
  Ptr p = NewPtr(Size(*stride) * height);
  if (p == nullptr) {
    SetError(memFullErr);
    return nullptr;
  }
  if (depth == 32) {
    uint32_t* w = reinterpret_cast<uint32_t*>(p);
    // White is 0x00FFFFFF at 32 bits, so zeroed memory would be black and the words are filled one
    // by one. The count comes from the stride and therefore covers padding at the row ends too.
    std::fill(w, w + size_t(*stride / 4) * size_t(height), kWhite);
  } else {
    std::memset(p, 0, size_t(*stride) * size_t(height));  // index 0 and bit 0 are white
  }
  return p;
}

PixMap MakePixMap(Ptr base, int32_t stride, const Rect& bounds, int16_t depth) {
  PixMap pm{};
  pm.baseAddr = base;
  // The top bit marks the record as a PixMap. ResolveBits relies on it to tell a PixMap from a
  // plain BitMap when both arrive through a BitMap pointer, and readers of the stride mask it off
  // with 0x3FFF.
  pm.rowBytes = int16_t(0x8000 | stride);
  pm.bounds = bounds;
  pm.pmVersion = 0;
  pm.pixelSize = depth;
  pm.cmpCount = depth == 32 ? 3 : 1;
  pm.cmpSize = depth == 32 ? 8 : depth;
  return pm;
}

// portBits is a second view of the port's map and does not follow it by itself. Call this after
// each change to pixMapRec's address, bounds or row size, or copies that name portBits will use
// stale values. Deeper maps get both top bits set, which tells ResolveBits to look for the port
// around the field; a 1-bit map gets a plain BitMap.
void SyncPortBits(GrafPtr p) {
  const PixMap& pm = p->pixMapRec;
  int16_t stride = int16_t(pm.rowBytes & 0x3FFF);
  p->portBits.baseAddr = pm.baseAddr;
  p->portBits.bounds = pm.bounds;
  p->portBits.rowBytes = pm.pixelSize > 1 ? int16_t(0xC000 | stride) : stride;
}

void EnsureGraf();

// Clears the whole record first, including any region handles in it, so it is meant for a new or
// closed port. The map must be in place before SyncPortBits and the regions before InitPort, which
// gives them their shapes. portPixMap points at fields inside the port itself, so a port copied
// bytewise to another address would still point into the original.
void SetupPort(GrafPtr p, const PixMap& pm, int16_t flags, Point globalOrigin) {
  std::memset(static_cast<void*>(p), 0, sizeof(GrafPort));
  p->pixMapRec = pm;
  p->pixMapMaster = &p->pixMapRec;
  p->portPixMap = &p->pixMapMaster;
  p->portFlags = flags;
  p->globalOrigin = globalOrigin;
  SyncPortBits(p);
  p->portRect = pm.bounds;
  p->visRgn = NewRgn();
  p->clipRgn = NewRgn();
  RectRgn(p->visRgn, &pm.bounds);
  InitPort(p);
}

void ForgetScreenPort(GrafPtr p) { std::erase(Dev().screenPorts, p); }

// Points every port on the screen at the screen's (new) pixels, keeping each port's own shift of
// its local coordinates.
void RetargetScreenPorts(const Rect& oldRect) {
  MainDevice& d = Dev();
  for (GrafPtr p : d.screenPorts) {
    // The difference between the port's bounds and the old screen's is what SetOrigin added. With
    // a screen at 0 and bounds.left at 100, the shift is 100 and is applied again to the new
    // bounds. The port's portRect and visible region are not touched here.
    int16_t sh = int16_t(p->pixMapRec.bounds.left - oldRect.left);
    int16_t sv = int16_t(p->pixMapRec.bounds.top - oldRect.top);
    PixMap pm = d.pm;
    OffsetRect(&pm.bounds, sh, sv);
    p->pixMapRec = pm;
    SyncPortBits(p);
  }
}

void MirrorScreenBits() {
  qd.screenBits = Dev().pm;
}

// Replaces the screen with a fresh white one; the old picture is not carried over. The new pixels
// are obtained before the old ones are released, so a refused size or a lack of memory leaves the
// present screen working.
OSErr MakeScreen(const Rect& r, int16_t depth) {
  MainDevice& d = Dev();
  int32_t stride = 0;
  Ptr pixels = NewWhitePixels(int32_t(r.right) - r.left, int32_t(r.bottom) - r.top, depth, &stride);
  if (pixels == nullptr) return gError;
  // Must be read before d.pm is overwritten, since RetargetScreenPorts needs the old position to
  // find each port's own shift.
  Rect oldRect = d.pm.bounds;
  if (d.pm.baseAddr) DisposePtr(d.pm.baseAddr);
  d.pm = MakePixMap(pixels, stride, r, depth);
  d.rect = r;
  d.depth = depth;
  d.gd.gdRefNum = 0;
  d.gd.gdID = 0;
  d.gd.gdType = depth == 32 ? 2 : 0;
  d.gd.gdPMap = &d.pmMaster;
  d.gd.gdFlags = 0;
  d.gd.gdRect = r;
  d.gd.gdNextGD = nullptr;
  MirrorScreenBits();
  RetargetScreenPorts(oldRect);
  return noErr;
}

// Each byte is one row of eight pixels, and a set bit takes the foreground colour. The alternating
// rows spread the bits evenly: gray sets 4 of 8, ltGray 2 of 8 and dkGray 6 of 8.
void InitPatterns() {
  for (int i = 0; i < 8; ++i) {
    qd.white.pat[i] = 0x00;
    qd.black.pat[i] = 0xFF;
    qd.gray.pat[i] = (i & 1) ? 0x55 : 0xAA;
    qd.ltGray.pat[i] = (i & 1) ? 0x22 : 0x88;
    qd.dkGray.pat[i] = (i & 1) ? 0xDD : 0x77;
  }
}

void EnsureGraf() {
  MainDevice& d = Dev();
  if (d.inited) return;
  // Set before the work starts, because OpenPort and InitPort below call EnsureGraf again. Setting
  // it at the end would make the set-up recurse without end.
  d.inited = true;
  InitPatterns();
  if (MakeScreen(d.rect, d.depth) != noErr) {
    // Without screen pixels the window-manager port still exists and draws nothing.
    d.pm = MakePixMap(nullptr, 0, Rect{0, 0, 0, 0}, d.depth);
    MirrorScreenBits();
  }
  // OpenPort makes the port it opens current. A port the caller had already chosen is remembered
  // here and put back, and the window manager's port becomes current only when there was none.
  GrafPtr keep = qd.thePort;
  OpenPort(&d.wmgr);
  d.wmgrOpen = true;
  qd.thePort = keep ? keep : &d.wmgr;
}

// ---- port clipping and painting ---------------------------------------------------------------

RgnData PortClip(GrafPtr p) {
  // The clip is the overlap of the map's bounds, the visible region and the clip region. portRect
  // takes no part, so changing it alone does not limit drawing.
  RgnData clip = FromRect(p->pixMapRec.bounds);
  clip = Combine(clip, Decode(p->visRgn), RgnOp::Sect);
  return Combine(clip, Decode(p->clipRgn), RgnOp::Sect);
}

uint32_t Lum(uint32_t rgb) {
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and pure
  // green 149, which puts them on opposite sides of the limit of 128 that WriteRGB uses for 1-bit
  // maps.
  return (299 * r + 587 * g + 114 * b) / 1000;
}

// The port's clip (bounds, visible and clip region) when it is one rectangle, without building
// a region; false when either region has another shape. An empty clip is an empty rectangle.
bool PortClipRect(GrafPtr p, Rect* out) {
  Rect r = p->pixMapRec.bounds;
  for (RgnHandle rgn : {p->visRgn, p->clipRgn}) {
    bool empty = true;
    Rect g{};
    if (!RegionAsRect(rgn, &empty, &g)) return false;
    if (empty) {
      *out = Rect{0, 0, 0, 0};
      // True here means that the answer is known, not that there is something to draw. False would
      // send the caller down the slower region path for nothing.
      return true;
    }
    // Rectangles that do not meet leave edges in reversed order. The span loops of the callers
    // treat that as empty, so it isn't corrected here.
    r = Rect{std::max(r.top, g.top), std::max(r.left, g.left), std::min(r.bottom, g.bottom),
             std::min(r.right, g.right)};
  }
  *out = r;
  return true;
}

// A pattern transfer of one of the pattern modes, set up once and applied span by span; the
// clip (local coordinates) is a rectangle, wide open when the shape was clipped beforehand.
struct SpanPainter {
  PixTarget t;
  const Pattern* pat = nullptr;
  int16_t base = patCopy;
  bool invertPat = false;
  bool solid = true;
  uint32_t fg = 0, bg = 0;
  int32_t cTop = INT32_MIN, cBottom = INT32_MAX, cLeft = INT32_MIN, cRight = INT32_MAX;

  SpanPainter(const PixTarget& target, const Pattern& p, int16_t mode, uint32_t f, uint32_t b)
      : t(target), pat(&p), fg(f), bg(b) {
    // The four inverted modes lie four above their plain partners. Taking 4 off leaves one of the
    // four base modes, and the pattern's bits are flipped instead: notPatXor becomes patXor with
    // inverted bits.
    invertPat = mode >= notPatCopy && mode <= notPatBic;
    base = int16_t(invertPat ? mode - 4 : mode);
    for (uint8_t row : p.pat) solid = solid && row == 0xFF;
  }
  void ClipTo(const Rect& clip) {
    cTop = clip.top;
    cBottom = clip.bottom;
    cLeft = clip.left;
    cRight = clip.right;
  }
  // The pixels [l, r) of row y (local coordinates).
  void Span(int32_t y, int32_t l, int32_t r) const {
    if (y < cTop || y >= cBottom) return;
    const int32_t py = y - t.bounds.top;
    if (py < 0 || py >= t.height) return;
    // From here on x counts pixels from the left edge of the map, not local coordinates. The
    // limits 0 and t.width protect memory even when the clip is wide open.
    const int32_t x0 = std::max<int32_t>(std::max(l, cLeft) - t.bounds.left, 0);
    const int32_t x1 = std::min<int32_t>(std::min(r, cRight) - t.bounds.left, t.width);
    if (t.depth == 32 && base == patCopy && solid && !invertPat) {
      uint32_t* row = reinterpret_cast<uint32_t*>(t.base + size_t(py) * size_t(t.stride));
      // A span cut away entirely can end before it starts. Taking the larger of the two ends makes
      // that an empty range, where std::fill with reversed ends would run out of the row.
      std::fill(row + x0, row + std::max(x0, x1), fg);
      return;
    }
    // The pattern is anchored to the map's top-left pixel, not to the shape, so neighbouring
    // shapes join without a seam and SetOrigin doesn't shift it. The high bit is the leftmost
    // pixel of a group of eight.
    const uint8_t patRow = pat->pat[py & 7];
    for (int32_t px = x0; px < x1; ++px) {
      bool bit = ((patRow >> (7 - (px & 7))) & 1) != 0;
      PaintPatternBit(t, px, py, base, invertPat ? !bit : bit, fg, bg);
    }
  }
};

// Paints a region (local coordinates of the port) with a pattern in one of the pattern modes.
void PaintShape(GrafPtr p, const RgnData& shape, const Pattern& pat, int16_t mode, uint32_t fg,
                uint32_t bg) {
  if (p == nullptr || shape.empty()) return;
  PixTarget t = TargetOf(p->pixMapRec);
  if (!t.valid()) return;
  SpanPainter painter(t, pat, mode, fg, bg);
  // A rectangular clip (the usual case) is applied span by span, the same pixels as the
  // intersection of the regions without building them.
  Rect clip;
  const bool rectClip = PortClipRect(p, &clip);
  RgnData sect;
  if (rectClip) painter.ClipTo(clip);
  else sect = Combine(shape, PortClip(p), RgnOp::Sect);
  const RgnData& area = rectClip ? shape : sect;
  for (const Band& b : area) {
    // The painter's limits are the widest integers when the clip was applied as a region, so the
    // same loop serves both cases. With a rectangular clip they skip the rows outside it before a
    // span is looked at.
    for (int32_t y = std::max(b.top, painter.cTop); y < std::min(b.bottom, painter.cBottom); ++y)
      for (size_t s = 0; s + 1 < b.xs.size(); s += 2) painter.Span(y, b.xs[s], b.xs[s + 1]);
  }
}

// Accepts the source modes 0 to 7 as well as the pattern modes 8 to 15 and returns the pattern
// form: 1 (or) becomes 9, and 10 stays 10. Other numbers give -1, which callers treat as an error
// or as a reason for the slower path.
int16_t PenDrawMode(int16_t mode) {
  if (mode >= 0 && mode <= 15) return int16_t((mode & 7) | 8);
  return -1;
}

// The pen draws while its hide count is not negative and neither a region nor a polygon is being
// recorded. Recording thus suppresses ink without a change to pnVis.
bool PenShows(GrafPtr p) { return p && p->pnVis >= 0 && p->rgnSave == nullptr && p->polySave == nullptr; }

void PaintWithPen(const RgnData& shape) {
  GrafPtr p = qd.thePort;
  // Comes before the mode check, so a hidden or recording pen with an unknown mode draws nothing
  // and reports no error.
  if (!PenShows(p)) return;
  int16_t mode = PenDrawMode(p->pnMode);
  if (mode < 0) {
    SetError(paramErr);
    return;
  }
  PaintShape(p, shape, p->pnPat, mode, ToRGB24(p->rgbFgColor), ToRGB24(p->rgbBkColor));
}

// Works without asking PenShows, so an erase takes effect with the pen hidden and also while a
// region or polygon is being recorded. FillShape behaves the same way.
void EraseShape(const RgnData& shape) {
  GrafPtr p = qd.thePort;
  if (p) PaintShape(p, shape, p->bkPat, patCopy, ToRGB24(p->rgbFgColor), ToRGB24(p->rgbBkColor));
}

void FillShape(const RgnData& shape, const Pattern* pat) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || pat == nullptr) return;
  // Leaves the pattern in the port as its current fill pattern. When ShapeVerb passes the port's
  // own fillPat this copies the pattern onto itself and changes nothing.
  p->fillPat = *pat;
  PaintShape(p, shape, *pat, patCopy, ToRGB24(p->rgbFgColor), ToRGB24(p->rgbBkColor));
}

// The hilite mode and the system highlight colour (a light blue, as our menus' selection).
uint8_t gHiliteMode = 0xFF;
// InitPort copies this into a port. Changing it through LMSetHiliteRGB affects ports set up
// afterwards, while HiliteColor changes the current port alone.
RGBColor gHiliteRGB{0x9999, 0xCCCC, 0xFFFF};

// Swaps the background and the highlight colour inside the shape, clipped as any drawing.
void HiliteShape(GrafPtr p, const RgnData& shape) {
  PixTarget t = TargetOf(p->pixMapRec);
  if (!t.valid() || shape.empty()) return;
  const RgnData area = Combine(shape, PortClip(p), RgnOp::Sect);
  uint32_t bg = ToRGB24(p->rgbBkColor), hi = ToRGB24(p->rgbHiliteColor);
  // On an indexed map a colour is what its nearest entry shows.
  uint32_t bgSeen = bg, hiSeen = hi;
  // ReadRGB returns the colour of a palette entry, which need not equal the port's exact colour.
  // Comparing with the exact value could miss a background written by this same port, so both
  // colours are first turned into what a read would give.
  if (t.depth == 8) {
    bgSeen = PaletteRGB(NearestIndex(bg));
    hiSeen = PaletteRGB(NearestIndex(hi));
  }
  for (const Band& b : area) {
    for (int32_t y = b.top; y < b.bottom; ++y) {
      int32_t py = y - t.bounds.top;
      if (py < 0 || py >= t.height) continue;
      for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
        int32_t x0 = std::max<int32_t>(b.xs[s] - t.bounds.left, 0);
        int32_t x1 = std::min<int32_t>(b.xs[s + 1] - t.bounds.left, t.width);
        for (int32_t px = x0; px < x1; ++px) {
          uint32_t c = ReadRGB(t, px, py);
          // Pixels of other colours stay as they are, so text in a third colour survives. Running
          // the same shape again swaps the two colours back as long as they look different on the
          // map.
          if (c == bgSeen) WriteRGB(t, px, py, hi);
          else if (c == hiSeen) WriteRGB(t, px, py, bg);
        }
      }
    }
  }
}

void InvertShape(const RgnData& shape) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  // A cleared highlight bit asks for a colour swap instead of an inversion. The bit is set again
  // at once, so the caller has to clear it before each inversion that should highlight.
  if (!BitTst(&gHiliteMode, pHiliteBit)) {
    BitSet(&gHiliteMode, pHiliteBit);  // one drawing only
    HiliteShape(p, shape);
    return;
  }
  // With the solid black pattern and patXor each clipped pixel has its 24 colour bits flipped. The
  // two colours passed are not used in that mode.
  PaintShape(p, shape, qd.black, patXor, kBlack, kWhite);
}

// Frames record into an open region instead of drawing; returns true when it did.
bool RecordFrame(const RgnData& shape) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || p->rgnSave == nullptr) return false;
  // Shapes are combined by exclusive or, so an area framed twice drops out again. Framing a large
  // rectangle and then a smaller one inside it records a ring.
  Encode(Combine(Decode(p->rgnSave), shape, RgnOp::Xor), p->rgnSave);
  return true;
}

// While a region is being recorded the full outer shape goes into it and the inner edge is
// ignored, as a region describes an area and not an outline. Otherwise the pen paints the outer
// shape less the inner one.
void FrameShape(const RgnData& shape, const RgnData& inner) {
  if (RecordFrame(shape)) return;
  PaintWithPen(Combine(shape, inner, RgnOp::Diff));
}

// The sums are made in 32 bits and then held within the 16-bit range, so an edge near the limit
// stops there instead of wrapping to the other side. An inset larger than half the shape gives
// reversed edges, which count as empty.
Rect InsetBy(const Rect& r, int32_t dh, int32_t dv) {
  return Rect{int16_t(std::clamp<int32_t>(r.top + dv, -32768, 32767)),
              int16_t(std::clamp<int32_t>(r.left + dh, -32768, 32767)),
              int16_t(std::clamp<int32_t>(r.bottom - dv, -32768, 32767)),
              int16_t(std::clamp<int32_t>(r.right - dh, -32768, 32767))};
}

int16_t Sat16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

}  // namespace

void SetError(OSErr err) { gError = err; }

uint32_t ToRGB24(const RGBColor& c) {
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

RGBColor FromRGB24(uint32_t rgb) {
  // Copies the byte into both halves, so 0x99 becomes 0x9999 and 0xFF becomes the full 0xFFFF.
  // Converting back with ToRGB24 gives the original number.
  auto up = [](uint32_t v) { return uint16_t((v << 8) | v); };
  return RGBColor{up((rgb >> 16) & 0xFF), up((rgb >> 8) & 0xFF), up(rgb & 0xFF)};
}

uint32_t PaletteRGB(uint8_t index) { return ThePalette().rgb[index]; }

uint8_t NearestIndex(uint32_t rgb) {
  rgb &= kWhite;
  uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Shortcut for the colour cube, whose components are multiples of 0x33. Each is a level from 0
  // to 5, counted down from white: 0xCC6600 has levels 4, 2 and 0 and gives 1*36 + 3*6 + 5 = 59.
  // Black would come out as 215 by this sum, so it is handled first as entry 255.
  if (r % 0x33 == 0 && g % 0x33 == 0 && b % 0x33 == 0) {
    if (rgb == 0) return 255;
    return uint8_t((5 - r / 0x33) * 36 + (5 - g / 0x33) * 6 + (5 - b / 0x33));
  }
  // The cache is a help and not a requirement: when its memory can't be had, each call does the
  // full search and the results are the same.
  if (tCache == nullptr) {
    tCache = new (std::nothrow) NearestCache();
    if (tCache) std::memset(tCache->key, 0xFF, sizeof tCache->key);
  }
  // The top twelve bits of the product pick one of the 4096 slots. A hit must still compare the
  // key, because many colours share a slot.
  uint32_t slot = ((rgb * 2654435761u) >> 20) & 4095;
  if (tCache && tCache->key[slot] == rgb) return tCache->value[slot];
  const Palette& pal = ThePalette();
  int best = 0;
  uint32_t bestD = UINT32_MAX;
  for (int i = 0; i < 256; ++i) {
    int32_t dr = int32_t((pal.rgb[i] >> 16) & 0xFF) - int32_t(r);
    int32_t dg = int32_t((pal.rgb[i] >> 8) & 0xFF) - int32_t(g);
    int32_t db = int32_t(pal.rgb[i] & 0xFF) - int32_t(b);
    uint32_t dist = uint32_t(dr * dr + dg * dg + db * db);
    if (dist < bestD) {
      bestD = dist;
      best = i;
    }
  }
  if (tCache) {
    tCache->key[slot] = rgb;
    tCache->value[slot] = uint8_t(best);
  }
  return uint8_t(best);
}

// Returns a target without a base address when the map can't be drawn on: no pixels, an unknown
// depth, or rows too short for the width. Callers test valid() and then draw nothing, which is
// also how ports detached by QDShutdown stay harmless.
PixTarget TargetOf(const PixMap& pm) {
  PixTarget t;
  if (pm.baseAddr == nullptr) return t;
  if (pm.pixelSize != 1 && pm.pixelSize != 8 && pm.pixelSize != 32) return t;
  t.base = reinterpret_cast<uint8_t*>(pm.baseAddr);
  // Removes the two flag bits so that plain bytes per row remain.
  t.stride = pm.rowBytes & 0x3FFF;
  t.bounds = pm.bounds;
  t.width = std::max<int32_t>(0, int32_t(pm.bounds.right) - pm.bounds.left);
  t.height = std::max<int32_t>(0, int32_t(pm.bounds.bottom) - pm.bounds.top);
  t.depth = pm.pixelSize;
  if (StrideFor(t.width, t.depth) > t.stride) t.base = nullptr;  // rows would overrun their stride
  return t;
}

bool ResolveBits(const BitMap* bm, PixTarget* out) {
  *out = PixTarget{};
  if (bm == nullptr) return false;
  // Must be tested before the single 0x8000 bit, because a value with both bits set passes that
  // test as well and would be read as a PixMap.
  if ((bm->rowBytes & 0xC000) == 0xC000) {
    // The portBits of a colour port: find the port around it.
    const char* raw = reinterpret_cast<const char*>(bm) - offsetof(GrafPort, portBits);
    const GrafPort* port = reinterpret_cast<const GrafPort*>(raw);
    // The port's address was computed by stepping back from its portBits field. Both links of the
    // port's own pointer chain must lead back into that record, otherwise the bits don't belong to
    // a port and are refused.
    if (port->portPixMap != &port->pixMapMaster || port->pixMapMaster != &port->pixMapRec) return false;
    *out = TargetOf(port->pixMapRec);
  } else if (bm->rowBytes & 0x8000) {
    *out = TargetOf(*reinterpret_cast<const PixMap*>(bm));
  } else {
    PixMap pm = MakePixMap(bm->baseAddr, bm->rowBytes & 0x3FFF, bm->bounds, 1);
    *out = TargetOf(pm);
  }
  return out->valid();
}

// Takes pixel indexes counted from the map's top-left corner and checks no limits, so the caller
// must clip first. The result has the top byte cleared, which lets callers compare it directly
// with 24-bit colours.
uint32_t ReadRGB(const PixTarget& t, int32_t x, int32_t y) {
  const uint8_t* row = t.base + size_t(y) * size_t(t.stride);
  switch (t.depth) {
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + size_t(x) * 4, 4);
      return v & kWhite;
    }
    case 8: return PaletteRGB(row[x]);
    default: return ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kBlack : kWhite;
  }
}

void WriteRGB(const PixTarget& t, int32_t x, int32_t y, uint32_t rgb) {
  uint8_t* row = t.base + size_t(y) * size_t(t.stride);
  switch (t.depth) {
    case 32: {
      uint32_t v = rgb & kWhite;
      std::memcpy(row + size_t(x) * 4, &v, 4);
      break;
    }
    case 8: row[x] = NearestIndex(rgb); break;
    default: {
      uint8_t bit = uint8_t(0x80u >> (x & 7));
      // A 1-bit map stores black as a set bit. Colours darker than 128 set it and lighter ones
      // clear it; the other seven pixels in the byte keep their values.
      if (Lum(rgb) < 128) row[x >> 3] |= bit;
      else row[x >> 3] &= uint8_t(~bit);
    }
  }
}

// One pixel of a pattern transfer: the mode's base (copy, or, xor, bic) applied for the
// pattern's bit there (already inverted for the not- modes).
void PaintPatternBit(const PixTarget& t, int32_t px, int32_t py, int16_t base, bool bit, uint32_t fg, uint32_t bg) {
  switch (base) {
    // Copy is the one mode that also writes where the pattern bit is clear, using the background
    // colour. The other three leave those pixels alone.
    case patCopy: WriteRGB(t, px, py, bit ? fg : bg); break;
    case patOr:
      if (bit) WriteRGB(t, px, py, fg);
      break;
    case patXor:
      // Flips the colour, not the stored byte. On an 8-bit map the result is the entry nearest to
      // the inverted colour; colours of the 0x33 cube invert into the cube, so a second pass
      // restores them.
      if (bit) WriteRGB(t, px, py, ~ReadRGB(t, px, py) & kWhite);
      break;
    case patBic:
      if (bit) WriteRGB(t, px, py, bg);
      break;
    default: break;
  }
}

void TransferPixels(const PixTarget& src, const PixTarget& dst, const Rect& srcRect,
                    const Rect& dstRect, int16_t mode, const RgnData* clip, bool colorize,
                    uint32_t fg, uint32_t bg, const PixTarget* mask, const Rect* maskRect) {
  // The remaining arguments use 64-bit arithmetic, because a coordinate difference times a size
  // can exceed 32 bits. Empty rectangles leave here before they could become a divisor.
  if (!src.valid() || !dst.valid()) return;
  int64_t sw = int64_t(srcRect.right) - srcRect.left, sh = int64_t(srcRect.bottom) - srcRect.top;
  int64_t dw = int64_t(dstRect.right) - dstRect.left, dh = int64_t(dstRect.bottom) - dstRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  switch (mode) {
    case srcCopy: case srcOr: case srcXor: case srcBic:
    case notSrcCopy: case notSrcOr: case notSrcXor: case notSrcBic: case transparent: break;
    default:
      if (mode >= patCopy && mode <= notPatBic) {
        // Pattern modes are accepted as their source partners: 8 becomes 0 (copy) and 14 becomes 6
        // (inverted exclusive or).
        mode = int16_t(mode & 7);
        break;
      }
      SetError(paramErr);
      return;
  }
  if (!colorize) {
    fg = kBlack;
    bg = kWhite;
  }
  // Cutting to the destination's bounds here is what lets the loops below write without checking
  // each pixel index.
  RgnData area = Combine(FromRect(dstRect), FromRect(dst.bounds), RgnOp::Sect);
  if (clip) area = Combine(area, *clip, RgnOp::Sect);
  if (area.empty()) return;

  // The part of the source that the clipped area reads, in pixel indexes of the source map.
  int32_t ax0, ay0, ax1, ay1;
  BoundingBox(area, &ax0, &ay0, &ax1, &ay1);
  // Scaling picks one source pixel per destination pixel by whole division. Two source pixels
  // spread over four give 0, 0, 1, 1; four squeezed into two give 0 and 2. The same formula is
  // applied to the last destination pixel plus one, so this range covers what the loops will read.
  int64_t rx0 = int64_t(srcRect.left) + (ax0 - dstRect.left) * sw / dw - src.bounds.left;
  int64_t rx1 = int64_t(srcRect.left) + (ax1 - 1 - dstRect.left) * sw / dw + 1 - src.bounds.left;
  int64_t ry0 = int64_t(srcRect.top) + (ay0 - dstRect.top) * sh / dh - src.bounds.top;
  int64_t ry1 = int64_t(srcRect.top) + (ay1 - 1 - dstRect.top) * sh / dh + 1 - src.bounds.top;
  rx0 = std::max<int64_t>(rx0, 0);
  ry0 = std::max<int64_t>(ry0, 0);
  rx1 = std::min<int64_t>(rx1, src.width);
  ry1 = std::min<int64_t>(ry1, src.height);
  // Source and destination may share pixels (ScrollRect, CopyBits within a port): then the
  // source is read into a copy before anything is written. The copy is bounded by the source map.
  bool overlap = src.base == dst.base;
  std::vector<uint32_t> snap;
  int64_t snapW = std::max<int64_t>(0, rx1 - rx0);
  // A shared base address is enough to take the copy, whatever the direction of the move. Without
  // it, scrolling right by one would read pixels that had just been overwritten and smear the
  // first column across the row.
  if (overlap && rx1 > rx0 && ry1 > ry0) {
    try {
      snap.resize(size_t(snapW) * size_t(ry1 - ry0));
    } catch (const std::bad_alloc&) {
      // Nothing has been written at this point, so a failed copy leaves the destination as it was.
      SetError(memFullErr);
      return;
    }
    for (int64_t y = ry0; y < ry1; ++y)
      for (int64_t x = rx0; x < rx1; ++x)
        snap[size_t((y - ry0) * snapW + (x - rx0))] = ReadRGB(src, int32_t(x), int32_t(y));
  }
  auto sourceAt = [&](int64_t sx, int64_t sy) -> uint32_t {
    int64_t lx = srcRect.left + sx - src.bounds.left, ly = srcRect.top + sy - src.bounds.top;
    if (lx < rx0 || ly < ry0 || lx >= rx1 || ly >= ry1) return kWhite;  // outside the source map
    if (overlap) return snap[size_t((ly - ry0) * snapW + (lx - rx0))];
    return ReadRGB(src, int32_t(lx), int32_t(ly));
  };
  // As with the pattern modes, the inverted source modes lie four above the plain ones. The source
  // colour is inverted once per pixel and the base mode then does the rest.
  bool inverse = mode >= notSrcCopy && mode <= notSrcBic;
  int16_t base = int16_t(inverse ? mode - 4 : mode);
  // The common copy (a window onto the screen, an offscreen image onto its window): 32 bits to
  // 32 bits, one to one, srcCopy in black and white without a mask gives the source's colour, so
  // each span is copied as a run of words (white where it reads outside the source map).
  const bool plainCopy = mode == srcCopy && fg == kBlack && bg == kWhite && mask == nullptr && !overlap &&
                         src.depth == 32 && dst.depth == 32 && sw == dw && sh == dh;
  const int64_t plainDx = int64_t(srcRect.left) - dstRect.left - src.bounds.left;  // source index = x + plainDx
  for (const Band& b : area) {
    for (int32_t y = b.top; y < b.bottom; ++y) {
      int64_t sy = (int64_t(y) - dstRect.top) * sh / dh;
      int32_t py = y - dst.bounds.top;
      if (plainCopy) {
        const int64_t ly = srcRect.top + sy - src.bounds.top;
        const bool rowInside = ly >= ry0 && ly < ry1;
        uint8_t* drow = dst.base + size_t(py) * size_t(dst.stride);
        // Stays null for a row outside the source map. That is not a risk, since the inside range
        // below is then empty and the pointer isn't read.
        const uint8_t* srow = rowInside ? src.base + size_t(ly) * size_t(src.stride) : nullptr;
        for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
          const int64_t x0 = b.xs[s], x1 = b.xs[s + 1];
          // The part of the span that lies inside the source runs from in0 to in1; the pixels
          // before and after it become white. With source columns 0 to 10, plainDx -5 and a span
          // from 0 to 20, the inside part is 5 to 15.
          const int64_t in0 = rowInside ? std::clamp<int64_t>(rx0 - plainDx, x0, x1) : x1;
          // The lower limit is in0 and not x0, which keeps the range in order: the end can't fall
          // before the start even when the source ends left of the span.
          const int64_t in1 = rowInside ? std::clamp<int64_t>(rx1 - plainDx, in0, x1) : x1;
          for (int64_t x = x0; x < x1; ++x) {
            uint32_t v = kWhite;
            if (x >= in0 && x < in1) {
              std::memcpy(&v, srow + size_t(x + plainDx) * 4, 4);
              v &= kWhite;
            }
            std::memcpy(drow + size_t(x - dst.bounds.left) * 4, &v, 4);
          }
        }
        continue;
      }
      for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
        for (int32_t x = b.xs[s]; x < b.xs[s + 1]; ++x) {
          int64_t sx = (int64_t(x) - dstRect.left) * sw / dw;
          int32_t px = x - dst.bounds.left;
          // The mask is read at the same scaled offset as the source, so it stretches along with
          // the picture. White mask pixels, and places outside the mask's map, leave the
          // destination alone.
          if (mask) {
            int64_t mx = int64_t(maskRect->left) + sx - mask->bounds.left;
            int64_t my = int64_t(maskRect->top) + sy - mask->bounds.top;
            if (mx < 0 || my < 0 || mx >= mask->width || my >= mask->height) continue;
            if (ReadRGB(*mask, int32_t(mx), int32_t(my)) == kWhite) continue;
          }
          uint32_t sv = sourceAt(sx, sy);
          if (inverse) sv = ~sv & kWhite;
          uint32_t out;
          switch (base) {
            // Works bit by bit: black source pixels become fg and white ones become bg. With fg
            // black and bg white the formula returns the source unchanged, and with other colours
            // a coloured source is mixed with both.
            case srcCopy: out = (sv & bg) | (~sv & fg); break;
            // Black source pixels write fg and white ones keep what is in the destination. The bic
            // case below is the same with bg in place of fg, and xor flips the destination where
            // the source is black.
            case srcOr: out = (~sv & fg) | (sv & ReadRGB(dst, px, py)); break;
            case srcXor: out = ReadRGB(dst, px, py) ^ (~sv & kWhite); break;
            case srcBic: out = (~sv & bg) | (sv & ReadRGB(dst, px, py)); break;
            default:  // transparent
              // The comparison is with the background colour after a possible inversion, so pixels
              // of exactly that colour are left out and the rest are copied with their own
              // colours.
              if (sv == bg) continue;
              out = sv;
              break;
          }
          WriteRGB(dst, px, py, out & kWhite);
        }
      }
    }
  }
}

}  // namespace qdi

using namespace qdi;

// ---- set-up and devices -----------------------------------------------------------------------

void InitGraf(void*) {
  EnsureGraf();
  // Chooses the window manager's port even when another was current, unlike EnsureGraf, which
  // keeps the caller's port.
  qd.thePort = &Dev().wmgr;
  qd.randSeed = 1;
  SetError(noErr);
}

OSErr QDError() { return gError; }

GDHandle GetMainDevice() {
  EnsureGraf();
  return &Dev().gdMaster;
}

GDHandle GetGDevice() { return GetMainDevice(); }
void SetGDevice(GDHandle) {}

OSErr SetMainDeviceBounds(const Rect* r) {
  if (r == nullptr || EmptyRect(r)) {
    SetError(paramErr);
    return paramErr;
  }
  MainDevice& d = Dev();
  // Before the first use the size is stored and the set-up then builds the screen with it, so no
  // screen of the default size is made and thrown away. EnsureGraf returns nothing, so the pixel
  // address tells whether it worked.
  if (!d.inited) {
    d.rect = *r;
    EnsureGraf();
    OSErr err = d.pm.baseAddr ? noErr : memFullErr;
    SetError(err);
    return err;
  }
  OSErr err = MakeScreen(*r, d.depth);
  // The new pixels reach the other screen ports through RetargetScreenPorts, but the window
  // manager's port is the one whose rectangle and visible region are reset to the full screen
  // here.
  if (err == noErr && d.wmgrOpen) {
    d.wmgr.portRect = d.wmgr.pixMapRec.bounds;
    RectRgn(d.wmgr.visRgn, &d.wmgr.portRect);
  }
  SetError(err);
  return err;
}

OSErr SetMainDeviceDepth(int16_t depth) {
  if (depth != 8 && depth != 32) {
    SetError(pixmapTooDeepErr);
    return pixmapTooDeepErr;
  }
  MainDevice& d = Dev();
  if (!d.inited) {
    d.depth = depth;
    EnsureGraf();
    return noErr;
  }
  // Builds a new white screen of the same size, so what was on it has to be drawn again.
  OSErr err = MakeScreen(d.rect, depth);
  SetError(err);
  return err;
}

int16_t OSKDeviceDepth(int32_t) {
  EnsureGraf();
  return Dev().depth;
}

GrafPtr LMGetWMgrPort() {
  EnsureGraf();
  return &Dev().wmgr;
}

// Closes the window manager's port first, while its regions and the device are still intact, then
// frees the screen. Resetting the flag, size and depth lets the next call that needs the device
// start afresh. Offscreen ports own their pixels and are not touched.
void QDShutdown() {
  MainDevice& d = Dev();
  if (!d.inited) return;
  if (d.wmgrOpen) {
    ClosePort(&d.wmgr);
    d.wmgrOpen = false;
  }
  if (d.pm.baseAddr) DisposePtr(d.pm.baseAddr);
  d.pm = MakePixMap(nullptr, 0, Rect{0, 0, 0, 0}, d.depth);
  // These ports hold copies of the address just freed. Clearing it makes TargetOf refuse them, so
  // later drawing does nothing instead of writing to released memory.
  for (GrafPtr p : d.screenPorts) {  // ports still open on the screen draw nothing from now on
    p->pixMapRec.baseAddr = nullptr;
    p->pixMapRec.bounds = Rect{0, 0, 0, 0};
    SyncPortBits(p);
  }
  d.screenPorts.clear();
  d.inited = false;
  d.rect = Rect{0, 0, 1024, 1280};
  d.depth = 32;
  qd.thePort = nullptr;
  std::memset(&qd.screenBits, 0, sizeof qd.screenBits);
  delete tCache;
  tCache = nullptr;
}

// ---- ports ------------------------------------------------------------------------------------

void SetPort(GrafPtr port) { qd.thePort = port; }
void ZMKSetPort(GrafPtr port) { SetPort(port); }
void GetPort(GrafPtr* port) {
  if (port) *port = qd.thePort;
}
GrafPtr GetQDPort() { return qd.thePort; }

// The port borrows the screen's pixels, so it carries no ownership flag and must be listed in
// screenPorts to follow a change of screen. It also becomes the current port. Close it with
// ClosePort before its memory goes away, because the list keeps the raw pointer.
void OpenPort(GrafPtr port) {
  if (port == nullptr) return;
  EnsureGraf();
  MainDevice& d = Dev();
  SetupPort(port, d.pm, 0, Point{d.rect.top, d.rect.left});
  d.screenPorts.push_back(port);
  qd.thePort = port;
}

void OpenCPort(CGrafPtr port) { OpenPort(port); }

void InitPort(GrafPtr p) {
  if (p == nullptr) return;
  // Goes before the region calls below, which copy this rectangle into the visible region.
  p->portRect = p->pixMapRec.bounds;
  p->pnLoc = Point{0, 0};
  p->pnSize = Point{1, 1};
  p->pnMode = patCopy;
  p->pnVis = 0;
  // The patterns copied next are filled in by the set-up; without it a first port would receive an
  // all-white pen pattern.
  EnsureGraf();
  p->pnPat = qd.black;
  p->bkPat = qd.white;
  p->fillPat = qd.black;
  p->txFont = 0;
  p->txFace = normal;
  p->txMode = srcOr;
  // Zero stands for the default size, which SpecOf turns into 12.
  p->txSize = 0;
  p->fgColor = blackColor;
  p->bkColor = whiteColor;
  p->rgbFgColor = RGBColor{0, 0, 0};
  p->rgbBkColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  p->rgbHiliteColor = gHiliteRGB;
  if (p->visRgn) RectRgn(p->visRgn, &p->portRect);
  // The clip region begins far wider than the port, so it limits nothing until ClipRect or SetClip
  // narrows it.
  if (p->clipRgn) SetRectRgn(p->clipRgn, -kWideOpen, -kWideOpen, kWideOpen, kWideOpen);
}

// Releases what the port holds but not the record itself, which belongs to whoever provided it.
// The pointers are cleared afterwards, so a second call finds no pixels or regions left to free.
void ClosePort(GrafPtr port) {
  if (port == nullptr) return;
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  DisposeRgn(port->rgnSave);  // a picture being recorded belongs to whoever called OpenPicture
  port->visRgn = port->clipRgn = port->rgnSave = nullptr;
  port->picSave = nullptr;
  port->polySave = nullptr;  // the polygon belongs to whoever called OpenPoly
  port->grafProcs = nullptr;
  // Pixels are freed only when the port owns them. A screen port, or one redirected by
  // SetPortBits, merely borrows its pixels.
  if ((port->portFlags & kPortOwnsPixels) && port->pixMapRec.baseAddr) DisposePtr(port->pixMapRec.baseAddr);
  port->pixMapRec.baseAddr = nullptr;
  port->portFlags = int16_t(port->portFlags & ~kPortOwnsPixels);
  SyncPortBits(port);
  ForgetScreenPort(port);
  if (qd.thePort == port) {
    MainDevice& d = Dev();
    // Moves the current port away from the one being closed, so later calls don't draw through it.
    // The window manager's port is the fallback; when that is the one closing, there is no current
    // port.
    qd.thePort = (d.wmgrOpen && port != &d.wmgr) ? &d.wmgr : nullptr;
  }
}

void CloseCPort(CGrafPtr port) { ClosePort(port); }

CGrafPtr NewOffscreenPort(const Rect* r, int16_t depth) { return NewOffscreenPortRows(r, depth, 0); }

CGrafPtr NewOffscreenPortRows(const Rect* r, int16_t depth, int32_t rowBytes) {
  EnsureGraf();
  if (r == nullptr || EmptyRect(r)) {
    SetError(paramErr);
    return nullptr;
  }
  // Depth 0 means the depth of the screen at this moment. A later change of the screen's depth
  // doesn't convert the port.
  if (depth == 0) depth = Dev().depth;
  if (depth != 1 && depth != 8 && depth != 32) {
    SetError(pixmapTooDeepErr);
    return nullptr;
  }
  int32_t stride = 0;
  // White pixels are obtained before the record, and each failure after this point has to give
  // them back: by DisposePtr while no port exists, by ClosePort once the port owns them.
  Ptr pixels = NewWhitePixels(int32_t(r->right) - r->left, int32_t(r->bottom) - r->top, depth, &stride, rowBytes);
  if (pixels == nullptr) return nullptr;
  GrafPtr port = new (std::nothrow) GrafPort;
  if (port == nullptr) {
    DisposePtr(pixels);
    SetError(memFullErr);
    return nullptr;
  }
  // The map keeps the rectangle's own corner, so a port made for 10, 20 to 110, 120 is drawn on
  // with those coordinates. Unlike OpenPort this does not change the current port.
  SetupPort(port, MakePixMap(pixels, stride, *r, depth), kPortOwnsPixels | kPortOffscreen,
            Point{r->top, r->left});
  if (port->visRgn == nullptr || port->clipRgn == nullptr) {
    ClosePort(port);
    delete port;
    SetError(memFullErr);
    return nullptr;
  }
  SetError(noErr);
  return port;
}

void DisposeOffscreenPort(CGrafPtr port) {
  if (port == nullptr) return;
  ClosePort(port);
  delete port;
}

// Works only for a port that owns its pixels, as the old block is freed. The top-left part common
// to both sizes is kept and new area is white; on failure the port stays as it was.
OSErr ResizeOffscreenPort(CGrafPtr port, int16_t width, int16_t height) {
  if (port == nullptr || !(port->portFlags & kPortOwnsPixels) || width <= 0 || height <= 0) {
    SetError(paramErr);
    return paramErr;
  }
  PixMap& pm = port->pixMapRec;
  int32_t stride = 0;
  Ptr pixels = NewWhitePixels(width, height, pm.pixelSize, &stride);
  if (pixels == nullptr) return gError;
  Rect nb{pm.bounds.top, pm.bounds.left, Sat16(int32_t(pm.bounds.top) + height),
          Sat16(int32_t(pm.bounds.left) + width)};
  PixTarget oldT = TargetOf(pm);
  PixMap npm = MakePixMap(pixels, stride, nb, pm.pixelSize);
  PixTarget newT = TargetOf(npm);
  if (oldT.valid() && newT.valid()) {
    int32_t rows = std::min(oldT.height, newT.height);
    // The smallest of the needed row and the two strides, so a copy overruns neither block even
    // when the port was made with wide rows.
    size_t bytes = size_t(std::min(StrideFor(std::min(oldT.width, newT.width), pm.pixelSize),
                                   std::min(oldT.stride, newT.stride)));
    for (int32_t y = 0; y < rows; ++y) {
      std::memcpy(newT.base + size_t(y) * size_t(newT.stride), oldT.base + size_t(y) * size_t(oldT.stride), bytes);
    }
    // One byte holds eight pixels. Growing from width 10 to 20 copies 2 bytes, which is 16 pixels,
    // so pixels 10 to 15 would bring over leftover bits.
    if (pm.pixelSize == 1 && newT.width > oldT.width) {
      // The last byte copied may carry pixels beyond the old width: clear them to white.
      for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = oldT.width; x < std::min(newT.width, int32_t(bytes) * 8); ++x) WriteRGB(newT, x, y, 0xFFFFFF);
    }
  }
  // The old block can go now that its rows are copied. pm refers to the port's own record, so the
  // assignment below changes the port and SyncPortBits has to follow.
  DisposePtr(pm.baseAddr);
  pm = npm;
  SyncPortBits(port);
  port->portRect = nb;
  // The visible region is set to the new size, while the clip region keeps what the caller set.
  RectRgn(port->visRgn, &nb);
  SetError(noErr);
  return noErr;
}

void SetPortBits(const BitMap* bm) {
  GrafPtr p = qd.thePort;
  PixTarget t;
  if (p == nullptr || !ResolveBits(bm, &t)) {
    SetError(paramErr);
    return;
  }
  if ((p->portFlags & kPortOwnsPixels) && p->pixMapRec.baseAddr) DisposePtr(p->pixMapRec.baseAddr);
  // The new pixels stay the property of whoever made them. Without clearing the flag ClosePort
  // would free memory the port doesn't own.
  p->portFlags = int16_t(p->portFlags & ~kPortOwnsPixels);
  ForgetScreenPort(p);
  p->pixMapRec = MakePixMap(reinterpret_cast<Ptr>(t.base), t.stride, t.bounds, t.depth);
  SyncPortBits(p);
}

// Changes the rectangle alone: no pixels are allocated or moved, and the regions that clip drawing
// stay the same.
void PortSize(int16_t width, int16_t height) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  p->portRect.bottom = Sat16(int32_t(p->portRect.top) + height);
  p->portRect.right = Sat16(int32_t(p->portRect.left) + width);
}

void MovePortTo(int16_t leftGlobal, int16_t topGlobal) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  // globalOrigin is the global place of the map's top-left corner, not of portRect's. The distance
  // between the two corners is therefore taken off, so that portRect's corner lands on the
  // requested point.
  p->globalOrigin.h = Sat16(int32_t(leftGlobal) - p->portRect.left + p->pixMapRec.bounds.left);
  p->globalOrigin.v = Sat16(int32_t(topGlobal) - p->portRect.top + p->pixMapRec.bounds.top);
}

// Renames coordinates without moving pixels. After SetOrigin(100, 0) on a port starting at 0, the
// leftmost pixel is addressed as 100, because bounds.left is 100 too. The visible region moves
// along with it, but the clip region and the pen keep their numbers and so refer to other pixels
// than before.
void SetOrigin(int16_t h, int16_t v) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  int16_t dh = Sat16(int32_t(h) - p->portRect.left), dv = Sat16(int32_t(v) - p->portRect.top);
  if (dh == 0 && dv == 0) return;
  OffsetRect(&p->portRect, dh, dv);
  OffsetRect(&p->pixMapRec.bounds, dh, dv);
  SyncPortBits(p);
  OffsetRgn(p->visRgn, dh, dv);
}

void LocalToGlobal(Point* pt) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || pt == nullptr) return;
  // Taking off bounds.left turns the local value into a pixel index, and adding the origin turns
  // that into a global one. GlobalToLocal runs the same steps backwards, so the two undo each
  // other unless a value hits the 16-bit limit.
  pt->h = Sat16(int32_t(pt->h) - p->pixMapRec.bounds.left + p->globalOrigin.h);
  pt->v = Sat16(int32_t(pt->v) - p->pixMapRec.bounds.top + p->globalOrigin.v);
}

void GlobalToLocal(Point* pt) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || pt == nullptr) return;
  pt->h = Sat16(int32_t(pt->h) + p->pixMapRec.bounds.left - p->globalOrigin.h);
  pt->v = Sat16(int32_t(pt->v) + p->pixMapRec.bounds.top - p->globalOrigin.v);
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }
Ptr GetPixBaseAddr(PixMapHandle pm) { return (pm && *pm) ? (**pm).baseAddr : nullptr; }
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  // Hands out the PixMap under a BitMap pointer. The high bit in its row size lets ResolveBits
  // recognise it, so the result suits CopyBits but must not be read as a 1-bit map.
  return port ? reinterpret_cast<const BitMap*>(&port->pixMapRec) : nullptr;
}
Rect* GetPortBounds(CGrafPtr port, Rect* r) {
  if (port && r) *r = port->portRect;
  return r;
}
// True for ports of 8 or 32 bits, to which SyncPortBits gives both flag bits; a 1-bit port gives
// false.
bool IsColorPort(GrafPtr port) { return port && (port->portBits.rowBytes & 0xC000) == 0xC000; }

bool SavePortAsPPM(GrafPtr port, const char* path) {
  if (port == nullptr || path == nullptr) return false;
  PixTarget t = TargetOf(port->pixMapRec);
  if (!t.valid()) return false;
  // The picture is written under a second name and renamed when complete, so a failure midway
  // leaves an existing file at the path as it was.
  std::string tmp = std::string(path) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fprintf(f, "P6\n%d %d\n255\n", t.width, t.height) > 0;
  std::vector<uint8_t> row(size_t(t.width) * 3);
  for (int32_t y = 0; ok && y < t.height; ++y) {
    for (int32_t x = 0; x < t.width; ++x) {
      uint32_t v = ReadRGB(t, x, y);
      row[size_t(x) * 3] = uint8_t(v >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(v >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(v);
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  // fclose comes first in the expression so that the file is closed even after a failed write. Its
  // result counts as well, because buffered data may not reach the disk until then.
  ok = (std::fclose(f) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), path) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool SavePortAsPNG(GrafPtr port, const char* path) {
  if (port == nullptr || path == nullptr) return false;
  PixTarget t = TargetOf(port->pixMapRec);
  if (!t.valid()) return false;
  std::vector<uint8_t> rgb(size_t(t.width) * size_t(t.height) * 3);
  for (int32_t y = 0; y < t.height; ++y) {
    for (int32_t x = 0; x < t.width; ++x) {
      uint32_t v = ReadRGB(t, x, y);
      uint8_t* px = &rgb[(size_t(y) * size_t(t.width) + size_t(x)) * 3];
      px[0] = uint8_t(v >> 16);
      px[1] = uint8_t(v >> 8);
      px[2] = uint8_t(v);
    }
  }
  return WriteRGBAsPNGFile(path, t.width, t.height, rgb.data());
}

// ---- clipping ---------------------------------------------------------------------------------

void ClipRect(const Rect* r) {
  GrafPtr p = qd.thePort;
  if (p && r) RectRgn(p->clipRgn, r);
}

void SetClip(RgnHandle rgn) {
  GrafPtr p = qd.thePort;
  // Copies the shape into the port's own region, so the caller keeps and still has to dispose the
  // handle it passed.
  if (p && rgn) CopyRgn(rgn, p->clipRgn);
}

void GetClip(RgnHandle rgn) {
  GrafPtr p = qd.thePort;
  if (p && rgn) CopyRgn(p->clipRgn, rgn);
}

// A non-null rgnSave is itself the sign that recording is on: PenShows then stops the pen and
// frames go into the region. Opening again while recording starts over with an empty region.
void OpenRgn() {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  if (p->rgnSave == nullptr) p->rgnSave = NewRgn();
  else SetEmptyRgn(p->rgnSave);
}

void CloseRgn(RgnHandle dst) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || p->rgnSave == nullptr) {
    // Closing without an open recording still gives the caller a defined result, an empty region,
    // instead of leaving old contents in it.
    if (dst) SetEmptyRgn(dst);
    return;
  }
  if (dst) CopyRgn(p->rgnSave, dst);
  DisposeRgn(p->rgnSave);
  p->rgnSave = nullptr;
}

// ---- rectangles and points --------------------------------------------------------------------

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}
void ZMKSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  SetRect(r, left, top, right, bottom);
}

// The edges are limited one by one, so a rectangle pushed against the 16-bit limit gets narrower:
// a right edge of 32760 moved by 20 stops at 32767 while the left edge moves the full 20.
void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
  if (r == nullptr) return;
  r->left = Sat16(int32_t(r->left) + dh);
  r->right = Sat16(int32_t(r->right) + dh);
  r->top = Sat16(int32_t(r->top) + dv);
  r->bottom = Sat16(int32_t(r->bottom) + dv);
}
void ZMKOffsetRect(Rect* r, int16_t dh, int16_t dv) { OffsetRect(r, dh, dv); }

void InsetRect(Rect* r, int16_t dh, int16_t dv) {
  if (r == nullptr) return;
  *r = InsetBy(*r, dh, dv);
  // An inset that uses up the rectangle gives the zero rectangle rather than one with reversed
  // edges.
  if (EmptyRect(r)) *r = Rect{0, 0, 0, 0};
}

bool SectRect(const Rect* a, const Rect* b, Rect* dst) {
  if (a == nullptr || b == nullptr) return false;
  // The overlap is computed into a local first, so dst may be the same rectangle as a or b.
  // Rectangles that only share an edge do not meet and give the zero rectangle.
  Rect s{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
         std::min(a->right, b->right)};
  bool meet = !EmptyRect(a) && !EmptyRect(b) && !EmptyRect(&s);
  if (dst) *dst = meet ? s : Rect{0, 0, 0, 0};
  return meet;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
  if (a == nullptr || b == nullptr || dst == nullptr) return;
  // An empty rectangle adds nothing to the union. Without this test one at 0, 0 would stretch the
  // result to the origin.
  if (EmptyRect(a)) {
    *dst = *b;
    return;
  }
  if (EmptyRect(b)) {
    *dst = *a;
    return;
  }
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}

bool PtInRect(Point pt, const Rect* r) {
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so two
  // rectangles side by side don't both claim a point on their common edge.
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}
bool ZMKPtInRect(Point pt, const Rect* r) { return PtInRect(pt, r); }

bool EqualRect(const Rect* a, const Rect* b) {
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
         a->right == b->right;
}
bool ZMKEqualRect(const Rect* a, const Rect* b) { return EqualRect(a, b); }

bool EmptyRect(const Rect* r) { return r == nullptr || r->bottom <= r->top || r->right <= r->left; }

void Pt2Rect(Point a, Point b, Rect* dst) {
  if (dst) *dst = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

void SetPt(Point* pt, int16_t h, int16_t v) {
  if (pt) *pt = Point{v, h};
}
bool EqualPt(Point a, Point b) { return a.h == b.h && a.v == b.v; }
void AddPt(Point src, Point* dst) {
  if (dst) *dst = Point{Sat16(int32_t(dst->v) + src.v), Sat16(int32_t(dst->h) + src.h)};
}
void SubPt(Point src, Point* dst) {
  if (dst) *dst = Point{Sat16(int32_t(dst->v) - src.v), Sat16(int32_t(dst->h) - src.h)};
}

void PtToAngle(const Rect* r, Point pt, int16_t* angle) {
  if (r == nullptr || angle == nullptr) return;
  // Distances are divided by the width and height, so a corner lies at 45 degrees whatever the
  // proportions: the top-right corner of a 200 by 100 rectangle gives 0.5 and -0.5, hence 45. The
  // lower limit of 1 avoids a division by zero.
  double w = std::max(1, int32_t(r->right) - r->left), h = std::max(1, int32_t(r->bottom) - r->top);
  double dx = (pt.h - (double(r->left) + r->right) / 2.0) / w;
  double dy = (pt.v - (double(r->top) + r->bottom) / 2.0) / h;
  if (dx == 0 && dy == 0) {
    *angle = 0;
    return;
  }
  // Zero degrees points up and angles grow clockwise. atan2 returns -180 to 180, so the steps
  // below bring a point straight left from -90 to 270.
  double deg = std::atan2(dx, -dy) * 180.0 / M_PI;
  int32_t a = int32_t(std::lround(deg));
  a = ((a % 360) + 360) % 360;
  *angle = int16_t(a);
}

void MapPt(Point* pt, const Rect* s, const Rect* d) {
  if (pt == nullptr || s == nullptr || d == nullptr) return;
  int32_t sw = int32_t(s->right) - s->left, sh = int32_t(s->bottom) - s->top;
  int32_t dw = int32_t(d->right) - d->left, dh = int32_t(d->bottom) - d->top;
  // A source rectangle without width or height has no scale, so the point is left as it was.
  if (sw == 0 || sh == 0) return;
  pt->h = Sat16(d->left + (int32_t(pt->h) - s->left) * dw / sw);
  pt->v = Sat16(d->top + (int32_t(pt->v) - s->top) * dh / sh);
}

void MapRect(Rect* r, const Rect* s, const Rect* d) {
  if (r == nullptr) return;
  Point tl{r->top, r->left}, br{r->bottom, r->right};
  MapPt(&tl, s, d);
  MapPt(&br, s, d);
  *r = Rect{tl.v, tl.h, br.v, br.h};
}

// ---- colours ----------------------------------------------------------------------------------

void RGBForeColor(const RGBColor* c) {
  if (qd.thePort && c) qd.thePort->rgbFgColor = *c;
}
void RGBBackColor(const RGBColor* c) {
  if (qd.thePort && c) qd.thePort->rgbBkColor = *c;
}
void GetForeColor(RGBColor* c) {
  if (c) *c = qd.thePort ? qd.thePort->rgbFgColor : RGBColor{0, 0, 0};
}
void GetBackColor(RGBColor* c) {
  if (c) *c = qd.thePort ? qd.thePort->rgbBkColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

namespace {
RGBColor ConstantColor(int32_t color) {
  switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xFFFF, 0, 0};
    case greenColor: return {0, 0xFFFF, 0};
    case blueColor: return {0, 0, 0xFFFF};
    case cyanColor: return {0, 0xFFFF, 0xFFFF};
    case magentaColor: return {0xFFFF, 0, 0xFFFF};
    case yellowColor: return {0xFFFF, 0xFFFF, 0};
    default: return {0, 0, 0};
  }
}
}  // namespace

void ForeColor(int32_t color) {
  if (qd.thePort == nullptr) return;
  qd.thePort->fgColor = color;
  // Both forms are stored, but the painting routines in this code read the RGB one. A later
  // RGBForeColor changes that one and leaves the constant behind.
  qd.thePort->rgbFgColor = ConstantColor(color);
}
void BackColor(int32_t color) {
  if (qd.thePort == nullptr) return;
  qd.thePort->bkColor = color;
  qd.thePort->rgbBkColor = ConstantColor(color);
}

// A fixed table of colours by number, the same on each call. Numbers outside 0 to 23 give black.
RGBColor ZmkColor(int16_t index) {
  auto grey = [](uint16_t v) { return RGBColor{v, v, v}; };
  switch (index) {
    case 0: return grey(0xFFFF);
    case 1: return grey(0);
    case 2: return grey(0xC0C0);  // an inactive window's title bar
    case 3: return grey(0x8080);  // and its title
    case 4: return {0, 0, 0xFFFF};
    case 5: return {0, 0xFFFF, 0xFFFF};
    case 6: return {0xFFFF, 0, 0xFFFF};
    case 7: return {0xFFFF, 0xFFFF, 0};
    case 8: return grey(0x7373);
    case 9: return grey(0x4040);
    case 10: return grey(0xE0E0);
    case 11: return grey(0xC0C0);
    case 12: return {0, 0x6666, 0xCCCC};
    case 13: return grey(0xD4D4);
    case 14: return grey(0x6060);
    case 15: return grey(0);
    case 16: return grey(0x2020);
    case 17: return grey(0xFFFF);
    case 18: return grey(0);
    case 19: return grey(0x8080);
    case 20: return {0, 0, 0x8080};
    case 21: return {0xFFFF, 0xFFFF, 0xE1E1};
    case 22: return grey(0xA0A0);
    case 23: return {0, 0x8080, 0x8080};
    default: return grey(0);
  }
}


// ---- palette entries -----------------------------------------------------------------------------

namespace {
// The flags tell entries that were replaced from those that still follow the shared palette. A
// colour alone could not, since black is a valid replacement.
struct AnimatedEntries {
  RGBColor colour[256];
  bool set[256] = {};
};
AnimatedEntries& Animated() {
  static AnimatedEntries a;
  return a;
}
}  // namespace

RGBColor AnimatedEntryColor(int16_t index) {
  RGBColor c{0, 0, 0};
  if (index < 0 || index > 255) return c;
  if (Animated().set[index]) return Animated().colour[index];
  Index2Color(index, &c);
  return c;
}

void PmForeColor(int16_t index) {
  if (qd.thePort == nullptr || index < 0 || index > 255) return;
  const RGBColor c = AnimatedEntryColor(index);
  RGBForeColor(&c);
}

void AnimateEntry(void*, int16_t index, const RGBColor* rgb) {
  if (rgb == nullptr || index < 0 || index > 255) return;
  // Changes what later calls to PmForeColor and AnimatedEntryColor return. Pixels already drawn
  // stay the same, and so does the table that 8-bit maps are read through.
  Animated().colour[index] = *rgb;
  Animated().set[index] = true;
}

void ResetAnimatedEntries() { Animated() = AnimatedEntries{}; }

void GetIndPattern(Pattern* pat, int16_t patListID, int16_t index) {
  if (pat == nullptr || index < 1) return;
  Handle h = GetResource(FourCC("PAT#"), patListID);
  if (h == nullptr || *h == nullptr) return;
  const Size size = GetHandleSize(h);
  if (size < 2) return;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*h);
  // The resource starts with a little-endian count followed by 8 bytes for each pattern, and
  // numbering starts at 1. Pattern 3 lies at bytes 18 to 25 and so needs at least 26 bytes.
  const int32_t count = int16_t(bytes[0] | (bytes[1] << 8));
  // Checks the count and the real size separately, because a damaged count could point past the
  // end. In each refused case the caller's pattern keeps its contents.
  if (index > count || 2 + size_t(index) * 8 > size_t(size)) return;
  std::memcpy(pat->pat, bytes + 2 + size_t(index - 1) * 8, 8);
}

// ---- pen ---------------------------------------------------------------------------------------

void PenNormal() {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  p->pnSize = Point{1, 1};
  p->pnMode = patCopy;
  p->pnPat = qd.black;
}
void PenSize(int16_t width, int16_t height) {
  if (qd.thePort) qd.thePort->pnSize = Point{height, width};
}
void PenMode(int16_t mode) {
  if (qd.thePort) qd.thePort->pnMode = mode;
}
void PenPat(const Pattern* pat) {
  if (qd.thePort && pat) qd.thePort->pnPat = *pat;
}
void BackPat(const Pattern* pat) {
  if (qd.thePort && pat) qd.thePort->bkPat = *pat;
}
void HidePen() {
  // A count and not a switch: two calls to HidePen need two to ShowPen before the pen draws again.
  if (qd.thePort) --qd.thePort->pnVis;
}
void ShowPen() {
  if (qd.thePort) ++qd.thePort->pnVis;
}
void GetPenState(PenState* s) {
  if (qd.thePort && s) *s = PenState{qd.thePort->pnLoc, qd.thePort->pnSize, qd.thePort->pnMode, qd.thePort->pnPat};
}
void SetPenState(const PenState* s) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || s == nullptr) return;
  p->pnLoc = s->pnLoc;
  p->pnSize = s->pnSize;
  p->pnMode = s->pnMode;
  p->pnPat = s->pnPat;
}
void GetPen(Point* pt) {
  if (qd.thePort && pt) *pt = qd.thePort->pnLoc;
}
void MoveTo(int16_t h, int16_t v) {
  if (qd.thePort) qd.thePort->pnLoc = Point{v, h};
}
void Move(int16_t dh, int16_t dv) {
  GrafPtr p = qd.thePort;
  if (p) p->pnLoc = Point{Sat16(int32_t(p->pnLoc.v) + dv), Sat16(int32_t(p->pnLoc.h) + dh)};
}

namespace {
// The pixels a pen of pw x ph stamps along a line: Bresenham over the pen's top-left corner.
RgnData LineShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t pw, int32_t ph) {
  const int32_t top = std::min(y0, y1);
  // One list of spans for each row the pen touches: the rows between the two ends plus the pen's
  // height.
  std::vector<std::vector<int32_t>> rows(size_t(std::abs(y1 - y0) + ph));
  int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy, x = x0, y = y0;
  for (;;) {
    for (int32_t k = 0; k < ph; ++k) {
      std::vector<int32_t>& row = rows[size_t(y - top + k)];
      // The list ends with the left and right edge of the last span. A stamp that touches or
      // overlaps it widens it instead of adding another, so a flat line from 0 to 4 with a
      // one-pixel pen ends as the single span 0 to 5.
      if (!row.empty() && row.back() >= x && row[row.size() - 2] <= x + pw) {
        row[row.size() - 2] = std::min(row[row.size() - 2], x);
        row.back() = std::max(row.back(), x + pw);
      } else {
        row.push_back(x);
        row.push_back(x + pw);
      }
    }
    // Tested after the stamp, so the end point is drawn too and a line of zero length leaves one
    // stamp of the pen.
    if (x == x1 && y == y1) break;
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return FromRows(top, rows);
}

// The pen's line painted straight into the pixels, the same pixels PaintWithPen paints for the
// line's region: each stamp of the pen clipped to the port's rectangle, each pixel written as
// PaintShape writes it. Lines drawn one after another are the bulk of every toolpath and
// wireframe redraw, and building a region per line costs a hundred times the pixels. False
// (nothing done) where the region path is needed: a clip that is not one rectangle, an unknown
// pen mode, or an XOR pen that stamps a pixel more than once.
bool StampLine(GrafPtr p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t pw, int32_t ph) {
  const int16_t mode = PenDrawMode(p->pnMode);
  if (mode < 0) return false;
  const bool invertPat = mode >= notPatCopy && mode <= notPatBic;
  const int16_t base = int16_t(invertPat ? mode - 4 : mode);
  // Neighbouring stamps of a larger pen overlap. With exclusive or the shared pixels would be
  // flipped twice and show as holes, so the line has to be merged into one region first.
  if (base == patXor && (pw != 1 || ph != 1)) return false;
  Rect clip;
  if (!PortClipRect(p, &clip)) return false;
  const PixTarget t = TargetOf(p->pixMapRec);
  // True means the line is finished, including the cases where no pixel can be drawn. False would
  // make StdLine build a region just to draw nothing.
  if (!t.valid()) return true;
  const int32_t left = std::max<int32_t>(clip.left, t.bounds.left);
  const int32_t top = std::max<int32_t>(clip.top, t.bounds.top);
  const int32_t right = std::min<int32_t>(clip.right, int32_t(t.bounds.left) + t.width);
  const int32_t bottom = std::min<int32_t>(clip.bottom, int32_t(t.bounds.top) + t.height);
  if (right <= left || bottom <= top) return true;
  // Wholly outside: nothing to stamp.
  if (std::max(x0, x1) + pw <= left || std::min(x0, x1) >= right || std::max(y0, y1) + ph <= top ||
      std::min(y0, y1) >= bottom)
    return true;
  const Pattern& pat = p->pnPat;
  bool solid = true;
  for (uint8_t row : pat.pat) solid = solid && row == 0xFF;
  const uint32_t fg = ToRGB24(p->rgbFgColor), bg = ToRGB24(p->rgbBkColor);
  const bool fill32 = t.depth == 32 && base == patCopy && solid && !invertPat;
  // Takes pixel indexes that are already inside the map. The shortcut writes a word directly; the
  // rest goes through the same pattern routine as PaintShape, so both paths give the same picture.
  auto paint = [&](int32_t px, int32_t py) {
    if (fill32) {
      uint32_t* row = reinterpret_cast<uint32_t*>(t.base + size_t(py) * size_t(t.stride));
      row[px] = fg;
      return;
    }
    const bool bit = ((pat.pat[py & 7] >> (7 - (px & 7))) & 1) != 0;
    PaintPatternBit(t, px, py, base, invertPat ? !bit : bit, fg, bg);
  };
  const int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy, x = x0, y = y0;
  for (;;) {
    // Each stamp is cut to the clip on its own, while the walk still goes over the whole line.
    // Shortening the line first could change its steps and shift pixels inside the clip.
    const int32_t ya = std::max(y, top), yb = std::min(y + ph, bottom);
    const int32_t xa = std::max(x, left), xb = std::min(x + pw, right);
    for (int32_t yy = ya; yy < yb; ++yy)
      for (int32_t xx = xa; xx < xb; ++xx) paint(xx - t.bounds.left, yy - t.bounds.top);
    if (x == x1 && y == y1) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return true;
}

QDProcs* PortProcs() {
  GrafPtr p = qd.thePort;
  return p ? p->grafProcs : nullptr;
}

// Appends a point to the polygon being recorded, growing its bounding box.
void AddPolyPoint(PolyHandle poly, Point pt) {
  const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
  SetHandleSize(reinterpret_cast<Handle>(poly), size + Size(sizeof(Point)));
  // SetHandleSize gives no result here, so the size is read back. If it did not grow, the point is
  // dropped and the polygon keeps its earlier points and box.
  if (GetHandleSize(reinterpret_cast<Handle>(poly)) != size + Size(sizeof(Point))) return;
  // Read after the resize, because growing a handle can move its block.
  char* base = reinterpret_cast<char*>(*poly);
  std::memcpy(base + size, &pt, sizeof pt);
  Polygon& rec = **poly;
  rec.polySize = int16_t(size + Size(sizeof(Point)));
  Rect& b = rec.polyBBox;
  // For the first point the box is set to that point. Joining it with the zeroed box would pull
  // the polygon's bounds to 0, 0.
  if (size == Size(sizeof(Polygon))) {
    b = Rect{pt.v, pt.h, pt.v, pt.h};
  } else {
    b.top = std::min(b.top, pt.v);
    b.left = std::min(b.left, pt.h);
    b.bottom = std::max(b.bottom, pt.v);
    b.right = std::max(b.right, pt.h);
  }
}
}  // namespace

void LineTo(int16_t h, int16_t v) {
  if (QDProcs* pr = PortProcs(); pr && pr->lineProc) pr->lineProc(Point{v, h});
  else StdLine(Point{v, h});
}

void StdLine(Point newPt) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return;
  const int32_t x0 = p->pnLoc.h, y0 = p->pnLoc.v, x1 = newPt.h, y1 = newPt.v;
  if (p->polySave) {
    // The starting pen position is recorded together with the first line, so a polygon begun by
    // MoveTo and three LineTo calls holds four points.
    if (PolyPointCount(p->polySave) == 0) AddPolyPoint(p->polySave, p->pnLoc);
    AddPolyPoint(p->polySave, newPt);
  }
  // The pen moves even when nothing is drawn, so hidden and recorded lines still continue from the
  // right place. The start was saved above for that reason.
  p->pnLoc = newPt;
  const int32_t pw = p->pnSize.h, ph = p->pnSize.v;
  if (!PenShows(p) || pw <= 0 || ph <= 0) return;
  // The direct path handles the usual case; when it declines, it has drawn nothing and the region
  // path draws the full line.
  if (StampLine(p, x0, y0, x1, y1, pw, ph)) return;
  PaintWithPen(LineShape(x0, y0, x1, y1, pw, ph));
}
void ZMKLineTo(int16_t h, int16_t v) { LineTo(h, v); }
void Line(int16_t dh, int16_t dv) {
  GrafPtr p = qd.thePort;
  if (p) LineTo(Sat16(int32_t(p->pnLoc.h) + dh), Sat16(int32_t(p->pnLoc.v) + dv));
}

// ---- shapes -----------------------------------------------------------------------------------

namespace {
RgnData RectShape(const Rect* r) { return r ? FromRect(*r) : RgnData{}; }

// The inner edge of a frame: the shape inset by the pen; a shape thinner than twice the pen is
// filled entirely.
Rect PenInset(const Rect& r) {
  // Uses the current port's pen size. The width is taken from h and the height from v, so a pen
  // wider than high gives thicker sides than top and bottom.
  GrafPtr p = qd.thePort;
  return InsetBy(r, p ? p->pnSize.h : 1, p ? p->pnSize.v : 1);
}

// Paint, erase, invert or fill of a shape; fill takes the port's fill pattern.
void ShapeVerb(int16_t verb, const RgnData& shape) {
  GrafPtr p = qd.thePort;
  switch (verb) {
    case kPaint: PaintWithPen(shape); break;
    case kErase: EraseShape(shape); break;
    case kInvert: InvertShape(shape); break;
    case kFill:
      if (p) FillShape(shape, &p->fillPat);
      break;
    default: break;
  }
}

// A procedure in the port replaces the standard drawing entirely. The Std routines don't come back
// through here, so a procedure may call one of them without looping. The other verbs below follow
// the same scheme.
void RectVerb(int16_t verb, const Rect* r) {
  if (QDProcs* pr = PortProcs(); pr && pr->rectProc) pr->rectProc(verb, r);
  else StdRect(verb, r);
}
void OvalVerb(int16_t verb, const Rect* r) {
  if (QDProcs* pr = PortProcs(); pr && pr->ovalProc) pr->ovalProc(verb, r);
  else StdOval(verb, r);
}
void RRectVerb(int16_t verb, const Rect* r, int16_t ow, int16_t oh) {
  if (QDProcs* pr = PortProcs(); pr && pr->rRectProc) pr->rRectProc(verb, r, ow, oh);
  else StdRRect(verb, r, ow, oh);
}
void RgnVerb(int16_t verb, RgnHandle rgn) {
  if (QDProcs* pr = PortProcs(); pr && pr->rgnProc) pr->rgnProc(verb, rgn);
  else StdRgn(verb, rgn);
}
void PolyVerb(int16_t verb, PolyHandle poly) {
  if (QDProcs* pr = PortProcs(); pr && pr->polyProc) pr->polyProc(verb, poly);
  else StdPoly(verb, poly);
}
void SetFillPat(const Pattern* pat) {
  if (qd.thePort && pat) qd.thePort->fillPat = *pat;
}

// The inside of a closed polygon by the even-odd rule: the pixels whose centres lie inside.
RgnData PolyInside(PolyHandle poly) {
  const int32_t n = PolyPointCount(poly);
  // Fewer than three points enclose no area, so the result is an empty shape.
  if (n < 3) return {};
  std::vector<Point> pts(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pts[size_t(i)] = PolyPointAt(poly, i);
  int32_t top = pts[0].v, bottom = pts[0].v;
  for (const Point& q : pts) top = std::min<int32_t>(top, q.v), bottom = std::max<int32_t>(bottom, q.v);
  std::vector<std::vector<int32_t>> rows(size_t(bottom - top));
  for (int32_t y = top; y < bottom; ++y) {
    const double yc = y + 0.5;
    std::vector<double> xs;
    for (int32_t i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, which closes a polygon whose caller left it
      // open.
      const Point a = pts[size_t(i)], b = pts[size_t((i + 1) % n)];
      // An edge counts when its ends lie on different sides of the row's middle line. That skips
      // horizontal edges, so the division below can't be by zero, and gives an even number of
      // crossings per row.
      if ((a.v <= yc) == (b.v <= yc)) continue;
      xs.push_back(a.h + (yc - a.v) * double(b.h - a.h) / double(b.v - a.v));
    }
    std::sort(xs.begin(), xs.end());
    std::vector<int32_t>& row = rows[size_t(y - top)];
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // A pixel is inside when its centre, at x + 0.5, lies between two crossings. Crossings at
      // 2.0 and 5.0 give 2 and 5, so pixels 2, 3 and 4 are filled and a neighbour starting at 5.0
      // takes the next one.
      const int32_t l = int32_t(std::ceil(xs[k] - 0.5)), r = int32_t(std::ceil(xs[k + 1] - 0.5));
      if (r > l) row.push_back(l), row.push_back(r);
    }
  }
  return FromRows(top, rows);
}
}  // namespace

void StdRect(int16_t verb, const Rect* r) {
  if (r == nullptr) return;
  if (verb == kFrame) {
    if (EmptyRect(r)) return;
    FrameShape(FromRect(*r), FromRect(PenInset(*r)));
    return;
  }
  ShapeVerb(verb, RectShape(r));
}

void StdOval(int16_t verb, const Rect* r) {
  if (r == nullptr) return;
  if (verb == kFrame) {
    if (EmptyRect(r)) return;
    FrameShape(Oval(*r), Oval(PenInset(*r)));
    return;
  }
  ShapeVerb(verb, Oval(*r));
}

void StdRRect(int16_t verb, const Rect* r, int16_t ow, int16_t oh) {
  if (r == nullptr) return;
  if (verb == kFrame) {
    if (EmptyRect(r)) return;
    GrafPtr p = qd.thePort;
    int32_t pw = p ? p->pnSize.h : 1, ph = p ? p->pnSize.v : 1;
    // The inner corners lose the pen's thickness on both sides, so the band keeps its width around
    // the bend.
    FrameShape(RoundRect(*r, ow, oh), RoundRect(PenInset(*r), ow - 2 * pw, oh - 2 * ph));
    return;
  }
  ShapeVerb(verb, RoundRect(*r, ow, oh));
}

void StdRgn(int16_t verb, RgnHandle rgn) {
  RgnData shape = Decode(rgn);
  if (verb == kFrame) {
    GrafPtr p = qd.thePort;
    FrameShape(shape, Inset(shape, p ? p->pnSize.h : 1, p ? p->pnSize.v : 1));
    return;
  }
  ShapeVerb(verb, shape);
}

void StdPoly(int16_t verb, PolyHandle poly) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || PolyPointCount(poly) == 0) return;
  if (verb != kFrame) {
    ShapeVerb(verb, PolyInside(poly));
    return;
  }
  // The recorded lines, one after the other, painted as one shape so that a pixel two lines
  // share is changed once.
  const int32_t n = PolyPointCount(poly), pw = p->pnSize.h, ph = p->pnSize.v;
  if (pw <= 0 || ph <= 0) return;
  RgnData lines;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const Point a = PolyPointAt(poly, i), b = PolyPointAt(poly, i + 1);
    // Corners where two lines meet lie in both shapes. The union makes them count once, which
    // matters for an exclusive-or pen.
    lines = Combine(lines, LineShape(a.h, a.v, b.h, b.v, pw, ph), RgnOp::Union);
  }
  // A single point has no line to draw, so it is stamped as a line of zero length.
  if (n == 1) lines = LineShape(PolyPointAt(poly, 0).h, PolyPointAt(poly, 0).v, PolyPointAt(poly, 0).h,
                                PolyPointAt(poly, 0).v, pw, ph);
  PaintWithPen(lines);
}

void EraseRect(const Rect* r) { RectVerb(kErase, r); }
void PaintRect(const Rect* r) { RectVerb(kPaint, r); }
void FillRect(const Rect* r, const Pattern* pat) {
  if (pat == nullptr) return;
  // The drawing procedures receive a verb and a shape but no pattern. The pattern travels in the
  // port's fillPat, so it has to be stored before the verb runs; the other Fill calls do the same.
  SetFillPat(pat);
  RectVerb(kFill, r);
}
void ZMKFillRect(const Rect* r, const Pattern* pat) { FillRect(r, pat); }
void FrameRect(const Rect* r) { RectVerb(kFrame, r); }
void ZMKFrameRect(const Rect* r) { FrameRect(r); }
void InvertRect(const Rect* r) { RectVerb(kInvert, r); }

uint8_t LMGetHiliteMode() { return gHiliteMode; }
void LMSetHiliteMode(uint8_t mode) { gHiliteMode = mode; }
void LMGetHiliteRGB(RGBColor* c) {
  if (c) *c = gHiliteRGB;
}
void LMSetHiliteRGB(const RGBColor* c) {
  if (c) gHiliteRGB = *c;
}
void HiliteColor(const RGBColor* c) {
  if (qd.thePort && c) qd.thePort->rgbHiliteColor = *c;
}
void GetHiliteColor(RGBColor* c) {
  if (c) *c = qd.thePort ? qd.thePort->rgbHiliteColor : gHiliteRGB;
}

void EraseOval(const Rect* r) { OvalVerb(kErase, r); }
void PaintOval(const Rect* r) { OvalVerb(kPaint, r); }
void FillOval(const Rect* r, const Pattern* pat) {
  if (pat == nullptr) return;
  SetFillPat(pat);
  OvalVerb(kFill, r);
}
void InvertOval(const Rect* r) { OvalVerb(kInvert, r); }
void FrameOval(const Rect* r) { OvalVerb(kFrame, r); }

void EraseRoundRect(const Rect* r, int16_t ow, int16_t oh) { RRectVerb(kErase, r, ow, oh); }
void PaintRoundRect(const Rect* r, int16_t ow, int16_t oh) { RRectVerb(kPaint, r, ow, oh); }
void FillRoundRect(const Rect* r, int16_t ow, int16_t oh, const Pattern* pat) {
  if (pat == nullptr) return;
  SetFillPat(pat);
  RRectVerb(kFill, r, ow, oh);
}
void InvertRoundRect(const Rect* r, int16_t ow, int16_t oh) { RRectVerb(kInvert, r, ow, oh); }
void FrameRoundRect(const Rect* r, int16_t ow, int16_t oh) { RRectVerb(kFrame, r, ow, oh); }

void EraseRgn(RgnHandle rgn) { RgnVerb(kErase, rgn); }
void PaintRgn(RgnHandle rgn) { RgnVerb(kPaint, rgn); }
void ZMKPaintRgn(RgnHandle rgn) { PaintRgn(rgn); }
void FillRgn(RgnHandle rgn, const Pattern* pat) {
  if (pat == nullptr) return;
  SetFillPat(pat);
  RgnVerb(kFill, rgn);
}
void InvertRgn(RgnHandle rgn) { RgnVerb(kInvert, rgn); }
void FrameRgn(RgnHandle rgn) { RgnVerb(kFrame, rgn); }
void ZMKFrameRgn(RgnHandle rgn) { FrameRgn(rgn); }

// ---- polygons ---------------------------------------------------------------------------------

PolyHandle OpenPoly() {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return nullptr;
  Handle h = NewHandleClear(Size(sizeof(Polygon)));
  if (h == nullptr) {
    SetError(memFullErr);
    return nullptr;
  }
  PolyHandle poly = reinterpret_cast<PolyHandle>(h);
  (**poly).polySize = int16_t(sizeof(Polygon));
  // Turns on recording: from now on StdLine adds points and the pen draws nothing. The caller has
  // the handle from the start and owns it; the port holds a borrowed pointer until ClosePoly.
  p->polySave = poly;
  return poly;
}

void ClosePoly() {
  if (qd.thePort) qd.thePort->polySave = nullptr;
}

void KillPoly(PolyHandle poly) {
  if (poly == nullptr) return;
  // Recording into this polygon must stop before the handle goes, or the next LineTo would append
  // to released memory. Only the current port is checked.
  if (qd.thePort && qd.thePort->polySave == poly) qd.thePort->polySave = nullptr;
  DisposeHandle(reinterpret_cast<Handle>(poly));
}

// Counts from the size of the handle instead of the polySize field, so it reflects what is really
// stored. A null or too small handle counts as no points, which lets the callers skip their own
// checks.
int32_t PolyPointCount(PolyHandle poly) {
  if (poly == nullptr || *poly == nullptr) return 0;
  const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
  if (size < Size(sizeof(Polygon))) return 0;
  return int32_t((size - Size(sizeof(Polygon))) / Size(sizeof(Point)));
}

Point PolyPointAt(PolyHandle poly, int32_t i) {
  Point pt{0, 0};
  // An index out of range gives 0, 0. A caller can't tell that from a real point there, so it
  // should loop up to PolyPointCount.
  if (i < 0 || i >= PolyPointCount(poly)) return pt;
  std::memcpy(&pt, reinterpret_cast<const char*>(*poly) + sizeof(Polygon) + size_t(i) * sizeof(Point), sizeof pt);
  return pt;
}

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
  const int32_t n = PolyPointCount(poly);
  if (n == 0) return;
  char* base = reinterpret_cast<char*>(*poly) + sizeof(Polygon);
  for (int32_t i = 0; i < n; ++i) {
    Point pt;
    std::memcpy(&pt, base + size_t(i) * sizeof(Point), sizeof pt);
    pt.h = Sat16(int32_t(pt.h) + dh);
    pt.v = Sat16(int32_t(pt.v) + dv);
    std::memcpy(base + size_t(i) * sizeof(Point), &pt, sizeof pt);
  }
  OffsetRect(&(**poly).polyBBox, dh, dv);
}

void FramePoly(PolyHandle poly) { PolyVerb(kFrame, poly); }
void PaintPoly(PolyHandle poly) { PolyVerb(kPaint, poly); }
void ErasePoly(PolyHandle poly) { PolyVerb(kErase, poly); }
void InvertPoly(PolyHandle poly) { PolyVerb(kInvert, poly); }
void FillPoly(PolyHandle poly, const Pattern* pat) {
  if (pat == nullptr) return;
  SetFillPat(pat);
  PolyVerb(kFill, poly);
}

void SetStdProcs(QDProcs* procs) {
  if (procs == nullptr) return;
  // Fills the record with the standard routines. A caller does this first, replaces the entries it
  // wants to handle, and then hangs the record on a port, so the rest keeps its normal behaviour.
  procs->textProc = &StdText;
  procs->lineProc = &StdLine;
  procs->rectProc = &StdRect;
  procs->rRectProc = &StdRRect;
  procs->ovalProc = &StdOval;
  procs->arcProc = &StdArc;
  procs->polyProc = &StdPoly;
  procs->rgnProc = &StdRgn;
  procs->bitsProc = &StdBits;
}

void OSKDrawArc(const Rect* r, Point start, Point end, bool counterClockwise) {
  if (QDProcs* pr = PortProcs(); pr && pr->arcProc) pr->arcProc(r, start, end, counterClockwise);
  else StdArc(r, start, end, counterClockwise);
}

namespace {

// Which pixels of an arc's oval frame the arc keeps: those whose centre's direction from the
// oval's centre lies within the sweep from the start's to the end's. Directions are angles on the
// screen with y turned up, so that counter-clockwise is the growing angle; pixel centres lie half
// a pixel into the pixel.
class ArcSweep {
 public:
  ArcSweep(const Rect& r, Point start, Point end, bool counterClockwise)
      : cx_((double(r.left) + double(r.right)) / 2.0),
        cy_((double(r.top) + double(r.bottom)) / 2.0),
        ccw_(counterClockwise) {
    a0_ = AngleOf(start.h + 0.5, start.v + 0.5);
    // Must follow the line above, because Along measures from a0_.
    sweep_ = Along(AngleOf(end.h + 0.5, end.v + 0.5));
  }
  // Equal start and end directions give a sweep of 0, which means the full oval and not an empty
  // arc.
  bool Keeps(int32_t x, int32_t y) const { return sweep_ == 0.0 || !(Along(AngleOf(x + 0.5, y + 0.5)) > sweep_); }

 private:
  // Screen coordinates grow downwards, so the vertical difference is negated to make angles grow
  // counter-clockwise.
  double AngleOf(double h, double v) const { return std::atan2(-(v - cy_), h - cx_); }
  // Measured from the start in the direction of travel, in [0, 2 pi); a sweep of 0 is the whole
  // oval.
  double Along(double a) const {
    constexpr double kTwoPi = 6.283185307179586;
    double d = ccw_ ? a - a0_ : a0_ - a;
    // fmod keeps the sign of its input, so negative results are lifted by a full turn. Going
    // counter-clockwise from 350 degrees, an angle of 10 first gives -340 and then 20.
    d = std::fmod(d, kTwoPi);
    if (d < 0) d += kTwoPi;
    return d;
  }
  double cx_, cy_;
  bool ccw_;
  double a0_ = 0.0, sweep_ = 0.0;
};

// The arc painted straight into the pixels, row by row, when the port clips to one rectangle: the
// rows of the oval less the pen's inset oval, the pixels the sweep keeps in runs, each run painted
// as the region path paints its spans. False (nothing drawn) when the region path must draw it.
bool PaintArcDirect(const Rect& r, const ArcSweep& sweep) {
  GrafPtr p = qd.thePort;
  if (!PenShows(p)) return true;  // the region path draws nothing either
  const int16_t mode = PenDrawMode(p->pnMode);
  Rect clip;
  // An unknown pen mode is also sent to the region path, which reports it as an error through
  // PaintWithPen.
  if (mode < 0 || !PortClipRect(p, &clip)) return false;
  const PixTarget t = TargetOf(p->pixMapRec);
  if (!t.valid()) return true;
  SpanPainter painter(t, p->pnPat, mode, ToRGB24(p->rgbFgColor), ToRGB24(p->rgbBkColor));
  painter.ClipTo(clip);
  const Rect inner = PenInset(r);
  const int32_t top = std::max<int32_t>(r.top, clip.top), bottom = std::min<int32_t>(r.bottom, clip.bottom);
  for (int32_t y = top; y < bottom; ++y) {
    int32_t ol, orr, il, ir;
    OvalRow(r, y - r.top, &ol, &orr);
    OvalRow(inner, y - inner.top, &il, &ir);
    // Setting both inner edges to the outer right edge leaves one full piece and one empty piece,
    // so rows above and below the hole are painted whole.
    if (ir <= il) il = ir = orr;  // no inner pixels on this row
    // The frame's row: [ol, orr) less [il, ir), at most two pieces.
    const int32_t pieces[2][2] = {{ol, std::min(orr, il)}, {std::max(ol, ir), orr}};
    for (const auto& piece : pieces) {
      // The smallest integer means that no run is open. Pixels the sweep keeps are gathered into
      // runs, so an arc cutting a row twice gives separate spans, and a run still open at the end
      // is painted after the loop.
      int32_t run = INT32_MIN;
      const int32_t from = std::max(piece[0], int32_t(clip.left)), to = std::min(piece[1], int32_t(clip.right));
      for (int32_t x = from; x < to; ++x) {
        if (sweep.Keeps(x, y)) {
          if (run == INT32_MIN) run = x;
        } else if (run != INT32_MIN) {
          painter.Span(y, run, x);
          run = INT32_MIN;
        }
      }
      if (run != INT32_MIN) painter.Span(y, run, to);
    }
  }
  return true;
}

}  // namespace

void StdArc(const Rect* r, Point start, Point end, bool counterClockwise) {
  if (r == nullptr || EmptyRect(r)) return;
  const ArcSweep sweep(*r, start, end, counterClockwise);
  if (PaintArcDirect(*r, sweep)) return;
  const RgnData ring = Combine(Oval(*r), Oval(PenInset(*r)), RgnOp::Diff);
  std::vector<std::vector<int32_t>> rows;
  int32_t top = 0;
  if (!ring.empty()) {
    top = ring.front().top;
    rows.resize(size_t(ring.back().bottom - top));
  }
  for (const Band& b : ring) {
    for (int32_t y = b.top; y < b.bottom; ++y) {
      for (size_t k = 0; k + 1 < b.xs.size(); k += 2) {
        for (int32_t x = b.xs[k]; x < b.xs[k + 1]; ++x) {
          if (!sweep.Keeps(x, y)) continue;
          // Each kept pixel goes in as its own one-pixel span from x to x + 1; FromRows then
          // builds the region that the pen paints in one go.
          rows[size_t(y - top)].push_back(x);
          rows[size_t(y - top)].push_back(x + 1);
        }
      }
    }
  }
  PaintWithPen(FromRows(top, rows));
}

void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
  GrafPtr p = qd.thePort;
  // Emptied before the checks, so an early return tells the caller that nothing needs redrawing.
  if (updateRgn) SetEmptyRgn(updateRgn);
  if (p == nullptr || r == nullptr || EmptyRect(r)) return;
  RgnData area = Combine(FromRect(*r), PortClip(p), RgnOp::Sect);
  // Pixels can move only from the clipped area into the clipped area. Scrolling a 100-wide
  // rectangle right by 10 fills columns 10 to 99; a shift of 100 or more leaves this empty, and
  // the whole area is erased.
  RgnData moved = Combine(Offset(area, dh, dv), area, RgnOp::Sect);
  PixTarget t = TargetOf(p->pixMapRec);
  if (t.valid() && !moved.empty()) {
    Rect dst = *r;
    OffsetRect(&dst, dh, dv);
    // Source and destination are the same map, so TransferPixels works from a copy. Without
    // colouring the port's colours don't tint the moved picture.
    TransferPixels(t, t, *r, dst, srcCopy, &moved, false, 0, 0, nullptr, nullptr);
  }
  // What the move did not fill is painted with the background pattern and handed back as the area
  // to redraw, columns 0 to 9 in the example above.
  RgnData uncovered = Combine(area, moved, RgnOp::Diff);
  PaintShape(p, uncovered, p->bkPat, patCopy, ToRGB24(p->rgbFgColor), ToRGB24(p->rgbBkColor));
  if (updateRgn) Encode(uncovered, updateRgn);
}

namespace {
bool PixelAt(int16_t h, int16_t v, PixTarget* t, int32_t* x, int32_t* y) {
  GrafPtr p = qd.thePort;
  if (p == nullptr) return false;
  *t = TargetOf(p->pixMapRec);
  *x = int32_t(h) - t->bounds.left;
  *y = int32_t(v) - t->bounds.top;
  return t->valid() && *x >= 0 && *y >= 0 && *x < t->width && *y < t->height;
}
}  // namespace

bool GetPixel(int16_t h, int16_t v) {
  PixTarget t;
  int32_t x, y;
  // True for a pixel of any colour except white; a place outside the map, or no port, gives false.
  return PixelAt(h, v, &t, &x, &y) && ReadRGB(t, x, y) != kWhite;
}

void GetCPixel(int16_t h, int16_t v, RGBColor* c) {
  if (c == nullptr) return;
  PixTarget t;
  int32_t x, y;
  *c = PixelAt(h, v, &t, &x, &y) ? FromRGB24(ReadRGB(t, x, y)) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void SetCPixel(int16_t h, int16_t v, const RGBColor* c) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || c == nullptr) return;
  // Drawn as a one-pixel shape so that the port's clip applies. The pen's mode, pattern and hide
  // count have no effect.
  PaintShape(p, FromRect(h, v, int32_t(h) + 1, int32_t(v) + 1), qd.black, patCopy, ToRGB24(*c), kWhite);
}

// ---- bit transfer -----------------------------------------------------------------------------

namespace {
// The current port's clip when dst is its pixels (null otherwise), kept in `storage`.
const RgnData* DestClip(const PixTarget& dst, const RgnData* mask, RgnData& storage) {
  GrafPtr p = qd.thePort;
  // The destination counts as the current port's when the pixel addresses are equal. The port's
  // clip then applies; for other destinations just the caller's mask does, and without a mask the
  // limit is the map's own bounds.
  bool own = p && p->pixMapRec.baseAddr && reinterpret_cast<uint8_t*>(p->pixMapRec.baseAddr) == dst.base;
  if (!own && mask == nullptr) return nullptr;
  if (own) {
    storage = PortClip(p);
    if (mask) storage = Combine(storage, *mask, RgnOp::Sect);
  } else {
    storage = *mask;
  }
  return &storage;
}
}  // namespace

static void CopyBitsDirect(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
                           const Rect* dstRect, int16_t mode, RgnHandle maskRgn);

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
              int16_t mode, RgnHandle maskRgn) {
  // A copy into the current port's own pixels is a drawing of the port: it takes its procedure.
  GrafPtr port = qd.thePort;
  // Both forms of the port's bits are recognised: its portBits and its PixMap passed as a BitMap.
  // A caller that names another map with the same pixels goes straight to the copy.
  const bool intoPort = port && dstBits &&
                        (dstBits == &port->portBits || dstBits == reinterpret_cast<const BitMap*>(port->pixMapMaster));
  if (intoPort && port->grafProcs && port->grafProcs->bitsProc) {
    port->grafProcs->bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  CopyBitsDirect(srcBits, dstBits, srcRect, dstRect, mode, maskRgn);
}

// A plain copy tints the source with the current port's two colours. Black and white are set for
// the duration to keep the source's colours and put back afterwards; the current port is the one
// changed, even if the destination is elsewhere.
void CopyBitsAsIs(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* dstRect, RgnHandle maskRgn) {
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  CopyBits(srcBits, dstBits, srcRect, dstRect, srcCopy, maskRgn);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  GrafPtr port = qd.thePort;
  if (port == nullptr) return;
  // Calls the direct copy and not CopyBits. A port's own bitsProc may end in this routine, and
  // CopyBits would send it back to that procedure without end.
  CopyBitsDirect(srcBits, &port->portBits, srcRect, dstRect, mode, maskRgn);
}

static void CopyBitsDirect(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
                           const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
  PixTarget src, dst;
  if (srcRect == nullptr || dstRect == nullptr || !ResolveBits(srcBits, &src) || !ResolveBits(dstBits, &dst)) {
    SetError(paramErr);
    return;
  }
  SetError(noErr);
  RgnData maskData, storage;
  if (maskRgn) maskData = Decode(maskRgn);
  // storage lives in this function because the returned pointer may refer to it during the
  // transfer.
  const RgnData* clip = DestClip(dst, maskRgn ? &maskData : nullptr, storage);
  GrafPtr p = qd.thePort;
  uint32_t fg = p ? ToRGB24(p->rgbFgColor) : kBlack, bg = p ? ToRGB24(p->rgbBkColor) : kWhite;
  TransferPixels(src, dst, *srcRect, *dstRect, mode, clip, true, fg, bg, nullptr, nullptr);
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
  PixTarget src, mask, dst;
  if (srcRect == nullptr || maskRect == nullptr || dstRect == nullptr || !ResolveBits(srcBits, &src) ||
      !ResolveBits(maskBits, &mask) || !ResolveBits(dstBits, &dst)) {
    SetError(paramErr);
    return;
  }
  SetError(noErr);
  RgnData storage;
  const RgnData* clip = DestClip(dst, nullptr, storage);
  // The port's colours are not mixed in, and a white mask pixel keeps the destination. This path
  // does not go through the port's bitsProc.
  TransferPixels(src, dst, *srcRect, *dstRect, srcCopy, clip, false, kBlack, kWhite, &mask, maskRect);
}

// ---- text -------------------------------------------------------------------------------------

namespace {

// The toolbox's fixed font numbers and the families that stand for them; every other number
// below the registered range is the system font.
const char* FixedFamily(int16_t font) {
  switch (font) {
    case 2:   // New York
    case 20:  // Times
      return "DejaVu Serif";
    case 4:   // Monaco
    case 22:  // Courier
      return "DejaVu Sans Mono";
    default:  // 0 system, 1 application, 3 Geneva, 21 Helvetica
      return fontr::kSystemFamily;
  }
}

fontr::FontSpec SpecOf(GrafPtr p) {
  fontr::FontSpec spec;
  if (p == nullptr) return spec;
  // A registered name wins over the fixed numbers, so registered fonts need no entry in
  // FixedFamily.
  const char* registered = OSKRegisteredFontName(p->txFont);
  spec.family = registered ? registered : FixedFamily(p->txFont);
  spec.size = p->txSize > 0 ? p->txSize : 12;
  spec.bold = (p->txFace & bold) != 0;
  spec.italic = (p->txFace & italic) != 0;
  return spec;
}

// Text bytes are Windows-1252; a byte the code page leaves undefined keeps its own number.
const std::array<char16_t, 256>& Cp1252() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[size_t(i)] = char(i);
    const std::u16string wide = MultiByteToWideChar(1252, bytes);
    // If the conversion does not return one character per byte, positions no longer match, so the
    // byte's own number is used for the whole table.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = wide.size() == 256 ? wide[size_t(i)] : char16_t(i);
    return t;
  }();
  return table;
}

char32_t CodePointOf(uint8_t byte) { return char32_t(Cp1252()[byte]); }

// Condensed and extended faces take one pixel from or give one to every character.
int32_t FaceSpacing(GrafPtr p) {
  if (p == nullptr) return 0;
  return ((p->txFace & extend) ? 1 : 0) - ((p->txFace & condense) ? 1 : 0);
}

int32_t ByteWidth(const fontr::FontSpec& spec, int32_t spacing, uint8_t byte) {
  const int32_t advance = fontr::Advance(spec, CodePointOf(byte));
  // A character without an advance stays at zero, so an extended face doesn't give it width. For
  // the rest a condensed face can't push the width below zero.
  return advance > 0 ? std::max<int32_t>(0, advance + spacing) : 0;
}

// Adds up the same per-byte widths that TextInk uses to move its pen, so a measured text is as
// wide as the pen travels when it is drawn. Both have to change together.
int32_t BytesWidth(const uint8_t* text, int32_t count) {
  GrafPtr p = qd.thePort;
  const fontr::FontSpec spec = SpecOf(p);
  const int32_t spacing = FaceSpacing(p);
  int32_t width = 0;
  for (int32_t i = 0; i < count; ++i) width += ByteWidth(spec, spacing, text[i]);
  return width;
}

// The glyph ink of one run of text as a region, the pen at `h` on baseline `v`.
RgnData TextInk(const fontr::FontSpec& spec, int32_t spacing, bool underlined, const uint8_t* text,
                int32_t count, int32_t h, int32_t v, int32_t* width) {
  // Keyed by row and kept in order, because the highest and lowest rows are not known before the
  // glyphs have been read. Rows above the baseline have smaller numbers and may be negative.
  std::map<int32_t, std::vector<int32_t>> rows;
  int32_t x = h;
  for (int32_t i = 0; i < count; ++i) {
    const char32_t c = CodePointOf(text[i]);
    // A character without a glyph leaves no ink but still moves the pen by its width below.
    if (const fontr::Glyph* g = fontr::GlyphOf(spec, c)) {
      for (int32_t gy = 0; gy < g->height; ++gy) {
        std::vector<int32_t>& spans = rows[v - g->top + gy];
        // Runs of inked pixels in a glyph row become one span each; gx jumps to the end of a run,
        // so each pixel is looked at once or twice.
        for (int32_t gx = 0; gx < g->width;) {
          if (!g->Ink(gx, gy)) {
            ++gx;
            continue;
          }
          int32_t end = gx;
          while (end < g->width && g->Ink(end, gy)) ++end;
          spans.push_back(x + g->left + gx);
          spans.push_back(x + g->left + end);
          gx = end;
        }
      }
    }
    x += ByteWidth(spec, spacing, text[i]);
  }
  if (underlined && x > h) {
    // The line lies one row under the baseline and spans the whole advance, so it also runs
    // beneath spaces.
    std::vector<int32_t>& spans = rows[v + 1];
    spans.push_back(h);
    spans.push_back(x);
  }
  *width = x - h;
  if (rows.empty()) return {};
  const int32_t top = rows.begin()->first;
  std::vector<std::vector<int32_t>> list(size_t(rows.rbegin()->first - top + 1));
  for (auto& [row, spans] : rows) list[size_t(row - top)] = std::move(spans);
  return FromRows(top, list);
}

// Draws at the pen in the port's text mode and moves the pen past the text. Ink takes the
// foreground colour in mode 1 (or), the background colour in mode 3 (clear) and flips the
// pixels under it in mode 2 (exclusive or); mode 0 (copy) first erases the text's box to the
// background colour. Other modes draw as or.
void DrawBytes(const uint8_t* text, int32_t count) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || text == nullptr || count <= 0) return;
  const fontr::FontSpec spec = SpecOf(p);
  const int32_t h = p->pnLoc.h, v = p->pnLoc.v;
  int32_t width = 0;
  RgnData ink = TextInk(spec, FaceSpacing(p), (p->txFace & underline) != 0, text, count, h, v, &width);
  // The pen's visibility governs the ink alone. The position below moves in either case, so
  // measuring by drawing with a hidden pen works.
  if (PenShows(p)) {
    const uint32_t fg = ToRGB24(p->rgbFgColor), bg = ToRGB24(p->rgbBkColor);
    switch (p->txMode) {
      case srcCopy: {
        const fontr::Metrics m = fontr::FontMetrics(spec);
        // Background is passed for both colours, so the box is filled with it. It reaches from the
        // ascent to the descent over the width of the text, and the ink is then laid on top.
        PaintShape(p, FromRect(h, v - m.ascent, h + width, v + m.descent), qd.black, patCopy, bg, bg);
        PaintShape(p, ink, qd.black, patOr, fg, bg);
        break;
      }
      case srcXor: PaintShape(p, ink, qd.black, patXor, fg, bg); break;
      case srcBic: PaintShape(p, ink, qd.black, patBic, fg, bg); break;
      default: PaintShape(p, ink, qd.black, patOr, fg, bg); break;
    }
  }
  p->pnLoc.h = Sat16(h + width);
}

}  // namespace

void TextFont(int16_t font) {
  if (qd.thePort) qd.thePort->txFont = font;
}
const char* FontFamilyOf(int16_t font) {
  const char* registered = OSKRegisteredFontName(font);
  return registered ? registered : FixedFamily(font);
}
void TextSize(int16_t size) {
  if (qd.thePort) qd.thePort->txSize = size;
}
void TextFace(int16_t face) {
  if (qd.thePort) qd.thePort->txFace = uint8_t(face);
}
void TextMode(int16_t mode) {
  if (qd.thePort) qd.thePort->txMode = mode;
}

void GetFontInfo(FontInfo* info) {
  if (info == nullptr) return;
  GrafPtr p = qd.thePort;
  const fontr::Metrics m = fontr::FontMetrics(SpecOf(p));
  info->ascent = m.ascent;
  info->descent = m.descent;
  info->leading = m.leading;
  // Includes the extra pixel of an extended face or the missing one of a condensed face, so it
  // agrees with the widths that drawing uses.
  info->widMax = int16_t(std::max<int32_t>(0, m.widMax + FaceSpacing(p)));
}

int16_t CharWidth(int16_t ch) {
  const uint8_t byte = uint8_t(ch & 0xFF);
  return Sat16(BytesWidth(&byte, 1));
}
// The first byte holds the length and the text follows it, so up to 255 characters are measured
// and no terminator is needed.
int16_t StringWidth(ConstStr255Param s) { return s ? Sat16(BytesWidth(s + 1, s[0])) : 0; }
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  if (textBuf == nullptr || byteCount <= 0 || firstByte < 0) return 0;
  return Sat16(BytesWidth(static_cast<const uint8_t*>(textBuf) + firstByte, byteCount));
}
int16_t stringwidth(const char* s) {
  if (s == nullptr) return 0;
  // The length is limited to what a 16-bit count can hold, and the width is limited in the same
  // way on return.
  const size_t n = std::min<size_t>(std::strlen(s), 32767);
  return Sat16(BytesWidth(reinterpret_cast<const uint8_t*>(s), int32_t(n)));
}
namespace {
void TextVerb(int16_t byteCount, const void* text) {
  // Both points describe a scale of 1 to 1. A port's own textProc receives them, while StdText
  // ignores them.
  const Point unit{1, 1};
  if (QDProcs* pr = PortProcs(); pr && pr->textProc) pr->textProc(byteCount, text, unit, unit);
  else StdText(byteCount, text, unit, unit);
}
}  // namespace

void StdText(int16_t byteCount, const void* textBuf, Point, Point) {
  DrawBytes(static_cast<const uint8_t*>(textBuf), byteCount);
}
void DrawChar(int16_t ch) {
  const uint8_t byte = uint8_t(ch & 0xFF);
  TextVerb(1, &byte);
}
void DrawString(ConstStr255Param s) {
  if (s && s[0] > 0) TextVerb(s[0], s + 1);
}
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount) {
  // Checked here because the offset and count are applied to the caller's buffer unseen; the
  // routine can't know the buffer's length, so the caller must keep both inside it.
  if (textBuf == nullptr || byteCount <= 0 || firstByte < 0) return;
  TextVerb(byteCount, static_cast<const uint8_t*>(textBuf) + firstByte);
}

// Tells whether the bold face of the port's font looks the same as the plain one, by drawing both
// into regions and counting ink. True when bold has less than a quarter more: with 400 plain
// pixels, 480 gives 1920 < 2000 and is true, while 520 gives 2080 and is false. Text without ink,
// such as spaces, gives false.
bool BoldDrawsNoHeavier(const void* textBuf, int16_t byteCount) {
  GrafPtr p = qd.thePort;
  if (p == nullptr || textBuf == nullptr || byteCount <= 0) return false;
  // A port that draws its text by a procedure of its own (a printer's page) shows the font's
  // bold as that procedure does.
  if (QDProcs* procs = PortProcs(); procs && procs->textProc && procs->textProc != &StdText) return false;
  fontr::FontSpec plain = SpecOf(p);
  fontr::FontSpec heavy = plain;
  plain.bold = false;
  heavy.bold = true;
  const auto* text = static_cast<const uint8_t*>(textBuf);
  const int32_t spacing = FaceSpacing(p);
  const auto pixels = [&](const fontr::FontSpec& spec) {
    // Required by TextInk but not used here; the pixel count n is what matters. The underline is
    // switched off as well, since it would add equal ink to both and blur the difference.
    int32_t width = 0;
    int64_t n = 0;
    for (const Band& b : TextInk(spec, spacing, false, text, byteCount, 0, 0, &width))
      for (size_t i = 0; i + 1 < b.xs.size(); i += 2) n += int64_t(b.bottom - b.top) * (b.xs[i + 1] - b.xs[i]);
    return n;
  };
  // A bold of its own thickens every stem by a pixel or more: far above a quarter more ink.
  return 4 * pixels(heavy) < 5 * pixels(plain);
}

void NumToString(int32_t n, Str255 s) {
  if (s == nullptr) return;
  char text[16];
  // The longest value, -2147483648, takes 11 characters and fits the buffer. The result is a
  // length byte followed by the digits, without a terminating zero.
  const int len = std::snprintf(text, sizeof text, "%d", int(n));
  s[0] = uint8_t(len);
  std::memcpy(s + 1, text, size_t(len));
}
