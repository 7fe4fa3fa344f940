#pragma once
// The lathe side of a flow's render slot: the profile cells of its tool (or of a stock outline)
// in the slot's lathe plane, moved clear of the spindle axis by the slot's axis offset, and the
// small placement operations the lathe slot builder uses; and the stock regions' split into
// hole-free pieces before they are revolved.
#include <cstdint>
#include <vector>

#include "tools/profiles/profile_cells.h"

class CPathRgn;
class ProgItr;
struct ShapeRecord;

struct LatheSlot {
  CellList profiles;
  bool profilesValid = false;
  double axisOffset = 0;  // >= 0
  bool mirrored = false;  // the tool cuts below the axis: its profiles are turned over
  // View rotation, view rotation turned back one sector, forward sector step in view space,
  // depth transform, depth transform turned back one sector, forward sector step in depth space.
  trMatrix steps[6];
  // The view's z axis in slot space, side view when its z is below 0.00005 in size, and per
  // profile the sector boundaries where its revolved edges turn away from the view (ascending,
  // ending with 32).
  TPt3d viewDir{0, 0, 1};
  bool sideView = false;
  std::vector<std::vector<int32_t>> silhouettes;
  // The revolved shapes (32 sectors); the flat shapes are the tool slot's shapes (ToolSlot), and
  // the Z offsets both were centred with are the slot's SlotOffsets.
  ShapeRecord* revolvedShapes = nullptr;
  std::vector<ShapeRecord*> meshes;  // one per revolved shape
  CBox3d toolBox;                    // the tool outline's box in part space
};
enum : int32_t {
  kStepViewRotation = 0,
  kStepViewBack,
  kStepViewForward,
  kStepDepth,
  kStepDepthBack,
  kStepDepthForward
};
LatheSlot& GetLatheSlot(int32_t slot);  // 0..31 (clamped)
void ReleaseLatheSlotProfiles(int32_t slot);

// The mesh buffer a revolved lathe shape is drawn through, for a flat shape of n points: c = n / 2
// + 4 rings of 33 points (32 sectors and the closing meridian), c x 32 quads (four point indices
// and four colours each) and the two end caps (c indices and colours each), every cell convex;
// the caps outlined and visible. colourSlot is the revolved shape's. Null when memory runs out.
ShapeRecord* AllocLatheMesh(int32_t flatPoints, int32_t colourSlot);

// The slot's six step matrices for work piece wp (1-based), in its display CS: the depth
// transform takes a lathe-plane point (less the axis offset) into the work piece's render space,
// and the forward steps turn a point (or a normal) by one sector of 11.25 degrees about the
// spindle axis (x) once in render (or view) space.
void SetSlotStepMatrices(int32_t slot, int32_t wp);

// The view direction and the silhouette sector lists of the slot's profiles for work piece wp:
// every edge of each closed profile, the closing edge first, adds the two boundaries where its
// revolved sweep turns from facing the view; in side view only the first edge that answers.
void SetSlotSilhouettes(int32_t slot, int32_t wp);

// Deep-copies the cells into the slot; the axis offset is the amount that lifts the cells clear
// of the axis (minus their lowest y, or their highest y for a mirrored slot, plus the tolerance;
// at least 0). A mirrored slot's profiles are turned 180 degrees about x, lifted and reversed;
// others are lifted when the offset is above 0.
void SetSlotProfiles(const CellList& cells, int32_t slot);
// Transforms the cells by mount (reversed when it turns Z over), adjusts them for the tool and
// the display CS of work piece wp, and transforms them back.
void PlaceCellsThroughMount(CellList& cells, int32_t tool, int32_t wp, const trMatrix& mount);
// The tool's mount for work piece wp (the tool node against the work piece's reference node in
// the machine tree of the iterator, the tool mounted on its turret group for the call), taken into
// the display CS of work piece 1, without translation: the toolpath places the tip. The identity
// without an iterator or a tool.
trMatrix& GetLatheToolMountMatrix(int32_t tool, int32_t wp, trMatrix& out, ProgItr* itr);
// m becomes the CS-to-part matrix of cs, then m, then the part-to-CS matrix (an identity m stays).
void ConjugateByCS(trMatrix& m, int16_t cs);
// One placed cell per cell, sharing the cell, with a copy of the placement.
void MakePlacedCells(const CellList& cells, const ScaledTransform& placement, PlacedCellList& out);

// How far the frame of PrepareStockRegion reaches past the box's ends and radius (part units).
constexpr double kStockFrameMargin = 0.005;
// The stock region's surroundings within the box (grown by the margin at its ends and radius,
// not below its axis side): the rectangle less the region, split into pieces without holes.
void PrepareStockRegion(CPathRgn& region, const CBox3d& box, CPathRgn& out);
// Splits every outer shape with holes at the middle of its first hole until no piece has a hole.
void SplitRegionHoles(CPathRgn& region);
// A shape with its holes cut in two by the line y = middle of the first hole; one shape as it is.
void SplitAtFirstHole(CPathRgn& group, CPathRgn& out);
bool HasShapeWithHole(const CPathRgn& region);
bool IsShapeWithHole(const CPathRgn& region, int32_t i);
