// The selected chains as profile paths: traced, turned into elements in their own CS, moved,
// oriented and given their seam before they become modeller shapes.
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/regions/shape_traverse.h"
#include "platform/memory.h"
#include "solids/build/profile_shapes.h"

namespace {

bool SameWithin(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

}  // namespace

namespace {

bool Exists(const GeoRef& r) { return r.type != kGeoNone && IsValidGeo(r); }

// The operation CS made the current CS while the profiles are collected, and put back after.
class OpCSAsCurrent {
 public:
  OpCSAsCurrent() : saved_(GetCurOpCS()) { SetCurOpCS(uint16_t(GetCurCS())); }
  ~OpCSAsCurrent() { SetCurOpCS(saved_); }
  OpCSAsCurrent(const OpCSAsCurrent&) = delete;
  OpCSAsCurrent& operator=(const OpCSAsCurrent&) = delete;

 private:
  uint16_t saved_;
};

// The selected point entities in selection order, each in CS cs and moved by the offset.
std::vector<TPt3d> SelectedPoints(int16_t cs, const TPt3d& offset) {
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectOfKind(kGeoPoint, refs);
  std::vector<TPt3d> out;
  for (const GeoRef& r : refs) {
    double p[3];
    if (GetGeoStartInCS(r, cs, p)) out.push_back(TPt3d{p[0], p[1], p[2]} + offset);
  }
  return out;
}

// Open chains: a selected point at the chain's end and none at its start turns it round.
void StartOpenChainAtPoint(CPath& path, const std::vector<TPt3d>& points) {
  TPt3d first, last;
  if (!path.first_point(&first, nullptr) || !path.last_point(&last, nullptr)) return;
  bool atStart = false, atEnd = false;
  for (const TPt3d& p : points) {
    atStart |= SameWithin(p, first, xAccuracy);
    atEnd |= SameWithin(p, last, xAccuracy);
  }
  if (atEnd && !atStart) path.reverse();
}

// Closed profiles: the first selected point that is the start of an element becomes the seam.
void SeamAtPoint(CPath& path, const std::vector<TPt3d>& points) {
  CFeature f;
  for (const TPt3d& p : points) {
    for (int32_t i = 0; i < path.count(); ++i) {
      if (!path.get(i, f) || !SameWithin(f.start(), p, xAccuracy)) continue;
      if (i > 0) path.restart_at(i, 0);
      return;
    }
  }
}

struct LoftPlane {
  bool have = false;
  int16_t cs = 0;
  TPt3d centre{0, 0, 0}, normal{0, 0, 1};
};

double Dot3(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Closed profiles only: every profile counter-clockwise in its own plane; with loft the sense is
// taken relative to the direction from the previous profile to this one.
void OrientClosedProfile(CPath& path, int16_t cs, bool loft, LoftPlane& prev,
                         const std::vector<TPt3d>& points) {
  CPath copy;
  if (!copy.open(2, -1)) return;
  path.copy_to(copy);
  ResegmentPath(copy, 20 * xAccuracy);
  TPt3d centre{0, 0, 0}, normal{0, 0, 1};
  if (loft) {
    ProfilePlane(copy, centre, normal);
    // Into the frame whose z runs along the normal, so that the plan test sees the profile
    // face on.
    trMatrix frame;
    MatrixFromAxes(frame, normal, nullptr, nullptr);
    InvertMatrix(frame);
    copy.transform(frame);
  }
  int direction = 1;
  CPathReader reader(&copy);
  bool clockwise = reader.is_clockwise(direction) && direction == 0;
  if (loft && prev.have) {
    TPt3d pc = prev.centre, pn = prev.normal;
    if (prev.cs != cs) {
      TransformPosCS(pc, prev.cs, cs, true);
      TransformVecCS(pn, prev.cs, cs);
    }
    const TPt3d d = pc - centre;
    if ((Dot3(d, normal) < 0) != (Dot3(d, pn) < 0)) {
      normal = (-1.0) * normal;
      clockwise = !clockwise;
    }
  }
  copy.close();
  if (clockwise) path.reverse();
  if (!points.empty()) SeamAtPoint(path, points);
  if (loft) prev = LoftPlane{true, cs, centre, normal};
}

}  // namespace

void GetProfileRefEntity(const trShapeRec& shape, GeoRef& out) {
  const GeoRef first = shape.firstGeo;
  out = first;
  if (!Exists(first)) return;
  const GeoRef atStart = GetGeoConnect(first, 1), atEnd = GetGeoConnect(first, 2);
  const bool hasStart = Exists(atStart), hasEnd = Exists(atEnd);
  if (!IsShapeClosed(shape, true)) {
    // The join that leads on along the chain is not its start.
    if (hasStart && atStart != shape.nextGeo)
      out = atStart;
    else if (hasEnd && atEnd != shape.nextGeo)
      out = atEnd;
    return;
  }
  if (hasStart && hasEnd) {
    const CSelectList& sel = GetGeoSelectList();
    uint32_t s = 0, e = 0;
    const bool sSel = sel.GetSequence(atStart, &s), eSel = sel.GetSequence(atEnd, &e);
    out = (eSel && (!sSel || e < s)) ? atEnd : atStart;
  } else if (hasStart) {
    out = atStart;
  } else if (hasEnd) {
    out = atEnd;
  }
}

int16_t CollectProfilePaths(bool openWanted, bool closedWanted, const TPt3d* offset, bool loft,
                            Handle* refs, std::vector<int16_t>& cs, std::vector<CPath>& paths) {
  OpCSAsCurrent opCS;
  if (refs) *refs = nullptr;
  Handle shapes = nullptr;
  const int16_t n =
      BuildSelectedShapes(&shapes, closedWanted, openWanted, true, false, true, false, false, false);
  const std::vector<trShapeRec> recs = ShapeListRecords(shapes);
  if (shapes) DisposeHandle(shapes);
  if (n <= 0 || recs.empty()) return 0;
  if (refs) *refs = NewHandle(Size(8 * recs.size()));
  const int16_t current = GetCurCS();
  LoftPlane prev;
  for (size_t i = 0; i < recs.size(); ++i) {
    trShapeRec rec = recs[i];
    const int16_t profileCS = GetShapeCS(rec);
    paths.emplace_back();
    CPath& path = paths.back();
    path.open(2, -1);
    ShapeToPath(path, rec, profileCS);
    TPt3d move{0, 0, 0};
    if (offset) {
      move = *offset;
      TransformVecCS(move, current, profileCS);
      path.translate(move);
    }
    if (path.count() > 0) {
      if (!closedWanted) {
        StartOpenChainAtPoint(path, SelectedPoints(profileCS, move));
      } else if (!openWanted) {
        OrientClosedProfile(path, profileCS, loft, prev, SelectedPoints(profileCS, move));
      }
    }
    if (refs && *refs) {
      GeoRef ref;
      GetProfileRefEntity(recs[i], ref);
      std::memcpy(**refs + 8 * i, &ref, 8);
    }
    cs.push_back(profileCS);
  }
  return int16_t(recs.size());
}

int16_t BuildProfileShapes(bool openWanted, bool closedWanted, bool loft, Handle* refs,
                           const TPt3d* offset) {
  std::vector<int16_t> cs;
  std::vector<CPath> paths;
  const int16_t n = CollectProfilePaths(openWanted, closedWanted, offset, loft, refs, cs, paths);
  const int16_t target = GetCurCS();
  if (loft)
    AddProfileSplineShapes(n, cs, target, paths);
  else
    AddProfileShapes(n, cs, target, paths);
  for (CPath& p : paths) p.close();
  return n;
}
