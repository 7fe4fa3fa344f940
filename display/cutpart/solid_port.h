#pragma once
// Shaded solids in the geometry window without OpenGL, through the software polygon renderer:
// the frame over the shown work pieces and solids, every shown solid's faces filled into the
// window's offscreen port, and the depth of the solids under one pixel.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// The scene box of the geometry window (the shown work pieces' stock boxes and the solids, in
// the first work piece's base CS) and a frame over it.
void BeginGeoWindowRender();
// Buffers over the geometry window's offscreen port, a frame, and every solid that is neither
// deleted, hidden nor stashed filled into the port (RenderSolidsShaded), then the draw
// callbacks of list 4.
void DrawSolidsPort();
// The raster over the geometry window's offscreen port (over the window while it has none), left
// as it is when it already lies there. The draw and the picks size it alike, so that a pick does
// not depend on an earlier draw. False without a geometry window or buffers.
bool SizeRasterToGeoWindow();

// The colour kind of a solid record's type: 0 part (type 0), 1 stock (types 1 and 3), 2 fixture
// (types 2 and 4). Kind 4 is the part solids' other colour, 3 the selection colour of listed
// faces, 51 the background.
int32_t SolidColourKind(int32_t type);
// Loads kind 0, 1, 2 or 4 (the colour table the OpenGL renderer uses) into the renderer's
// primary (255) or secondary (256) custom slot and answers that slot; any other kind is a colour
// code of the renderer as it stands (255 and 256 too).
int32_t SolidColourSlot(int32_t kind, int32_t slot);
// The colour the CAM palette's custom solid mode of a face mark holds (8-bit components); false:
// none, and the face takes the selection colour. The application fills it.
void SetFaceMarkColourHook(bool (*hook)(int32_t mark, uint8_t rgb[3]));
bool FaceMarkColour(int32_t mark, uint8_t rgb[3]);

// The shaded pass of the geometry window: nothing unless the shaded display is on (items 6 and
// 7); the solids that are neither deleted, hidden nor stashed, bodies with surfaces first, then
// facet bodies, each clipped to the running repaint's update region. True.
bool RenderSolidsShaded();
// One solid through the software renderer. Target 1: the geometry window's offscreen port with
// the face-and-edge list's colours, the clip region (null: the whole raster) and the flat (item
// 7 = 3) and hidden (2) modes; any other target: the current port, in the base ramp of the
// palette (colour code 0), without list, culling or flat mode: the picture of a thumbnail.
void RenderSolidShaded(int32_t solid, int32_t target, RgnHandle clip);
// The solid rendered into an 8-bit port (the solid picture port), fitted to the port with a
// margin and seen as the geometry window sees it; the port is erased to black first. The geometry window's
// raster buffers are kept. False when the solid has no body or the port cannot be rendered into.
bool RenderSolidPicture(int32_t solid, CGrafPtr port);

// What the shaded pass counts, for the tests and the benchmark.
struct SolidShadeStats {
  int32_t facesRendered = 0;
  int32_t triangles = 0;
  int32_t edgeLines = 0;     // edges drawn as renderer lines
  int32_t stripOutlines = 0; // strips outlined in the flat mode
};
SolidShadeStats& GetSolidShadeStats();

// A body slice: points, edges between two of them, and loops of vertices, each the start or
// (reversed) the end point of an edge.
struct BodySliceEdge {
  int32_t from = 0, to = 0;
};
struct BodySliceVertex {
  int32_t edge = 0;
  bool reversed = false;
};
struct BodySlice {
  std::vector<TPt3d> points;
  std::vector<BodySliceEdge> edges;
  std::vector<std::vector<BodySliceVertex>> loops;
};
// Fills every loop of more than 2 vertices as one polygon of colour kind 0 to 3 in the render
// view of cs (target 1 the geometry window's offscreen port, else the current port), then empties
// the slice. A loop naming an edge or point the slice does not hold is not filled.
void RenderSliceRegions(BodySlice& slice, int32_t target, int32_t kind, int16_t cs);
// The solids' faces tessellated into render space; fn gets each triangle.
void RenderSolidTriangles(int32_t solid,
                          void (*fn)(const TPt3d* points, const TPt3d* normals, int32_t solid,
                                     int32_t face, void* data),
                          void* data);
// The same walk for the renderer's picks: every region and face of the solid whose box
// reaches the raster, into the pixel pick (PickTriangleIds, the faces of solid regions with the
// cull flag) or, flat, into the area pick (AreaPickTriangle), ids the solid and the face's
// number in walk order from 1. The back-face switch is on for a body with surfaces and off for
// a facet body during the walk, and as it was afterwards.
void RenderSolidFacets(int32_t solid);
void RenderSolidFacetsFlat(int32_t solid);

// One pixel, n depth layers (each emptied), the depth mapping of the box.
void BeginPixelDepthRender(Point pixel, const CBox3d& box, int16_t layers);
bool HasPixelDepth(int32_t layer);
// The layer's depth: view z in part units.
double GetPixelDepth(int32_t layer);
void RenderSolidForPixelDepth(int32_t solid);
