// Rotary axis solutions for a tool direction.
#include "machine/tree/rot_solutions.h"

#include <algorithm>
#include <cmath>

#include "document/op_services.h"
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// One angular tolerance, in degrees, serves limits, duplicate candidates and ties.
constexpr double kEps = kRotAngleTol;

double Len2(const TPt3d& v) { return Dot(v, v); }

// The third column of the tool-to-work-piece transform, so it follows the present axis states; +Z
// stands in when either node is absent.
TPt3d ToolZ(const InterpNodes& ctx) {
  if (!ctx.tool || !ctx.workpiece) return {0, 0, 1};
  trMatrix m;
  MachTree::GetNodeTransform(*ctx.tool, *ctx.workpiece, m);
  return {m.m[0][2], m.m[1][2], m.m[2][2]};
}

double Cur(const InterpSetAxis& s) { return s.node ? s.node->state() : 0.0; }

// True when a is within [lo - eps, hi + eps].
bool Within(double a, const trRotLimits& r) { return a >= r.min - kEps && a <= r.max + kEps; }

// Collects candidates. ref1 and ref2 are the axis angles before solving, and each solved angle is
// first brought to the turn nearest to them.
struct Recorder {
  InterpNodes& ctx;
  int32_t mode;
  const trRotHint& hint;
  double ref1, ref2;
  std::vector<MachSoln> list;

  void add(double c1, double c2, uint8_t aligned) {
    MachSoln s;
    s.aligned = aligned;
    if (mode == kSolvePositioning) {
      bool ok = true;
      // A candidate that cannot be turned into the hint range is kept as it is; the range is
      // applied again as a filter in ChooseRotaryCandidate.
      if (hint.r1.present) ok = FitAngleToRange(hint.r1.min, hint.r1.max, kEps, true, c1);
      if (ok && hint.r2.present) FitAngleToRange(hint.r2.min, hint.r2.max, kEps, true, c2);
    }
    const bool wrap = mode == kSolvePositioning;
    const MachTree::AxisNode* r1 = ctx.set.rotary[0].node.get();
    const MachTree::AxisNode* r2 = ctx.set.rotary[1].node.get();
    // Positioning may shift by whole turns to meet the limits, continuous motion only tests them.
    // A candidate outside is marked (2 first axis, 3 second) and still listed, so that the solver
    // has something to fall back on.
    if (r1 && r1->limits.limited && !FitAngleToRange(r1->limits.min, r1->limits.max, kEps, wrap, c1)) {
      s.limit_status = 2;
    } else if (r2 && r2->limits.limited && !FitAngleToRange(r2->limits.min, r2->limits.max, kEps, wrap, c2)) {
      s.limit_status = 3;
    }
    s.a1 = c1;
    s.a2 = c2;
    // Wrapping can bring two candidates together: with limits 0..360, -180 and 180 both end as
    // 180, and only the first is listed.
    for (const MachSoln& o : list) {
      if (std::fabs(o.a1 - c1) <= kEps && std::fabs(o.a2 - c2) <= kEps) return;
    }
    list.push_back(s);
  }

  // Angles exactly half a turn from their references are offered both ways.
  void record(double c1, double c2, uint8_t aligned) {
    c1 = NormalizeAngleToRef(ref1, c1);
    c2 = NormalizeAngleToRef(ref2, c2);
    const bool half2 = std::fabs(std::fabs(c2 - ref2) - 180) <= kEps;
    add(c1, c2, aligned);
    // Mirroring about the reference gives the same position from the other side: reference 10 and
    // angle 190 also give -170. With both axes at half a turn, up to four pairs are offered.
    if (half2) add(c1, 2 * ref2 - c2, aligned);
    if (std::fabs(std::fabs(c1 - ref1) - 180) <= kEps) {
      c1 = 2 * ref1 - c1;
      add(c1, c2, aligned);
      if (half2) add(c1, 2 * ref2 - c2, aligned);
    }
  }

};

}  // namespace

// Moves a by whole turns into [min, max]. An angle already inside, tolerance included, is not
// changed, and on failure a keeps its value.
bool FitAngleToRange(double min, double max, double tol, bool wrap, double& a) {
  if (a >= min - tol && a <= max + tol) return true;
  if (!wrap) return false;
  double f = (a - min) / 360.0;
  const double e = (max - min) / 360.0;
  // f and e are the angle and the range width in turns from min. From the lower half the lowest
  // turn at or above min is taken, else the highest at or below max: 500 in -90..450 becomes 140.
  // A range under one turn may hold none, as 200 in 0..90.
  f = e >= 2 * f ? f - std::floor(f) : f + std::floor(e - f);
  const double g = min + 360.0 * f;
  if (g >= min - tol && g <= max + tol) {
    a = g;
    return true;
  }
  return false;
}

// Right-handed angle in degrees from a to b, seen along u after removing their parts along it:
// about Z, from X to Y is 90. u need not be unit length. A zero axis, or a vector along it, gives
// 0.
double SignedAngleAbout(const TPt3d& u, const TPt3d& a, const TPt3d& b) {
  const double uu = Len2(u);
  if (uu <= 0) return 0;
  TPt3d pa = a - u * (Dot(a, u) / uu);
  TPt3d pb = b - u * (Dot(b, u) / uu);
  const double la = std::sqrt(Len2(pa)), lb = std::sqrt(Len2(pb));
  if (la < 1e-15 || lb < 1e-15) return 0;
  pa = pa * (1.0 / la);
  pb = pb * (1.0 / lb);
  const TPt3d un = u * (1.0 / std::sqrt(uu));
  return std::atan2(Dot(un, Cross(pa, pb)), Dot(pa, pb)) * 180.0 / kPi;
}

std::vector<MachSoln> ListRotaryCandidates(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T,
                                           int16_t cs) {
  InterpSetAxis& R1 = ctx.set.rotary[0];
  InterpSetAxis& R2 = ctx.set.rotary[1];
  // Must come before the zeroer below, since it reads the real axis angles as references.
  Recorder rec{ctx, mode, hint, Cur(R1), Cur(R2), {}};
  if (!R1.node || !ctx.workpiece) return {};
  // With both axes at zero, the angles found from t0 are absolute axis angles and not increments.
  TempInterpSetZeroer zero(ctx.set, 1, 2);
  const TPt3d r1 = AxisDirInFrame(R1, *ctx.workpiece);
  const TPt3d r2 = AxisDirInFrame(R2, *ctx.workpiece);
  const TPt3d t0 = ToolZ(ctx);
  // T lies along the first axis, in either sense, so turning that axis cannot change the tool
  // direction: it keeps its angle and the second axis does the work. The bound is on the squared
  // sine, about 2e-5 for unit vectors.
  if (Len2(Cross(r1, T)) <= 4e-10) {
    const double c2 = R2.node ? SignedAngleAbout(r2, t0, T) : rec.ref2;
    rec.record(rec.ref1, c2, 0);
    if (cs != 0) {
      // The R1 angle that lines the tool X up with the coordinate system's X axis.
      const trMatrix* m = GetCSMatrix(cs);
      const TPt3d csX = m ? TPt3d{m->m[0][0], m->m[1][0], m->m[2][0]} : TPt3d{1, 0, 0};
      // The first axis is still at zero here, so the angle from the tool X at c2 to csX is its
      // absolute angle.
      rec.record(SignedAngleAbout(r1, ToolXForR2(ctx, c2), csX), c2, 1);
    }
  } else if (!R2.node) {
    rec.record(SignedAngleAbout(r1, t0, T), 0, 0);
  } else {
    // The second axis must carry t0 to a unit vector Q, and the first Q to T. Q therefore keeps
    // t0's component along r2 and has T's along r1: two planes, meeting in a line along n. With r1
    // = Z, r2 = X, t0 = Z and T = (0.6, 0, 0.8), Q is (0, ±0.6, 0.8), giving (-90, -36.87) and
    // (90, 36.87).
    TPt3d n = Cross(r1, r2);
    const double nl = std::sqrt(Len2(n));
    n = nl > 1e-15 ? n * (1.0 / nl) : TPt3d{1, 0, 0};
    TPt3d P = t0;
    LinePlaneIntersect(PointDir{t0, Cross(n, r2)}, PointDir{T, r1}, P);
    // F is the point of that line nearest the origin, so the unit sphere is met at h = sqrt(1 -
    // |F|²) on either side. A clearly negative s means the two axes cannot reach T, and the list
    // stays empty.
    const TPt3d F = P - n * Dot(P, n);
    const double s = 1 - Len2(F);
    if (s >= -1e-10) {
      double h = std::sqrt(std::max(s, 0.0));
      // Puts the solution on t0's side of F first; list order settles the last ties in
      // ChooseRotaryCandidate.
      if (Dot(n, t0) < 0) h = -h;
      const TPt3d Q1 = F + n * h;
      rec.record(SignedAngleAbout(r1, Q1, T), SignedAngleAbout(r2, t0, Q1), 0);
      // At h near zero both points coincide and a second entry would repeat the first.
      if (std::fabs(h) > 2e-5) {
        const TPt3d Q2 = F - n * h;
        rec.record(SignedAngleAbout(r1, Q2, T), SignedAngleAbout(r2, t0, Q2), 0);
      }
    }
  }
  return rec.list;
}

// Whether the tool direction and the turret group's origin lie on the same side of the first axis,
// comparing only their parts across it. Answers true when a needed node is absent, so such
// candidates are not filtered out.
bool ToolOnTurretSide(const MachSoln& cand, InterpNodes& ctx) {
  if (!ctx.tool || !ctx.workpiece || !ctx.set.rotary[0].node) return true;
  TempInterpSetZeroer zero(ctx.set, 2, 2);
  if (ctx.set.rotary[1].node && ctx.set.rotary[1].side == 0) ctx.set.rotary[1].node->set_state(cand.a2);
  const auto* toolNode = dynamic_cast<const MachTree::ToolNode*>(ctx.tool.get());
  const int32_t tg = toolNode ? GetToolTG(toolNode->tool) : 0;
  MachTree::NodePtr g = MachTree::FindNodeByID(MachTree::NodeID{MachTree::NodeID::TurretGroup, tg, 0}, ctx.tool,
                                               MachTree::Up);
  if (!g) return true;
  const TPt3d r1 = AxisDirInFrame(ctx.set.rotary[0], *ctx.workpiece);
  TPt3d d = ToolZ(ctx);
  trMatrix m;
  MachTree::GetNodeTransform(*g, *ctx.workpiece, m);
  TPt3d p{m.m[0][3], m.m[1][3], m.m[2][3]};
  const double rr = Len2(r1);
  if (rr > 0) {
    d = d - r1 * (Dot(d, r1) / rr);
    p = p - r1 * (Dot(p, r1) / rr);
  }
  return Dot(d, p) > -2e-5;
}

// Narrows the candidates step by step and returns an index into S, or -1 when S is empty or the
// direction hint leaves none. curPar and tgtPar tell whether the present and the wanted tool
// direction lie along the first axis.
int ChooseRotaryCandidate(const std::vector<MachSoln>& S, InterpNodes& ctx, bool curPar, bool tgtPar, int32_t mode,
                          const trRotHint& hint) {
  if (S.empty()) return -1;
  std::vector<int> idx(S.size());
  for (size_t i = 0; i < S.size(); ++i) idx[i] = int(i);
  // Keeps the list order. With unlessAll, a test that nobody passes is ignored and does not empty
  // the list.
  auto filter = [&](auto keep, bool unlessAll) {
    std::vector<int> kept;
    for (int i : idx) {
      if (keep(S[size_t(i)])) kept.push_back(i);
    }
    if (kept.empty() && unlessAll) return;
    idx = std::move(kept);
  };
  const double cur1 = Cur(ctx.set.rotary[0]), cur2 = Cur(ctx.set.rotary[1]);
  const bool has2 = ctx.set.rotary[1].node != nullptr;
  // Hint ranges and turret side count when positioning, or when continuous motion leaves the first
  // axis's direction, where that axis can start at any angle.
  if (mode == kSolvePositioning || (curPar && !tgtPar)) {
    if (hint.r1.present || hint.r2.present) {
      filter([&](const MachSoln& s) { return (!hint.r1.present || Within(s.a1, hint.r1)) && (!hint.r2.present || Within(s.a2, hint.r2)); },
             true);
      if (idx.size() == 1) return idx[0];
    }
    if (the_machine_def.turret_side && ctx.set.rotary[0].side == 1) {
      std::vector<int> pass;
      for (int i : idx) {
        if (ToolOnTurretSide(S[size_t(i)], ctx)) pass.push_back(i);
      }
      if (!pass.empty() && pass.size() != idx.size()) idx = pass;
      if (idx.size() == 1) return idx[0];
    }
  }
  if (mode == kSolvePositioning) {
    // When positioning, a candidate lined up with the coordinate system's X wins over a shorter
    // move.
    for (int i : idx) {
      if (S[size_t(i)].aligned) return i;
    }
  }
  // Continuous motion replaces the caller's preference: least second-axis travel away from the
  // first axis's direction, least first-axis travel when staying along it. Only on leaving it does
  // the hint's own choice stand.
  int32_t pref = hint.preference;
  if (mode == kSolveContinuous) {
    if (!curPar) pref = 1;
    else if (tgtPar) pref = 0;
  }
  auto t1 = [&](const MachSoln& s) { return std::fabs(s.a1 - cur1); };
  auto t2 = [&](const MachSoln& s) { return has2 ? std::fabs(s.a2 - cur2) : 0.0; };
  auto keepLeast = [&](auto measure) {
    double best = 0;
    bool first = true;
    for (int i : idx) {
      const double m = measure(S[size_t(i)]);
      if (first || m < best) best = m;
      first = false;
    }
    // Near-equal candidates all survive, so the next measure can decide between them.
    filter([&](const MachSoln& s) { return measure(s) <= best + kEps; }, false);
  };
  switch (pref) {
    case 0:
      keepLeast(t1);
      if (idx.size() > 1) keepLeast(t2);
      break;
    case 1:
      keepLeast(t2);
      if (idx.size() > 1) keepLeast(t1);
      break;
    case 2:
      // 2 weighs the total travel of both axes, any other value the larger of the two.
      keepLeast([&](const MachSoln& s) { return t1(s) + t2(s); });
      break;
    default:
      keepLeast([&](const MachSoln& s) { return std::max(t1(s), t2(s)); });
      break;
  }
  if (idx.size() == 1) return idx[0];
  if (hint.direction != 2) {
    // Settles mirror pairs by the first axis's sense: from (0, 0), (-90, -36.87) and (90, 36.87)
    // tie on travel; direction 1 keeps the first, 2 does not filter, any other value keeps the
    // second.
    const double sign = hint.direction == 1 ? -1.0 : 1.0;
    filter([&](const MachSoln& s) { return (s.a1 - cur1) * sign >= -kEps; }, false);
    if (idx.empty()) return -1;
    if (idx.size() == 1) return idx[0];
  }
  keepLeast(t2);
  keepLeast(t1);
  return idx.empty() ? -1 : idx[0];
}

// Status 1 is a solution, 0 none found with the present angles returned, 2 nothing to solve: no
// first axis or work piece, or the tool already along T in continuous mode. Only reads the hint;
// the caller sets the axes.
RotSolution SolveRotaryAngles(InterpNodes& ctx, int32_t mode, const trRotHint& hintIn, const TPt3d& T, int16_t cs) {
  RotSolution out;
  InterpSetAxis& R1 = ctx.set.rotary[0];
  if (!R1.node || !ctx.workpiece) {
    out.status = 2;
    return out;
  }
  const double cur1 = Cur(R1), cur2 = Cur(ctx.set.rotary[1]);
  const TPt3d cur = ToolZ(ctx);
  // Stops an aligned tool from turning about itself during continuous motion. The dot product
  // excludes the opposite direction, whose cross product is zero as well.
  if (mode == kSolveContinuous && std::sqrt(Len2(Cross(cur, T))) <= 2.6e-8 && Dot(cur, T) > 0) {
    return {cur1, cur2, 2};
  }
  const TPt3d r1 = AxisDirInFrame(R1, *ctx.workpiece);
  const bool curPar = Len2(Cross(r1, cur)) <= 4e-10;
  const bool tgtPar = Len2(Cross(r1, T)) <= 4e-10;
  trRotHint hint = hintIn;
  NormalizeRotHint(hint);
  const std::vector<MachSoln> S = ListRotaryCandidates(ctx, mode, hint, T, cs);
  if (S.empty()) return {cur1, cur2, 0};
  int chosen = -1;
  // Candidates within the machine limits go first. If none of them is chosen, the full list is
  // used below, so status 1 alone does not say that the limits hold.
  if (mode == kSolvePositioning || (curPar && !tgtPar)) {
    std::vector<MachSoln> ok;
    for (const MachSoln& s : S) {
      if (s.limit_status == 0) ok.push_back(s);
    }
    const int i = ChooseRotaryCandidate(ok, ctx, curPar, tgtPar, mode, hint);
    if (i >= 0) return {ok[size_t(i)].a1, ok[size_t(i)].a2, 1};
  }
  chosen = ChooseRotaryCandidate(S, ctx, curPar, tgtPar, mode, hint);
  // When the direction hint rejected everything, the first listed candidate is taken.
  const MachSoln& s = S[size_t(chosen >= 0 ? chosen : 0)];
  return {s.a1, s.a2, 1};
}

void ApplyRotarySolution(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T, int16_t cs) {
  const RotSolution r = SolveRotaryAngles(ctx, mode, hint, T, cs);
  if (ctx.set.rotary[0].node) ctx.set.rotary[0].node->set_state(r.a1);
  if (ctx.set.rotary[1].node) ctx.set.rotary[1].node->set_state(r.a2);
}

void SolveForCS(int16_t cs, InterpNodes& ctx, const trRotHint& hint) {
  const trMatrix* m = GetCSMatrix(cs);
  // The tool is to point along the system's Z axis, +Z without a matrix. Passing cs on also offers
  // the candidate aligned with its X.
  const TPt3d z = m ? TPt3d{m->m[0][2], m->m[1][2], m->m[2][2]} : TPt3d{0, 0, 1};
  ApplyRotarySolution(ctx, kSolvePositioning, hint, z, cs);
}

void InstallRotarySolutionServices() {
  // Starts from the installed services so that hooks not set here keep their values.
  StepperServices s = GetStepperServices();
  s.SolveForCS = [](int16_t cs, InterpNodes& nodes, const trRotHint& hint) { SolveForCS(cs, nodes, hint); };
  s.SolveRotForToolAxis = [](InterpNodes& nodes, int32_t mode, const trRotHint& hint, const TPt3d& dir, int16_t cs) {
    SolveToolRotation(nodes, mode, hint, dir, cs);
  };
  s.GetPolarFrame = [](int16_t cs, InterpNodes& nodes, trMatrix& out) { RotaryFrameForCS(cs, nodes, out); };
  SetStepperServices(s);
}

// ---- Tool orientation ----

namespace {

TPt3d Col(const trMatrix& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

bool IsLathePartNode(const MachTree::Node& n) {
  const auto t = n.id().type;
  return (t == MachTree::NodeID::WorkPiece || t == MachTree::NodeID::Part) && IsLatheWP(n.id().val.a);
}

}  // namespace

// The tool's cutting plane about the set's first rotary axis: the plane the tools' own frames
// give for the tool node and the part node of the context, the identity when there is none.
trMatrix& GetToolOrientMatrix(InterpNodes& ctx, trMatrix& out) {
  const InterpSetAxis& first = ctx.set.rotary[0];
  const CuttingNodePair pair{ctx.tool, ctx.workpiece, first.node, first.node && first.side == 1};
  GetNodePairCuttingMatrix(pair, out);  // the identity when false
  return out;
}

// The tool X axis in the work piece's frame with the second axis at r2; the first axis stays where
// the caller left it.
TPt3d ToolXForR2(InterpNodes& ctx, double r2) {
  TempInterpSetZeroer zero(ctx.set, 2, 2);
  if (ctx.set.rotary[1].node && std::fabs(r2) > kEps) ctx.set.rotary[1].node->set_state(r2);
  trMatrix m;
  GetToolOrientMatrix(ctx, m);
  TPt3d X = Col(m, 0);
  if (ctx.tool && ctx.workpiece && IsLathePartNode(*ctx.workpiece)) {
    const int32_t tool = ctx.tool->id().val.a;
    const MachTree::NodePtr pos = MachTree::FindNodeByID(
        MachTree::NodeID{MachTree::NodeID::ToolPos, GetToolTG(tool), GetToolTGPos(tool)}, ctx.tool, MachTree::Up);
    if (pos) {
      trMatrix pm;
      MachTree::GetNodeTransform(*pos, *ctx.workpiece, pm);
      // On a lathe part X must point to the side where the tool position sits: X = (1, 0, 0) with
      // the position at (-200, 0, 50) gives -200 and is reversed.
      if (Dot(X, Col(pm, 3)) < -UnitTolerance()) X = X * -1.0;
    }
  }
  return X;
}

// Inverts a frame at the first axis's centre, with Z against its direction and X from the tool,
// then joins the system's matrix. Without that matrix the plain inverse remains; without a first
// axis or work piece, the identity.
trMatrix& RotaryFrameForCS(int16_t cs, InterpNodes& ctx, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!ctx.workpiece || !ctx.set.rotary[0].node) return out;
  const TPt3d Z = AxisDirInFrame(ctx.set.rotary[0], *ctx.workpiece) * -1.0;
  const TPt3d X = ToolXForR2(ctx, Cur(ctx.set.rotary[1]));
  const TPt3d origin = AxisCentreInFrame(ctx.set.rotary[0], *ctx.workpiece);
  MatrixFromAxes(out, Z, &X, &origin);
  InvertMatrix(out);
  if (const trMatrix* m = GetCSMatrix(cs)) ConcatMatrices(out, *m);
  return out;
}

// ---- Lathe tools ----

void SolveLatheToolRotation(InterpNodes& ctx, int32_t mode, const TPt3d& T) {
  // Only the second slot turns a lathe tool. Without a rotary node there, a work piece or an axis
  // index of 0 to 2, the angles stay as they are.
  const InterpSetAxis& R2 = ctx.set.rotary[1];
  const auto* axis = dynamic_cast<const MachTree::RotaryAxisNode*>(R2.node.get());
  if (!axis || !ctx.workpiece) return;
  const int32_t k = axis->axis_index();
  if (k < 0 || k > 2) return;
  // The axis's own direction in the part-side frame, not turned round for a part-side slot.
  TPt3d v = axis->direction;
  trMatrix m;
  MachTree::GetNodeTransform(*axis, *ctx.workpiece, m);
  TransformNorm(v, m);
  TPt3d cur = GetInterpSetRotVals(ctx.set);
  cur.z = 0;
  double* slot = k == 0 ? &cur.x : k == 1 ? &cur.y : &cur.z;
  const int32_t tool = ctx.tool ? ctx.tool->id().val.a : 0;
  // Offset between the axis angle and the tool direction: the direction is +Z turned about v by
  // the axis angle less b.
  const double b = GetToolBAngle(tool) + axis->zero;
  const TPt3d zUnit{0, 0, 1};
  double a;
  if (mode == kSolvePositioning) {
    // Absolute angle from +Z: v = Y, T = X and b = 5 give 95, then the turn nearest the present
    // angle, then the limits.
    a = NormalizeAngleToRef(*slot, SignedAngleAbout(v, zUnit, T) + b);
    if (axis->limits.limited) FitAngleToRange(axis->limits.min, axis->limits.max, kEps, true, a);
  } else {
    // Continuous motion adds the change from the present tool direction and does not wrap: at 350
    // with b = 0, a target at 10 gives 370.
    TPt3d z = zUnit;
    const double turn = *slot - b;
    if (std::fabs(turn) > kEps) {
      trMatrix r;
      RotationMatrix(r, v, std::sin(turn * kPi / 180), std::cos(turn * kPi / 180));
      TransformNorm(z, r);
    }
    a = SignedAngleAbout(v, z, T) + *slot;
  }
  *slot = a;
  SetInterpSetRotVals(ctx.set, 0, cur);
}

void SolveToolRotation(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T, int16_t cs) {
  const int32_t tool = ctx.tool ? ctx.tool->id().val.a : 0;
  // Type 0 goes to the two-axis solver; type 1 uses neither hint nor cs. Other types, or no tool,
  // leave the axes alone.
  switch (tool > 0 ? GetToolType(tool) : 99) {
    case 0:
      ApplyRotarySolution(ctx, mode, hint, T, cs);
      break;
    case 1:
      SolveLatheToolRotation(ctx, mode, T);
      break;
    default:
      break;
  }
}

// ---- Remembered solutions ----

void SolveForCSRemembered(int16_t cs, InterpNodes& ctx, const trRotHint& hintIn, InterpAngleMap& memory) {
  const trMatrix* m = GetCSMatrix(cs);
  const TPt3d T = m ? Col(*m, 2) : TPt3d{0, 0, 1};
  MachTree::AxisNode* r1 = ctx.set.rotary[0].node.get();
  MachTree::AxisNode* r2 = ctx.set.rotary[1].node.get();
  // Angles are neither looked up nor stored for system 0 or temporary machine systems.
  const bool remember = the_machine_def.remember_angles && cs != 0 && !IsTempMachineCS(cs);
  trRotHint hint = hintIn;
  NormalizeRotHint(hint);
  if (remember && ctx.workpiece) {
    // Taken before the trials, which overwrite the axis states.
    const double start1 = r1 ? r1->state() : 0.0, start2 = r2 ? r2->state() : 0.0;
    // Machine limits come last and so override the hint range: from 350, a remembered 10 becomes
    // 370, and with limits 0..360 it is 10 again.
    auto fit = [&](double start, double a, const trRotLimits& range, const MachTree::AxisNode* ax) {
      a = NormalizeAngleToRef(start, a);
      if (range.present) FitAngleToRange(range.min, range.max, kEps, true, a);
      if (ax && ax->limits.limited) FitAngleToRange(ax->limits.min, ax->limits.max, kEps, true, a);
      return a;
    };
    const auto [lo, hi] = memory.equal_range(cs);
    for (auto it = lo; it != hi; ++it) {
      if (r1) r1->set_state(fit(start1, it->second.x, hint.r1, r1));
      if (r2) r2->set_state(fit(start2, it->second.y, hint.r2, r2));
      // Remembered angles count only if they still bring the tool onto T with the present nodes;
      // the axes then stay at them.
      if (ToolAxisMatches(ctx, *ctx.workpiece, T)) return;
    }
    // The solver measures travel from the present states, so the failed trials must be undone
    // first.
    if (r1) r1->set_state(start1);
    if (r2) r2->set_state(start2);
  }
  const RotSolution r = SolveRotaryAngles(ctx, kSolvePositioning, hint, T, cs);
  if (r1) r1->set_state(r.a1);
  if (r2) r2->set_state(r.a2);
  // Status 2 here means there is no first axis, as the already-aligned exit is for continuous
  // mode; it is stored only if the tool really points along T. Status 0 is not stored.
  if (remember && ctx.workpiece &&
      (r.status == 1 || (r.status == 2 && ToolAxisMatches(ctx, *ctx.workpiece, T))))
    memory.emplace(cs, TPt3d{r.a1, r.a2, 0});
}
