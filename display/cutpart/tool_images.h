#pragma once
// Tool images: one single-tile image (kind 1, or 4 for a holder shape) and one span region per
// shape of a tool slot's shape list, built once for the whole tool when it fits, or clipped to
// the window for one position.
#include <cstdint>

struct CPRImage;
struct ShapeRecord;
struct SpanRgn;

// The tool's screen box beyond 16-bit coordinates, or covering more than twice the render
// port's area.
bool ToolImageTooLarge(const ShapeRecord* shapes);
// Builds the whole tool's images into tool slot t. A tool that is too large clears the slot and
// leaves through the tool-image recovery point (RenderRecovery, point 1).
void BuildToolImages(int32_t toolSlot, int32_t stockSlot);
// The tool placed at (x, y), clipped to the render port; allInside (may be null) tells whether
// no shape had to be cut.
void BuildClippedToolImages(int32_t toolSlot, int32_t stockSlot, int32_t x, int32_t y,
                            bool* allInside);
// Narrows every span to the pixels where the tool is solid (thicker than half a pixel in depth
// units with the threshold, merely present without).
void TrimToolSpans(SpanRgn* regions, CPRImage* images, int32_t stockSlot, bool useThreshold);
// Moves colour indices of the images from the ramps of their old colour slots to those of c1
// and c2.
void RecolourToolImages(CPRImage* images, SpanRgn* regions, int32_t c1, int32_t c2);
