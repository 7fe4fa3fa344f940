#pragma once
// The stock image of a work piece: a tile grid of about 20 pixels a side over the stock's screen
// rectangle, layers that touch merged into one interval, and per tile row the depth limit that
// lets cutting skip a whole row with one comparison.
#include <cstdint>

#include "platform/quickdraw.h"

struct CPRImage;
struct ShapeRecord;
struct SpanRgn;

// Tiles along one side of extent pixels: count = (extent + 10) / 20 (at least 1, at most
// maxCount when given), size = (extent - 1) / count + 1.
struct TileRun {
  int32_t count;
  int32_t size;
};
TileRun StockTileRun(int32_t extent, int32_t maxCount);

// Lays the grid over r for the slot: writes imageOrigin, tileSize and tileArea, widens r to whole
// tiles, and returns a new kind-0 image with tiles but no layers, and through region a span
// region over its rows with every span empty. Null (region null) when r is empty or memory runs
// out. maxTiles caps the tiles along each side (0: no cap).
CPRImage* LayStockGrid(int32_t slot, Rect* r, int32_t maxTiles, SpanRgn** region);

// The stock image of a work-piece slot from its stock-shape list (StockSlot(slot).shapes): the
// grid over the shapes' screen rectangle within the render port (at most 181 tiles a side),
// the facets rasterised, touching layers merged, gaps filled, the region clipped to the port and
// the row limits computed; image and region are stored in the slot (both null when the
// rectangle is empty). Extra solids are rasterised by the solid-body code; until it exists they
// are left out.
void BuildStockImage(int32_t slot, const int32_t* extraSolids, int32_t extraCount);
// BuildStockImage over shapes, a shape list that stands as the slot's stock shapes for this build
// only: it is released, and StockSlot(slot).shapes cleared, when the build ends (also when a
// recovery jump leaves it).
void BuildStockImageFromShapes(int32_t slot, ShapeRecord* shapes, const int32_t* extraSolids,
                               int32_t extraCount);

void SetStockSpanRgn(int32_t slot, SpanRgn* region);
SpanRgn* GetStockSpanRgn(int32_t slot);
void SetToolSpanRgn(int32_t slot, SpanRgn* regions);

void MergeTouchingLayers(CPRImage& image, int32_t slot);
void ComputeRowLimits(CPRImage& image, int32_t slot);
// The same for a one-tile tool or swept image whose pixels outside its span region are all
// empty, as every fill leaves them: only the region's span of each row is read.
void ComputeRowLimitsInRegion(CPRImage& image, const SpanRgn& region, int32_t slot);
// The largest of count depths (kEmptyDepth for none), taken 16 lanes at a time so the compiler
// turns it into vector maximum operations.
int16_t RowDepthMaximum(const int16_t* row, int32_t count);
