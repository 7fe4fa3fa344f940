#pragma once
// Shaded solids in the geometry window without OpenGL, through the software polygon renderer:
// the frame over the shown work pieces and solids, every shown solid's faces filled into the
// window's offscreen port, and the depth of the solids under one pixel.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// The scene box of the geometry window (the shown work pieces' stock boxes and the solids, in
// the first work piece's base CS) and a frame over it.
void BeginGeoWindowRender();
// Buffers over the geometry window's offscreen port, a frame, and every solid that is neither
// deleted, hidden nor stashed filled into the port.
void DrawSolidsPort();
// The raster over the geometry window's offscreen port (over the window while it has none), left
// as it is when it already lies there. The draw and the picks size it alike, so that a pick does
// not depend on an earlier draw. False without a geometry window or buffers.
bool SizeRasterToGeoWindow();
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
