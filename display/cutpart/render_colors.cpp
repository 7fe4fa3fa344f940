/*
 * Turns shade and palette values into pixels of the render port and keeps a depth array of the
 * same size. InitRenderColors fills five ramps in the shared pixel writer's table and chooses the
 * matching ramp descriptors, while SelectPixelWriter picks the function that stores a pixel from
 * the port's depth, the palette flag and the stipple flag. The depth array is separate state:
 * AllocScreenDepth leaves its contents undefined, so ClearScreenDepth has to run before depths are
 * compared.
 */
#include "display/cutpart/render_colors.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "display/geowindow/geo_ports.h"
#include "display/geowindow/render_ports.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"

namespace {

// The palette ramps lie end to end: 16 + 51 = 67, and so on up to 220 + 26 = 246.
constexpr RampDescriptor kPaletteRamps[5] = {
    {16, 16, 51}, {67, 67, 51}, {118, 118, 51}, {169, 169, 51}, {220, 220, 26}};
RampDescriptor gDirectRamps[5] = {
    {16, 0, 256}, {67, 256, 256}, {118, 512, 256}, {169, 768, 256}, {220, 1024, 256}};
const RampDescriptor* gActiveRamps = gDirectRamps;

// A COLORREF keeps red in its low byte, so 0xFF0000 is blue and 0x0000FF is red.
constexpr COLORREF kSlotColours[6] = {0x000000, 0xFAFAFA, 0xFF0000, 0x0000FF, 0x00FFFF, 0xFF5555};

constexpr uint8_t kStippleMasks[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
constexpr uint8_t kStipplePattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};

const TPt3d kLight{-0.23570226, 0.23570226, 0.94280941};

std::unique_ptr<int32_t[]> gScreenDepth;
int16_t gScreenDepthStride = 0;
int16_t gScreenDepthRows = 0;

uint8_t Red(COLORREF c) { return uint8_t(c & 0xFF); }
uint8_t Green(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
uint8_t Blue(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }
COLORREF MakeColorRef(int32_t r, int32_t g, int32_t b) {
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

// One component from its hue position t. Callers pass a hue in 0 to 1 shifted by at most a third,
// so a single wrap brings t back into range. With m1 = 0 and m2 = 1, t = 1/12 lies on the rising
// edge and gives 0.5.
double HlsComponent(double m1, double m2, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return m1 + (m2 - m1) * 6 * t;
  if (2 * t < 1) return m2;
  if (3 * t < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - t) * 6;
  return m1;
}

// Recovers the row number from the distance between the row pointer and the base. A zero stride
// would divide by zero, so the offset alone is used then.
int32_t StippleRow(uint8_t* rowPtr, int32_t stride, int32_t rowOffset, uint8_t* rowBase) {
  return stride ? int32_t((rowPtr - rowBase) / stride) + rowOffset : rowOffset;
}

uint32_t* Row32(uint8_t* rowPtr) { return reinterpret_cast<uint32_t*>(rowPtr); }

}  // namespace

void RGBToHLS(COLORREF colour, double* hue, double* saturation, double* lightness) {
  const double r = Red(colour) / 255.0;
  const double g = Green(colour) / 255.0;
  const double b = Blue(colour) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0;
  double s = 0;
  // Greys skip this block and keep hue and saturation 0, which also avoids dividing by a zero
  // spread.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx) {
      h = (g - b) / d;
    } else if (g == mx) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h /= 6;
    // Magenta (red and blue 255, green 0) gives -1, then -1/6, and wraps to about 0.833.
    if (h < 0) h += 1;
  }
  *hue = h;
  *saturation = s;
  *lightness = l;
}

// The argument order is hue, lightness, saturation, while RGBToHLS returns saturation before
// lightness. All three are doubles, so the compiler will not notice a swap.
COLORREF HLSToRGB(double hue, double lightness, double saturation) {
  if (saturation == 0) {
    const int32_t v = int32_t(lightness * 255);
    return MakeColorRef(v, v, v);
  }
  // m1 and m2 are the lowest and highest component values and average to the lightness: lightness
  // 0.5 with saturation 1 gives 0 and 1.
  const double m2 = lightness <= 0.5 ? lightness * (1 + saturation)
                                     : lightness + saturation - lightness * saturation;
  const double m1 = 2 * lightness - m2;
  return MakeColorRef(int32_t(255 * HlsComponent(m1, m2, hue + 1.0 / 3.0)),
                      int32_t(255 * HlsComponent(m1, m2, hue)),
                      int32_t(255 * HlsComponent(m1, m2, hue - 1.0 / 3.0)));
}

COSKFCHls::COSKFCHls(COLORREF colour) { RGBToHLS(colour, &hue_, &saturation_, &lightness_); }

COLORREF COSKFCHls::Colour() const { return HLSToRGB(hue_, lightness_, saturation_); }

// The row selects one bit and the column phase selects the pattern byte, which makes a
// checkerboard. In row 0, phase 0 gives 0x80 & 0x55 = 0 and phase 1 gives 0x80 & 0xAA, which is
// set.
bool StippleTest(int32_t row, int32_t columnPhase) {
  return (StippleMask(row) & StipplePattern(columnPhase)) != 0;
}
// The double remainder keeps negative indexes in the table: -1 becomes 7.
uint8_t StippleMask(int32_t i) { return kStippleMasks[((i % 8) + 8) % 8]; }
uint8_t StipplePattern(int32_t i) { return kStipplePattern[((i % 8) + 8) % 8]; }

void WriteShadePixel(const CPRPixelWriter& ctx, int32_t value, int32_t column, uint8_t* rowPtr,
                     int32_t, int32_t, uint8_t*, int32_t) {
  Row32(rowPtr)[column] = ctx.shadeTable[std::clamp(value, 0, 4095)];
}

void WritePalettePixel(const CPRPixelWriter& ctx, int32_t value, int32_t column, uint8_t* rowPtr,
                       int32_t, int32_t, uint8_t*, int32_t) {
  Row32(rowPtr)[column] = ctx.palettePixels[std::clamp(value, 0, 255)];
}

// Where the stipple test fails, the pixel keeps its old contents.
void WritePaletteStippledPixel(const CPRPixelWriter& ctx, int32_t value, int32_t column,
                               uint8_t* rowPtr, int32_t stride, int32_t rowOffset,
                               uint8_t* rowBase, int32_t phase) {
  if (StippleTest(StippleRow(rowPtr, stride, rowOffset, rowBase), phase))
    WritePalettePixel(ctx, value, column, rowPtr, stride, rowOffset, rowBase, phase);
}

void WriteShadeStippledPixel(const CPRPixelWriter& ctx, int32_t value, int32_t column,
                             uint8_t* rowPtr, int32_t stride, int32_t rowOffset,
                             uint8_t* rowBase, int32_t phase) {
  if (StippleTest(StippleRow(rowPtr, stride, rowOffset, rowBase), phase))
    WriteShadePixel(ctx, value, column, rowPtr, stride, rowOffset, rowBase, phase);
}

void WriteIndexPixel(const CPRPixelWriter&, int32_t value, int32_t column, uint8_t* rowPtr,
                     int32_t, int32_t, uint8_t*, int32_t) {
  // On an indexed port the value itself is the pixel, with no table lookup.
  rowPtr[column] = uint8_t(std::clamp(value, 0, 255));
}

void WriteIndexStippledPixel(const CPRPixelWriter& ctx, int32_t value, int32_t column,
                             uint8_t* rowPtr, int32_t stride, int32_t rowOffset,
                             uint8_t* rowBase, int32_t phase) {
  if (StippleTest(StippleRow(rowPtr, stride, rowOffset, rowBase), phase))
    WriteIndexPixel(ctx, value, column, rowPtr, stride, rowOffset, rowBase, phase);
}

void BuildRamp(CPRPixelWriter& ctx, COLORREF colour, int32_t first, int32_t count, bool linear) {
  // Only the latest ramp is remembered, so building two ramps in turn does the full work each
  // time.
  if (ctx.lastRamp.colour == colour && ctx.lastRamp.first == first && ctx.lastRamp.count == count)
    return;
  double h = 0;
  double s = 0;
  double l = 0;
  RGBToHLS(colour, &h, &s, &l);
  auto store = [&](int32_t index, int32_t r, int32_t g, int32_t b) {
    // Table entries hold red in the high byte, the reverse of a COLORREF. Indexes outside the
    // table are dropped, so a ramp running past its end is cut short.
    if (index >= 0 && index < 4096)
      ctx.shadeTable[index] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  };
  // Very short ramps are filled with the plain colour. This also keeps count - 1 from being zero
  // in the divisions below.
  if (count < 5) {
    for (int32_t i = 0; i < count; ++i) store(first + i, Red(colour), Green(colour), Blue(colour));
  } else {
    for (int32_t i = 0; i < count; ++i) {
      int32_t r;
      int32_t g;
      int32_t b;
      if (linear) {
        // Runs from black to exactly the colour: for red 250 and count 256, entry 128 is 128 * 250
        // / 255 = 125.
        r = int32_t(int64_t(i) * Red(colour) / (count - 1));
        g = int32_t(int64_t(i) * Green(colour) / (count - 1));
        b = int32_t(int64_t(i) * Blue(colour) / (count - 1));
      } else {
        // Here the lightness runs from 0 to 1, so the ramp goes from black through the hue to
        // white.
        const COLORREF c = HLSToRGB(h, double(i) / (count - 1), s);
        r = Red(c);
        g = Green(c);
        b = Blue(c);
      }
      // Entry 0 gets no offset and so stays black in ramps of five or more entries.
      if (i > 0) {
        r = std::min(r + ctx.redOffset, 255);
        g = std::min(g + ctx.greenOffset, 255);
        b = std::min(b + ctx.blueOffset, 255);
      }
      store(first + i, r, g, b);
    }
  }
  ctx.lastRamp = {colour, first, count};
}

void LoadDeskPalette(CPRPixelWriter& ctx) {
  for (int32_t i = 0; i < 256; ++i) {
    RGBColor c;
    Index2Color(i, &c);
    ctx.deskPalette[i] = {uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8), 0};
    ctx.palettePixels[i] = (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) |
                           uint32_t(c.blue >> 8);
  }
  ctx.paletteLoaded = 1;
}

bool ReadRenderPixels(CGrafPtr port, RenderPixels* out) {
  if (!port || !port->portPixMap || !*port->portPixMap) return false;
  const PixMap& pm = **port->portPixMap;
  out->base = reinterpret_cast<uint8_t*>(pm.baseAddr);
  // The top two bits of a pixel map's rowBytes are flags, not part of the length.
  out->stride = pm.rowBytes & 0x3FFF;
  out->depth = pm.pixelSize;
  out->bounds = pm.bounds;
  return out->base != nullptr;
}

void SelectPixelWriter(CPRPixelWriter& ctx, CGrafPtr port, bool usePalette, bool stippled) {
  RenderPixels px;
  // If the port cannot be read, the depth from the previous call stays in force.
  if (ReadRenderPixels(port, &px)) ctx.pixelDepth = px.depth;
  // The desk palette is fixed: read once, not at every stamp that refreshes the writer.
  if (!ctx.paletteLoaded) LoadDeskPalette(ctx);
  if (ctx.pixelDepth <= 8) {
    ctx.writer = stippled ? WriteIndexStippledPixel : WriteIndexPixel;
  } else if (usePalette) {
    ctx.writer = stippled ? WritePaletteStippledPixel : WritePalettePixel;
  } else {
    ctx.writer = stippled ? WriteShadeStippledPixel : WriteShadePixel;
  }
}

const RampDescriptor& RenderRamp(int32_t slot) {
  return gActiveRamps[(slot >= 0 && slot < 5) ? slot : 0];
}

const RampDescriptor& PaletteRamp(int32_t slot) { return kPaletteRamps[(slot >= 0 && slot < 5) ? slot : 0]; }

COLORREF StandardSlotColour(int32_t index) {
  return (index >= 0 && index <= 5) ? kSlotColours[index] : kSlotColours[1];
}

CPRPixelWriter& CutPartPixelWriter() {
  static CPRPixelWriter ctx;
  return ctx;
}

// The clean port comes first, then the offscreen port, then the window itself. Ramps, pixel writer
// and screen depth all follow this choice.
CGrafPtr RenderPort() {
  if (CGrafPtr clean = GetRenderCleanPort()) return clean;
  if (CGrafPtr off = GetGeoOffscreenPort()) return off;
  return GetGeoWindow();
}

CGrafPtr RenderCleanPort() {
  if (CGrafPtr clean = GetRenderCleanPort()) return clean;
  return GetGeoWindow();
}

// Unlike the other two, this never falls back to the window, so callers may get null.
CGrafPtr RenderToolsPort() {
  if (GetRenderCleanPort()) return GetRenderToolsPort();
  return GetGeoOffscreenPort();
}

void RefreshRenderColors() { SelectPixelWriter(CutPartPixelWriter(), RenderPort(), false, false); }

void InitRenderColors() {
  CPRPixelWriter& ctx = CutPartPixelWriter();
  // The refresh comes first so that the choice between direct and palette ramps below sees the
  // current port's depth.
  RefreshRenderColors();
  ctx.redOffset = ctx.greenOffset = ctx.blueOffset = 0;
  for (int32_t k = 0; k < 5; ++k) {
    gDirectRamps[k].first = int16_t(256 * k);
    gDirectRamps[k].count = 256;
    BuildRamp(ctx, StandardSlotColour(k + 1), 256 * k, 256, true);
  }
  gActiveRamps = ctx.IsDirect() ? gDirectRamps : kPaletteRamps;
}

void GetLightDirection(TPt3d* out) { *out = kLight; }
const TPt3d& LightDirection() { return kLight; }

bool AllocScreenDepth() {
  CGrafPtr port = RenderPort();
  // An existing array is never resized: after a change of port size, FreeScreenDepth must be
  // called first.
  if (gScreenDepth || !port) return false;
  RefreshRenderColors();
  RenderPixels px;
  if (!ReadRenderPixels(port, &px)) return false;
  const CPRPixelWriter& ctx = CutPartPixelWriter();
  // The stride is in pixels and includes row padding: 2560 bytes at 4 bytes per pixel give 640.
  gScreenDepthStride = int16_t(px.stride / ctx.BytesPerPixel());
  gScreenDepthRows = int16_t(int32_t(px.bounds.bottom) - px.bounds.top);
  gScreenDepth.reset(new int32_t[size_t(gScreenDepthStride) * size_t(gScreenDepthRows)]);
  return true;
}

bool FreeScreenDepth() {
  if (!gScreenDepth) return false;
  gScreenDepth.reset();
  gScreenDepthStride = gScreenDepthRows = 0;
  return true;
}

bool ClearScreenDepth(const Rect* rect) {
  CGrafPtr port = RenderPort();
  if (!gScreenDepth || !port) return false;
  RenderPixels px;
  if (!ReadRenderPixels(port, &px)) return false;
  Rect area = px.bounds;
  // A rectangle wholly outside the port clears nothing and returns false; null clears the whole
  // port.
  if (rect && !SectRect(rect, &px.bounds, &area)) return false;
  RefreshRenderColors();
  const Rect& b = px.bounds;
  // The port may have changed size since the allocation, so both loops also stop at the array's
  // own limits. Subtracting the bounds' origin turns port coordinates into array indexes.
  for (int32_t v = area.top; v < area.bottom && v - b.top < gScreenDepthRows; ++v) {
    int32_t* row = gScreenDepth.get() + size_t(v - b.top) * gScreenDepthStride;
    for (int32_t h = area.left; h < area.right && h - b.left < gScreenDepthStride; ++h)
      row[h - b.left] = kNoScreenDepth;
  }
  return true;
}

int32_t* ScreenDepth() { return gScreenDepth.get(); }
int16_t ScreenDepthStride() { return gScreenDepthStride; }
int16_t ScreenDepthRows() { return gScreenDepthRows; }
