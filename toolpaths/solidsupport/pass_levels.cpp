/*
 * Cuts a set of surface passes in several depth levels, the top one first. The three strategies
 * differ only in the callback they give LevelLoop, which derives a fresh copy for each level from
 * the unchanged input passes and reports that level's Z. LevelLoop links each copy into the common
 * output and then lowers the run-wide retract heights by one step, so the levels depend on being
 * run in order. The first error ends the run and leaves in the output what was written before it.
 */
#include "toolpaths/solidsupport/pass_levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/bezier.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/stock_top.h"

namespace {

constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<double> kDepthStep{3244};
constexpr OpInfoField<int32_t> kLinkType{3360};

constexpr double kLevelTol = 1e-10;

// The type is tested first because the marker code is read from a union.
bool IsCode(const CFeature& f, int32_t code) { return f.type == kFeatCTool && f.u.ctool.code == code; }

bool Differs(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) > kLevelTol || std::fabs(a.y - b.y) > kLevelTol || std::fabs(a.z - b.z) > kLevelTol;
}

// Asks the element for its true extent, since a curve can dip below both of its ends; the ends
// serve only when no extent is available.
double LowZ(const CFeature& f) {
  double z = 0;
  if (!f.min_coord(2, z)) z = std::min(f.start().z, f.end().z);
  return z;
}
double HighZ(const CFeature& f) {
  double z = 0;
  if (!f.max_coord(2, z)) z = std::max(f.start().z, f.end().z);
  return z;
}

// The feature cut at its crossings with Z = z into pieces, in order, each with whether it lies
// above z. A piece is classed by its middle point, so the first piece of an element that starts
// on the level goes by the way it leaves it.
struct Piece {
  CFeature f;
  bool above;
};
// A line rising from Z 0 to 2, cut at 0.5, crosses at t = 0.25 and gives the piece 0 to 0.25 below
// and 0.25 to 1 above.
std::vector<Piece> SplitAtLevel(const CFeature& f, double z) {
  std::vector<double> ts;
  // An element that stays under the level is not searched for crossings and comes back as a single
  // piece.
  if (HighZ(f) >= z + kLevelTol) {
    std::vector<ParamPoint> hits;
    if (f.plane_crossings(z, 2, hits))
      for (const ParamPoint& h : hits)
        if (h.t > 1e-12 && h.t < 1 - 1e-12) ts.push_back(h.t);
    std::sort(ts.begin(), ts.end());
    // Crossings that practically coincide are merged so that no empty piece arises between them.
    ts.erase(std::unique(ts.begin(), ts.end(), [](double a, double b) { return b - a < 1e-12; }), ts.end());
  }
  std::vector<Piece> out;
  double a = 0;
  // The end of the element closes the last piece, so even without crossings the loop runs once.
  ts.push_back(1);
  for (double b : ts) {
    CFeature piece(f);
    // The whole element needs no trimming. A piece that cannot be trimmed is left out, and the
    // next one starts at its end.
    if ((a > 0 || b < 1) && !piece.trim_to(a, b, nullptr, nullptr)) {
      a = b;
      continue;
    }
    const TPt3d mid = f.point_at(0.5 * (a + b));
    bool above = mid.z > z;
    if (std::fabs(mid.z - z) <= kLevelTol) {  // lying on the level: by its start
      const double sz = piece.start().z;
      if (sz > z + kLevelTol) above = true;
      else if (sz < z - kLevelTol) above = false;
      else {
        TPt3d tan;
        // A piece lying flat on the level has no upward tangent and counts as below, so
        // ClipPassesBelow keeps it.
        above = piece.tangent_at(0, tan) && tan.z > 0;
      }
    }
    out.push_back({piece, above});
    a = b;
  }
  return out;
}

// Takes only X and Y from the ends, so a curved piece becomes its straight chord at height z.
CFeature FlatLine(const TPt3d& s, const TPt3d& e, double z, const CFeature& like) {
  CFeature l(like);
  l.set_type(kFeatLine);
  l.set_start({s.x, s.y, z});
  l.set_end({e.x, e.y, z});
  return l;
}

// The level loop shared by the three strategies.
template <class LevelFn>
int32_t LevelLoop(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool, bool slabs,
                  LevelFn level) {
  double lowest = 0, step = 0;
  int32_t count = 1;
  GetLevelCount(info, &lowest, &count, &step, passes);
  const double top = info.get(kTopZ);
  // With a single level no copy is made. The step is then the whole depth, so top - step is the
  // lowest Z of the passes.
  if (count < 2) return LinkPasses(passes, stockTop, out, info, tool, top - step);
  // Slabs add no increment. The others use the retract level's height above the top plus one step,
  // for example 1.1 - 1.0 + 0.25 = 0.35.
  const double increment = slabs ? 0 : info.get(kRetractLevel) - top + step;
  for (int32_t i = 0; i < count; ++i) {
    CPath copy;
    if (!copy.open(2, -1)) return -5262;
    double z = 0;
    const int32_t e = level(i, count, top, lowest, step, copy, z);
    int32_t r = e;
    if (r == 0) r = LinkPasses(copy, stockTop, out, info, tool, z);
    copy.close();
    if (r != 0) return r;
    // Done after linking, so the first level still uses the retract heights set by the caller.
    SetRetractHeights(GetMinRetract() - step, increment);
  }
  return 0;
}

}  // namespace

void GetLevelCount(const trOpInfo& info, double* lowestOut, int32_t* countOut, double* stepOut, CPath& passes) {
  double lowest = 0;
  // Empty passes have no smallest Z, so the floor stands in.
  if (!passes.min_coord(2, lowest)) lowest = info.get(kFloorZ);
  const double floor = info.get(kFloorZ) + info.get(kDriveAllowance);
  const double bottom = std::max(lowest, floor);
  const double top = info.get(kTopZ), depth = std::fabs(info.get(kDepthStep));
  int32_t count = 1;
  if (depth > 0) {
    // With top 1.0, passes down to 0, a floor below that and a depth step of 0.3, this gives
    // ceil(3.33) = 4 levels and a step of 0.25. A top at or under the bottom leaves one level.
    const double n = std::ceil((top - bottom) / depth);
    // Capped before the cast, since a tiny depth step could give a number beyond int32_t.
    if (n > 1) count = n > 1e6 ? 1000000 : int32_t(n);
  }
  if (lowestOut) *lowestOut = lowest;
  if (countOut) *countOut = count;
  if (stepOut) *stepOut = (top - lowest) / count;
}

// Walks the passes in order and remembers the last kept piece; whenever the next kept piece starts
// elsewhere, the gap is closed before that piece is appended.
int32_t ClipPassesBelow(double raise, double limit, CPath& passes, CPath& out, bool simpleLinks,
                        const trOpInfo& info, int32_t tool) {
  bool skipping = false, relink = false, kept = false;
  TPt3d prevStart{}, prevEnd{};
  const int32_t n = passes.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    passes.get(i, f);
    if (!IsPathMotionType(f.type)) {
      if (IsCode(f, StartEntryCT) || IsCode(f, EndEntryCT)) continue;
      if (IsCode(f, ConnectStartCT)) {
        skipping = true;
        continue;
      }
      if (IsCode(f, ConnectEndCT)) {
        skipping = false;
        // The dropped link is replaced only when a later piece is kept, because only then is the
        // far side of the gap known.
        relink = true;
        continue;
      }
      if (!skipping) out.append(f);
      continue;
    }
    if (skipping) continue;
    // Raised before any test, because limit applies to the raised position.
    if (raise != 0) f.translate({0, 0, raise});
    if (LowZ(f) > limit) continue;
    for (Piece& p : SplitAtLevel(f, limit)) {
      if (p.above) continue;
      const TPt3d s = p.f.start();
      if (kept && Differs(prevEnd, s)) {
        const double g = GapTolerance(1);
        // Gaps within the gap tolerance on every axis get a plain line, whatever link region was
        // dropped there.
        if (std::fabs(prevEnd.x - s.x) <= g && std::fabs(prevEnd.y - s.y) <= g && std::fabs(prevEnd.z - s.z) <= g) {
          StraightConnect(out, prevEnd, s);
        } else if (relink) {
          relink = false;
          // prevStart and prevEnd give the direction of the last kept piece, from which
          // LinkGapRatio measures the sideways distance to s.
          if (const int32_t e = LinkAcross(out, nullptr, nullptr, prevStart, prevEnd, s, info, tool); e != 0)
            return e;
        } else if (simpleLinks) {
          LinkMove(out, prevEnd, s, ShowPasses() != 0, &info);
        } else {
          StraightConnect(out, prevEnd, s);
        }
      }
      out.append(p.f);
      kept = true;
      prevStart = s;
      prevEnd = p.f.end();
    }
  }
  return 0;
}

// Elements on or above the level and markers pass unchanged, those wholly below become flat lines,
// and the rest are split. The cuts lie on the level, so the flattened pieces still meet the kept
// ones.
void RaiseToLevel(double x, CPath& passes, CPath& out) {
  const int32_t n = passes.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    passes.get(i, f);
    if (!IsPathMotionType(f.type) || LowZ(f) > x - kLevelTol) {
      out.append(f);
      continue;
    }
    if (HighZ(f) < x + kLevelTol) {
      out.append(FlatLine(f.start(), f.end(), x, f));
      continue;
    }
    std::vector<Piece> pieces = SplitAtLevel(f, x);
    // Both ends below with a single crossing means the spline meets the level at practically one
    // point, so one flat line replaces it instead of two.
    if (f.type == kFeatSpline && pieces.size() == 2 && f.start().z < x - kLevelTol && f.end().z < x - kLevelTol) {
      out.append(FlatLine(f.start(), f.end(), x, f));
      continue;
    }
    for (Piece& p : pieces) {
      if (p.above) out.append(p.f);
      else out.append(FlatLine(p.f.start(), p.f.end(), x, p.f));
    }
  }
}

// Each Z moves to z + (top - z) * fraction. With top 1.0 and fraction 0.75, a point at 0 goes to
// 0.75, one at 0.6 to 0.9, and one at the top stays.
int32_t BlendTowardTop(double fraction, double top, CPath& passes, CPath& out, bool relink, const trOpInfo& info,
                       int32_t tool) {
  bool skipping = false, armed = false;
  (void)relink;
  const int32_t n = passes.count();
  for (int32_t i = 0; i < n; ++i) {
    CFeature f;
    passes.get(i, f);
    if (IsCode(f, ConnectStartCT)) {
      skipping = true;
      continue;
    }
    if (IsCode(f, ConnectEndCT)) {
      skipping = false;
      armed = relink;
      continue;
    }
    if (skipping) continue;
    if (!IsPathMotionType(f.type)) {
      out.append(f);
      continue;
    }
    if (f.type == kFeatLine) {
      TPt3d s = f.start(), e = f.end();
      s.z += (top - s.z) * fraction;
      e.z += (top - e.z) * fraction;
      f.set_start(s);
      f.set_end(e);
    } else if (f.type == kFeatSpline) {
      Geom::Spline sp;
      f.spline_view(sp);
      // The shift is linear in Z, so moving the control points moves the whole curve in the same
      // way.
      for (int32_t k = 0; k < sp.header().ctrl_count; ++k) sp.ctrl(k).z += (top - sp.ctrl(k).z) * fraction;
      f.set_geom(sp);
    }
    // Linked only after f has been blended, because the link must end at its moved start point.
    // When nothing has been written yet there is no gap to link.
    if (armed) {
      armed = false;
      TPt3d last{};
      int32_t lastIndex = -1;
      if (out.last_point(&last, &lastIndex)) {
        CFeature prev;
        out.get(lastIndex, prev);
        if (const int32_t e = LinkAcross(out, nullptr, nullptr, prev.start(), last, f.start(), info, tool); e != 0)
          return e;
      }
    }
    out.append(f);
  }
  return 0;
}

int32_t CutLevelsSlab(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool) {
  return LevelLoop(passes, stockTop, out, info, tool, true,
                   [&](int32_t i, int32_t count, double top, double, double step, CPath& level, double& z) {
                     // Upper face of the slab. With top 1.0 and step 0.25, level 0 spans 1.0 to
                     // 0.75 and level 1 spans 0.75 to 0.5.
                     const double b = top - i * step;
                     CPath clipped;
                     if (!clipped.open(2, -1)) return int32_t(-5262);
                     if (const int32_t e = ClipPassesBelow(0, b, passes, clipped, true, info, tool); e != 0) {
                       clipped.close();
                       return e;
                     }
                     z = b - step;
                     // The last slab ends at the lowest Z of the passes, so nothing lies under it
                     // to be flattened.
                     if (i + 1 < count) RaiseToLevel(z, clipped, level);
                     else clipped.copy_to(level);
                     clipped.close();
                     return int32_t(0);
                   });
}

int32_t CutLevelsOffset(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool) {
  // For link type 2, gaps that had no link region are closed with a straight line; for the others
  // LinkMove may retract.
  const bool simple = info.get(kLinkType) != 2;
  return LevelLoop(passes, stockTop, out, info, tool, false,
                   [&](int32_t i, int32_t count, double top, double lowest, double step, CPath& level, double& z) {
                     z = top - (i + 1) * step;
                     // Brings the lowest point of the passes onto the level. With top 1.0, lowest
                     // 0 and four levels the raises are 0.75, 0.5, 0.25 and exactly 0, so the last
                     // level cuts the passes where they are.
                     const double raise = i + 1 == count ? 0 : z - lowest;
                     return ClipPassesBelow(raise, top, passes, level, simple, info, tool);
                   });
}

int32_t CutLevelsBlend(CPath& passes, CPath* stockTop, CPath& out, const trOpInfo& info, int32_t tool) {
  return LevelLoop(passes, stockTop, out, info, tool, false,
                   [&](int32_t i, int32_t count, double top, double lowest, double step, CPath& level, double& z) {
                     z = top - (i + 1) * step;
                     // The fraction that puts the lowest point on z, while points at the top stay
                     // there. It is 0 on the last level, which keeps the passes' own Z, and the
                     // equality test avoids dividing by zero.
                     const double f = (i + 1 == count || top == lowest) ? 0 : (z - lowest) / (top - lowest);
                     return BlendTowardTop(f, top, passes, level, true, info, tool);
                   });
}
