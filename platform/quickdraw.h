#pragma once
// The drawing core of the toolbox layer: ports, regions, rectangles, pens, colours, bit transfer
// and pictures. Headless: every port draws into pixels in memory; the screen is one more pixel map
// (the main device's), on which the window manager composes the windows' offscreen ports.
//
// Coordinates are 16-bit, local to a port. A rectangle's right and bottom edges are exclusive:
// (0, 0, 2, 3) covers the pixels with 0 <= v < 2 and 0 <= h < 3. A rectangle with
// bottom <= top or right <= left is empty (an "inverted" rectangle is simply empty).
//
// Pixels. A pixel map of depth 32 holds little-endian 32-bit words 0x00RRGGBB; depth 8 holds
// indexes into the fixed 256-colour table (Index2Color / Color2Index of toolbox_util.h; a colour
// written to an 8-bit map takes the nearest entry);
// depth 1 holds one bit per pixel, most significant bit first, 1 = black. Pixel (0, 0) of a map
// is the local point (bounds.left, bounds.top).
//
// A port is black-and-white exactly when its pixels are one bit deep; every deeper port is a
// colour port, and the two top bits (0xC000) of its portBits.rowBytes are set, so that code that
// tests them tells the two kinds apart.
#include "platform/rgb_color.h"
#include "platform/types.h"

struct Point {
  int16_t v;
  int16_t h;
};

struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 8 rows of 8 pixels, most significant bit leftmost; 1 bits take the foreground colour.
struct Pattern {
  uint8_t pat[8];
};
using ConstPatternParam = const Pattern*;

// ---------------------------------------------------------------------------------------------
// Polygons: a handle to a record of its size (10 + 4 x points bytes), its bounding box and the
// points (v, h) in the order they were recorded.
#pragma pack(push, 1)
struct Polygon {
  int16_t polySize;
  Rect polyBBox;
};
#pragma pack(pop)
static_assert(sizeof(Polygon) == 10);
using PolyPtr = Polygon*;
using PolyHandle = Polygon**;

struct Region;
struct BitMap;
// Drawing verbs of the shape procedures.
enum GrafVerb : int16_t { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3, kFill = 4 };

// A port's drawing procedures. Every drawing call of a port goes through the port's record when
// it has one; a null record or a null entry draws with the standard procedure (Std*). A record
// that replaces entries starts from SetStdProcs, so that entries it keeps stay standard.
struct QDProcs {
  void (*textProc)(int16_t byteCount, const void* textBuf, Point numer, Point denom);
  void (*lineProc)(Point newPt);
  void (*rectProc)(int16_t verb, const Rect* r);
  void (*rRectProc)(int16_t verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
  void (*ovalProc)(int16_t verb, const Rect* r);
  void (*arcProc)(const Rect* r, Point start, Point end, bool counterClockwise);  // frames only
  void (*polyProc)(int16_t verb, PolyHandle poly);
  void (*rgnProc)(int16_t verb, Region** rgn);
  void (*bitsProc)(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode,
                   Region** maskRgn);
};
using QDProcsPtr = QDProcs*;

// ---------------------------------------------------------------------------------------------
// Regions: a handle to a record with its size and bounding box, followed by bands of 16-bit
// values: for each band {top, bottom, spanCount, left0, right0, left1, right1, ...}. Bands are
// sorted, do not overlap, are never empty, and two touching bands never carry the same spans,
// so that one set of pixels has exactly one record (EqualRgn compares records). The empty
// region has no band and the bounding box (0, 0, 0, 0).
#pragma pack(push, 1)
struct Region {
  int32_t rgnSize;  // bytes of the whole record, header included
  Rect rgnBBox;
};
#pragma pack(pop)
static_assert(sizeof(Region) == 12);
using RgnPtr = Region*;
using RgnHandle = Region**;

// ---------------------------------------------------------------------------------------------
// Bit images. A BitMap is one bit deep unless its rowBytes has the 0x8000 flag: then the record
// is the head of a PixMap. rowBytes & 0x3FFF is the byte stride of a row (even, at most 0x3FFE).
// The portBits of a colour port (flag 0xC000) stands for the port's pixel map: CopyBits given
// &port->portBits of a colour port uses *port->portPixMap.
struct BitMap {
  Ptr baseAddr;
  int16_t rowBytes;
  Rect bounds;
};

struct PixMap {
  Ptr baseAddr;
  int16_t rowBytes;   // 0x8000 | stride
  Rect bounds;
  int16_t pmVersion;  // 0
  int16_t pixelSize;  // 1, 8 or 32
  int16_t cmpCount;   // 1 for indexed maps, 3 for direct ones
  int16_t cmpSize;    // bits per component
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

// ---------------------------------------------------------------------------------------------
// Ports. One record serves as GrafPort and CGrafPort. A port is never copied: portPixMap points
// at pixMapMaster, which points at pixMapRec inside the same record.
struct GrafPort {
  int16_t device;
  BitMap portBits;          // mirror of the pixel map (base, stride, bounds); 0xC000 set on colour ports
  PixMapHandle portPixMap;  // every port has one (depth 1 for black-and-white ports)
  Rect portRect;
  RgnHandle visRgn;
  RgnHandle clipRgn;
  Pattern bkPat;
  Pattern fillPat;
  Point pnLoc;
  Point pnSize;
  int16_t pnMode;
  Pattern pnPat;
  int16_t pnVis;            // 0 visible; negative while hidden (HidePen)
  int16_t txFont;
  uint8_t txFace;
  int16_t txMode;
  int16_t txSize;           // 0 = the default size (12)
  int32_t fgColor;          // last colour constant given to ForeColor (informative)
  int32_t bkColor;
  RGBColor rgbFgColor;      // what drawing uses
  RGBColor rgbBkColor;
  Point globalOrigin;       // screen position of the pixel map's first pixel (LocalToGlobal)
  Handle picSave;           // the picture being recorded (OpenPicture), else null
  RgnHandle rgnSave;        // the region being recorded (OpenRgn), else null
  PolyHandle polySave;      // the polygon being recorded (OpenPoly), else null
  QDProcsPtr grafProcs;     // the port's drawing procedures; null: the standard ones
  int16_t portFlags;        // kPortOwnsPixels, kPortOffscreen
  PixMap* pixMapMaster;
  PixMap pixMapRec;
  RGBColor rgbHiliteColor;  // HiliteColor; a new port takes the system's (LMGetHiliteRGB)
};
using CGrafPort = GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;

enum : int16_t { kPortOwnsPixels = 1, kPortOffscreen = 2 };

struct PenState {
  Point pnLoc;
  Point pnSize;
  int16_t pnMode;
  Pattern pnPat;
};

struct FontInfo {
  int16_t ascent;
  int16_t descent;
  int16_t widMax;
  int16_t leading;
};

// Main graphics device: the screen's rectangle and pixel map.
struct GDevice {
  int16_t gdRefNum;
  int16_t gdID;
  int16_t gdType;        // 2 = direct (depth 32), 0 = indexed (depth 8)
  PixMapHandle gdPMap;
  int32_t gdFlags;
  Rect gdRect;
  GDevice** gdNextGD;    // always null: one device
};
using GDPtr = GDevice*;
using GDHandle = GDevice**;

// Pictures of our own format (the program's pictures are authored by us). A picture is a handle:
//   offset 0   int16  picSize    low 16 bits of the byte size (the handle size is authoritative)
//   offset 2   Rect   picFrame   top, left, bottom, right
//   offset 10  uint32 magic      the bytes "KVPC"
//   offset 14  uint8  version    1
//   offset 15  uint8  depth      8 (palette indexes) or 32 (0x00RRGGBB words)
//   offset 16  uint8  encoding   0 raw rows, 1 PackBits rows
//   offset 17  uint8  reserved   0
//   offset 18  int16  width      pixels per row (= frame width)
//   offset 20  int16  height     rows (= frame height)
//   offset 22  int16  reserved   0
// then the rows top to bottom. Raw: width x (depth / 8) bytes per row. PackBits: per row a
// uint16 byte count followed by that many PackBits bytes (toolbox_util.h) that unpack to one raw row.
// All multi-byte fields and pixel words are little-endian.
#pragma pack(push, 1)
struct Picture {
  int16_t picSize;
  Rect picFrame;
  uint32_t magic;
  uint8_t version;
  uint8_t depth;
  uint8_t encoding;
  uint8_t reserved;
  int16_t width;
  int16_t height;
  int16_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(Picture) == 24);
using PicPtr = Picture*;
using PicHandle = Picture**;

// Globals: the current port, the standard patterns and the screen's pixel map (a mirror of the
// main device's; its bounds are the screen rectangle).
struct QDGlobals {
  GrafPtr thePort;
  Pattern white;
  Pattern black;
  Pattern gray;
  Pattern ltGray;
  Pattern dkGray;
  PixMap screenBits;
  int32_t randSeed;
};
extern QDGlobals qd;

// Transfer modes.
enum : int16_t {
  srcCopy = 0,
  srcOr = 1,
  srcXor = 2,
  srcBic = 3,
  notSrcCopy = 4,
  notSrcOr = 5,
  notSrcXor = 6,
  notSrcBic = 7,
  patCopy = 8,
  patOr = 9,
  patXor = 10,
  patBic = 11,
  notPatCopy = 12,
  notPatOr = 13,
  notPatXor = 14,
  notPatBic = 15,
  transparent = 36,
};

// The toolbox's colour constants for ForeColor / BackColor.
enum : int32_t {
  whiteColor = 30,
  blackColor = 33,
  yellowColor = 69,
  magentaColor = 137,
  redColor = 205,
  cyanColor = 273,
  greenColor = 341,
  blueColor = 409,
};

// Text faces (bits of txFace).
enum : uint8_t {
  normal = 0,
  bold = 1,
  italic = 2,
  underline = 4,
  outline = 8,
  shadow = 16,
  condense = 32,
  extend = 64,
};

// Error codes of the drawing core beyond the shared ones.
enum : OSErr {
  rgnOverflowErr = -147,    // a region would need more than 2 GB
  pixmapTooDeepErr = -148,  // a depth other than 1, 8 or 32, or a row wider than a stride allows
  badPictureErr = -149,     // a picture record that fails its checks (size, magic, depth, rows)
};

// ---------------------------------------------------------------------------------------------
// Set-up, devices, errors
void InitGraf(void* globals = nullptr);  // the argument is accepted and ignored (qd is ours)
OSErr QDError();                         // result of the last call that can fail
GDHandle GetMainDevice();
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);            // one device: accepted, nothing changes
// Test and start-up settings of the main device; the screen's pixels are made again (white) and
// the window-manager port follows. Default 1280 x 1024, depth 32.
OSErr SetMainDeviceBounds(const Rect* r);
OSErr SetMainDeviceDepth(int16_t depth);  // 8 or 32
int16_t OSKDeviceDepth(int32_t device = 0);  // the main device's depth, whatever device is asked
GrafPtr LMGetWMgrPort();                  // port on the screen, covering it
// Frees the screen, the window-manager port and the caches (end of run, tests); runs before the
// memory layer ends. Ports still open on the screen draw nothing afterwards; InitGraf starts again.
void QDShutdown();

// Ports
void SetPort(GrafPtr port);
void ZMKSetPort(GrafPtr port);
void GetPort(GrafPtr* port);
GrafPtr GetQDPort();                      // the current port, as a value
// OpenPort / OpenCPort initialise a caller's record as a port on the screen (the main device's
// pixels, not owned), make it current. ClosePort frees what the record holds (regions, owned pixels).
void OpenPort(GrafPtr port);
void OpenCPort(CGrafPtr port);
void InitPort(GrafPtr port);              // portRect, visible and clip regions, pen, colours, text back to the defaults
void ClosePort(GrafPtr port);
void CloseCPort(CGrafPtr port);
// Offscreen ports: a port that owns its pixels. depth 1, 8 or 32; 0 takes the main device's.
// portRect, the pixel map bounds and the visible region are the rectangle; the clip region is
// wide open; the pixels are white. Null (QDError set) for an empty rectangle, a bad depth or no memory.
CGrafPtr NewOffscreenPort(const Rect* r, int16_t depth);
void DisposeOffscreenPort(CGrafPtr port);
// New pixel size for an offscreen port (top-left of the bounds kept): the overlap keeps its
// pixels, new area is white; portRect, bounds and visible region become the new size.
OSErr ResizeOffscreenPort(CGrafPtr port, int16_t width, int16_t height);
// The current port draws into the given bit image (a one-bit BitMap or a PixMap; not owned) from now on.
void SetPortBits(const BitMap* bm);
void PortSize(int16_t width, int16_t height);
void MovePortTo(int16_t leftGlobal, int16_t topGlobal);  // portRect's top-left goes to this screen point
void SetOrigin(int16_t h, int16_t v);
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);
PixMapHandle GetPortPixMap(CGrafPtr port);
Ptr GetPixBaseAddr(PixMapHandle pm);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
Rect* GetPortBounds(CGrafPtr port, Rect* r);   // portRect
bool IsColorPort(GrafPtr port);               // the 0xC000 test
// Saves the port's pixels as binary PPM (P6); false when the file cannot be written. The file is
// written to a temporary name and renamed over the target.
bool SavePortAsPPM(GrafPtr port, const char* path);
// The same as an 8-bit RGB PNG file (png_codec.h), through a temporary file renamed over the
// target: a failed write leaves no partial file.
bool SavePortAsPNG(GrafPtr port, const char* path);

// Clipping
void ClipRect(const Rect* r);
void SetClip(RgnHandle rgn);
void GetClip(RgnHandle rgn);

// Regions
RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void RectRgn(RgnHandle rgn, const Rect* r);
void CopyRgn(RgnHandle src, RgnHandle dst);
void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void ZMKOffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv);  // negative values grow the region
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst);  // dst may be a or b
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst);
bool EmptyRgn(RgnHandle rgn);
bool EqualRgn(RgnHandle a, RgnHandle b);
bool ZMKEqualRgn(RgnHandle a, RgnHandle b);
bool PtInRgn(Point pt, RgnHandle rgn);
bool RectInRgn(const Rect* r, RgnHandle rgn);  // true when they share at least one pixel
// Region recording on the current port: between OpenRgn and CloseRgn the pen is hidden and every
// FrameRect, FrameOval, FrameRoundRect and FrameRgn adds its shape to the region by exclusive-or
// (nested frames make a ring). Lines are not recorded.
void OpenRgn();
void CloseRgn(RgnHandle dst);
// A region of the set pixels of a one-bit bit map (or the non-white pixels of a pixel map).
OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bm);
int32_t RgnBandCount(RgnHandle rgn);  // bands of the record (tests, diagnostics)

// Rectangles and points
void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void ZMKSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void OffsetRect(Rect* r, int16_t dh, int16_t dv);
void ZMKOffsetRect(Rect* r, int16_t dh, int16_t dv);
void InsetRect(Rect* r, int16_t dh, int16_t dv);
bool SectRect(const Rect* a, const Rect* b, Rect* dst);  // false (dst (0,0,0,0)) when they do not meet
void UnionRect(const Rect* a, const Rect* b, Rect* dst);
bool PtInRect(Point pt, const Rect* r);
bool ZMKPtInRect(Point pt, const Rect* r);
bool EqualRect(const Rect* a, const Rect* b);
bool ZMKEqualRect(const Rect* a, const Rect* b);
bool EmptyRect(const Rect* r);
void Pt2Rect(Point a, Point b, Rect* dst);
void SetPt(Point* pt, int16_t h, int16_t v);
bool EqualPt(Point a, Point b);
void AddPt(Point src, Point* dst);
void SubPt(Point src, Point* dst);
// Angle of pt seen from the rectangle's centre, clockwise from 12 o'clock, 0 to 359 degrees,
// measured in the rectangle's proportions (its top-right corner is at 45).
void PtToAngle(const Rect* r, Point pt, int16_t* angle);
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect);

// Colours
void RGBForeColor(const RGBColor* c);
void RGBBackColor(const RGBColor* c);
void GetForeColor(RGBColor* c);
void GetBackColor(RGBColor* c);
void ForeColor(int32_t color);  // the colour constants above
void BackColor(int32_t color);
// Toolbox colours of the user interface, indexes 0 to 23 (others give black):
//   0 white, 1 black (an active window's title bar and title), 2 light grey 0xC0C0, 3 grey
//   0x8080 (an inactive window's title bar and title), 4 blue, 5 cyan, 6 magenta, 7 yellow,
//   8 disabled-text grey 0x7373, 9 dark grey 0x4040, 10 light grey 0xE0E0,
//   11 window and dialog background 0xC0C0, 12 selection blue (0x0000, 0x6666, 0xCCCC),
//   13 light face grey 0xD4D4, 14 shadow grey 0x6060, 15 foreground black,
//   16 darkest grey 0x2020, 17 highlight white, 18 button text black, 19 inactive caption grey 0x8080,
//   20 active caption blue (0x0000, 0x0000, 0x8080), 21 tooltip yellow (0xFFFF, 0xFFFF, 0xE1E1),
//   22 frame grey 0xA0A0, 23 desktop teal (0x0000, 0x8080, 0x8080).
RGBColor ZmkColor(int16_t index);

// Palette colours. PmForeColor sets the foreground to entry `index` of the 256-colour table
// (toolbox_util.h), or to the colour AnimateEntry gave that entry. AnimateEntry changes one
// entry of the animated palette of the process (the window argument is accepted and not
// needed: every port shares the one table); the fixed table itself never changes. Indexes
// outside 0 to 255 do nothing.
void PmForeColor(int16_t index);
void AnimateEntry(void* window, int16_t index, const RGBColor* rgb);
// The colour PmForeColor gives an index: the animated one when AnimateEntry set it.
RGBColor AnimatedEntryColor(int16_t index);
void ResetAnimatedEntries();  // every entry back to the fixed table (tests, end of run)

// Pattern `index` (from 1) of the 'PAT#' resource patListID: int16 count, then 8 bytes a
// pattern. The pattern is left as it was when the list or the entry is missing.
void GetIndPattern(Pattern* pat, int16_t patListID, int16_t index);

// Pen
void PenNormal();
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern* pat);
void BackPat(const Pattern* pat);
void HidePen();
void ShowPen();
void GetPenState(PenState* state);
void SetPenState(const PenState* state);
void GetPen(Point* pt);
void MoveTo(int16_t h, int16_t v);
void Move(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);     // the pen hangs below and right of the path; both ends drawn
void ZMKLineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);

// Shapes. Paint uses the pen pattern and mode, Erase the background pattern in the background
// colour, Fill the given pattern (copy mode), Invert flips colours, Frame draws the outline inside
// the shape with the pen size. Everything is clipped to the port's pixels, visible and clip regions.
void EraseRect(const Rect* r);
void PaintRect(const Rect* r);
void FillRect(const Rect* r, const Pattern* pat);
void ZMKFillRect(const Rect* r, const Pattern* pat);
void FrameRect(const Rect* r);
void ZMKFrameRect(const Rect* r);
void InvertRect(const Rect* r);
// Highlighting. Bit 0 (pHiliteBit, the 0x80 bit as BitClr numbers it) of the hilite mode cleared
// makes the next Invert* (rectangle, oval, rounded rectangle, region, polygon) swap the port's
// background colour and its highlight colour inside the shape (other pixels stay) instead of
// flipping colours; that drawing sets the bit again. The system highlight colour is every new
// port's highlight colour; HiliteColor sets the current port's.
enum : int16_t { pHiliteBit = 0 };
uint8_t LMGetHiliteMode();
void LMSetHiliteMode(uint8_t mode);
void LMGetHiliteRGB(RGBColor* c);
void LMSetHiliteRGB(const RGBColor* c);
void HiliteColor(const RGBColor* c);
void GetHiliteColor(RGBColor* c);
void EraseOval(const Rect* r);
void PaintOval(const Rect* r);
void FillOval(const Rect* r, const Pattern* pat);
void FrameOval(const Rect* r);
void InvertOval(const Rect* r);
void EraseRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void PaintRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void FillRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, const Pattern* pat);
void FrameRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void InvertRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void EraseRgn(RgnHandle rgn);
void PaintRgn(RgnHandle rgn);
void ZMKPaintRgn(RgnHandle rgn);
void FillRgn(RgnHandle rgn, const Pattern* pat);
void FrameRgn(RgnHandle rgn);
void ZMKFrameRgn(RgnHandle rgn);
void InvertRgn(RgnHandle rgn);
// The outline of the part of the oval inscribed in r that runs from the point start to the point
// end around the oval's centre, counter-clockwise on the screen when counterClockwise is set,
// else clockwise. A pixel of the frame (FrameOval's, with the pen) belongs to the arc when the
// direction from the centre to it lies within the sweep; start and end need not lie on the oval.
// Start and end in the same direction give the whole outline. Pen pattern and mode as Paint.
void OSKDrawArc(const Rect* r, Point start, Point end, bool counterClockwise);
// Regions of the oval inscribed in r and of a rounded rectangle (corner ovals of the given size).
void OpenOvalRgn(RgnHandle dst, const Rect* r);
void RoundRectRgn(RgnHandle dst, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
// Moves the pixels of r (within the visible and clip regions) by (dh, dv); the area left behind
// is erased and returned in updateRgn (may be null).
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn);
bool GetPixel(int16_t h, int16_t v);                      // true when the pixel is not white
void GetCPixel(int16_t h, int16_t v, RGBColor* c);
void SetCPixel(int16_t h, int16_t v, const RGBColor* c);  // clipped like any drawing

// Bit transfer. Rectangles are in the coordinates of their own bit maps; a source and destination
// rectangle of different sizes scale by nearest neighbour. The destination is clipped to its pixels,
// to maskRgn (destination coordinates, may be null) and, when it is the current port's pixels, to
// the port's visible and clip regions. Source pixels outside the source map count as white.
// srcCopy colours black source pixels with the foreground and white ones with the background
// colour (identity with the normal black on white); the logical modes treat dark as ink:
// srcOr adds the source's ink, srcXor flips the destination under it, srcBic clears under it;
// notSrc* use the inverted source; transparent copies every source pixel but the background colour.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// CopyBits in srcCopy with the normal black on white, so that the source's colours arrive as
// they are; the current port's colours are put back afterwards.
void CopyBitsAsIs(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* dstRect, RgnHandle maskRgn);
// Copies the source where the mask (same size as srcRect) is not white.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);

// Pictures. DrawPicture scales the picture's pixels to dstRect in the current port (copy mode,
// no colouring, clipped like CopyBits); a damaged picture draws nothing (QDError badPictureErr).
// Two kinds of picture are drawn: our own format (the 10-byte head, then "KVPC"), and a head
// followed by a whole BMP file (uncompressed, 1, 4, 8, 16, 24 or 32 bits per pixel; bit-field
// masks at 16 and 32), whose frame is the image's size. The BMP file's headers are checked
// against the handle's size, not the head's 16-bit size, which cannot tell bodies of 32 KB or more.
// OpenPicture starts recording on the current port; ClosePicture stores a snapshot of the port's
// pixels inside the frame as they are at that moment (whatever drew them); the pen is not hidden.
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
void KillPicture(PicHandle pic);
void DrawPicture(PicHandle pic, const Rect* dstRect);
// A picture from pixels: depth 8 (indexes) or 32 (0x00RRGGBB words), rows rowBytes apart;
// compress chooses PackBits rows. Null (QDError set) on a bad argument or no memory.
PicHandle NewPictureFromPixels(const Rect* frame, int16_t depth, const void* pixels,
                               int32_t rowBytes, bool compress);
OSErr CheckPicture(PicHandle pic);  // noErr or badPictureErr

// Text. Glyphs come from the font renderer (font_renderer.h): the port's font number names a
// family (0 the system font; the toolbox's fixed numbers 2 and 20 serif, 4 and 22 monospace,
// the others the system font; numbers from OSKRegisterFont their registered name), txSize is
// the pixel size (0: 12), bold and italic choose or synthesise the face, underline draws a line
// one pixel below the baseline, condense and extend take or give one pixel a character; outline
// and shadow draw as plain. Bytes are Windows-1252; control characters have no width.
// Glyphs are one bit deep and drawn at the pen (its point is on the baseline) in the port's text
// mode: 1 (or) ink takes the foreground colour, 3 (clear) the background colour, 2 (exclusive or)
// flips what lies under it, 0 (copy) also erases the text's box (ascent to descent) to the
// background first; other modes draw as or. Nothing is drawn while the pen is hidden, but the
// pen still moves. Widths are the sum of the characters' advances (no kerning).
void TextFont(int16_t font);
// The family a font number draws in (the same choice as the text calls above).
const char* FontFamilyOf(int16_t font);
void TextSize(int16_t size);
void TextFace(int16_t face);
void TextMode(int16_t mode);
void GetFontInfo(FontInfo* info);
int16_t CharWidth(int16_t ch);
int16_t StringWidth(ConstStr255Param s);
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount);
int16_t stringwidth(const char* s);  // zero-terminated text
void DrawChar(int16_t ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount);
// True when the current port's font inks the text in its bold face with less than a quarter more
// pixels than in its plain one (a font whose bold shows no heavier at this size, as a hinted
// face at a small size): callers that must show bold strike it twice. False in a port that
// draws text by its own procedure (a printer's page).
bool BoldDrawsNoHeavier(const void* textBuf, int16_t byteCount);
// Decimal text of a number as a counted string (at most 11 characters).
void NumToString(int32_t n, Str255 s);

// ---------------------------------------------------------------------------------------------
// Polygons. Between OpenPoly and ClosePoly on the current port the pen is hidden and every line
// (LineTo, Line) adds its end to the polygon, its start too when the polygon is still empty.
// FramePoly draws the lines between the points with the pen; Paint, Erase, Invert and Fill
// cover the inside (even-odd rule, pixel centres) as the shapes above do.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
void FramePoly(PolyHandle poly);
void PaintPoly(PolyHandle poly);
void ErasePoly(PolyHandle poly);
void InvertPoly(PolyHandle poly);
void FillPoly(PolyHandle poly, const Pattern* pat);
int32_t PolyPointCount(PolyHandle poly);  // 0 for a null or short record
Point PolyPointAt(PolyHandle poly, int32_t i);

// ---------------------------------------------------------------------------------------------
// Port procedures. SetStdProcs fills a record with the standard procedures; the Std* procedures
// are the drawing of the calls above on the current port (fill draws with the port's fillPat,
// which FillRect and its neighbours set). numer and denom of the text procedure are the scale
// of the text, (1, 1) unscaled; the standard one draws unscaled.
void SetStdProcs(QDProcs* procs);
void StdText(int16_t byteCount, const void* textBuf, Point numer, Point denom);
void StdLine(Point newPt);
void StdRect(int16_t verb, const Rect* r);
void StdRRect(int16_t verb, const Rect* r, int16_t ovalWidth, int16_t ovalHeight);
void StdOval(int16_t verb, const Rect* r);
void StdArc(const Rect* r, Point start, Point end, bool counterClockwise);
void StdPoly(int16_t verb, PolyHandle poly);
void StdRgn(int16_t verb, RgnHandle rgn);
void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
