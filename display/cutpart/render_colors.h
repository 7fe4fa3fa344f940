#pragma once
// Colours of the software render. Surfaces carry colour indices into a shade table of 4096
// 32-bit pixels (0x00RRGGBB); the last step of a display turns an index into a pixel through the
// writer chosen for the port's depth. Colours passed in are COLORREFs: red in the low byte,
// green in the second, blue in the third.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

using COLORREF = uint32_t;

class COSKFCHls {
 public:
  explicit COSKFCHls(COLORREF colour);
  COSKFCHls(double hue, double lightness, double saturation)
      : hue_(hue), lightness_(lightness), saturation_(saturation) {}
  virtual ~COSKFCHls() = default;
  double Hue() const { return hue_; }
  double Saturation() const { return saturation_; }
  double Lightness() const { return lightness_; }
  COLORREF Colour() const;

 private:
  double hue_;
  double lightness_;
  double saturation_;
};

void RGBToHLS(COLORREF colour, double* hue, double* saturation, double* lightness);
COLORREF HLSToRGB(double hue, double lightness, double saturation);

struct CPRPixelWriter;
// Writes one pixel at column of the row rowPtr addresses. The last four arguments place the
// pixel on the checkerboard of the stippled writers (stride in bytes).
using PixelWriterProc = void (*)(const CPRPixelWriter& ctx, int32_t value, int32_t column,
                                 uint8_t* rowPtr, int32_t stride, int32_t rowOffset,
                                 uint8_t* rowBase, int32_t columnPhase);

struct PaletteEntryRec {
  uint8_t red, green, blue, flags;
};

struct RampRequest {
  COLORREF colour = 0;
  int32_t first = -1;
  int32_t count = -1;
};

struct CPRPixelWriter {
  PixelWriterProc writer = nullptr;
  int32_t redOffset = 0;
  int32_t greenOffset = 0;
  int32_t blueOffset = 0;
  PaletteEntryRec deskPalette[256] = {};
  RampRequest lastRamp;
  uint8_t paletteLoaded = 0;
  int32_t pixelDepth = 32;
  uint32_t palettePixels[256] = {};
  uint32_t shadeTable[4096] = {};

  int32_t BytesPerPixel() const { return pixelDepth <= 8 ? 1 : 4; }
  bool IsDirect() const { return pixelDepth > 8; }
  static constexpr int32_t PaletteSize() { return 256; }
};

// The writers, by name, so that callers and tests can tell which one was chosen.
void WriteShadePixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t, int32_t,
                     uint8_t*, int32_t);
void WritePalettePixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t, int32_t,
                       uint8_t*, int32_t);
void WritePaletteStippledPixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t,
                               int32_t, uint8_t*, int32_t);
void WriteShadeStippledPixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t,
                             int32_t, uint8_t*, int32_t);
void WriteIndexPixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t, int32_t,
                     uint8_t*, int32_t);
void WriteIndexStippledPixel(const CPRPixelWriter&, int32_t, int32_t, uint8_t*, int32_t,
                             int32_t, uint8_t*, int32_t);
// The checkerboard: true exactly when row + phase is odd.
bool StippleTest(int32_t row, int32_t columnPhase);
uint8_t StippleMask(int32_t i);
uint8_t StipplePattern(int32_t i);

void BuildRamp(CPRPixelWriter& ctx, COLORREF colour, int32_t first, int32_t count, bool linear);
// The desk palette is the platform's fixed 256-colour table.
void LoadDeskPalette(CPRPixelWriter& ctx);
void SelectPixelWriter(CPRPixelWriter& ctx, CGrafPtr port, bool usePalette, bool stippled);

struct RampDescriptor {
  int16_t base;
  int16_t first;
  int16_t count;
};
// The active descriptor of colour slot k (0..4; others read slot 0).
const RampDescriptor& RenderRamp(int32_t slot);
// The palette ramp of slot k (0..4; others read slot 0): the one an 8-bit port takes, whatever
// the depth of the render port.
const RampDescriptor& PaletteRamp(int32_t slot);
// 0 black, 1..5 the five ramp colours, any other index the colour of 1.
COLORREF StandardSlotColour(int32_t index);

CPRPixelWriter& CutPartPixelWriter();
// The render port: the geometry window's offscreen port when it exists, else its own port.
CGrafPtr RenderPort();
// The clean stock picture and the picture with the tools: the geometry window's two render ports
// while they are open, else the window's own port and its offscreen port.
CGrafPtr RenderCleanPort();
CGrafPtr RenderToolsPort();
// Pixel map of a port as the render reads it: base, stride (row bytes & 0x3FFF), depth, bounds.
struct RenderPixels {
  uint8_t* base = nullptr;
  int32_t stride = 0;
  int32_t depth = 0;
  Rect bounds{0, 0, 0, 0};
};
bool ReadRenderPixels(CGrafPtr port, RenderPixels* out);
// Refreshes the cut-part context from the render port (depth, palette, shade or index writer).
void RefreshRenderColors();
void InitRenderColors();

// Light direction in view coordinates (x right, y up, z toward the viewer).
void GetLightDirection(TPt3d* out);
const TPt3d& LightDirection();

// Screen depth buffer: one int32 per pixel of the render port; kNoScreenDepth = nothing drawn.
inline constexpr int32_t kNoScreenDepth = INT32_MIN;
bool AllocScreenDepth();
bool FreeScreenDepth();
bool ClearScreenDepth(const Rect* rect);
int32_t* ScreenDepth();
int16_t ScreenDepthStride();
int16_t ScreenDepthRows();
