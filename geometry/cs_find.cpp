/*
 * Looks up coordinate systems by matrix, by plane or by turning direction, with 0 as the answer
 * when there is none. SearchCSs walks the candidates in a fixed order and leaves the test to a
 * predicate; FindCSForMatrix runs it for an exact match and then, depending on the mode, for a
 * looser one. For turning, the selected geometry yields a plane normal, FindTurningCS picks a
 * lathe CS from it, and SetOpCSFromSelectionForTurning makes that the current operation and path
 * CS. The selection is reached through the shared TurningSelectionHooks, so its readers can be
 * replaced.
 */
#include "geometry/cs_find.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

namespace {

// Between unit vectors this cosine allows an angle of about 0.0007 radians, or 0.04 degrees.
constexpr double kAlongDot = 1.0 - ANG_TOL;  // 0.99999974

TPt3d ZAxis(const trMatrix& m) { return {m.m[0][2], m.m[1][2], m.m[2][2]}; }
TPt3d Origin(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

bool Qualifies(int16_t n, int32_t wp, const trMatrix& m, const CSPredicate& pred) {
  // The predicate comes last because those used here read the CS's matrix, which calls for a valid
  // n.
  return n != 0 && IsValidCS(n) && GetCSWorkpiece(n) == wp && pred(n, m);
}

}  // namespace

bool SamePlane(const trMatrix& a, const trMatrix& b, bool* reversed) {
  const TPt3d za = ZAxis(a), zb = ZAxis(b);
  const double d = Dot(za, zb);
  // Set before the tests, so it tells the sense of the Z axes even when the result is false.
  if (reversed) *reversed = d < 0;
  if (std::fabs(d) <= kAlongDot) return false;
  const TPt3d oa = Origin(a), ob = Origin(b);
  const TPt3d diff{ob.x - oa.x, ob.y - oa.y, ob.z - oa.z};
  // Only the offset along Z counts: origins (0, 0, 5) and (30, 40, 5) with Z upright share a
  // plane.
  return std::fabs(Dot(diff, za)) <= xAccuracy;
}

// Tries the preferred CS, then the current one if allowed, then the list, skipping those already
// tried. The search stops at the first hit, so the predicate's last call is for the CS returned;
// FindCSForMatrix relies on this.
int16_t SearchCSs(const trMatrix& m, int16_t preferred, bool useCurrent, int32_t wp,
                  const CSPredicate& pred) {
  if (preferred != 0 && Qualifies(preferred, wp, m, pred)) return preferred;
  const int16_t cur = GetCurCS();
  const bool curTried = useCurrent && cur != 0 && cur != preferred;
  if (curTried && Qualifies(cur, wp, m, pred)) return cur;
  const int16_t n = GetCSListCount();
  for (int16_t i = 0; i < n; ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (cs == preferred || (curTried && cs == cur)) continue;
    if (Qualifies(cs, wp, m, pred)) return cs;
  }
  return 0;
}

CSMatchRec& FindCSForMatrix(CSMatchRec& out, const trMatrix& m, int16_t preferred,
                            bool useCurrent, int32_t wp, int mode) {
  out = CSMatchRec{};
  out.cs = SearchCSs(m, preferred, useCurrent, wp, [](int16_t n, const trMatrix& mat) {
    return EqualMatrix(*GetCSMatrix(n), mat);
  });
  if (out.cs > 0 || mode == 0) return out;
  if (mode == 1 && IsLatheMatrix(m)) {
    const TPt3d z = ZAxis(m);
    out.cs = FindTurningCS(wp, false, &z);
    out.turningMatch = 1;
    return out;
  }
  // Holds the sense found by the latest predicate call, which on a hit belongs to the CS returned.
  // The flags below are filled in without a hit too, so look at cs first.
  bool lastReversed = false;
  out.cs = SearchCSs(m, preferred, useCurrent, wp, [&](int16_t n, const trMatrix& mat) {
    bool rev = false;
    const bool same = SamePlane(mat, *GetCSMatrix(n), &rev);
    lastReversed = rev;
    // A plane facing the other way is accepted in mode 3 only.
    return same && (!rev || mode == 3);
  });
  out.reversed = lastReversed;
  out.planeMatch = 1;
  return out;
}

// cs itself is not excluded, so the exact search can return cs or an equal CS listed before it.
CSMatchRec& FindCSLikeCS(CSMatchRec& out, int16_t cs, int mode) {
  const trMatrix m = *GetCSMatrix(cs);
  return FindCSForMatrix(out, m, 0, false, GetCSWorkpiece(cs), mode);
}

int16_t FirstUnmodifiableCS() {
  const int16_t n = GetCSListCount();
  for (int16_t i = 0; i < n; ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (cs > 0 && !CanModifyCS(cs)) return cs;
  }
  return 0;
}

void GetLatheCSsOfWP(int32_t wp, std::vector<int16_t>& list) {
  list.clear();
  const int16_t n = GetCSListCount();
  for (int16_t i = 0; i < n; ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (GetCSWorkpiece(cs) == wp && IsLatheCS(cs)) list.push_back(cs);
  }
}

// Either sense of Z will do. The direction must have unit length, since the bare dot product is
// compared with a cosine.
int16_t FirstCSWithZAlong(const std::vector<int16_t>& list, const TPt3d& direction) {
  for (int16_t cs : list) {
    if (std::fabs(Dot(ZAxis(*GetCSMatrix(cs)), direction)) > kAlongDot) return cs;
  }
  return 0;
}

int16_t FindTurningCS(int32_t wp, bool protectedOnly, const TPt3d* direction) {
  if (!IsLatheWP(wp)) return 0;
  std::vector<int16_t> lathe;
  GetLatheCSsOfWP(wp, lathe);
  if (lathe.empty()) return 0;
  // A single lathe CS is returned whatever its direction.
  if (!protectedOnly && lathe.size() == 1) return lathe[0];
  std::vector<int16_t> prot, others;
  // Those CanModifyCS refuses go to prot and are preferred when a direction is given. With 4, 7
  // and 9 in the list and 7 in prot, a direction matching both 7 and 9 gives 7, and one matching
  // none gives 4.
  for (int16_t cs : lathe) (CanModifyCS(cs) ? others : prot).push_back(cs);
  if (protectedOnly && prot.size() <= 1) return prot.empty() ? 0 : prot[0];
  if (direction) {
    const int16_t found = FirstCSWithZAlong(prot, *direction);
    if (found != 0) return found;
    if (protectedOnly) return prot[0];
    const int16_t other = FirstCSWithZAlong(others, *direction);
    return other != 0 ? other : lathe[0];
  }
  return protectedOnly ? prot[0] : lathe[0];
}

// Finds an upright plane through the first point and the first other point clear of it in x or y;
// z plays no part. From (0, 0, 0) and (3, 4, 7) the length is 5 and the normal (-0.8, 0.6, 0). The
// gap also keeps the division in normalTo away from zero.
bool TurningPlaneFromPoints(const std::vector<TPt3d>& points, TPt3d& normal) {
  if (points.empty()) return false;
  const double gap = 200 * xAccuracy;
  const TPt3d s0 = points[0];
  auto normalTo = [&](const TPt3d& s1) {
    const double dx = s1.x - s0.x, dy = s1.y - s0.y;
    const double len = std::hypot(dx, dy);
    normal = {-dy / len, dx / len, 0};
  };
  for (size_t i = 1; i < points.size(); ++i) {
    const TPt3d& s1 = points[i];
    if (std::fabs(s1.x - s0.x) > gap || std::fabs(s1.y - s0.y) > gap) {
      normalTo(s1);
      return true;
    }
  }
  // With all points above one another, the plane runs through them and the Z axis instead. Points
  // on the Z axis itself fix no plane.
  if (std::fabs(s0.x) > gap || std::fabs(s0.y) > gap) {
    normalTo(TPt3d{0, 0, 0});
    return true;
  }
  return false;
}

namespace {

// The work piece's XY CS, 0 when it has none.
int16_t WPXYCS(int32_t wp) {
  EnsureMachineCSs();
  const int16_t xy = WPStdCS(wp, kStdXY);
  return GetMachineCSRec(xy) ? xy : 0;
}

// Key order and no cursor: a walk of the shared list must not disturb one in progress.
std::vector<SelectEntry> SelectedOfKind(int32_t kind) {
  std::vector<SelectEntry> out;
  GetGeoSelectList().CollectEntriesOfKind(kind, out);
  return out;
}

}  // namespace

bool SelectedCircleAxisInWP(int32_t wp, TPt3d& zAxis) {
  if (GetGeoSelectList().CountOfKind(kGeoCircle) == 0) return false;
  const int16_t xy = WPXYCS(wp);
  if (xy == 0) return false;
  for (const SelectEntry& e : SelectedOfKind(kGeoCircle)) {
    trCircle c;
    if (!IsValidGeo(e.ref) || !GetCircleRecord(e.ref.slot, false, c)) continue;
    // The Z column of the matrix from the circle's CS to the work piece's XY CS is the circle's
    // axis. The first readable circle in key order decides.
    zAxis = ZAxis(*GetMatrixCSToCS(c.cs, xy, true));
    return true;
  }
  return false;
}

bool SelectedPointsInWP(int32_t wp, std::vector<TPt3d>& points) {
  if (GetGeoSelectList().Empty()) return false;
  const int16_t xy = WPXYCS(wp);
  if (xy == 0) return false;
  // Points are appended to what the caller passes in, so the result compares sizes to tell whether
  // this call added some.
  const size_t before = points.size();
  double v[3];
  for (const SelectEntry& e : SelectedOfKind(kGeoPoint)) {
    if (IsValidGeo(e.ref) && GetGeoStartInCS(e.ref, xy, v)) points.push_back({v[0], v[1], v[2]});
  }
  const double step = 200 * xAccuracy;
  for (const SelectEntry& e : SelectedOfKind(kGeoCurve)) {
    if (IsValidGeo(e.ref)) StepStoredCurvePoints(GetCurWG(), e.ref.slot, xy, step, points);
  }
  // A line joined to point entities has its ends there already.
  for (const SelectEntry& e : SelectedOfKind(kGeoLine)) {
    if (!IsValidGeo(e.ref) || GeoIsConnected(e.ref)) continue;
    if (GetGeoStartInCS(e.ref, xy, v)) points.push_back({v[0], v[1], v[2]});
    if (GetGeoEndInCS(e.ref, xy, v)) points.push_back({v[0], v[1], v[2]});
  }
  return points.size() > before;
}

TurningSelectionHooks& TurningSelectionHooks::Get() {
  // Built on the first call and handed out by reference, so a hook set later replaces the default
  // for all users.
  static TurningSelectionHooks hooks = [] {
    TurningSelectionHooks h;
    h.firstCircleAxis = SelectedCircleAxisInWP;
    h.selectionPoints = SelectedPointsInWP;
    return h;
  }();
  return hooks;
}

bool GetTurningPlaneNormal(int32_t wp, TPt3d& normal) {
  TurningSelectionHooks& h = TurningSelectionHooks::Get();
  // A selected circle settles the normal by itself; points are gathered only without one.
  if (h.firstCircleAxis && h.firstCircleAxis(wp, normal)) return true;
  std::vector<TPt3d> points;
  if (!h.selectionPoints || !h.selectionPoints(wp, points)) return false;
  return TurningPlaneFromPoints(points, normal);
}

void SetOpCSFromSelectionForTurning() {
  TurningSelectionHooks& h = TurningSelectionHooks::Get();
  // A missing hook counts as class 0, which leaves both current CSs alone.
  const int16_t cls = h.processListClass ? h.processListClass() : 0;
  if (cls < 6 || cls > 8) return;
  const int32_t wp = GetCSWorkpiece(int16_t(GetCurOpCS()));
  TPt3d normal;
  if (!GetTurningPlaneNormal(wp, normal)) return;
  // The normal is only a preference here: if no lathe CS has its Z along it, the first one is
  // still taken.
  const int16_t cs = FindTurningCS(wp, false, &normal);
  if (cs == 0) return;
  SetCurOpCS(uint16_t(cs));
  SetCurPathCS(uint16_t(cs));
}

bool CSZAxesParallel(int16_t a, int16_t b, bool* reversed) {
  TPt3d z{0, 0, 1};
  TransformVecCS(z, a, b);
  if (reversed) *reversed = z.z < 0;
  // z starts with unit length, so x and y together give the sine of the angle; the limit is
  // 0.00005, about 0.003 degrees, tighter than kAlongDot.
  return z.x * z.x + z.y * z.y < 2.5e-9;
}

bool CSZAxesCoincide(int16_t a, int16_t b) {
  bool rev = false;
  return CSZAxesParallel(a, b, &rev) && !rev;
}

bool CSZAxisPerpendicular(int16_t a, int16_t b) {
  TPt3d z{0, 0, 1};
  TransformVecCS(z, a, b);
  return std::fabs(z.z) < LIN_TOL;
}
