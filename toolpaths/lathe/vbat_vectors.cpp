/*
 * Turns picked geometry or contour normals into tool direction vectors and writes them as
 * direction components onto the moves of a lathe path. CollectOpVectors fills the shared vector
 * list and sorts anchors along the selected contour. ApplyOpVectors then carries those anchors
 * over to stations on the operation path, joins the stations into segments with a start and end
 * angle, and rebuilds the path from them. Anchors and stations refer to vectors by index, so the
 * list must stay in place between the two calls; resetting or destroying a collector empties it.
 */
#include "toolpaths/lathe/vbat_vectors.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/opcreate/profiler_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "toolpaths/lathe/lathe_services.h"

namespace OL = OpInfoLathe;
namespace OC = OpInfoCommon;

namespace {

// One tolerance serves for coordinates, feature parameters and angles in degrees alike.
constexpr double kSame = 5e-5;
constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kVectorAlerts = 912;
constexpr int16_t kNoUsableEnds = 2;
constexpr int16_t kNothingPicked = 3;
constexpr int16_t kCountDiffers = 5;
constexpr int16_t kProfilerSelected = 6;

bool gCollectorActive = false;

bool IsMotion(const CFeature& f) { return IsPathMotionType(f.type); }

bool SamePt(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame &&
         std::fabs(a.z - b.z) <= kSame;
}

TPt3d Unit(const TPt3d& v, bool* ok) {
  const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  *ok = n > 1e-15;
  // A vector of almost no length comes back unchanged with ok false, which avoids a division by
  // zero.
  return *ok ? TPt3d{v.x / n, v.y / n, v.z / n} : v;
}

// Serves points and directions alike, since mirroring about the x axis just flips the sign of y in
// both.
TPt3d Mirror(const TPt3d& p, bool mirrored) { return mirrored ? TPt3d{p.x, -p.y, p.z} : p; }

// The contour's normal at t: the tangent turned left for side byte 0, right otherwise.
TPt3d NormalAt(const CFeature& f, double t, uint8_t side) {
  TPt3d d{1, 0, 0};
  f.deriv_at(t, d);
  // For a tangent of (1,0), side 0 gives (0,1) and another side gives (0,-1).
  return side == 0 ? TPt3d{-d.y, d.x, 0} : TPt3d{d.y, -d.x, 0};
}

// a taken within 180 degrees of ref.
double Near180(double a, double ref) {
  while (a - ref > 180.0) a -= 360.0;
  while (ref - a > 180.0) a += 360.0;
  // Keeps interpolation and comparison on the short way round: 350 seen from 10 becomes -10. The
  // result may therefore lie outside 0 to 360.
  return a;
}

bool GetPt(bool (*get)(const GeoRef&, int16_t, double*), const GeoRef& ref, int16_t cs, TPt3d& p) {
  double v[3];
  if (!get(ref, cs, v)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

bool ConnectedPt(const GeoRef& ref, int32_t end, int16_t cs, TPt3d& p) {
  double v[3];
  if (!GetConnectedPointInCS(ref, end, cs, v)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

bool BothEndsJoined(const GeoRef& ref) {
  return IsValidGeo(GetGeoConnect(ref, 1)) && IsValidGeo(GetGeoConnect(ref, 2));
}

// Mode 0: a picked line, from its start to its end, or one unit along its angle from the start
// of a construction line of kind 10.
bool VectorFromLine(const GeoRef& ref, int16_t cs, bool normalise, VBATVector& v) {
  if (ref.type != kGeoLine) return false;
  TPt3d a, b;
  if (BothEndsJoined(ref)) {
    if (!GetPt(GetGeoStartInCS, ref, cs, a) || !GetPt(GetGeoEndInCS, ref, cs, b)) return false;
  } else {
    trLine l;
    if (!GetLineRecord(ref.slot, false, l) || l.kind != 10 ||
        !IsValidGeo(GetGeoConnect(ref, 1)) || !GetPt(GetGeoStartInCS, ref, cs, a))
      return false;
    // One inch in either unit system. The length matters for callers that ask for the raw vector;
    // normalising removes it again.
    const double unit = PartUnitsInches() ? 1.0 : 25.4;
    const double ang = l.angle * kPi / 180.0;
    b = {a.x + unit * std::cos(ang), a.y + unit * std::sin(ang), a.z};
  }
  v.point = a;
  v.dir = b - a;
  if (!normalise) return true;
  bool ok = false;
  v.dir = Unit(v.dir, &ok);
  // A line whose two ends coincide has no direction and is rejected here.
  return ok;
}

// The end of the entity that does not lie at p.
bool OtherEndOfEntity(const GeoRef& ref, int16_t cs, const TPt3d& p, TPt3d& out) {
  TPt3d a, b;
  // The out point is written just when one end matches p, so a false result means that the entity
  // does not touch that point.
  if (!GetPt(GetGeoStartInCS, ref, cs, a) || !GetPt(GetGeoEndInCS, ref, cs, b)) return false;
  if (SamePt(a, p)) {
    out = b;
    return true;
  }
  if (SamePt(b, p)) {
    out = a;
    return true;
  }
  return false;
}

bool FeatureAt(CPath& path, int32_t i, CFeature& f) { return i >= 0 && i < path.count() && path.get(i, f); }

// Mode 1: entity i of n, for feature i of the selection path (the extra entity n for its end).
bool VectorFromEntityAtFeature(const GeoRef& ref, int32_t i, int32_t n, CPath& path, int16_t cs,
                               VBATVector& v) {
  if (!BothEndsJoined(ref)) return false;
  TPt3d point, target;
  CFeature f;
  // With n = 3, entities 1 and 2 use the start of their feature. Entity 0 has no earlier joint, so
  // its contour point is the end away from feature 0's end; index 3 takes the end away from
  // feature 2's start and aims at connection 2.
  if (i > 0 && i < n) {
    if (!FeatureAt(path, i, f) || !ConnectedPt(ref, 1, cs, target)) return false;
    point = f.start();
  } else if (i == 0) {
    if (!FeatureAt(path, 0, f) || !OtherEndOfEntity(ref, cs, f.end(), point) ||
        !ConnectedPt(ref, 1, cs, target))
      return false;
  } else {
    if (!FeatureAt(path, n - 1, f) || !ConnectedPt(ref, 2, cs, target) ||
        !OtherEndOfEntity(ref, cs, f.start(), point))
      return false;
  }
  bool ok = false;
  v.point = point;
  v.dir = Unit(target - point, &ok);
  return ok;
}

bool BuildModeZero(bool mirrored, int16_t cs) {
  for (const GeoRef& ref : VBATSelection()) {
    VBATVector v;
    if (!VectorFromLine(ref, cs, true, v)) {
      // Vectors added before the failing entry remain in the list until the next Reset.
      OK_Alert(kVectorAlerts, kNoUsableEnds);
      return false;
    }
    VBATVectors().push_back({Mirror(v.point, mirrored), Mirror(v.dir, mirrored)});
  }
  return !VBATVectors().empty();
}

bool BuildModeOne(const trOpInfo& info, bool mirrored, CPath& selection, int16_t cs) {
  const int32_t n = selection.count();
  std::vector<GeoRef>& sel = VBATSelection();
  // One entity is needed per feature of the contour, because entity i is matched to feature i by
  // position alone.
  if (int32_t(sel.size()) != n) {
    OK_Alert(kVectorAlerts, kCountDiffers);
    return false;
  }
  // Works on a copy, so that reading the contour backwards leaves the caller's selection path as
  // it was.
  CPath read;
  if (!read.open(2, -1)) return false;
  if (info.get(OL::kDirectionOption) == 1) selection.copy_reversed_to(read);
  else selection.copy_to(read);
  sel.push_back(sel.back());  // the last entity once more, for the contour's end
  bool ok = true;
  for (int32_t i = 0; i <= n && ok; ++i) {
    VBATVector v;
    ok = VectorFromEntityAtFeature(sel[size_t(i)], i, n, read, cs, v);
    if (ok) VBATVectors().push_back({Mirror(v.point, mirrored), Mirror(v.dir, mirrored)});
  }
  // The selection is shared, so the extra entry has to go after a failure too; that is why the
  // loop ends through ok and does not return.
  sel.pop_back();
  return ok;
}

bool BuildModeTwo(const trOpInfo& info, bool mirrored, CPath& selection) {
  const uint8_t side = info.get(OC::kToolSide);
  CFeature f;
  for (int32_t i = 0; i < selection.count(); ++i) {
    if (!selection.get(i, f) || !IsMotion(f)) continue;
    // Both ends of each motion give a normal. At a smooth joint the two neighbours agree and one
    // vector is kept; at a corner the normals differ and two vectors share the point, which
    // BreakSharedStations sorts out later.
    for (double t : {0.0, 1.0}) {
      VBATVector v{Mirror(f.point_at(t), mirrored), Mirror(NormalAt(f, t, side), mirrored)};
      const bool known = std::any_of(VBATVectors().begin(), VBATVectors().end(),
                                     [&](const VBATVector& w) {
                                       return SamePt(w.point, v.point) && SamePt(w.dir, v.dir);
                                     });
      if (!known) VBATVectors().push_back(v);
    }
  }
  return !VBATVectors().empty();
}

double FeatureParamFlag(const CFeature& f, const TPt3d& p, int* where) {
  // where: 0 within, 2 before the start, 3 beyond the end, -1 no answer.
  *where = -1;
  if (!IsMotion(f)) return 0;
  const TPt3d s = f.start(), e = f.end();
  TPt3d t0{0, 0, 0}, t1{0, 0, 0};
  if (!f.deriv_at(0, t0) || !f.deriv_at(1, t1)) return 0;
  // Projects p onto the end tangents: a negative value lies behind the start, and a positive one
  // in the next line lies past the end. The parameter must agree as well, so that a curved feature
  // is not misjudged by its tangent alone.
  const double before = (p.x - s.x) * t0.x + (p.y - s.y) * t0.y;
  const double beyond = (p.x - e.x) * t1.x + (p.y - e.y) * t1.y;
  const double t = f.param(p);
  if (t <= kSame && before < -kSame) *where = 2;
  else if (t >= 1 - kSame && beyond > kSame) *where = 3;
  else *where = 0;
  return t;
}

double SegmentLength(CPath& path, int32_t first, int32_t last) {
  double len = 0;
  CFeature f;
  // An empty range gives 0, which ApplySegmentAngles relies on when it asks for the length before
  // the first feature of a segment.
  for (int32_t k = std::max(first, 0); k <= last && k < path.count(); ++k)
    if (path.get(k, f) && IsMotion(f)) len += f.length();
  return len;
}

int32_t MotionAfter(CPath& path, int32_t k) {
  CFeature f;
  // Starts after k, so passing -1 finds the first motion of the path.
  for (int32_t i = k + 1; i < path.count(); ++i)
    if (path.get(i, f) && IsMotion(f)) return i;
  return -1;
}

int32_t MotionBefore(CPath& path, int32_t k) {
  CFeature f;
  for (int32_t i = k - 1; i >= 0; --i)
    if (path.get(i, f) && IsMotion(f)) return i;
  return -1;
}

double LimitAngle(double a, const trOpInfo& info) {
  if (info.get(OL::kVectorLowerOn) != 0) {
    // The limit is first shifted next to the angle. For 340 and a lower limit of 350 the result is
    // 350; for 10 the same limit becomes -10 and changes nothing. The upper limit is applied last
    // and wins if the two conflict.
    const double lo = Near180(info.get(OL::kVectorLower), a);
    if (a < lo) a = lo;
  }
  if (info.get(OL::kVectorUpperOn) != 0) {
    const double hi = Near180(info.get(OL::kVectorUpper), a);
    if (a > hi) a = hi;
  }
  return a;
}

}  // namespace

void ApplySegmentAngles(CVBATCollector& c, const trOpInfo& info, CPath& opPath) {
  const int32_t s = PathDirectionSign(opPath, info.get(OC::kInsideOutside));
  const bool interpolate = info.get(OL::kVectorMode) == 0 && info.get(OL::kVectorInterpolate) != 0;
  // The sign makes a given offset turn in keeping with the direction in which the path runs.
  const double offset = info.get(OL::kVectorAngleOffset) * s;
  CPath out;
  // If the working path cannot be opened, the operation path is left as it was.
  if (!out.open(2, -1)) return;
  CFeature f, g;
  const std::vector<CVBATCollector::Segment>& segs = c.segments;
  for (int32_t k = 0; k < opPath.count(); ++k) {
    if (!opPath.get(k, f)) continue;
    // Elements that are not motions are copied without a direction, and so is the whole path when
    // there are no segments.
    if (!IsMotion(f) || segs.empty()) {
      out.append(f);
      continue;
    }
    double a0 = 0, a1 = 0;
    const CVBATCollector::Segment* seg = nullptr;
    for (const auto& sg : segs)
      if (k >= sg.first && k <= sg.last) {
        seg = &sg;
        break;
      }
    if (!seg) {
      // A move between segments keeps the angle of the nearest segment end before it; one
      // before every segment takes the first segment's start angle.
      const CVBATCollector::Segment* before = nullptr;
      for (const auto& sg : segs)
        if (sg.last < k && (!before || sg.last > before->last)) before = &sg;
      a0 = a1 = before ? before->end_angle : segs.front().start_angle;
    } else if (!interpolate) {
      a0 = seg->start_angle;
      // Without interpolation the tool holds the start angle through the segment and swings to the
      // end angle over its last feature.
      a1 = k == seg->last ? seg->end_angle : seg->start_angle;
    } else {
      const double end = seg->end_angle;
      const double start = Near180(seg->start_angle, end);
      // The length test also protects the divisions below from a segment made up of zero-length
      // moves.
      if (std::fabs(start - end) <= kSame || seg->length <= 0) {
        a0 = a1 = seg->start_angle;
      } else {
        const double before = SegmentLength(opPath, seg->first, k - 1);
        const double after = before + f.length();
        // Shares the turn out by path length: from 0 to 90 over a length of 30, a feature covering
        // 10 to 20 goes from 30 to 60 degrees.
        a0 = Near180(start + (end - start) * before / seg->length, end);
        a1 = Near180(start + (end - start) * after / seg->length, end);
      }
    }
    // The offset comes before the limits, so the limits hold for the angle that is finally
    // written.
    a0 = LimitAngle(NormAngle360(a0 + offset), info);
    a1 = LimitAngle(NormAngle360(a1 + offset), info);
    const double r0 = a0 * kPi / 180.0, r1 = a1 * kPi / 180.0;
    CFeature::add_ijk(f, {std::cos(r0), std::sin(r0), 0}, {std::cos(r1), std::sin(r1), 0}, g);
    out.append(g);
  }
  opPath.clear();
  out.copy_to(opPath);
}

std::vector<VBATVector>& VBATVectors() {
  // One list for the whole program, created at first use and shared by all callers.
  static std::vector<VBATVector> v;
  return v;
}

std::vector<GeoRef>& VBATSelection() {
  static std::vector<GeoRef> s;
  return s;
}

void RefreshVBATSelection() { GetGeoSelectList().CollectOfMode(kVBATSelectionMode, VBATSelection()); }

bool IsVBATCollectorActive() { return gCollectorActive; }

// The active flag is a single global, cleared by whichever collector is destroyed first, so
// collectors are not meant to overlap.
CVBATCollector::CVBATCollector(bool mirrored) : mirrored_(mirrored) { gCollectorActive = true; }

CVBATCollector::~CVBATCollector() {
  Reset();
  gCollectorActive = false;
}

void CVBATCollector::Reset() {
  anchors.clear();
  stations.clear();
  segments.clear();
  VBATVectors().clear();
}

bool FindVectorHitOnPath(CPath& path, const VBATVector& v, int32_t& feature, double& param) {
  // The plane through the vector's point with this normal contains the vector's line: a direction
  // of (0,1) gives the plane x = point.x. Hits on both sides of the point therefore count, not
  // just those ahead of it.
  const TPt3d n{-v.dir.y, v.dir.x, 0};
  bool found = false;
  double best = 0;
  CFeature f;
  std::vector<ParamPoint> hits;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsMotion(f)) continue;
    if (!f.plane_intersections(v.point, n, hits)) continue;
    for (const ParamPoint& h : hits) {
      const double d = std::hypot(h.pt.x - v.point.x, h.pt.y - v.point.y);
      // The small margin lets the earlier feature keep a tie, as at a joint that both neighbours
      // hit. The outputs are written just when a hit is found.
      if (!found || d < best - 1e-12) {
        found = true;
        best = d;
        feature = i;
        param = h.t;
      }
    }
  }
  return found;
}

bool CollectOpVectors(CVBATCollector& c, int16_t op, CPath& selection) {
  c.Reset();
  if (!selection.is_open() || selection.has_no_moves(false)) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t mode = info.get(OL::kVectorMode);
  // Mode 2 takes its vectors from the contour itself, so neither the picks nor a profiler
  // selection matter to it.
  if (mode != 2 && AnyProfilerPathSelected()) {
    OK_Alert(kVectorAlerts, kProfilerSelected);
    return false;
  }
  RefreshVBATSelection();
  if (mode != 2 && VBATSelection().empty()) {
    OK_Alert(kVectorAlerts, kNothingPicked);
    return false;
  }
  const int16_t cs = int16_t(GetCurOpCS());
  bool built = false;
  if (mode == 2) built = BuildModeTwo(info, c.mirrored(), selection);
  else if (mode == 1) built = BuildModeOne(info, c.mirrored(), selection, cs);
  else built = BuildModeZero(c.mirrored(), cs);
  if (!built) return false;

  const int32_t count = selection.count();
  TPt3d first{0, 0, 0}, last{0, 0, 0};
  int32_t index = 0;
  selection.first_point(&first, &index);
  selection.last_point(&last, &index);
  for (int32_t i = 0; i < int32_t(VBATVectors().size()); ++i) {
    const VBATVector& v = VBATVectors()[size_t(i)];
    CVBATCollector::Anchor a{i, 0, 0};
    if (FindVectorHitOnPath(selection, v, a.feature, a.param)) {
      if (std::fabs(a.param) <= kSame) a.param = 0;
      else if (std::fabs(a.param - 1) <= kSame) a.param = 1;
      else a.param = a.feature == 0 ? 0 : 1;
    } else {
      const double d0 = std::hypot(v.point.x - first.x, v.point.y - first.y);
      const double d1 = std::hypot(v.point.x - last.x, v.point.y - last.y);
      // A vector whose line misses the contour goes to whichever contour end is nearer, and to the
      // last one on a tie.
      if (d0 < d1) a = {i, 0, 0};
      else a = {i, count - 1, 1};
    }
    // A joint has two names, and this keeps one: the start of feature 4 becomes the end of feature
    // 3. Sorting and the search for shared stations can then compare features directly.
    if (a.param == 0 && a.feature > 0) a = {i, a.feature - 1, 1};
    c.anchors.push_back(a);
  }
  std::stable_sort(c.anchors.begin(), c.anchors.end(),
                   [](const CVBATCollector::Anchor& a, const CVBATCollector::Anchor& b) {
                     if (a.feature != b.feature) return a.feature < b.feature;
                     if (std::fabs(a.param - b.param) > kSame) return a.param < b.param;
                     // Vectors at the same place keep the order in which they were collected.
                     return a.vector < b.vector;
                   });
  return true;
}

void CVBATCollector::AddStation(const Station& s, int32_t mode, CPath& opPath) {
  // Mode 2 lets several stations share a place, since BreakSharedStations handles them afterwards.
  if (mode != 2) {
    const bool taken = std::any_of(stations.begin(), stations.end(), [&](const Station& o) {
      return o.feature == s.feature && std::fabs(o.param - s.param) <= kSame;
    });
    // In the other modes a second vector at a taken place is dropped, unless the next feature is a
    // circle with direction 1; the station then moves on to that circle with the same parameter.
    if (taken) {
      CFeature next;
      if (FeatureAt(opPath, s.feature + 1, next) && next.type == kFeatCircle &&
          FeatureCircleGeo(next).direction == 1)
        stations.push_back({s.vector, s.feature + 1, s.param});
      return;
    }
  }
  stations.push_back(s);
}

bool CVBATCollector::BuildStations(const trOpInfo& info, int32_t tool, CPath& selection,
                                   CPath& opPath) {
  stations.clear();
  const double r = GetLTlTipRad(tool);
  const bool sharp = std::fabs(r) <= kSame;
  const uint8_t side = info.get(OC::kToolSide);
  const int32_t mode = info.get(OL::kVectorMode);
  CFeature sf, of;
  for (const Anchor& a : anchors) {
    if (!selection.get(a.feature, sf)) continue;
    const TPt3d n = NormalAt(sf, a.param, side);
    // Shifts the contour point by the tip radius along the normal, to where the offset path should
    // pass: (10,5) with normal (0,1) and radius 0.8 becomes (10,5.8).
    const TPt3d p = sf.point_at(a.param) + TPt3d{r * n.x, r * n.y, 0};
    int32_t k = -1;
    for (int32_t i = 0; i < opPath.count() && k < 0; ++i) {
      if (!opPath.get(i, of) || !IsMotion(of)) continue;
      const GeoRef& o = of.u.std_feat.ref;
      const GeoRef& w = sf.u.std_feat.ref;
      // With no tip radius, path moves are matched by the same geometry reference as the contour
      // feature. Otherwise the slot is compared with the feature's index in the contour. The first
      // matching motion is taken.
      if (sharp ? (o.slot == w.slot && o.type == w.type) : o.slot == a.feature) k = i;
    }
    // A contour feature with no matching move in the path loses its vector without stopping the
    // others.
    if (k < 0) continue;
    opPath.get(k, of);
    int where = -1;
    const double t = FeatureParamFlag(of, p, &where);
    double param = a.param;
    if (where == 0) {
      // The point falls inside the move, so the nearer end is taken. BuildSegments understands
      // just 0 and 1 and stops at other values.
      param = std::hypot(p.x - of.end().x, p.y - of.end().y) <
                      std::hypot(p.x - of.start().x, p.y - of.start().y)
                  ? 1
                  : 0;
      (void)t;
    } else if (where == 2) {
      param = 0;
    } else if (where == 3) {
      param = 1;
    }
    AddStation({a.vector, k, param}, mode, opPath);
  }
  return !stations.empty();
}

void CVBATCollector::BreakSharedStations(const trOpInfo& info, CPath& opPath) {
  const bool bisect = info.get(OL::kVectorBisect) != 0;
  CPath out;
  if (!out.open(2, -1)) return;
  CFeature f;
  int32_t shift = 0;
  for (int32_t k = 0; k < opPath.count(); ++k) {
    if (!opPath.get(k, f)) continue;
    out.append(f);
    if (!IsMotion(f)) continue;
    // Stations are numbered for the path being written, which is ahead of the old one by the
    // number of lines inserted so far.
    const int32_t kk = k + shift;
    for (size_t i = 0; i + 1 < stations.size(); ++i) {
      Station& a = stations[i];
      Station& b = stations[i + 1];
      if (a.feature != kk || b.feature != kk || std::fabs(a.param - b.param) > kSame) continue;
      if (bisect) {
        // Copied by value, because the push_back below may move the list's storage.
        const VBATVector va = VBATVectors()[size_t(a.vector)];
        const VBATVector vb = VBATVectors()[size_t(b.vector)];
        const double aa = VecAngleDeg(va.dir);
        // Brings the second angle next to the first before averaging: 350 and 10 become 350 and
        // 370 and give 360, not 180.
        const double ab = Near180(VecAngleDeg(vb.dir), aa);
        const double m = (aa + ab) / 2 * kPi / 180.0;
        VBATVectors().push_back({va.point, {std::cos(m), std::sin(m), 0}});
        a.vector = int32_t(VBATVectors().size()) - 1;
        stations.erase(stations.begin() + std::ptrdiff_t(i) + 1);
      } else {
        // A line of no length at the joint gives the second vector a feature of its own, so the
        // tool can turn on the spot.
        CFeature zero;
        zero.set_type(kFeatLine);
        zero.init_attributes();
        zero.set_start(f.end());
        zero.set_end(f.end());
        out.append(zero);
        ++shift;
        // The second station moves onto the new line, and the later ones follow because their
        // features have shifted by one.
        for (size_t j = i + 1; j < stations.size(); ++j) ++stations[j].feature;
      }
      break;
    }
  }
  opPath.clear();
  out.copy_to(opPath);
}

void CVBATCollector::BuildSegments(CPath& opPath, int16_t op, const trOpInfo& info, int32_t tool) {
  segments.clear();
  bool open = false;
  int32_t start = -1;
  double prev = 0;
  const auto angle = [&](const Station& s) {
    return VectorBAngle(VBATVectors()[size_t(s.vector)], op, info, tool);
  };
  const auto close = [&](int32_t last, double endAngle) {
    segments.push_back({start, last, prev, endAngle, SegmentLength(opPath, start, last)});
  };
  bool stopped = false;
  for (const Station& s : stations) {
    if (s.vector < 0) continue;
    const double a = angle(s);
    if (s.param == 0) {
      // A station at a feature's start ends the running segment on the motion before it, and its
      // angle serves both as that segment's end and as the next one's start.
      if (open) close(MotionBefore(opPath, s.feature), a);
      open = true;
      start = s.feature;
      prev = a;
    } else if (s.param == 1) {
      // A station at a feature's end closes the segment there, and the next one begins at the
      // following motion with the same angle.
      close(s.feature, a);
      start = MotionAfter(opPath, s.feature);
      prev = a;
      open = false;
    } else {
      stopped = true;
      break;
    }
  }
  if (stopped) return;
  const int32_t b = segments.empty() ? 0 : segments.back().last;
  const int32_t next = MotionAfter(opPath, b);
  // Motions after the last closed segment have no further station to turn towards, so they hold
  // the last station's angle to the end of the path.
  if (next >= 0) {
    start = next;
    close(opPath.count() - 1, prev);
    segments.back().end_angle = segments.back().start_angle = prev;
  }
}

double VectorBAngle(const VBATVector& v, int16_t op, const trOpInfo& info, int32_t tool) {
  double a = NormAngle360(VecAngleDeg(v.dir));
  const bool match = IsOpToolCutDirMatch(op);
  const int32_t orient = GetLTlMachineOrient(QVTools::GetLatheTool(tool));
  switch (info.get(OL::kVectorAngleRef)) {
    // For a vector of (0,1), which is 90 degrees, with no direction match and orientation 1, this
    // adds 90 and gives 180; orientation 2 subtracts 90 and gives 0.
    case 0:
      if (match) a += 180;
      a += (orient == 2 || orient == 3 || orient == 6 || orient == 7) ? -90 : 90;
      break;
    case 1:
      // The same vector with orientation 3 gives 90 - 180 = -90, which the final normalising turns
      // into 270.
      if (!(orient == 1 || orient == 2 || orient == 5 || orient == 6)) a -= 180;
      break;
    default:
      a -= ToolAngleInWorkPiece(tool, 3, GetOpWorkpiece(op), match) + 180;
      break;
  }
  return NormAngle360(a);
}

int32_t PathDirectionSign(CPath& path, int32_t side) {
  TPt3d first{0, 0, 0}, last{0, 0, 0};
  int32_t i = 0;
  path.first_point(&first, &i);
  path.last_point(&last, &i);
  // Just the two end points count, not the shape between them. A path from x 0 to x 50 has dx =
  // -50 and gives -1 for side 0 but 1 for side 1.
  const double dx = first.x - last.x, dy = first.y - last.y;
  switch (side) {
    case 0:
    case 2: return dx <= 0 ? -1 : 1;
    case 1: return dx > 0 ? -1 : 1;
    case 3: return dy > 0 ? -1 : 1;
    case 4: return dy <= 0 ? -1 : 1;
    default: return 1;
  }
}

int32_t ApplyOpVectors(CVBATCollector& c, int16_t op, CPath& selection, CPath& opPath) {
  // Needs the vectors left by a successful CollectOpVectors with the same collector. On a -1
  // result the operation path has not been changed.
  if (VBATVectors().empty()) return -1;
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t tool = GetOpTool(op);
  if (!c.BuildStations(info, tool, selection, opPath)) return -1;
  const int32_t firstMotion = MotionAfter(opPath, -1);
  // Moves ahead of the first station would have no angle to start from, so the first vector is
  // also placed at the start of the first motion.
  if (firstMotion >= 0 && firstMotion < c.stations.front().feature)
    c.stations.insert(c.stations.begin(), {c.stations.front().vector, firstMotion, 0});
  // Has to come before the segments are built, because it can add features and renumber the
  // stations.
  if (info.get(OL::kVectorMode) == 2) c.BreakSharedStations(info, opPath);
  c.BuildSegments(opPath, op, info, tool);
  ApplySegmentAngles(c, info, opPath);
  return 0;
}
