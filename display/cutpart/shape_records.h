#pragma once
// Shape records of the cut-part render: each a set of planar facets over an array of vertices
// already projected to screen pixels (x right, y down) with depth in depth units. A shape list
// is one pointer block of 182-byte records.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/types.h"
#include "platform/vecmat.h"

#pragma pack(push, 1)
// 35-byte facet: the vertex indices' bit 31 marks an edge (ending at that vertex) that carries
// the colour of its start vertex.
struct ShapeFacet {
  uint8_t side;        // non-zero: faces the viewer (top depths), zero: faces away
  uint8_t marks[3];
  uint8_t outlined;
  uint8_t visible;
  uint8_t convex;
  int32_t vertexCount;
  Handle indices;      // int32 per vertex
  Handle colours;      // uint16 per vertex
  Handle normals;
};
static_assert(sizeof(ShapeFacet) == 35);

struct ShapeRecord {
  int32_t tip;          // the last profile point lies on the axis
  double box[6];        // screen box: max x, y, z, min x, y, z
  int32_t pointCount;
  int32_t facetCount;
  Handle points;        // {x, y, z} doubles
  Handle facets;        // ShapeFacet records
  int32_t colourSlot;   // ramp 0..4
  uint8_t orientation[98];  // the mesh's current orientation (first record of a tool mesh)
  uint8_t flags;        // bit 0: holder shape
  uint8_t colourWord[3];
};
static_assert(sizeof(ShapeRecord) == 182);
#pragma pack(pop)

inline constexpr uint32_t kEdgeColourFlag = 0x80000000u;

int32_t ShapeListCount(const ShapeRecord* list);
// count empty records; null when count is not positive or memory runs out.
ShapeRecord* AllocShapeList(int32_t count);
// A deep copy with every handle duplicated; null for null.
ShapeRecord* CopyShapeList(const ShapeRecord* list);
void ReleaseShapeList(ShapeRecord** list);

// A copy of facet f of r; a zeroed facet when f is out of range or r has no facet block.
ShapeFacet ReadFacet(const ShapeRecord& r, int32_t f);
// Writes facet f of r, whose facet block must already hold it.
void WriteFacet(ShapeRecord& r, int32_t f, const ShapeFacet& facet);
// The facet's per-vertex colours; empty when it has none or too few for its vertices.
std::vector<uint16_t> Shades(const ShapeFacet& f);
// Widens the six-double screen box b6 (max x, y, z, min x, y, z) to take in v.
void GrowBox(double* b6, const TPt3d& v);
// The outcode of screen point p against pixel rectangle r: bit 0 left of it, 1 right, 2 above,
// 3 below (right and bottom edges are outside).
int32_t ClipCode(const TPt3d& p, const Rect& r);

// 60000 / the diagonal of the box from lowCorner to the box's maximum, 60000 when it is 0.
double StockDepthScale(const TPt3d& lowCorner, const CBox3d& box);
// The current view matrix with its translation cleared and scaled by (1/s, -1/s, 1), s the
// view scale: the view rotation in part units with y up the screen.
trMatrix& GetUnscaledViewMatrix(trMatrix& out);
// The translation by (x, y, z), as a value for the cell and slot placements.
trMatrix Translation(double x, double y, double z);
// The depth offset that centres the box's view depths (through the unscaled view matrix) at 0.
double StockBoxDepthOffset(double depthScale, const CBox3d& box, int32_t workPiece);
