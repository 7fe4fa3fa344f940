#pragma once
// The layout of the exploded view: groups of overlapping solids and 2-D chains merged down to
// at most 256, ordered per work piece, an anchor per work piece that never moves, and the
// overlapping groups placed as two chains of touching spheres along the explode direction, one
// each way from the anchor; and the eased fraction of the animation that carries them there.
// The screen-overlap test of two groups is the caller's (it projects their boxes).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "platform/vecmat.h"

constexpr size_t kMaxExplodeGroups = 256;

// Entities ordered by their type, then by their index.
struct GeoRefByTypeThenIndex {
  bool operator()(const GeoRef& a, const GeoRef& b) const {
    return a.type != b.type ? a.type < b.type : a.slot < b.slot;
  }
};

enum : int32_t { kExplodeMerged = 0, kExplodeSolid = 1, kExplodeChain = 2 };
enum : int32_t { kExplodeInitial = -2, kExplodeAnchor = 0, kExplodeToPlace = 1, kExplodePlaced = 2 };

struct ExplodeGroup {
  std::set<GeoRef, GeoRefByTypeThenIndex> entities;
  int32_t kind = kExplodeChain;
  int32_t state = kExplodeInitial;
  TPt3d centre{0, 0, 0};
  double radius = 0;
  TPt3d targetCentre{0, 0, 0};
  double targetRadius = 0;
  std::vector<CBox3d> boxes;  // one per entity, in the first work piece's coordinates
  CBox3d unionBox;
  CBox3d displacedBox;
  int16_t cs = -1;
  int32_t workPiece = 1;
  TempCSRef temp;
};

// Centre and radius (half the diagonal) from the union box, copied to the target sphere; the
// displaced box is the union box.
void SetExplodeGroupSphere(ExplodeGroup& g);
// a takes b's entities and boxes; b becomes merged (kind 0).
void MergeExplodeGroupInto(ExplodeGroup& a, ExplodeGroup& b);
// True when any box of a overlaps any box of b on the screen.
using GroupOverlapTest = std::function<bool(const ExplodeGroup& a, const ExplodeGroup& b)>;
// The first merge of chains that do not overlap, then the limit of 256 groups.
void MergeExplodeGroups(std::vector<ExplodeGroup>& groups, const GroupOverlapTest& overlap);
// Stable order: within each work piece (ascending), groups nearer the corner of greatest x, y
// and z of the work piece's union box come first, among the places that work piece's groups
// hold; the groups of other work pieces keep their places.
void OrderExplodeGroups(std::vector<ExplodeGroup>& groups, const std::map<int32_t, CBox3d>& workPieceBoxes);
// Per work piece the group nearest the centre of its union box becomes the anchor.
void ChooseExplodeAnchors(std::vector<ExplodeGroup>& groups, const std::map<int32_t, CBox3d>& workPieceBoxes);
// Groups other than anchors whose target sphere overlaps another group's (centre distance below
// the sum of the radii) are set to be placed; their count.
int32_t CountOverlappingGroups(std::vector<ExplodeGroup>& groups);
// Places the groups to be placed of each work piece along the unit direction t: the first half
// (count / 2) one way from the anchor, the rest the other way, each sphere touching the one
// before it.
void LayoutExplodeGroups(std::vector<ExplodeGroup>& groups, const TPt3d& t, int32_t count);
// The trapezoidal motion profile with acceleration 0.45, constant speed 0.1 and deceleration
// 0.45: 0 at 0, 1 at 1; a fraction outside [0, 1] counts as 1.
double ExplodeEase(double f);
