#pragma once
// Layered depth images of the cut-part render. For every pixel an image holds a short list of
// material intervals along the view ray (layers): a top (near) and a bottom (far) depth in int16
// depth units, larger nearer to the viewer, and the colour indices of the two surfaces.
//
// A stock image (kind 0) is a grid of equal tiles of its work-piece slot's tile size, laid out
// row by row; every other image has one tile covering its bounds. A tile's layers are plain
// int16 arrays, one value per tile pixel, so that span loops run over contiguous memory.
//
// Depth = view depth x depthScale + depthOffset (per work-piece slot).
#include <cstdint>
#include <exception>

#include "platform/quickdraw.h"
#include "platform/types.h"

struct SpanRgn;

inline constexpr int16_t kEmptyDepth = -32768;
inline constexpr int32_t kStockSlots = 32;
inline constexpr int32_t kToolSlots = 64;

enum : int32_t {
  kImageStock = 0,       // tiled stock of a work piece
  kImageTool = 1,        // tool image from a shape of a tool slot's list
  kImageSwept = 2,       // swept shape image
  kImageSweptTop = 3,    // swept shape image that also keeps top colours
  kImageHolder = 4,      // tool image from a holder shape
};

#pragma pack(push, 1)
struct CPRTile {
  int32_t layerCount;
  Handle topDepths;     // layerCount layer handles of int16 depths
  Handle bottomDepths;
  Handle topColors;     // layer handles of uint16 colour indices, or null
  Handle bottomColors;
  Handle rowLimits;     // one int16 per tile row
};
static_assert(sizeof(CPRTile) == 44);

struct CPRImage {
  int32_t kind;
  Rect bounds;          // screen pixels; bottom and right exclusive
  int32_t colorIndex;   // colour slot of the shape the image was made from
  int32_t colorIndex2;
  int32_t tileCount;
  Handle tiles;         // tileCount CPRTile records
};
static_assert(sizeof(CPRImage) == 32);
#pragma pack(pop)

// What the render keeps per work-piece slot beside its stock image.
struct StockSlotState {
  Point imageOrigin{0, 0};   // {top, left} of the stock grid
  Point tileSize{0, 0};      // {rows, cols} (v = rows, h = cols)
  int32_t tileArea = 0;      // rows x cols
  double depthScale = 1.0;
  double depthOffset = 0.0;
  Ptr shapes = nullptr;      // stock shape list
  SpanRgn* spans = nullptr;  // one span region per image
};
struct ToolSlotState {
  Ptr shapes = nullptr;
  SpanRgn* spans = nullptr;
  uint8_t flags[3] = {0, 0, 0};  // how the playback shows the tool (see ToolSlotMode)
  uint8_t highlight = 0;         // cut surfaces shown in ramp 2
  double depthOffset = 0.0;      // depth offset the tool's shapes were built with
};
StockSlotState& StockSlot(int32_t slot);  // slot 0..31 (clamped)
ToolSlotState& ToolSlot(int32_t slot);    // slot 0..63 (clamped)
// Every slot back to its state at load (images are not disposed; see DisposeStockImage).
void ResetCutPartSlots();

// A jump to one of the render's recovery points: thrown where an allocation fails inside an
// image build (or where a tool is too large for whole images), caught where the step set its
// recovery point, which then calls ReleaseImageAllocJournal.
class RenderRecovery : public std::exception {
 public:
  explicit RenderRecovery(int32_t point, int32_t phase = -1) : point_(point), phase_(phase) {}
  const char* what() const noexcept override { return "cut-part render: step abandoned"; }
  // 0 playback step and stock build, 1 tool-image build, 2 tool stamping.
  int32_t point() const { return point_; }
  // The render phase the shortage met (see GetRenderPhase), -1 when thrown by an image build
  // itself.
  int32_t phase() const { return phase_; }

 private:
  int32_t point_;
  int32_t phase_;
};

// The handles the running AddImageLayer has created (at most eight); empty between calls.
struct ImageAllocJournal {
  int32_t count = 0;
  Handle handles[8] = {};
};
ImageAllocJournal& GetImageAllocJournal();
// Disposes every handle still listed and empties the list.
void ReleaseImageAllocJournal();

CPRImage* GetStockImage(int32_t slot);
CPRImage* GetToolImage(int32_t slot);
// Table setters of the stock and tool builders; the previous array is not disposed.
void SetStockImage(int32_t slot, CPRImage* images);
void SetToolImage(int32_t slot, CPRImage* images);
void DisposeStockImage(int32_t slot);
void DisposeToolImage(int32_t slot);
void DisposeToolSpans(int32_t slot);

void DisposeImages(CPRImage** images);
void CopyImages(const CPRImage* source, CPRImage** dest);

// Which colour lists an image of a kind keeps (kinds 1 and 4 keep top colours only while a
// render port exists).
bool ImageHasTopColors(int32_t kind);
bool ImageHasBottomColors(int32_t kind);
// Pixels of one layer of a tile of the image, and rows of a tile.
int32_t ImageLayerSize(const CPRImage& image, int32_t slot);
int32_t ImageTileRows(const CPRImage& image, int32_t slot);
CPRTile* ImageTile(const CPRImage& image, int32_t tileIndex);
// Layer k of a layer list as int16 or uint16 values (null when missing).
int16_t* LayerDepths(Handle list, int32_t k);
uint16_t* LayerColors(Handle list, int32_t k);
// Tile and pixel of screen point (v, h) inside the image's bounds; false outside.
bool ImagePixelAt(const CPRImage& image, int32_t slot, int32_t v, int32_t h, int32_t* tile,
                  int32_t* pixel);

// Appends one layer to the tile, every pixel fillDepth and fillColor. Throws
// RenderRecovery (point 0) when memory runs out; the tile is then as it was, and what the
// call had created is listed in the journal.
void AddImageLayer(CPRImage& image, int32_t tileIndex, int16_t fillDepth, uint16_t fillColor,
                   int32_t slot);
void FillImageGaps(CPRImage& image, int32_t tilesPerRow, int32_t slot);
bool PruneImageLayers(CPRImage& image, int32_t slot);
void NormaliseImageLayer(const SpanRgn* region, CPRImage* image);

double StockVolume(int32_t slot);
// Stock pixels a stamp or a swept image cut below their visible surface since the count was
// reset (a pixel cut twice counts twice); the cuts add to it as they finish.
int64_t StockPixelCutCount();
void ResetStockPixelCutCount();
void AddStockPixelCuts(int64_t n);
int32_t StockIntervalsAt(int32_t slot, Point point, int32_t capacity, double* values,
                         int32_t* countOut);

// The stock flag of a tool slot: its flag 0, or the colour override of the flow slot.
bool ToolSlotStockFlag(int32_t slot);
int32_t ToolSlotMode(int32_t slot);
int32_t ToolSlotModeAlt(int32_t slot);

// Screen box of a shape: min x, min y, max x, max y.
struct ScreenBox {
  double minX;
  double minY;
  double maxX;
  double maxY;
};
bool ShapeScreenRect(const ScreenBox& box, Rect* rect);
int32_t RectArea(const Rect& rect);
