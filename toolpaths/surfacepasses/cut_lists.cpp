/*
 * Turns the raw cuts of a cutting plane into stored items that the envelope walk can read. Each
 * cut becomes a toolpath element, is clipped, trimmed at the floor and, when cubic, split into
 * pieces; StoreCutItem then writes it back in cut form. IntakeFaceCuts drives this for one face
 * over a batch of planes. The item buffers sit in one shared pool: InitCutBuffers has to fill it
 * before OpenCutList can hand out a slot, and CloseCutList gives the slot back. The pool takes no
 * lock, so its users must take turns.
 */
#include "toolpaths/surfacepasses/cut_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/bezier.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/elements/geom_spline.h"
#include "toolpaths/surfacepasses/interval_tree.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

namespace {

// Serves both as the width in u below which a piece counts as vertical and as the slack in the
// floor tests.
constexpr double kTiny = 1e-10;

// A null items pointer marks a slot without storage, which OpenCutList passes over even though
// free is true.
struct CutSlot {
  VSCutItem* items = nullptr;
  int32_t capacity = 0;
  bool free = true;
};

struct CutPool {
  CutSlot slots[kCutSlotCount];
  VSCrossing* crossings = nullptr;
  int32_t crossingCapacity = 0;
};
// Holds the only pointers through which slot buffers are freed; a list merely borrows its slot's
// array.
CutPool gPool;

double U0(const CFeature& f) { return f.start().x; }
double U1(const CFeature& f) { return f.end().x; }

double Len(const TPt3d& a) { return std::sqrt(Dot(a, a)); }
TPt3d Vec(const float* n) { return {n[0], n[1], n[2]}; }

// The normal at one end of a curve piece: perpendicular to the piece's control vector within the
// plane the two cut normals span, on the side of the given normal.
void PieceNormal(const TPt3d& control, const TPt3d& n, const TPt3d& k, float* out) {
  TPt3d v = Cross(control, k);
  const double len = Len(v);
  // Parallel cut normals give a zero k, and so a zero product; the cut's own normal is then taken
  // as it is.
  if (len < 1e-15) {
    out[0] = float(n.x), out[1] = float(n.y), out[2] = float(n.z);
    return;
  }
  v = v * (1.0 / len);
  if (Dot(v, n) < 0) v = v * -1.0;
  out[0] = float(v.x), out[1] = float(v.y), out[2] = float(v.z);
}

bool Vertical(const CFeature& f) { return std::fabs(U1(f) - U0(f)) <= kTiny; }

// Stops at the first store that fails, but items stored before that stay in the list. Cuts that
// are dropped on the way raise no status.
int16_t Intake(VSCutList* list, int32_t n, const VSCut* cuts, double floor, const double* clip,
               const VSToleranceSet& tolerances, IntervalNode* tree) {
  if (list->status != 0 && !list->items) return list->status;  // a list without storage
  const float zero[3] = {0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    const VSCut& c = cuts[i];
    // A cut without width in u has no left and right end, which the turning and clipping below
    // depend on.
    if (std::fabs(c.u0 - c.u1) <= kTiny) continue;
    const bool low0 = c.z0 < floor - kTiny, low1 = c.z1 < floor - kTiny;
    // Drops a cut when one end is below the floor and the other does not rise above it. With floor
    // 0, heights -1 and 0 are dropped, while -1 and 0.5 go on to be trimmed.
    if ((low0 && !(c.z1 > floor)) || (low1 && !(c.z0 > floor))) continue;
    CFeature f;
    CutToFeature(list->curveFlag, list->axisFlag, c, f);
    // The normals stay with their points when the cut is turned.
    const float* n0 = c.n0;
    const float* n1 = c.n1;
    // Clipping and the floor trim both expect the start to be the left end. Only the local
    // pointers to the normals are swapped, so the caller's cut is not altered.
    if (U0(f) > U1(f)) {
      f.reverse();
      std::swap(n0, n1);
    }
    if (clip) {
      bool trimmed = false;
      if (ClipCutFeature(f, clip[0], clip[1], &trimmed)) continue;
      // Clipping can leave a sliver too narrow to count, so the width is tested again.
      if (trimmed && Vertical(f)) continue;
    }
    const TPt3d s = f.start(), e = f.end();
    // The ends are read again because clipping may have moved them. With floor 0, a line from (0,
    // -1) to (10, 1) crosses at u = 5; its start is the lower end, so the part from (5, 0) to (10,
    // 1) is kept.
    if (s.y < floor - kTiny || e.y < floor - kTiny) {
      std::vector<ParamPoint> at;
      if (!f.plane_crossings(floor, 1, at) || at.empty()) continue;
      const double t = at.front().t;
      const TPt3d p = at.front().pt;
      // Keep the part above the floor: the first part when the start is the higher end.
      if (!f.trim_at(t, &p, s.y > e.y)) continue;
      if (Vertical(f)) continue;
    }
    if (f.type == kFeatCubic) {
      Ctrl b[4];
      f.to_bezier(b);
      std::vector<BezSample> samples;
      // The split works to a tenth of the tolerance that the cut's attribute word selects.
      const double tol = 0.1 * tolerances.tol[CutToleranceIndex(c.attr)];
      if (BezSegs(3, false, b, 4, tol, 1, samples) < 1) continue;
      for (size_t k = 0; k + 1 < samples.size(); ++k) {
        // A chord and the derivatives at its ends make the exact cubic over its parameters.
        const BezSample& a = samples[k];
        const BezSample& z = samples[k + 1];
        // A cubic's inner control points lie a third of the parameter step along the end
        // derivatives. For t from 0 to 0.5, h is 1/6, so a derivative of (6, 0) puts the first
        // control point 1 to the right of the piece's start.
        const double h = (z.t - a.t) / 3;
        const Ctrl piece[4] = {{a.p.x, a.p.y, 0, 1},
                               {a.p.x + h * a.d1.x, a.p.y + h * a.d1.y, 0, 1},
                               {z.p.x - h * z.d1.x, z.p.y - h * z.d1.y, 0, 1},
                               {z.p.x, z.p.y, 0, 1}};
        CFeature p(f);
        p.set_cubic(piece);
        // Each piece starts from the normals of the whole cut; MakeCutItem then derives the
        // piece's own normals from them and its control vectors.
        const float* pn0 = n0;
        const float* pn1 = n1;
        // A curve whose ends run left to right may still double back in between, so each piece is
        // turned on its own.
        if (U0(p) > U1(p)) {
          p.reverse();
          std::swap(pn0, pn1);
        }
        const int32_t rc = StoreCutItem(list, p, pn0, pn1, tree);
        if (rc != 0) return int16_t(rc);
      }
      continue;
    }
    // Only a line with axis vectors keeps its normals; a plain line is stored with zero normals.
    const bool axis = f.type == kFeatLineIJK;
    const int32_t rc = StoreCutItem(list, f, axis ? n0 : zero, axis ? n1 : zero, tree);
    if (rc != 0) return int16_t(rc);
  }
  return 0;
}

// The crossing array is made and grown through one function, which a test may replace to refuse.
CrossingRealloc gCrossingRealloc = nullptr;

}  // namespace

// Frees the old pool first, so no list may be open across this call: its items pointer would be
// left dangling.
int32_t InitCutBuffers() {
  FreeCutBuffers();
  for (CutSlot& s : gPool.slots) {
    s.items = static_cast<VSCutItem*>(std::malloc(size_t(kCutSlotItems) * sizeof(VSCutItem)));
    if (!s.items) return FreeCutBuffers(), -5262;
    s.capacity = kCutSlotItems;
    s.free = true;
  }
  const size_t bytes = size_t(kCrossingEntries) * sizeof(VSCrossing);
  gPool.crossings = static_cast<VSCrossing*>(gCrossingRealloc ? gCrossingRealloc(nullptr, bytes)
                                                              : std::malloc(bytes));
  if (!gPool.crossings) return FreeCutBuffers(), -5262;
  gPool.crossingCapacity = kCrossingEntries;
  return 0;
}

// Also cleans up after a partly failed InitCutBuffers, since freeing a null pointer does nothing.
void FreeCutBuffers() {
  for (CutSlot& s : gPool.slots) {
    std::free(s.items);
    s = CutSlot{};
  }
  std::free(gPool.crossings);
  gPool.crossings = nullptr;
  gPool.crossingCapacity = 0;
}

// A list without a slot gets capacity 0, which sends StoreCutItem to GrowCutList, and that refuses
// it. This is how appending to a copy ends in -5263.
int32_t CutSlotCapacity(int32_t slot) {
  return slot >= 0 && slot < kCutSlotCount ? gPool.slots[slot].capacity : 0;
}
bool CutSlotFree(int32_t slot) { return slot >= 0 && slot < kCutSlotCount && gPool.slots[slot].free; }
VSCrossing* CrossingArray() { return gPool.crossings; }
int32_t CrossingCapacity() { return gPool.crossingCapacity; }
VSCrossing** CrossingArrayPlace() { return &gPool.crossings; }
int32_t* CrossingCapacityPlace() { return &gPool.crossingCapacity; }

// A block from the replacement must be one that std::free accepts, because FreeCutBuffers releases
// it that way.
CrossingRealloc SetCrossingRealloc(CrossingRealloc grow) {
  const CrossingRealloc old = gCrossingRealloc;
  gCrossingRealloc = grow;
  return old;
}

// Overwrites the list without closing it, so a list that still holds a slot must go through
// CloseCutList first or the slot stays taken.
VSCutList* OpenCutList(VSCutList* list, const double* planePoint, const double* lineDirection,
                       int32_t curveFlag, int32_t axisFlag) {
  *list = VSCutList{};
  std::memcpy(list->planePoint, planePoint, sizeof list->planePoint);
  std::memcpy(list->lineDirection, lineDirection, sizeof list->lineDirection);
  list->curveFlag = curveFlag;
  list->axisFlag = axisFlag;
  for (int32_t i = 0; i < kCutSlotCount; ++i) {
    CutSlot& s = gPool.slots[i];
    if (s.free && s.items) {
      s.free = false;
      list->slot = i;
      list->items = s.items;
      return list;
    }
  }
  // No slot: nothing can be stored, and the intake says so.
  list->status = -5262;
  return list;
}

// Gives the list no slot and leaves its status at 0; a store into it answers -5262 because items
// is null.
VSCutList* InitCutList(VSCutList* list, int32_t curveFlag, int32_t axisFlag) {
  *list = VSCutList{};
  list->curveFlag = curveFlag;
  list->axisFlag = axisFlag;
  return list;
}

// The target is cleared before the source is read, so the two must be different lists. Its slot
// stays -1, which tells CloseCutList to free the array.
VSCutList* CopyCutList(VSCutList* target, const VSCutList& source) {
  *target = VSCutList{};
  std::memcpy(target->planePoint, source.planePoint, sizeof target->planePoint);
  std::memcpy(target->lineDirection, source.lineDirection, sizeof target->lineDirection);
  target->curveFlag = source.curveFlag;
  target->count = source.count;
  if (source.count > 0) {
    target->items = static_cast<VSCutItem*>(std::malloc(size_t(source.count) * sizeof(VSCutItem)));
    if (!target->items) {
      target->count = 0;
      target->status = -5262;
      return target;
    }
    std::memcpy(target->items, source.items, size_t(source.count) * sizeof(VSCutItem));
  }
  return target;
}

void CloseCutList(VSCutList* list) {
  if (list->slot >= 0 && list->slot < kCutSlotCount) {
    // The buffer stays allocated at its grown size for the next list that takes the slot.
    gPool.slots[list->slot].free = true;
  } else {
    std::free(list->items);  // a copy's own array
  }
  // With items null and slot -1, closing the list a second time does nothing.
  list->items = nullptr;
  list->slot = -1;
}

int32_t GrowCutList(VSCutList* list) {
  if (list->slot < 0 || list->slot >= kCutSlotCount) return -5263;
  CutSlot& s = gPool.slots[list->slot];
  const int32_t grown = s.capacity > 0 ? 2 * s.capacity : kCutSlotItems;
  // The result goes into a separate variable because a failed realloc leaves the old block valid,
  // and the slot must still point to it. On success the block may have moved, so pointers to items
  // taken earlier no longer hold.
  void* items = std::realloc(s.items, size_t(grown) * sizeof(VSCutItem));
  if (!items) return -5263;
  s.items = static_cast<VSCutItem*>(items);
  s.capacity = grown;
  list->items = s.items;
  return 0;
}

int32_t AddCrossing(VSCrossing** array, int32_t* capacity, int32_t* count, double u, double z,
                    int32_t item, int32_t kind) {
  // A full array of 1000 entries grows to 2000. If that is refused, array, capacity and count stay
  // as they were and the crossings recorded so far remain readable.
  if (*count >= *capacity) {
    const int32_t grown = *capacity > 0 ? 2 * *capacity : kCrossingEntries;
    const size_t bytes = size_t(grown) * sizeof(VSCrossing);
    void* a = gCrossingRealloc ? gCrossingRealloc(*array, bytes) : std::realloc(*array, bytes);
    if (!a) return -5263;
    *array = static_cast<VSCrossing*>(a);
    *capacity = grown;
  }
  (*array)[(*count)++] = VSCrossing{u, z, item, kind};
  return 0;
}

int16_t AddCuts(VSCutList* list, int32_t n, const VSCut* cuts, double floor, const double* clip,
                const VSToleranceSet& tolerances) {
  return Intake(list, n, cuts, floor, clip, tolerances, nullptr);
}

int16_t AddCutsIndexed(VSCutList* list, int32_t n, const VSCut* cuts, double floor, const double* clip,
                       const VSToleranceSet& tolerances, IntervalNode* tree) {
  return Intake(list, n, cuts, floor, clip, tolerances, tree);
}

// The low byte is looked at first. 0x0300 has low byte 0 and second byte 3, giving index 2; 0x0203
// has a low byte other than 0 and second byte 2, also giving 2; 0x0200 gives 1.
int32_t CutToleranceIndex(uint32_t attr) {
  const uint32_t low = attr & 0xFF, b1 = (attr >> 8) & 0xFF;
  if (low != 0) return b1 == 2 ? 2 : 0;
  switch (b1) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
  }
}

void CutToFeature(int32_t curveFlag, int32_t axisFlag, const VSCut& c, CFeature& f) {
  f.clear();
  f.set_type(kFeatLine);
  f.set_start(TPt3d{c.u0, c.z0, 0});
  f.set_end(TPt3d{c.u1, c.z1, 0});
  f.ref()->slot = c.face;
  f.u.std_feat.attr = int32_t(c.attr);
  // The curve flag takes precedence: with both flags set, the cut becomes a cubic and no axis
  // vectors are set.
  if (curveFlag) {
    const double du = c.u1 - c.u0, dz = c.z1 - c.z0;
    // Both control vectors get a third of the chord's length, as on a straight cubic with even
    // speed.
    const double a = std::hypot(du, dz) / 3;
    // The tangent of the cut's curve at an end is across its normal within the plane: (n.z, -n.u)
    // in (u, z), with n.u the normal's component along the cut and n.z its upward one.
    auto control = [&](const float* n, bool atEnd, float* out) {
      const double tu = n[1], tz = -n[0];
      const double len = std::hypot(tu, tz);
      double vu, vz;
      // A normal pointing almost straight out of the plane leaves too little within it to give a
      // direction, so the control vector falls back to a third of the chord.
      if (std::fabs(n[2]) > 0.999391 || len < 1e-15) {
        vu = du / 3, vz = dz / 3;
        if (atEnd) vu = -vu, vz = -vz;
      } else {
        // For a cut from (0, 0) to (3, 0) with normal (-0.6, 0.8, 0), a is 1 and the vector is
        // (0.8, 0.6). The start keeps it; the end flips it to (-0.8, -0.6).
        vu = tu / len * a, vz = tz / len * a;
        const double along = vu * du + vz * dz;
        // The start vector points along the chord, the end vector back along it.
        if ((!atEnd && along < 0) || (atEnd && along > 0)) vu = -vu, vz = -vz;
      }
      out[0] = float(vu), out[1] = float(vz), out[2] = 0;
    };
    // The ends are read before the type changes and set again afterwards, so they do not depend on
    // what set_type does to them.
    const TPt3d s = f.start(), e = f.end();
    f.set_type(kFeatCubic);
    f.set_start(s);
    f.set_end(e);
    control(c.n0, false, f.u.std_feat.feat_type.acubic.d1);
    control(c.n1, true, f.u.std_feat.feat_type.acubic.d2);
  } else if (axisFlag) {
    f.set_type(kFeatLineIJK);
    f.set_start_ijk(Vec(c.n0));
    f.set_end_ijk(Vec(c.n1));
  }
}

bool ClipCutFeature(CFeature& f, double lo, double hi, bool* trimmed) {
  *trimmed = false;
  // An element that only touches a limit counts as outside.
  if (lo >= U1(f) || hi <= U0(f)) return true;
  std::vector<ParamPoint> at;
  if (U0(f) < lo && f.plane_crossings(lo, 0, at) && !at.empty()) {
    const TPt3d p = at.front().pt;
    if (f.trim_at(at.front().t, &p, false)) *trimmed = true;
  }
  // Works on the element as the left trim left it, so the crossing parameter belongs to the
  // shortened element. With limits 2 and 5, an element from 0 to 10 becomes 2 to 10, then 2 to 5.
  if (hi < U1(f) && f.plane_crossings(hi, 0, at) && !at.empty()) {
    const TPt3d p = at.front().pt;
    if (f.trim_at(at.front().t, &p, true)) *trimmed = true;
  }
  return false;
}

int32_t StoreCutItem(VSCutList* list, const CFeature& feature, const float* startNormal,
                     const float* endNormal, IntervalNode* tree) {
  if (!list->items) return list->status != 0 ? list->status : -5262;
  if (list->count >= CutSlotCapacity(list->slot)) {
    const int32_t rc = GrowCutList(list);
    if (rc != 0) return rc;
  }
  // This reference must be taken after the growth, which may move the array.
  VSCutItem& item = list->items[list->count];
  MakeCutItem(list->curveFlag, feature, startNormal, endNormal, item.cut);
  item.t0 = 0;
  item.t1 = 1;
  if (tree) {
    // The tree files the item under its index in the list. The count rises only after this
    // succeeds, so the next store overwrites an item that could not be filed.
    const int32_t rc = InsertInterval(tree, list->count, item.cut.u0, item.cut.u1, true);
    if (rc < 0) return rc;
  }
  ++list->count;
  return 0;
}

void MakeCutItem(int32_t curveFlag, const CFeature& f, const float* n0, const float* n1, VSCut& c) {
  const TPt3d s = f.start(), e = f.end();
  c.face = f.u.std_feat.ref.slot;
  c.attr = uint32_t(f.u.std_feat.attr);
  c.u0 = s.x, c.z0 = s.y, c.u1 = e.x, c.z1 = e.y;
  std::memcpy(c.n0, n0, sizeof c.n0);
  std::memcpy(c.n1, n1, sizeof c.n1);
  // For a cubic piece, the copied normals are replaced by ones square to its control vectors at
  // the two ends.
  if (curveFlag && f.type == kFeatCubic) {
    const TPt3d N0 = Vec(n0), N1 = Vec(n1);
    const TPt3d K = Cross(N0, N1);
    const FeatCubic& cu = f.u.std_feat.feat_type.acubic;
    PieceNormal(TPt3d{cu.d1[0], cu.d1[1], 0}, N0, K, c.n0);
    PieceNormal(TPt3d{cu.d2[0], cu.d2[1], 0}, N1, K, c.n1);
  }
}

// Items with the same start keep their intake order. Sorting changes the indices, so it must come
// before crossings are recorded and must not be used on a list filed in a tree.
int32_t SortCutList(VSCutList* list) {
  if (list->items && list->count > 1)
    std::stable_sort(list->items, list->items + list->count,
                     [](const VSCutItem& a, const VSCutItem& b) { return a.cut.u0 < b.cut.u0; });
  return 0;
}

double CutSlope(double u0, double z0, double u1, double z1) {
  // A vertical step gets a huge positive slope, whether it rises or falls, instead of a division
  // by almost zero.
  if (std::fabs(u1 - u0) <= kTiny) return 3.4e38;
  return (z1 - z0) / (u1 - u0);
}

// Measures along the longer extent, where rounding weighs least. For an item from (0, 0) to (2,
// 10), the point (1, 5) is measured by height and gives 0.5. The result is not held to 0 to 1, and
// an item without extent gives 0.
double CutParamAt(const VSCutItem& item, double u, double z) {
  const double du = item.cut.u1 - item.cut.u0, dz = item.cut.z1 - item.cut.z0;
  if (std::fabs(du) > std::fabs(dz) && std::fabs(du) > 0) return (u - item.cut.u0) / du;
  if (std::fabs(dz) > 0) return (z - item.cut.z0) / dz;
  return 0;
}

void SetCutParam(VSCutList* list, int32_t which, int32_t item, double value) {
  if (which == kCutParamStart) list->items[item].t0 = value;
  else list->items[item].t1 = value;
}

namespace {
// Goes along the straight chord even for a cubic piece: t = 0.25 on an item from (0, 0) to (8, 4)
// gives (2, 1).
void PointAt(const VSCutItem& it, double t, double* u, double* z) {
  *u = it.cut.u0 + t * (it.cut.u1 - it.cut.u0);
  *z = it.cut.z0 + t * (it.cut.z1 - it.cut.z0);
}
}  // namespace

void LiveStartAt(const VSCutList& list, int32_t item, double* u, double* z) {
  PointAt(list.items[item], list.items[item].t0, u, z);
}
void LiveEndAt(const VSCutList& list, int32_t item, double* u, double* z) {
  PointAt(list.items[item], list.items[item].t1, u, z);
}

// The end points are those of the live part, while t0 and t1 still count along the whole item.
VSLivePiece LivePiece(const VSCutList& list, int32_t item) {
  const VSCutItem& it = list.items[item];
  VSLivePiece p{it.cut.face, it.cut.attr, 0, 0, 0, 0, it.t0, it.t1};
  PointAt(it, it.t0, &p.u0, &p.z0);
  PointAt(it, it.t1, &p.u1, &p.z1);
  return p;
}

int16_t IntakeFaceCuts(VSCutRequest& request, SBiTesselEntry* tessel, bool ball, int32_t faceFlag,
                       int32_t faceIndex, VSCutList* lists, IntervalNode** trees, double floor,
                       const double* clips, const VSToleranceSet& tolerances) {
  // The module writes one count and one array per plane: never more planes than places.
  if (request.planeCount > kCutSlotCount) return kVSNoCuts;
  // A plane count of 0 is handled as a single plane, so lists, and trees and clips when given,
  // need at least one entry.
  const int32_t planes = std::max(request.planeCount, 1);
  int32_t counts[kCutSlotCount] = {};
  VSCut* arrays[kCutSlotCount] = {};
  // The cuts are clipped below: the module need give only those that may reach into the clips.
  double range[2] = {0, 0};
  // One range has to cover the clips of the whole batch: [0, 5] and [3, 9] give [0, 9]. Each plane
  // is still clipped to its own limits during the intake.
  if (clips) {
    range[0] = clips[0], range[1] = clips[1];
    for (int32_t j = 1; j < planes; ++j)
      range[0] = std::min(range[0], clips[2 * j]), range[1] = std::max(range[1], clips[2 * j + 1]);
  }
  const int16_t status = GetFaceCuts(request, tessel, ball, faceFlag, counts, arrays, clips ? range : nullptr);
  if (status != 0) return status;  // the array places are not used
  int16_t rc = 0;
  const VS_free_cuts_Proc release = ToolpathCoreTable().VS_free_cuts;
  for (int32_t j = 0; j < planes; ++j) {
    // After a failed intake the loop runs on without storing, so that the remaining arrays are
    // still handed back.
    if (rc == 0 && arrays[j]) {
      // Has to come before the intake, which copies the face index into the items.
      for (int32_t i = 0; i < counts[j]; ++i) arrays[j][i].face = faceIndex;
      rc = AddCutsIndexed(&lists[j], counts[j], arrays[j], floor, clips ? clips + 2 * j : nullptr, tolerances,
                          trees ? trees[j] : nullptr);
    }
    if (arrays[j] && release) release(arrays[j]);
  }
  return rc;
}
