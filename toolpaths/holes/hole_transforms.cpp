/*
 * Carries hole feature records through a matrix given in another coordinate system. Each record is
 * matched to its solid or entity, the matrix is re-expressed in that hole's own system, and the
 * axis and end points are then transformed there. The recognition hook, when one is set, is told
 * after the records have changed.
 */
#include "toolpaths/holes/hole_transforms.h"

#include "geometry/coord_systems.h"
#include "solids/build/hole_feature_hooks.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

void TellRecognition(int32_t which) {
  if (const auto reload = GetHoleFeatureHooks().reloadBoreInfo) reload(which);
}

// m carried into the hole's system h: h to v, then m, then v back to h. False when either
// system cannot be reached.
bool MatrixInHoleCS(const trMatrix& m, int16_t v, int32_t h, trMatrix& out) {
  if (h <= 0 || h > INT16_MAX || !IsValidCS(int16_t(h))) return false;
  // The probe's result is not used; the call only finds out whether h can be carried to v before
  // the matrices are fetched.
  double probe[3] = {0, 0, 0};
  if (!TransformPosCS(probe, int16_t(h), v, true)) return false;
  const trMatrix toV = *GetMatrixCSToCS(int16_t(h), v, true);
  const trMatrix back = *GetMatrixCSToCS(v, int16_t(h), true);
  // The product is built from the last step to the first, so a point meets toV first, then m, then
  // back.
  out = back;
  ConcatMatrices(out, m);
  ConcatMatrices(out, toV);
  return true;
}

void Apply(HoleFeatureRec& r, const trMatrix& inHole, double scaleBy) {
  TPt3d axis{r.axis[0], r.axis[1], r.axis[2]};
  TPt3d top{r.topPoint[0], r.topPoint[1], r.topPoint[2]};
  TPt3d bottom{r.bottomPoint[0], r.bottomPoint[1], r.bottomPoint[2]};
  TransformNorm(axis, inHole);
  TransformPos(top, inHole);
  TransformPos(bottom, inHole);
  const TPt3d* from[3] = {&axis, &top, &bottom};
  double* to[3] = {r.axis, r.topPoint, r.bottomPoint};
  for (int i = 0; i < 3; ++i) {
    to[i][0] = from[i]->x;
    to[i][1] = from[i]->y;
    to[i][2] = from[i]->z;
  }
  // The end points were already scaled by the matrix; the segments hold bare lengths, which it
  // cannot reach.
  if (scaleBy != 1) {
    for (HoleSegment& s : r.segments) {
      s.startDiameter *= scaleBy;
      s.endDiameter *= scaleBy;
      s.startDepth *= scaleBy;
      s.endDepth *= scaleBy;
    }
  }
}

}  // namespace

int32_t TransformSolidHoles(int32_t from, int32_t to, const trMatrix& m, int16_t v, std::vector<int32_t>* transformed,
                            std::vector<int32_t>* made, bool reload, bool scale) {
  if (HoleCount() <= 0) return 0;
  // The first element is the scale factor when m is a uniform scaling without rotation: 25.4 there
  // turns a 0.5 diameter into 12.7.
  const double scaleBy = scale ? m.m[0][0] : 1;
  // Copies wait until the scan is over, because the loop reads HoleCount() afresh on each pass and
  // would grow with them.
  std::vector<std::pair<int32_t, HoleFeatureRec>> copies;
  int32_t count = 0, first = -1;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    HoleFeatureRec* r = GetHoleRec(h);
    if (!IsHoleValid(h) || r->ownerKind != 2 || r->solid != from) continue;
    HoleFeatureRec work = *r;
    if (from != to) {
      work.solid = to;
      for (HoleFaceRef& f : work.faces) f.handle = 0;
    }
    trMatrix inHole;
    // A hole whose system cannot be reached is passed over whole: not changed, copied, listed or
    // counted.
    if (!MatrixInHoleCS(m, v, GetHoleCS(work), inHole)) continue;
    Apply(work, inHole, scaleBy);
    if (from == to) *GetHoleRec(h) = work;
    else copies.emplace_back(h, work);
    if (transformed) transformed->push_back(h);
    if (first < 0) first = h;
    ++count;
  }
  // The copies go after the last entry, never into a deleted one, in their sources' order.
  for (auto& [source, copy] : copies) {
    const std::vector<int32_t> groups = GroupsOfHole(source);
    const int32_t n = NewHoleFeature(false);
    *GetHoleRec(n) = copy;
    for (int32_t g : groups) AddHolesToGroup(g, &n, 1);
    if (made) made->push_back(n);
  }
  // One call covers the run, with the lowest transformed number; when copying, that is a source
  // and not a copy.
  if (reload && count > 0) TellRecognition(first);
  return count;
}

int32_t TransformEntityHole(int32_t wg, int32_t key, const trMatrix& m, int16_t v, bool scale, int32_t* hole) {
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    HoleFeatureRec* r = GetHoleRec(h);
    if (!IsHoleValid(h) || r->ownerKind != 1 || r->geoKey != key || r->workgroup != wg) continue;
    trMatrix inHole;
    if (!MatrixInHoleCS(m, v, GetHoleCS(*r), inHole)) return -2;
    Apply(*r, inHole, scale ? m.m[0][0] : 1);
    TellRecognition(h);
    if (hole) *hole = h;
    return 1;
  }
  return 0;
}
