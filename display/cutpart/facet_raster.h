#pragma once
// Facets of shape records into depth images: every visible facet goes through one scan table
// and the span fill of the image's kind. Non-convex facets are first split into pieces that any
// row crosses at most twice.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

struct CPRImage;
struct ShapeRecord;
struct SpanRgn;

// Draws count shape records into image, widening region over every pixel written. unclipped:
// the shapes lie wholly inside the image, so edges need no clipping. Sets the image's colour
// slots from the first record.
void RasterizeFacets(const ShapeRecord* shapes, int32_t count, CPRImage& image, SpanRgn* region,
                     bool unclipped, int32_t slot);

// One swept shape image (kind 3 withTopColours, else 2) and one span region per shape record,
// each over the record's screen box within the geometry window's port; a record wholly outside
// the port leaves an image with no tile and an empty region. A negative count takes the whole
// list. Throws the render's recovery when memory runs out, having released what it built.
void BuildShapeImages(const ShapeRecord* shapes, int32_t count, SpanRgn** regionsOut,
                      CPRImage** imagesOut, bool withTopColours, int32_t slot);

// A simple polygon (either orientation) as triangles of its own vertices; empty for fewer than
// three points. Each triangle is crossed at most twice by any row.
std::vector<std::vector<TPt3d>> PartitionPolygon(const std::vector<TPt3d>& polygon);

// Outcode of a screen point against a rectangle: 1 left, 2 right, 4 above, 8 below.
int32_t ScreenClipCode(double x, double y, int32_t top, int32_t left, int32_t bottom,
                       int32_t right);
