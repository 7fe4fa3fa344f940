#pragma once
// Toolpath features drawn into the geometry window outside the display cache (the previews of
// toolpath generators, path readers): the shared entry DrawPathFeature, the per-type drawing
// DrawFeature, and the path pen, one process-wide pair of a pen type and a pen kind.
//
// Pen types: 0 ordinary path drawing; 10 draws rapid moves solid instead of dashed; 1 the reset
// value. Pen kinds: 0 or below keeps the caller's pen; 1 the toolpath of an operation instance;
// 2 every move outside an instance's toolpath; 3 a toolpath the utility-marker module marks.
// The type selects the pen of the geometry ports (the draw kind of the same number, 1 taken as
// 0), the pair the colour (the path colour of the draw kind and path kind: kind 1 colour-table
// entry 43, kind 2 entry 42).
#include <cstdint>

#include "geometry/plane_geom.h"

class CFeature;

// A circle or arc thread feature as the circle drawing takes it.
trCircleGeo FeatureCircleGeo(const CFeature& f);

void SetPathPen(int32_t type, int32_t kind);
// Type 1, kind -1, and the colour forgotten, so that the next SetPathPen sets both again.
void ResetPathPenState();
int32_t GetPathPenType();
int32_t GetPathPenKind();

// Remembers the kind; at scope exit puts it back when it was 0 or more and changed.
class PenKindGuard {
 public:
  PenKindGuard() : kind_(GetPathPenKind()) {}
  ~PenKindGuard();
  PenKindGuard(const PenKindGuard&) = delete;
  PenKindGuard& operator=(const PenKindGuard&) = delete;

 private:
  int32_t kind_;
};

// Nothing for a kind of 0 or less or in a silent run; else the pen, then DrawFeature with
// rapids dashed unless the type is 10. Nothing in this issue draws arrows: the arrow flag and
// size are kept for the callers.
void DrawPathFeature(const CFeature& f, int32_t type, int32_t kind, bool arrow, int32_t arrowSize);
void DrawFeature(const CFeature& f, bool dashed, bool arrow, int32_t arrowSize);
// The same tests and pen for a feature of a flow wrapped onto a rotary axis: flat like
// DrawFeature when the flow's wrap flag is clear, else wrapped about the axis with the flow's
// wrap value (the radius), the display CS as both the feature's and the wrap CS.
void DrawPathFeatureWrapped(const CFeature& f, bool wrapped, double wrapValue, int32_t type, int32_t kind);

// The utility-marker module's overlay after a toolpath refresh: the module is not loaded, so
// it draws nothing.
void DrawMarkerOverlay();

// The operation of the toolpath and utility-marker queries.
int32_t PathPenKind(int16_t op);
bool IsPlainOpPath(int16_t op);

// Fills the toolpaths' drawing hooks (PathDrawHooks) with the geometry window's calls.
void InstallPathDrawHooks();
