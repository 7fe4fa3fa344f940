#pragma once
// The software polygon renderer: shaded convex polygons and triangles and depth-tested 3-D
// lines drawn into the pixel map of an offscreen port with a 16-bit depth buffer, and the same
// edge walk run as a picking engine that keeps the nearest and second-nearest hit at a pixel.
// One renderer for the process, on the main thread: the state below is global.
//
// Render space: x and y are window pixels, z depth units (larger nearer, -32768 nothing). A
// frame maps its scene box so that the box diagonal spans 60,000 depth units.
#include <cstdint>
#include <utility>
#include <vector>

#include "display/cutpart/render_colors.h"
#include "display/cutpart/scan_table.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

inline constexpr int16_t kNoDepth = -32768;
// The fills store depths saturated to this range, so that -32768 keeps meaning "nothing".
inline constexpr int32_t kPolyDepthLimit = 32000;
// The fixed light of the renderer, in view coordinates.
inline constexpr TPt3d kPolyLight{-0.23570226, 0.23570226, 0.94280941};

// A 1-bit mask of the pixels that may be written: bit 7 - (x & 7) of byte x / 8 of a row, most
// significant first; 1 = inside the update region.
struct RenderMask {
  const uint8_t* base = nullptr;
  int32_t rowBytes = 0;
  Rect bounds{0, 0, 0, 0};
};

struct PickHit {
  int16_t depth = kNoDepth;
  uint8_t isCallback = 0;
  void* callback = nullptr;
  int32_t value = 0;
  int32_t id = -1;
  int32_t id2 = 0;
};

struct RasterState {
  Rect rasterRect{0, 0, 0, 0};
  int16_t rasterRows = 0;
  Handle depthBuffer = nullptr;
  CPRScanTable scanTable;
  double clipBox[4] = {0, 0, 0, 0};  // left + 0.5, top + 0.5, right - 0.5, bottom - 0.5
  const RenderMask* updateMask = nullptr;
  int16_t viewCS = 0;
  uint8_t viewFlag = 1;
  trMatrix renderMatrix;
  TPt3d eyeDir{0, 0, 1};
  TPt3d lightDir = kPolyLight;
  TPt3d customLight{0, 0, 1};
  uint8_t useCustomLight = 0;
  double depthScale = 1;
  double depthOffset = 0;
  uint8_t cullBackFaces = 0;
  uint8_t ditherOn = 0;
  int32_t lineDepthBias = 0;
  COLORREF customColor1 = 0;
  COLORREF customColor2 = 0;
  CPRPixelWriter pixelWriter;
  TPt3d linePen{0, 0, 0};
  // Picking.
  CPRScanTable pickRegion;
  PickHit hitSlots[2];
  int16_t hitsWanted = 1;
  std::vector<PickHit> areaHits;
  Rect areaRect{0, 0, 0, 0};
  PickHit current;
};
RasterState& GetRasterState();

// Buffers over rect (the old ones freed); returns the scan table's rows.
Handle AllocRasterBuffers(const Rect& rect);
void FreeRasterBuffers();  // closes the mask port too
// The mask port: a one-bit off-screen port over the raster rectangle (opened once, closed with
// the raster buffers). PaintUpdateMask erases it and paints the region (local coordinates of
// the raster rectangle) black; it returns the mask to hand to BeginRenderFrame, null while the
// port is not open.
void OpenRenderMaskPort();
void CloseRenderMaskPort();
const RenderMask* PaintUpdateMask(RgnHandle region);
void SaveRasterBuffers();
void RestoreRasterBuffers();
int16_t* RasterDepths();  // null without buffers
int16_t RasterDepthAt(int32_t h, int32_t v);

// Clears the depth buffer and maps the scene box into depth; with update, fills are clipped to
// it and to the mask (when one is given).
void BeginRenderFrame(const CBox3d& box, const Rect* update, const RenderMask* mask = nullptr);
void SetupRenderView(int16_t cs, bool flag);
void SetRenderViewCS(int16_t cs, bool flag);
void CopyRenderMatrix(trMatrix& out);
TPt3d GetRenderLightDir();
void SetRenderLightDir(const TPt3d* dir);
// Five 256-shade ramps at 256 to 1280 from the render colours 1 to 5.
void InitRenderRamps();
// First shade index and range of a colour code (51 the background, 255 and 256 the custom
// colours, any other code c ramp c + 1 of a direct-colour port).
void GetShadeRamp(int32_t code, CGrafPtr port, int16_t* first, double* range);
void SetRenderCustomColor(double red, double green, double blue, bool which);
void SetRenderAmbient(int32_t v);
int32_t GetRenderAmbient();
void SetBackFaceCulling(bool on);
bool IsBackFaceCulling();
void SetRenderDither(bool on);
bool GetRenderDither();
void SetLineDepthBias(int32_t bias);
int32_t GetLineDepthBias();

// Points in render space, normals in world coordinates (or none: the face normal).
void RenderPolyFill(CGrafPtr port, int32_t n, const TPt3d* points, const TPt3d* normals,
                    int32_t colour, bool cull, bool preClipped);
void RenderTriangleFill(CGrafPtr port, const TPt3d* points, const TPt3d* normals, int32_t front,
                        int32_t back, bool backSkip, bool preClipped);
// Lines in model coordinates through the render matrix, in a palette colour index.
void RenderMoveTo(const TPt3d& p);
void RenderLineTo(const TPt3d& p, CGrafPtr port, int32_t colour);
void RenderLine(CGrafPtr port, const TPt3d& from, const TPt3d& to, int32_t colour);

// Picking: one pixel (h, v) or an area, the depth mapping of the scene box.
void BeginPointPick(Point pixel, const CBox3d& box, int16_t hitsWanted);
void PickTriangleIds(const TPt3d* points, const TPt3d* normals, int32_t id, int32_t id2, bool cull);
void PickTriangleCallback(const TPt3d* points, const TPt3d* normals, void* callback, int32_t value,
                          bool cull);
void PickPolygonCallback(int32_t n, const TPt3d* points, const TPt3d* normals, void* callback,
                         int32_t value, bool cull);
bool GetPickHitIds(int32_t slot, int32_t* id, int32_t* id2);
bool GetPickHitCallback(int32_t slot, void** callback, int32_t* value);
// View z in model units of the hit.
double GetPickHitDepth(int32_t slot);
bool PickHitExists(int32_t slot, bool* isCallback);
void BeginAreaPick(const Rect& area, const CBox3d& box);
void AreaPickTriangle(const TPt3d* points, const TPt3d* normals, int32_t id, int32_t id2);
// The (id, id2) pairs hit anywhere in the area, each once, ordered by id then id2, up to limit
// (0: no limit); frees the area records. True when the limit stopped the walk or pairs were found.
bool CollectAreaHits(std::vector<std::pair<int32_t, int32_t>>& list, size_t limit);
