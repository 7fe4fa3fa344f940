#pragma once
// Span fills of stock images (tiled, several sorted intervals per pixel) and tool images (one
// tile, one interval per pixel): the rows of a scan table (rows of the image, row 0 at the top
// of its bounds) become depths and colours. A facet facing the viewer is filled as a top face,
// one facing away as a bottom face. Both fills widen the image's span region (screen rows) over
// every pixel written, and store depths saturated to -32000..32000 so that a facet far outside
// the scene's depth range cannot wrap around.
#include <cstdint>

struct CPRImage;
struct CPRScanTable;
struct SpanRgn;

inline constexpr int32_t kStoredDepthLimit = 32000;

void FillStockSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                    int32_t tilesPerRow, bool topFace, SpanRgn* region, int32_t slot);
void FillToolSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                   int32_t width, bool topFace, SpanRgn* region);

// Depth (or colour) of the pixel centres of one span: the value at pixel x of a crossing pair
// that runs from v0 at x0 to v1 at x1 (all 20.12), as a whole number, not passing the end value.
int32_t SpanValueAt(int32_t x0, int32_t v0, int32_t x1, int32_t v1, int32_t pixel, bool last);

// Span fill of swept shape images (kinds 2 and 3, one tile, one interval per pixel). side: top
// depths and colours (no colours for kind 2), else bottom ones. An outlined facet (outline mode
// unless noOutline) gets outlineColour inside and its edges drawn as connected runs in the edge
// colours; a horizontal top or bottom edge gives the first or the last row its end colours.
void FillShapeSpans(CPRImage& image, CPRScanTable& table, int32_t clipLeft, int32_t clipRight,
                    int32_t rowStride, bool side, SpanRgn* region, uint16_t outlineColour,
                    bool noOutline);
