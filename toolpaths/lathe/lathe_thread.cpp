// Lathe threading: the passes of a thread, each following the thread profile at a shrinking
// radial offset, entered and left along lead vectors, once per start.
#include "toolpaths/lathe/lathe_thread.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/clipping.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "tools/keys/tool_info.h"
#include "tools/threads/thread_forms.h"
#include "toolpaths/lathe/lathe_passes.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {
namespace T = OpInfoLatheThread;
constexpr double kPi = 3.14159265358979323846;
constexpr double kAngTolDegrees = 2.6e-7 * 180.0 / kPi;

// Elements of other types are ignored when looking for ends, tangents and boxes. The pass loop
// still writes them but does not move its current point.
bool IsPathMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) ||
         type == 24 || (type >= 32 && type <= 38) || type == 44;
}

// A zero s counts as positive: WithSignOf(2, -3) is -2 and WithSignOf(-2, 0) is 2.
double WithSignOf(double v, double s) { return (v < 0) != (s < 0) ? -v : v; }

double NoseRadius(int32_t tool) { return IsNonCuttingTool(tool) ? 0.0 : GetLTlTipRad(tool); }

// The unit XY tangent at the end of the last motion element, in the path's forward direction.
bool PathEndTangent(CPath& path, TPt3d& tangent) {
  CFeature f;
  for (int32_t i = path.count() - 1; i >= 0; --i) {
    if (!path.get(i, f) || !IsPathMotion(f.type)) continue;
    // An element without a derivative at its end is taken to run along +X; false is returned only
    // when the path has no motion element.
    if (!f.deriv_at(1.0, tangent)) tangent = TPt3d{1, 0, 0};
    return true;
  }
  return false;
}

// The route round the remaining stock from b to a; its lowest Y (outside) or highest Y
// (inside), a's Y when no route was made.
double GetRouteRetractLevel(int32_t side, int32_t tool, bool match, const TPt3d& b,
                            const TPt3d& a, double distance) {
  CPath route;
  if (!route.open(2, -1)) return a.y;
  const int32_t q = side == 0 ? 0 : 1;
  double level = a.y;
  // The route is a scratch path used only for its extent. Its extreme towards the axis outside, or
  // away from it inside, becomes the level.
  if (TryRapidFacets(route, b, a, q, q, false, 0, tool, match, distance, nullptr)) {
    CBox3d box;
    bool any = false;
    CFeature f;
    for (int32_t i = 0; i < route.count(); ++i) {
      CBox3d fb;
      if (!route.get(i, f) || !IsPathMotion(f.type) || !f.bbox(fb)) continue;
      if (!any) box = fb;
      box.min.y = std::min(box.min.y, fb.min.y);
      box.max.y = std::max(box.max.y, fb.max.y);
      any = true;
    }
    if (any) level = side == 0 ? box.min.y : box.max.y;
  }
  route.close();
  return level;
}
}  // namespace

bool CheckThreadStepCount(int32_t count) {
  if (count < 10000) return true;
  OK_Alert("Too many steps in thread process - Check Machining Values", "", "");
  return false;
}

// Offsets are measured from the finished thread line, so they shrink to exactly zero at the last
// pass. Outside, with depth 2, finish 0.2 and cut 0.5 in mode 2, e / d is 3.6 and gives four rough
// passes at 1.55, 1.10, 0.65 and 0.20, then the finish pass at 0.
bool CalcThreadPassOffsets(const trOpInfo& info, std::vector<TPt3d>& offsets) {
  offsets.clear();
  const int32_t mode = info.get(T::kDepthMode);
  if (mode != 2 && mode != 3) {
    offsets.push_back(TPt3d{0, 0, 0});
    return true;
  }
  const bool area = mode == 3;
  const double tol = UnitTolerance();
  const bool outside = info.get(T::kInside) == 0;
  const bool finish = info.get(T::kFinishPass) != 0;
  double h = info.get(T::kDepth);
  // Outside, depth runs towards smaller Y, so h and everything given its sign are negative.
  if (outside) h = -h;
  const double f = WithSignOf(info.get(T::kFinishDepth), h);
  const double e = finish ? h - f : h;
  double d = info.get(T::kDepthOfCut);
  // A depth of cut of practically zero means taking the whole rough depth in one pass.
  if (std::fabs(d) < tol) d = e;
  d = WithSignOf(d, e);
  // A thread without depth is one pass on the thread line.
  double o = d != 0 ? e / d : 1.0;
  // In mode 3 the depth reached grows with the square root of the pass number. A rough depth of
  // 1.5 with cut 0.5 gives 9 passes reaching 0.5, 0.71, 0.87 and so on, each step smaller as the
  // cut gets wider.
  if (area) o *= o;
  double n = std::floor(o);
  // A remainder of up to a tenth of a pass is spread over the others: 3.05 stays at 3 passes, 3.6
  // becomes 4.
  if (o - n > 0.1) n += 1;
  if (n < 1) n = 1;
  const double u = n + (finish ? 1 : 0);
  // The value is capped before the cast, because converting a double beyond the int range is
  // undefined.
  if (!CheckThreadStepCount(u >= double(INT_MAX) ? INT_MAX : int32_t(u))) return false;
  const int32_t count = int32_t(u);
  const double s = area ? e / std::sqrt(n) : e / n;
  offsets.reserve(size_t(count));
  for (int32_t i = 1; i < count; ++i) {
    const double g = area ? std::sqrt(double(i)) : double(i);
    offsets.push_back(TPt3d{0, s * g - h, 0});
  }
  offsets.push_back(TPt3d{0, 0, 0});

  if (area && finish) {
    // No rough step may be smaller than the finish step: the passes just before the finish pass
    // are spread out to one finish depth each, and those that end up above the thread are dropped.
    const double w = std::fabs(info.get(T::kFinishDepth));
    bool stopped = false;
    // Starts at the deepest rough pass and compares each one with its neighbour as already moved,
    // so a shift carries upwards until a wide enough step is met. With finish 0.1 and passes at
    // depths 0.849 and 0.9, the shallower one moves to 0.8.
    for (int32_t k = count - 2; k >= 1; --k) {
      const double yk = offsets[size_t(k)].y, yp = offsets[size_t(k - 1)].y;
      const double step = e > 0 ? yk - yp : yp - yk;
      if (step > w - tol) {
        stopped = true;
        break;
      }
      offsets[size_t(k - 1)].y = e > 0 ? yk - w : yk + w;
    }
    if (!stopped) {
      size_t first = offsets.size();
      for (size_t i = 0; i < offsets.size(); ++i) {
        if (std::fabs(h + offsets[i].y) > w - tol) {
          first = i;
          break;
        }
      }
      offsets.erase(offsets.begin(), offsets.begin() + std::ptrdiff_t(first));
    }
  }

  double a1 = 0, a2 = 0;
  bool alternate = false;
  const double ref = QVTools::ThreadFormDefaultAngle(info.get(T::kThreadType));
  if (info.get(T::kUseRefAngle) != 0) {
    a1 = a2 = ref;
  } else {
    a1 = a2 = info.get(T::kInfeedAngle);
    if (info.get(T::kAlternate) != 0) {
      // The second flank angle mirrors the first about the form's angle: 25 about 30 gives 35.
      a2 = 2 * ref - a1;
      alternate = true;
    }
  }
  double t1 = std::tan(a1 * kPi / 180.0), t2 = std::tan(a2 * kPi / 180.0);
  // Y steps have opposite signs outside and inside. Flipping the tangents as well keeps the axial
  // shift on the same side for both.
  if (outside) {
    t1 = -t1;
    t2 = -t2;
  }
  // Runs backwards from the last pass, which stays at X 0, and needs the final Y values and pass
  // count. At 30 degrees, a step of 0.45 puts the earlier pass about 0.26 further along X.
  for (int32_t i = int32_t(offsets.size()) - 2; i >= 0; --i) {
    const TPt3d& next = offsets[size_t(i) + 1];
    TPt3d& cur = offsets[size_t(i)];
    cur.x = next.x + (next.y - cur.y) * (alternate && (i % 2) == 1 ? t2 : t1);
  }
  return true;
}

// Intersects the line parallel to the tangent at distance ab.y with the plane X = a, so a lead on
// a taper follows the taper. For t = (-1, 0), ab = (-5, 2) and mirror 1 the result is (5, 2). It
// fails when the tangent has no X component.
bool CalcThreadLeadVector(TPt3d& out, const TPt3d& ab, const TPt3d& t, int32_t mirror) {
  const TPt3d n = mirror == 0 ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, -0.0};
  const double a = t.x > 0 ? ab.x : -ab.x;
  const PointDir line{n * ab.y, t};
  const PointDir plane{TPt3d{a, 0, 0}, TPt3d{1, 0, 0}};
  return LinePlaneIntersect(line, plane, out);
}

bool GetPathStartTangent(CPath& path, TPt3d& tangent) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f) || !IsPathMotion(f.type)) continue;
    if (!f.deriv_at(0.0, tangent)) tangent = TPt3d{1, 0, 0};
    return true;
  }
  return false;
}

double GetThreadLineRadius(int32_t tool, const trOpInfo& info) {
  // The path is that of the nose centre, so the nose radius is added outside and taken off inside:
  // a minor radius of 8.5 with nose 0.1 gives 8.6.
  const double nose = NoseRadius(tool);
  return info.get(T::kInside) != 0 ? std::fabs(info.get(T::kMajor)) - nose
                                   : std::fabs(info.get(T::kMinor)) + nose;
}

// Appends to profile, which the caller must have opened empty. With source 1 the geometry is
// shifted radially and retyped as thread moves; otherwise one straight move is made.
void BuildThreadProfile(int32_t tool, const trOpInfo& info, CPath& geometry, CPath& profile) {
  const bool inside = info.get(T::kInside) != 0;
  if (info.get(T::kProfileSource) == 1) {
    const double nose = NoseRadius(tool);
    const double off = info.get(T::kGeometryOffset);
    const double r = inside ? off - nose : off + nose;
    CFeature f;
    for (int32_t i = 0; i < geometry.count(); ++i) {
      if (!geometry.get(i, f) || !IsPathMotion(f.type)) continue;
      f.translate(TPt3d{0, r, 0});
      f.type = f.type == kFeatCircle ? kFeatArcThread : kFeatThread;
      profile.append(f);
    }
    return;
  }
  const double start = info.get(T::kStart), end = info.get(T::kEnd);
  const double r0 = GetThreadLineRadius(tool, info);
  // Taper is the radial change per unit of axial length: 0.05 over a length of 40 gives a rise of
  // 2.
  const double rise = info.get(T::kTaper) * std::fabs(end - start);
  const double r1 = inside ? r0 - rise : r0 + rise;
  profile.append(MakeLatheMove(kFeatThread, TPt3d{start, r0, 0}, TPt3d{end, r1, 0}));
}

double GetThreadRetractLevel(int32_t tool, const trOpInfo& info, const TPt3d& a, const TPt3d& b) {
  const int32_t side = info.get(T::kInside);
  if (InfoUsesAutoClearance(info)) {
    return GetRouteRetractLevel(side, tool, IsOpCutXPlusAgreed(info, tool), b, a,
                                FinishLinkAllowance(info));
  }
  const double nose = NoseRadius(tool);
  const double level = info.get(T::kRetract);
  // The nose radius keeps the tip, not its centre, at the set level.
  return side == 0 ? level + nose : level - nose;
}

void CreateLatheThreadToolpath(int16_t tool, const trOpInfo& info, CPath& geometry, CPath& path) {
  std::vector<TPt3d> offsets;
  if (!CalcThreadPassOffsets(info, offsets)) return;

  CPath profile;
  if (!profile.open(2, -1)) return;
  // Closes the profile on each of the early returns below as well as at the end.
  struct Closer {
    CPath& p;
    ~Closer() { p.close(); }
  } closer{profile};
  BuildThreadProfile(tool, info, geometry, profile);

  // A profile without motion has no start; one that runs across the axis at either end has no
  // lead vector and no axial pitch shift. Such a thread gets no toolpath.
  TPt3d s, e, ts, te;
  if (!profile.first_point(&s, nullptr) || !profile.last_point(&e, nullptr)) return;
  if (!GetPathStartTangent(profile, ts) || !PathEndTangent(profile, te)) return;
  const bool outside = info.get(T::kInside) == 0;
  // Picks the normal pointing away from the material, outwards for an outside thread and towards
  // the axis for an inside one, whichever way the thread is cut.
  const int32_t mirror = outside != (e.x > s.x) ? 1 : 0;
  TPt3d vi, vo;
  const TPt3d inAB{-std::fabs(info.get(T::kLeadIn)), std::fabs(info.get(T::kLeadInClear)), 0};
  const TPt3d outAB{std::fabs(info.get(T::kLeadOut)), std::fabs(info.get(T::kLeadOutClear)), 0};
  if (!CalcThreadLeadVector(vi, inAB, ts, mirror) || !CalcThreadLeadVector(vo, outAB, te, mirror))
    return;
  // From here s and e include the leads, so the retract level covers the full stroke.
  s += vi;
  e += vo;

  const double tol = UnitTolerance();
  PathBuffer buffer(&path, PathBufParams(0, 0, 1, tol, kAngTolDegrees));
  const TPt3d& first = offsets.front();
  const double level = GetThreadRetractLevel(tool, info, s + first, e + first);
  // Points back along the start tangent with an axial size of one pitch. The division relies on
  // the lead vector check above, which has already turned away a tangent without X.
  const TPt3d shift = ts * -std::fabs(info.get(T::kPitch) / ts.x);

  const int32_t n = int32_t(offsets.size());
  // Spring passes repeat the last offset, which is zero.
  const int32_t passes = n + std::max<int32_t>(0, info.get(T::kSpringPasses));
  const int32_t starts = info.get(T::kStarts);
  TPt3d at{s.x + first.x, level, 0};
  // Each move starts at the current point and then updates it, so the order of the calls below
  // defines the path.
  auto add = [&](int32_t type, const TPt3d& to) {
    buffer.add(MakeLatheMove(type, at, to));
    at = to;
  };
  for (int32_t i = 0; i < passes; ++i) {
    const TPt3d& off = offsets[size_t(std::min(i, n - 1))];
    const TPt3d pass = i < n ? s + off : s;
    for (int32_t j = 0; j < starts; ++j) {
      const TPt3d c = pass + shift * double(j);
      // The very first stroke needs no axial rapid because at already starts above it.
      if (i != 0 || j != 0) add(kFeatRapid, TPt3d{c.x, at.y, at.z});
      add(kFeatRapid, TPt3d{at.x, c.y, at.z});
      StrokeMarkerGuard stroke(buffer);
      add(kFeatThread, at - vi);
      // Start j enters j pitches early, so it covers that distance here and then follows the same
      // profile as the others.
      if (j > 0) add(kFeatThread, at - shift * double(j));
      CFeature f;
      for (int32_t k = 0; k < profile.count(); ++k) {
        if (!profile.get(k, f)) continue;
        f.translate(off);
        buffer.add(f);
        if (IsPathMotion(f.type)) at = f.end();
      }
      add(kFeatThread, at + vo);
      stroke.end();
      // Nothing follows the last stroke, so the path ends where its lead-out ends.
      if (i != passes - 1 || j != starts - 1) add(kFeatRapid, TPt3d{at.x, level, at.z});
    }
  }
  buffer.flush();
}
