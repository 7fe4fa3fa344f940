#pragma once
// Profile markers: four markers on one profile path mark the stretch that a profile-driven
// process machines. Marker 0 starts it and marker 1 ends it; markers 2 and 3 sit on the features
// of markers 0 and 1 and their parameters carry the start and end offsets (negative trims back
// into the feature, positive extends beyond its end). The side chooses the direction (1 the
// path's own, 0 reversed) and single feature keeps the stretch on one feature.
//
// Parameters run from 0 at a feature's start to 1 at its end. On a spline a parameter below
// -1e-7 lies on the continuation before its start (at parameter + 1 of that continuation) and
// one above 1.0000001 on the continuation after its end (at parameter - 1).
//
// Profile paths and marker points are in the profile plane's CS. The geometry window (screen
// projection, pick aperture, drawing, the offset dialogs and the context menu) lies above this
// area and is reached through MarkerViewHooks; an empty hook sees nothing, draws nothing and
// keeps every dialog closed.
#include <cstdint>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "services/ctool.h"

class CPath;

inline constexpr int16_t kStartOffsetWindow = 218;
inline constexpr int16_t kEndOffsetWindow = 219;
inline constexpr int16_t kMarkerContextMenu = 14;

struct MarkerViewHooks {
  // The window pixel of a point of the profile plane; false when it is not in view.
  bool (*planeToScreen)(const TPt3d& p, Point* out) = nullptr;
  // The point of the profile plane at depth 0 under a window pixel.
  bool (*screenToPlane)(Point pt, TPt3d* out) = nullptr;
  // The pick aperture's half width in pixels.
  int16_t (*pickAperture)() = nullptr;
  void (*invalidate)() = nullptr;  // the geometry window
  // Kind 11's redraw of every profile path (the marker sets follow through the list).
  void (*redrawProfiles)() = nullptr;
  // The marked stretch in the highlight pen (10, 5); an arrow region filled or framed.
  void (*drawStretch)(CPath& stretch) = nullptr;
  void (*drawArrow)(const std::vector<Point>& polygon, bool filled) = nullptr;
  // The offset dialogs (windows 218 and 219): open, and the value they show.
  bool (*offsetDialogOpen)(int16_t window) = nullptr;
  void (*showOffset)(int16_t window, double value) = nullptr;
  void (*openOffsetDialog)(int16_t window) = nullptr;
  // A context menu of the type at the point: the item texts, the checked item (1 up, 0 none);
  // the chosen item (1 up) or 0.
  int32_t (*contextMenu)(Point pt, int16_t type, const std::vector<std::string>& items, int32_t checked) = nullptr;
  // The text of entry 49 of the geometry context menu's string list.
  std::string (*offsetItemText)() = nullptr;
};
void SetMarkerViewHooks(const MarkerViewHooks& hooks);
const MarkerViewHooks& GetMarkerViewHooks();


class STool : public CTool {
 public:
  explicit STool(int16_t marker, int32_t imageSlot = 0, int32_t maskSlot = 0)
      : CTool(uint16_t(marker), imageSlot, maskSlot) {}
  int16_t path = -1;
  int32_t feature = 0;
  double param = 0;
  uint8_t extMode = 0;
  // Markers 2 and 3: told the mouse point (less the grab offset) while they are dragged.
  void (*dragProc)(Point mouse) = nullptr;

  // The feature point at the parameter, taken from the profile plane into the first work
  // piece's base CS; the origin when the path is gone.
  TPt3d GetPosition(TPt3d* out) const override;
  CTool* Clone() const override { return new STool(*this); }
  // Markers with a drag procedure follow the mouse themselves; the others use the base loop.
  Point Track(Point* pt) override;
  // The point in the profile plane (false when the path or feature is gone).
  bool PlanePoint(TPt3d* out) const;
};

class SliceToolSet : public CToolSet {
 public:
  SliceToolSet() : CToolSet(0) {}
  SliceToolSet(const SliceToolSet& other) = default;  // the base clones the markers

  int16_t path = -1;
  uint8_t single = 0;
  uint8_t side = 0;
  std::vector<Point> forwardArrow, reverseArrow;

  STool* Marker(int32_t i) const { return static_cast<STool*>(GetTool(i)); }

  // The drop of marker a at the point; *out 1 when nothing was hit (the marker stays).
  bool MoveMarker(Point pt, int32_t a, int32_t* out);
  // Replaces the base rule: every drop moves the marker (nothing hit leaves it where it was).
  bool AcceptDrop(Point pt, int32_t index, bool* noTarget, bool /*undoRecorded*/) override {
    int32_t out = 0;
    const bool taken = MoveMarker(pt, index, &out);
    if (noTarget) *noTarget = out == 1;
    return taken;
  }
  void BeginDrag(int32_t marker) override;
  void ContextClick(Point mouse, int32_t marker) override;
  void DoubleClick(int32_t marker) override;
  // The two arrows at marker 0, rebuilt from the view.
  void RebuildArrows();
};

void InitMarkerSet(SliceToolSet& set, int16_t path, const Point* pt, bool redraw);
// The marked stretch of the set's profile path appended to out (open, writable).
bool ExtractMarkedPath(const SliceToolSet& set, CPath& out);
double GetMarkerOffset(const SliceToolSet& set, int32_t marker);
int32_t GetMarkerFeature(const SliceToolSet& set, int32_t marker);
double GetMarkerParam(const SliceToolSet& set, int32_t marker);
void SetMarkerFeature(SliceToolSet& set, int32_t marker, int32_t feature);
void SetMarkerParam(SliceToolSet& set, int32_t marker, double param);
// Kind 10: the stretch, the arrows and the markers; kind 11: every profile and marker set again.
void DrawMarkerSet(SliceToolSet& set, int32_t kind);
// Which arrow holds the point: 0 forward, 1 reverse; false for neither.
bool HitMarkerArrow(const SliceToolSet& set, Point pt, int32_t* which);
bool ClickMarkerArrow(SliceToolSet& set, Point pt);
// The parameter on marker 2's or 3's own feature nearest the point (the feature ends within the
// pick aperture snap to 0 and 1; a spline continues beyond them); false when nothing is seen.
bool ProjectMarkerPoint(const SliceToolSet& set, int32_t marker, Point pt, double* param);
// The current marker set the offset dialogs show and edit (the first of the list).
void SetMarkerOffsetFromDialog(int16_t window, double offset);
void ShowMarkerOffset(int16_t window, const Point* pt);
// The set the dialogs and the plug-in functions act on; the marker list installs it.
void SetCurrentMarkerSetSource(SliceToolSet* (*current)());
SliceToolSet* CurrentMarkerSet();

// The feature of the profile path nearest the window point within the pick aperture: its index,
// -1 when none is seen; the parameter of the nearest point.
int32_t PickPathFeature(Point pt, int16_t path, double* param);
bool ResolvePickParam(Point pt, const CFeature& f, double* param);
