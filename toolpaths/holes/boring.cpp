/*
 * Builds the toolpath of a boring operation, from its settings and hole list to the stored paths.
 * One bore is written about the origin: roughing circles, approach, circles or a helix, spring and
 * finishing passes, exit. Holes of equal radius and depth share that one path and a pattern of
 * points places it; otherwise every hole is written out at its own position and depth. The
 * settings record carries the values between the steps, and top, bottom and step are changed in it
 * for a while and then put back. Zero means success; any other result removes the stored toolpath
 * and marks the operation.
 */
#include "toolpaths/holes/boring.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "toolpaths/holes/drill_op.h"

namespace {

using namespace OpInfoDrill;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// A partial turn of a helix or of the final angle below this many degrees is left out.
constexpr double kMinTurnDegrees = 0.01;
// A pitch that needs more whole turns than this is refused as a bad pitch.
constexpr int32_t kMaxHelixTurns = 999;

// CTOOL codes of a bore.
enum : int32_t {
  // Codes named Begin and End bracket a stretch of moves; kApproachMoves and kExitMoves are single
  // marks inside their brackets.
  kEntryBegin = 15,
  kEntryEnd = 16,
  kApproachBegin = 22,
  kApproachEnd = 23,
  kApproachMoves = 11,
  kSpringBegin = 41,
  kSpringEnd = 42,
  kFinishBegin = 39,
  kFinishEnd = 40,
  kExitBegin = 20,
  kExitEnd = 21,
  kExitMoves = 13,
};

double Tol() { return UnitTolerance(); }

// A square root only of a value above the tolerance; a smaller value is used as it is.
double Root(double v) { return v > Tol() ? std::sqrt(v) : v; }

TPt3d At(const TPt3d& p, double z) { return {p.x, p.y, z}; }
// Distance from the hole's axis, because a bore is generated about the origin and moved to its
// hole later.
double Radius(const TPt3d& p) { return std::hypot(p.x, p.y); }
bool SameXY(const TPt3d& a, const TPt3d& b) { return a.x == b.x && a.y == b.y; }

// The point `distance` from p towards target, in the plane at p's height.
TPt3d Toward(const TPt3d& p, const TPt3d& target, double distance) {
  const double dx = target.x - p.x, dy = target.y - p.y;
  const double len = std::hypot(dx, dy);
  // Without a direction the point stays where it is. A distance longer than the way to the target
  // runs past it: from (10,0) towards the origin by 12 gives (-2,0).
  if (len <= 0) return p;
  return {p.x + dx / len * distance, p.y + dy / len * distance, p.z};
}

// Writes a CTOOL with the begin code when made and one with the end code when the last holder
// lets go, so a bracket closes wherever its last user is done with it.
template <int32_t Begin, int32_t End, typename Path>
class MarkMoves {
 public:
  explicit MarkMoves(Path& path) : path_(path) { Mark(Begin); }
  ~MarkMoves() { Mark(End); }
  // A copy would write a second end code when it is destroyed, so holders share one object through
  // a shared_ptr instead.
  MarkMoves(const MarkMoves&) = delete;
  MarkMoves& operator=(const MarkMoves&) = delete;

 private:
  void Mark(int32_t code) {
    CFeature f;
    MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
    path_.append(f);
  }
  Path& path_;
};
using EntryBracket = MarkMoves<kEntryBegin, kEntryEnd, CPath>;

// Appends the bore's elements and remembers where the tool is.
class BoreWriter {
 public:
  BoreWriter(CPath& path, int32_t direction) : path_(path), dir_(direction) {}
  // Callers may set this directly, which moves the start of the next element without writing a
  // move.
  TPt3d at;

  void Control(int32_t code) {
    CFeature f;
    MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
    path_.append(f);
  }
  // A move that goes nowhere is left out.
  void Straight(int32_t type, const TPt3d& to) {
    const TPt3d from = at;
    at = to;
    // Compared exactly, so a move of a rounding error is still written. Callers that want to skip
    // those test the distance against the tolerance themselves.
    if (from.x == to.x && from.y == to.y && from.z == to.z) return;
    CFeature f;
    f.set_type(type);
    f.set_start(from);
    f.set_end(to);
    path_.append(f);
  }
  void Line(const TPt3d& to) { Straight(kFeatLine, to); }
  void Rapid(const TPt3d& to) { Straight(kFeatRapid, to); }
  void Move(bool rapid, const TPt3d& to) { Straight(rapid ? kFeatRapid : kFeatLine, to); }
  // An arc (a full circle when to == at, a helix when the heights differ) in the cutting
  // direction unless reversed.
  void Arc(const TPt3d& to, const TPt3d& centre, double radius, bool reversed = false) {
    // The centre is taken at the current height whatever height was passed in; a helix differs
    // only in the height of its end point.
    CFeature f = MakeArcFeature(at, to, {centre.x, centre.y, at.z}, radius, reversed ? 1 - dir_ : dir_);
    path_.append(f);
    at = to;
  }
  // The full circle of radius r about the hole centre from the current point back to it.
  void FullCircle(double r) { Arc(at, {0, 0, at.z}, r); }

 private:
  CPath& path_;
  int32_t dir_;
};

// The point at `angle` (radians, from the start direction) on the circle of radius r about the
// origin, the angle turning in the cutting direction.
TPt3d OnBore(double r, double startAngle, double turn, int32_t dir, double z) {
  // With start angle 0 and a quarter turn, direction 1 gives (0, r) and the other direction (0,
  // -r).
  const double a = startAngle + (dir == 1 ? turn : -turn);
  return {r * std::cos(a), r * std::sin(a), z};
}

int TangentSign(int32_t dir) { return dir == 1 ? 1 : -1; }

// Sets unused or tiny lengths to zero so that the formulas can use both without asking; the flags
// stay as they are.
void ZeroSmall(BoreLead& l) {
  if (!l.lineFlag || l.line < Tol()) l.line = 0;
  if (!l.arcFlag || l.arc < Tol()) l.arc = 0;
}

}  // namespace

void GetBoreLeads(const trOpInfo& info, BoreLead& in, BoreLead& out) {
  in = BoreLead{};
  out = BoreLead{};
  const double tol = Tol();
  // Mode 1 gives a line only, mode 2 a line and an arc, any other mode nothing. A length within
  // the tolerance leaves its flag off.
  auto fill = [tol](BoreLead& l, int32_t mode, double single, double line, double arc) {
    if (mode == 1 && single > tol) {
      l.lineFlag = 1;
      l.line = single;
    } else if (mode == 2) {
      if (line > tol) {
        l.lineFlag = 1;
        l.line = line;
      }
      if (arc > tol) {
        l.arcFlag = 1;
        l.arc = arc;
      }
    }
  };
  fill(in, info.get(kAllowanceMode), info.get(kAllowanceSingle), info.get(kAllowancePair1),
       info.get(kAllowancePair2));
  in.style = info.get(OpInfoBore::kLeadInStyle) != 0 ? 1 : 0;
  const int32_t outMode = info.get(kAltAllowanceMode);
  // Mode 3 copies the lead-in whole, style included, so the lead-in must be complete by now.
  if (outMode == 3) {
    out = in;
    return;
  }
  fill(out, outMode, info.get(OpInfoBore::kLeadOutSingle), info.get(OpInfoBore::kLeadOutLine),
       info.get(OpInfoBore::kLeadOutArc));
  out.style = info.get(OpInfoBore::kLeadOutStyle) != 0 ? 1 : 0;
}

// For style 0, whose line runs parallel to the radius through the start point. Without an arc the
// line may reach across to the opposite wall, 2x, and no farther. With an arc the lead's outer end
// has to lie within the circle, otherwise the lead changes to style 1, which heads for the centre.
void AdjustLeadsForRadius(BoreLead& l, double x) {
  if (l.style != 0) return;
  if (!l.arcFlag) {
    if (l.lineFlag) l.line = std::min(double(l.line), 2.0 * x);
    return;
  }
  const double k = x - l.arc - l.line;
  if (Root(l.arc * l.arc + k * k) > x) l.style = 1;
}

// Moves the start of a style 0 lead into the pre-drilled hole, where c is the radius free for the
// tool centre. Leads that cannot start there in this form become style 1.
void AdjustLeadsForPreHole(BoreLead& l, double x, double c) {
  if (l.style != 0) return;
  ZeroSmall(l);
  const double tol = Tol();
  if (!l.arcFlag) {
    // Keeps the start, at x - line, between -c and c. With x = 10 and c = 4, a line of 3 grows to
    // 6 and starts on the hole's edge.
    if (l.lineFlag) l.line = std::clamp(double(l.line), x - c, x + c);
    return;
  }
  const double B = l.arc;
  // The arc's sideways offset alone reaches the edge of the hole, so no line parallel to the
  // radius can start inside it.
  if (B - c > -tol) {
    l.style = 1;
    return;
  }
  const double k = x - B;
  // The line's start is already inside the hole, so nothing changes.
  if (c - Root((k - l.line) * (k - l.line) + B * B) > tol) return;
  if (c - Root(k * k + B * B) > tol || k - l.line < 0) {
    l.style = 1;
    return;
  }
  // The length that puts the start right on the hole's edge. With x = 10, arc 3 and c = 5, k is 7
  // and the root 4, so the line becomes 3 and starts at radial 4, sideways 3, a distance of 5.
  const double m = k - Root(c * c - B * B);
  if (m >= tol)
    l.line = m;
  else
    l.style = 1;
}

// For style 1 with rapid links, where a rapid runs to the start of the line. The line is
// lengthened until that start lies within the pre-drilled hole, so the rapid stays out of the
// material.
void AdjustLeadsForRapidPreHole(BoreLead& l, double x, double c) {
  if (l.style != 1) return;
  ZeroSmall(l);
  if (!l.arcFlag) {
    if (l.lineFlag) l.line = std::max(double(l.line), x - c);
    return;
  }
  // Distance of the arc's start from the centre. With x = 10 and arc 3 it is about 7.62; for c = 5
  // a line of 1 grows to about 2.62.
  const double q = Root(l.arc * l.arc + (x - l.arc) * (x - l.arc));
  if (q - l.line > c) l.line = q - c;
}

// A style 1 line points at the centre, so it may be no longer than the way there. This runs last
// because the adjustments before it can lengthen the line.
void ClampLeadsToRadius(BoreLead& l, double x) {
  if (l.style != 1) return;
  if (!l.arcFlag) {
    if (l.lineFlag) l.line = std::min(double(l.line), x);
    return;
  }
  l.line = std::min(double(l.line), Root(l.arc * l.arc + (x - l.arc) * (x - l.arc)));
}

// Moves the point square to its radius. From (5,0) about the origin by 2, sign 1 gives (5,-2),
// which lies behind in counter-clockwise cutting, and -1 gives (5,2), ahead. A point on the centre
// has no tangent and comes back unchanged.
TPt3d OffsetAlongTangent(const TPt3d& centre, const TPt3d& point, double distance, int sign) {
  const double rx = point.x - centre.x, ry = point.y - centre.y;
  const double len = std::hypot(rx, ry);
  if (len <= 0) return point;
  return {point.x + sign * distance * ry / len, point.y - sign * distance * rx / len, point.z};
}

bool IsAxisMoveType(int32_t type) {
  return type == 16 || type == 18 || type == 19 || type == 28 || (type >= 34 && type <= 43);
}

// Circles spaced wider than the tool's diameter would leave a ring of material between them.
bool ExceedsToolDiameter(int32_t tool, const trOpInfo& info) {
  return info.get(kBoreRadialStep) > 2.0 * GetMTlRad(tool) + Tol();
}

// Writes one bore about the origin: a single level below the top, or the whole depth for cycle 15.
// Here t is the tool radius, d the direction (1 is counter-clockwise) and r the hole radius. The
// refusals come before the first element is written, so an error leaves path as it was.
int16_t GenerateBorePath(CPath& path, trOpInfo& info, double t, int32_t d, double r,
                         bool centreEnds) {
  const double tol = Tol();
  const int32_t cycle = info.get(kCycle);
  const double top = info.get(OpInfoMill::kTopZ);
  const double depth = top - info.get(OpInfoMill::kBottomZ);

  // 1. What cannot be bored.
  const double e = r - info.get(kBoreRadialAllowance) - t;  // the tool centre's circle
  // Written as a negated comparison so that a value that is not a number is refused too.
  if (!(e >= tol)) return kBoreToolTooLarge;
  if (!(depth >= tol)) return kBoreNoDepth;
  const double pitch = info.get(kBoreZStep);
  // The pitch is tested before the division, so a zero pitch is refused without dividing by it.
  if (cycle == 15 && (!(pitch >= tol) || std::floor(depth / pitch) > kMaxHelixTurns))
    return kBoreBadPitch;
  EqualizeBoreSteps(info);

  // 2. The pre-drilled hole and the start point.
  double f = info.get(kBorePreDiameter) / 2.0 - t;
  // f is the largest circle the tool centre can run in the pre-drilled hole, and stock the same
  // less the allowance. A diameter of 20, tool radius 3 and allowance 1 give 7 and 6. Below the
  // tolerance either becomes 0, as if there were no hole.
  double stock = f - info.get(kBorePreAllowance);
  if (f < tol) f = 0;
  if (stock < tol) stock = 0;
  const bool preHole = f > tol;
  const double a = info.get(kBoreStartAngle) * kDeg;
  // The helix begins at the top and feeds down by itself; the other cycles cut at the depth of the
  // first level.
  const double z0 = cycle == 15 ? top : top - info.get(kBoreEqualZStep);
  const TPt3d S{e * std::cos(a), e * std::sin(a), z0};
  const TPt3d centre{0, 0, z0};
  const bool rapidLinks = info.get(kBoreRapidLinks) != 0;

  BoreWriter w(path, d);
  w.at = centre;

  // 3. The entry bracket, closed after the first roughing move or after the approach.
  std::shared_ptr<EntryBracket> entry;
  if (info.IsLimitPairAscending()) entry = std::make_shared<EntryBracket>(path);

  // 4. Radial roughing (cycle 12), smallest radius first.
  if (cycle == 12) {
    std::vector<double> radii;
    const double step = info.get(kBoreRadialStep);
    // A step of nothing would never reach the pre-drilled hole.
    if (step >= tol)
      for (double rr = e - step; rr >= f + tol; rr -= step) radii.push_back(rr);
    // With e = 10, a step of 3 and f = 2 the radii are 7 and 4, cut as 4 and then 7. The circle at
    // e follows in the part that goes down the hole.
    if (!radii.empty()) {
      w.Move(rapidLinks, {stock * std::cos(a), stock * std::sin(a), z0});
      entry.reset();
      for (auto it = radii.rbegin(); it != radii.rend(); ++it) {
        w.Line({*it * std::cos(a), *it * std::sin(a), z0});
        w.FullCircle(*it);
      }
    }
  }

  // 5. The leads.
  BoreLead in, out;
  GetBoreLeads(info, in, out);
  if (centreEnds) in.style = out.style = 0;
  for (BoreLead* l : {&in, &out})
    if (l->arcFlag && e < l->arc + tol) l->arcFlag = 0;
  if (cycle == 13 || cycle == 15) {
    for (BoreLead* l : {&in, &out}) {
      // A missing line becomes a line of length zero, because the adjustments act only on a
      // flagged line and may have to lengthen it to reach the pre-drilled hole.
      if (!l->lineFlag) {
        l->lineFlag = 1;
        l->line = 0;
      }
      AdjustLeadsForRadius(*l, e);
      if (preHole) {
        AdjustLeadsForPreHole(*l, e, stock);
        if (rapidLinks) AdjustLeadsForRapidPreHole(*l, e, stock);
      }
      ClampLeadsToRadius(*l, e);
    }
  }

  // 6. The approach: rapids, then CTOOL 11, the approach line and the entry arc.
  w.Control(kApproachBegin);
  const int sign = TangentSign(d);
  TPt3d arcCentre, P2 = S;
  const bool inArc = in.arcFlag != 0;
  if (inArc) {
    // The entry arc is a quarter circle that meets the bore at S along its tangent. With S =
    // (10,0), arc 3 and direction 1 its centre is (7,0) and it starts at P2 = (7,-3).
    arcCentre = Toward(S, centre, in.arc);
    P2 = OffsetAlongTangent(centre, arcCentre, in.arc, sign);
  }
  const TPt3d lineEnd = inArc ? P2 : S;
  // Cycle 12 feeds straight on from the last roughing circle, or from the centre when there was
  // none, and ignores the length of the lead-in line.
  if (cycle == 12) {
    w.Control(kApproachMoves);
    w.Line(lineEnd);
  } else if (in.style == 0) {
    const TPt3d radial = Toward({0, 0, z0}, S, 1.0);  // the unit radial direction of S
    TPt3d from{lineEnd.x - radial.x * in.line, lineEnd.y - radial.y * in.line, z0};
    if (centreEnds && !inArc && !rapidLinks) from = centre;
    if (centreEnds && Radius(from) > tol) w.Move(rapidLinks, from);
    // Unless centreEnds asks for a move from the centre, the path simply begins at this point.
    w.at = from;
    w.Control(kApproachMoves);
    w.Line(lineEnd);
  } else if (inArc && rapidLinks) {
    w.Rapid(Toward(P2, centre, in.line));
    w.Control(kApproachMoves);
    w.Line(P2);
  } else if (!rapidLinks) {
    w.Control(kApproachMoves);
    w.Line(lineEnd);
  } else {
    const TPt3d A = Toward(S, centre, in.line);
    // A line as long as the radius starts on the centre, where the tool already is; the tolerance
    // keeps a rounding error from becoming a rapid.
    if (Radius(A) > tol) w.Rapid(A);
    w.Control(kApproachMoves);
    w.Line(S);
  }
  if (inArc) {
    w.at = P2;
    w.Arc(S, arcCentre, in.arc);
  }
  w.at = S;
  w.Control(kApproachEnd);
  // Has no effect when roughing has already closed the bracket.
  entry.reset();

  // 7. Down the hole.
  const int16_t springs = std::max<int16_t>(info.get(kBoreSpringPasses), 0);
  auto springPasses = [&](const auto& again) {
    for (int16_t i = 0; i < springs; ++i) {
      w.Control(kSpringBegin);
      again();
      w.Control(kSpringEnd);
    }
  };
  if (cycle == 15) {
    const double turns = depth / pitch;
    double whole = std::floor(turns);
    // The part turn comes first, then the whole ones. A depth of 10 at pitch 3 is 3.33 turns: 120
    // degrees going down 1, then three turns of 3 each.
    double fracDeg = (turns - whole) * 360.0;
    if (fracDeg >= 360.0 - kMinTurnDegrees) {  // a rounding step short of a whole turn
      whole += 1;
      fracDeg = 0;
    }
    double turned = 0;  // radians from the start direction
    if (fracDeg > kMinTurnDegrees) {
      turned = fracDeg * kDeg;
      w.Arc(OnBore(e, a, turned, d, w.at.z - pitch * fracDeg / 360.0), centre, e);
    }
    for (int32_t i = 0; i < int32_t(whole); ++i) w.Arc(At(w.at, w.at.z - pitch), centre, e);
    // The helix ends on a slope, so a level circle at full depth follows.
    w.FullCircle(e);
    springPasses([&] { w.FullCircle(e); });
    if (info.get(kBoreFinalAngleFlag) != 0) {
      double finalDeg = info.get(kBoreFinalAngle);
      if (finalDeg < 0) {
        finalDeg = 0;
        info.set(kBoreFinalAngle, 0.0);
      }
      // The final turn climbs at the same pitch. For 450 degrees the tool rises a quarter of the
      // pitch over 90 degrees, then a full pitch over one turn.
      const double finalWhole = std::floor(finalDeg / 360.0);
      const double rest = finalDeg - finalWhole * 360.0;
      if (rest > kMinTurnDegrees) {
        // Goes on from the angle where the descent ended, because whole turns come back to the
        // same place in the plane.
        turned += rest * kDeg;
        w.Arc(OnBore(e, a, turned, d, w.at.z + pitch * rest / 360.0), centre, e);
      }
      for (int32_t i = 0; i < int32_t(finalWhole); ++i) w.Arc(At(w.at, w.at.z + pitch), centre, e);
    }
  } else {
    w.FullCircle(e);
    springPasses([&] { w.FullCircle(e); });
    const double finish = info.get(kBoreFinish);
    if (std::fabs(finish) > tol) {
      // The finishing circle lies the finishing value outside the last one, never beyond the
      // hole wall less the tool, reached along the start direction.
      const double fr = std::min(e + finish, r - t);
      w.Control(kFinishBegin);
      if (fr >= tol) {
        w.Line({fr * std::cos(a), fr * std::sin(a), z0});
        w.FullCircle(fr);
      }
      w.Control(kFinishEnd);
    }
  }

  // 8. The exit.
  w.Control(kExitBegin);
  const TPt3d last = w.at;
  const TPt3d exitCentre{0, 0, last.z};
  TPt3d q = last;
  // Tested again with the actual radius, since the finishing circle can differ from e.
  const bool outArc = out.arcFlag && Radius(last) >= out.arc + tol;
  if (outArc) {
    const TPt3d c = Toward(last, exitCentre, out.arc);
    // The arc leaves the circle going on in the cutting direction: its end lies ahead.
    q = OffsetAlongTangent(exitCentre, c, out.arc, -sign);
    w.Arc(q, c, out.arc);
  }
  w.Control(kExitMoves);
  if (out.lineFlag) {
    const double dist = Radius(q);
    TPt3d end;
    // Goes in at least by the limit and at least as far as the stock radius, but not past the
    // centre. At distance 10 with stock 6 and limit 2 the line is 4 long; a limit of 12 would be
    // held at 10.
    if (cycle == 12)
      end = Toward(q, exitCentre,
                   std::min(dist, std::max(info.get(kBoreLeadOutLimit), dist - stock)));
    else if (out.style == 1)
      end = Toward(q, exitCentre, out.line);
    else
      end = Toward(q, Toward(last, exitCentre, 1.0), out.line);
    w.Line(end);
  }
  // These exits finish on the hole's axis, at the height already reached.
  if ((out.style == 1 || centreEnds) && Radius(w.at) > tol) w.Rapid(At(exitCentre, w.at.z));
  w.Control(kExitEnd);
  return 0;
}

// Repeats a level until the full depth is reached, if repeat is set. The helix covers the depth on
// its own and is generated once in either case.
int16_t AppendBorePath(CPath& path, trOpInfo& info, double t, int32_t d, double r, bool repeat,
                       bool centreEnds) {
  if (!repeat || info.get(kCycle) == 15) return GenerateBorePath(path, info, t, d, r, centreEnds);

  const double tol = Tol();
  const double depth = info.get(OpInfoMill::kTopZ) - info.get(OpInfoMill::kBottomZ);
  double s = info.get(kBoreZStep);
  int32_t h = 1;
  // A step of nothing (or a hole without depth, refused by the generation) is one level.
  if (s >= tol && depth >= tol) {
    const double n = std::floor(depth / s);
    h = int32_t(std::min(n, 32767.0));
    // A remainder, or a step deeper than the hole, adds a level; the depth is then shared out
    // equally. Depth 10 at step 3 gives 4 levels of 2.5.
    if (depth - double(h) * s > tol || h == 0) h = std::min(h + 1, 32767);
    s = depth / h;
  } else {
    s = depth;
  }
  const double savedEqual = info.get(kBoreEqualZStep), savedStep = info.get(kBoreZStep);
  // Both step settings get the equal step, so that the generated level lies exactly one such step
  // below the top. They are put back before returning, whatever the result.
  info.set(kBoreEqualZStep, s);
  info.set(kBoreZStep, s);

  CPath level;
  int16_t result = 0;
  if (level.open(2, -1)) {
    result = GenerateBorePath(level, info, t, d, r, centreEnds);
    TPt3d first, last;
    if (result == 0 && level.first_point(&first, nullptr) && level.last_point(&last, nullptr)) {
      level.copy_to(path);
      const bool rapid = info.get(kBoreRapidLinks) != 0;
      for (int32_t i = 1; i < h; ++i) {
        // When the exit ends away from the start, the tool first goes back above the start point
        // at the height it is on, and only then down to the next level.
        if (!SameXY(first, last)) {
          CFeature up;
          up.set_type(kFeatRapid);
          up.set_start(last);
          up.set_end(At(first, last.z));
          path.append(up);
          last = At(first, last.z);
        }
        first.z -= s;
        CFeature plunge;
        plunge.set_type(rapid ? kFeatRapid : kFeatLine);
        plunge.set_start(last);
        plunge.set_end(first);
        path.append(plunge);
        // Each copy is shifted from the original level by the full i steps, so rounding errors do
        // not add up from level to level.
        level.copy_translated_to(path, {0, 0, -s * i});
        level.last_point(&last, nullptr);
        last.z -= s * i;
      }
    }
    level.close();
  }
  info.set(kBoreEqualZStep, savedEqual);
  info.set(kBoreZStep, savedStep);
  return result;
}

void WriteHolePatternPath(CPath& pattern, const std::vector<HoleRecord>& holes) {
  if (holes.empty()) return;
  // Heights are relative to the first hole's bottom, where the shared path belongs. Bottoms of -10
  // and -12 give points at 0 and -2.
  const double base = holes[0].bottom;
  for (const HoleRecord& h : holes) {
    CFeature f;
    f.set_type(kFeatPoint);
    const TPt3d p{h.x, h.y, h.bottom - base};
    f.set_start(p);
    f.set_end(p);
    f.u.std_feat.ref = h.ref;
    pattern.append(f);
  }
}

namespace {

// The cutting direction of an operation: 1 (counter-clockwise) when its setting is 0.
int32_t BoreDirection(const trOpInfo& info) { return info.get(kBoreDirection) == 0 ? 1 : 0; }

// Opens the operation's toolpath afresh; false without a slot.
bool OpenBoreToolpath(int16_t op, CPath& out) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;
  // Both stored paths are deleted before the new one is opened, so no old moves remain beside it.
  DeleteStoredPath(int16_t(kOpPathToolpath), slot);
  DeleteStoredPath(int16_t(kOpPathAlternate), slot);
  return out.open_ex(kOpPathToolpath, slot, false, 1, 0);
}

// A path written hole by hole, or a helix, already contains the full depth, so its level count is
// set to 1. The whole record is stored as passed in; values changed for the time being must be put
// back before the call.
void FinishBoreRecord(int16_t op, trOpInfo& info, bool byHole) {
  if (byHole || info.get(kCycle) == 15) info.set(kBoreZLevels, uint16_t(1));
  info.set(OpInfoBore::kStepByHole, uint8_t(byHole ? 1 : 0));
  info.set(OpInfoCommon::kToolSide, uint8_t(info.get(kBoreDirection) != 0 ? 1 : 0));
  SetOpInfo(op, info);
}

}  // namespace

// Stores one bore about the origin without repeating levels: for a cycle other than 15 the path
// holds only the first level.
int16_t BuildBoreOpPath(int16_t op, double holeRadius, double depth) {
  (void)depth;  // the tool's radius is the same at every height of a milling tool here
  trOpInfo info{};
  GetOpInfo(&info, op);
  const double t = GetMTlRad(GetOpTool(op));
  CPath path;
  if (!OpenBoreToolpath(op, path)) return kBoreNoDepth;
  const int16_t result =
      AppendBorePath(path, info, t, BoreDirection(info), holeRadius, false, false);
  path.set_discard(false);
  path.close();
  FinishBoreRecord(op, info, false);
  return result;
}

// Writes every hole into one path, each with its own top, bottom, radius and levels. The first
// refused hole ends the loop, and its code is returned.
int16_t BuildStepBorePath(int16_t op, const std::vector<HoleRecord>& holes) {
  trOpInfo info{};
  GetOpInfo(&info, op);
  const double t = GetMTlRad(GetOpTool(op));
  const int32_t d = BoreDirection(info);
  const bool rapid = info.get(kBoreRapidLinks) != 0;
  CPath out;
  if (!OpenBoreToolpath(op, out)) return kBoreNoDepth;
  const double savedTop = info.get(OpInfoMill::kTopZ), savedBottom = info.get(OpInfoMill::kBottomZ);
  int16_t result = 0;
  double retract = 0;
  for (const HoleRecord& h : holes) {
    CPath scratch;
    if (!scratch.open(2, -1)) break;
    info.set(OpInfoMill::kTopZ, double(h.top));
    info.set(OpInfoMill::kBottomZ, double(h.bottom));
    result = AppendBorePath(scratch, info, t, d, h.radius, true, false);
    TPt3d F;
    if (result != 0 || !scratch.first_point(&F, nullptr)) {
      scratch.close();
      break;
    }
    // Only X and Y are shifted, because the heights already come from the hole's own top and
    // bottom. The first point was read before the shift and has to follow by hand.
    scratch.translate({h.x, h.y, 0});
    F.x += h.x;
    F.y += h.y;
    auto move = [&](bool fast, const TPt3d& from, const TPt3d& to) {
      if (from.x == to.x && from.y == to.y && from.z == to.z) return;
      CFeature f;
      f.set_type(fast ? kFeatRapid : kFeatLine);
      f.set_start(from);
      f.set_end(to);
      out.append(f);
    };
    const TPt3d approach = At(F, h.rLevel);
    TPt3d L;
    if (out.last_point(&L, nullptr)) {
      // Between holes the tool rises to the end level of the hole it leaves, crosses at that
      // height and comes down over the next start point. With rapid links the rapid goes all the
      // way; otherwise it stops at the hole's rLevel and the rest is fed.
      move(true, L, At(L, retract));
      move(true, At(L, retract), At(F, retract));
      move(true, At(F, retract), rapid ? F : approach);
      if (!rapid) move(false, approach, F);
    } else {
      move(rapid, approach, F);
    }
    scratch.copy_to(out);
    scratch.close();
    retract = h.endLevel;
  }
  out.set_discard(false);
  out.close();
  // Put back before the record is stored, or the operation would keep the last hole's heights.
  info.set(OpInfoMill::kTopZ, savedTop);
  info.set(OpInfoMill::kBottomZ, savedBottom);
  FinishBoreRecord(op, info, true);
  return result;
}

bool RebuildBoreFromProcess(int16_t op, std::vector<HoleRecord>& holes) {
  if (BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr) == 0) return false;
  trOpInfo info{};
  GetOpInfo(&info, op);
  BuildBoreOpPath(op, info.get(kBoreHoleDiameter) / 2.0,
                  info.get(kBoreZLevels) * info.get(kBoreEqualZStep));
  return true;
}

int16_t BoreHoles(int16_t op, const std::vector<HoleRecord>& holes, bool quiet) {
  if (holes.empty()) return kBoreNoDepth;
  RefreshOpDisplay(op);
  const int16_t slot = GetOpDataIndex(op);
  for (int32_t kind : {kOpPathToolpath, kOpPathSecond, kOpPathPatternSource})
    DeleteStoredPath(int16_t(kind), slot);

  const double tol = Tol();
  const HoleRecord& h0 = holes[0];
  const double depth0 = h0.top - h0.bottom;
  // Only radius and depth have to agree with the first hole. Tops may differ, since the pattern's
  // points carry the heights.
  const bool equal = std::all_of(holes.begin(), holes.end(), [&](const HoleRecord& h) {
    return std::fabs(h.radius - h0.radius) <= tol && std::fabs((h.top - h.bottom) - depth0) <= tol;
  });

  int16_t result = 0;
  std::vector<HoleRecord> pattern;
  if (equal) {
    trOpInfo info{};
    GetOpInfo(&info, op);
    const double top = info.get(OpInfoMill::kTopZ), bottom = info.get(OpInfoMill::kBottomZ);
    // BuildBoreOpPath reads the record from the store, so the first hole's heights must be stored
    // before the call.
    info.set(OpInfoMill::kTopZ, double(h0.top));
    info.set(OpInfoMill::kBottomZ, double(h0.bottom));
    SetOpInfo(op, info);
    result = BuildBoreOpPath(op, h0.radius, depth0);
    // Read again, because the build has stored changes of its own; writing the older copy back
    // would undo them.
    GetOpInfo(&info, op);
    info.set(OpInfoMill::kTopZ, top);
    info.set(OpInfoMill::kBottomZ, bottom);
    SetOpInfo(op, info);
    pattern = holes;
  } else {
    result = BuildStepBorePath(op, holes);
    // The path already holds every hole in place, so the pattern is a single point at the origin.
    HoleRecord origin{};
    origin.ref = kNoGeoRef;
    pattern.push_back(origin);
  }

  if (result == 0) {
    CPath path;
    if (path.open_ex(kOpPathPatternSource, slot, false, 1, 0)) {
      // The pattern is stored before RebuildOpPath is called; on failure neither step is reached.
      WriteHolePatternPath(path, pattern);
      path.set_discard(false);
      path.close();
    }
    RebuildOpPath(op);
    return 0;
  }
  DeleteStoredPath(int16_t(kOpPathToolpath), slot);
  SetOpStatus(op, 1);
  // The negated result code selects the message; scripts, silent mode and quiet callers get none.
  if (!quiet && !IsScript() && qvi_GetSilent() == 0) OK_Alert(kBoreAlertList, int16_t(-result));
  return result;
}

// Returns 0 only when no operation could be created. Without holes, or when the bore is refused,
// the operation stays, marked with status 1, and its number is returned.
int16_t CreateBoringOps(int16_t process, const GeoRef* firstHole, double* clearance,
                        double* retract) {
  RecordData(2, "CreateOps", "Mill Drill - Boring");
  const int16_t op = NewOpFromProcess(process, CProcGeoID{});
  if (op == 0) return 0;
  std::vector<HoleRecord> holes;
  if (BuildHoleList(op, firstHole, holes, nullptr, clearance, retract) == 0) {
    SetOpStatus(op, 1);
    return op;
  }
  BoreHoles(op, holes, false);
  return op;
}
