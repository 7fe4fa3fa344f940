// Rotary and tool-axis steppers.
#include "pathdata/steppers/rot_stepper.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/polar_angles.h"
#include "pathdata/steppers/stepper_cs.h"

namespace {

constexpr double kAxisTol = 2.6e-7;  // radians: tool axes count as equal within it
constexpr int32_t kSolveContinuous = 1;

// Taking the arc tangent of cross length over dot product gives 0 to pi radians, stays precise
// near both ends where an arc cosine would not, and needs no unit vectors.
double Angle(const TPt3d& a, const TPt3d& b) {
  return std::atan2(Cross(a, b).length(), Dot(a, b));
}

// A vector too short to normalise comes back unchanged, which avoids a division by zero.
TPt3d Unit(const TPt3d& v) {
  const double l = v.length();
  return l > 1e-300 ? v * (1.0 / l) : v;
}

// The element's tool axis at t, in the part.
TPt3d PartToolAxis(const CFeature& e, double t, int16_t cs) {
  TPt3d v = e.tool_axis_at(t);
  if (cs != 0) TransformNorm(v, StepCS::CSMatrix(cs));
  return v;
}

// The machine point of a frame once the rotary axes are posed: the frame's origin with the set's
// rotary values (and the system axes), in the part, without the work piece's rotary correction.
ProgAxisPos PosedMachinePoint(const trMatrix& frame, const InterpNodes& nodes, int16_t cs) {
  ProgAxisPos out(FrameOrigin(frame), GetInterpSetRotVals(nodes.set));
  if (nodes.set.system) {
    out.state = std::make_unique<SystemAxisState>();
    GetMachAxisPositions(out.state->v, *nodes.set.system);
  }
  if (cs != 0) TransformPos(out.pos, StepCS::CSMatrix(cs));
  // The frame's origin is undone by the inverse of the correction, so this step needs the rotary
  // axes already posed, and it has to come after the change from cs to the part.
  trMatrix rx = NodeRotaryCorrection(nodes.workpiece);
  InvertMatrix(rx);
  TransformPos(out.pos, rx);
  return out;
}

}  // namespace

// ---- RotFeatStepper ----

void RotFeatStepper::split() {
  // Saved before the base class splits, while end_mach still belongs to the end of the undivided
  // step.
  split_ends.push_back(end_mach);
  RecursiveFeatStepper::split();
}

void RotFeatStepper::advance() {
  RecursiveFeatStepper::advance();
  // Restoring after the base class has advanced gives the new step's end the machine point solved
  // earlier. With nothing saved, end_mach stays as the base class left it.
  if (!split_ends.empty()) {
    end_mach = std::move(split_ends.back());
    split_ends.pop_back();
  }
}

void RotFeatStepper::reset() {
  // A walk abandoned halfway leaves saved ends behind; they must not be handed to steps of the
  // next walk.
  split_ends.clear();
  RecursiveFeatStepper::reset();
}

// ---- Angle tables ----

TPt3d IJKTableValue(const IJKAngleTable& table, double t) {
  if (table.empty()) return {0, 0, 0};
  const auto it = std::lower_bound(table.begin(), table.end(), t,
                                   [](const IJKAngleEntry& e, double v) { return e.t < v; });
  if (it == table.begin()) return it->angles;
  if (it == table.end()) return table.back().angles;
  const IJKAngleEntry& a = *(it - 1);
  const double w = it->t - a.t;
  if (!(w > 0)) return a.angles;
  const double x = (t - a.t) / w;
  // The angles are blended as plain numbers with no wrap at a full turn, so neighbouring entries
  // must already be continuous. With 10 at t = 0 and 30 at t = 0.5, t = 0.25 gives x = 0.5 and the
  // angle 20.
  return a.angles + (it->angles - a.angles) * x;
}

double IJKSweepAngle(const CFeature& e) {
  if (e.type != kFeatArcIJK && e.type != kFeatSpiralIJK) return 0;
  const std::shared_ptr<Geom::GeomBase> g = e.make_geom();
  if (const auto* arc = dynamic_cast<const Geom::Arc*>(g.get())) return std::fabs(arc->angle());
  if (const auto* sp = dynamic_cast<const Geom::Spiral*>(g.get()))
    return std::fabs(sp->data().end_angle - sp->data().start_angle);
  return 0;
}

// Projects r into the plane of the turn and measures its angle from u in the sense u to v. For u =
// (0, 0, 1), v = (1, 0, 0) and r = (1, 0, 1) that is 45 of 90 degrees, so fraction is 0.5. The
// result can exceed 1, as with r = (-1, 0, 1), which gives 1.5; the caller has to test the range.
bool IJKPoleCrossing(const TPt3d& u0, const TPt3d& v0, const TPt3d& r, double& fraction) {
  const TPt3d u = Unit(u0), v = Unit(v0);
  const double total = Angle(u, v);
  if (total <= kAxisTol) return false;
  TPt3d m = Cross(u, v);
  if (m.length() < 1e-12) {
    // Opposite axes: any plane through u will do.
    m = Cross(u, TPt3d{1, 0, 0});
    // The x axis fails as a helper when u itself lies along it, so y takes over.
    if (m.length() < 1e-6) m = Cross(u, TPt3d{0, 1, 0});
  }
  m = Unit(m);
  const TPt3d rp = r - m * Dot(m, r);
  if (rp.length() < 1e-12) return false;
  double a = std::atan2(Dot(m, Cross(u, rp)), Dot(u, rp));
  if (a < 0) a += 3.14159265358979323846;  // either direction of the line counts
  fraction = a / total;
  return true;
}

TPt3d GetRotAxisDir(const InterpNodes& nodes, int16_t cs) {
  TPt3d d{0, 0, 1};
  if (nodes.workpiece) d = AxisDirInFrame(nodes.set.rotary[0], *nodes.workpiece);
  if (cs != 0) TransformNorm(d, StepCS::CSInvMatrix(cs));
  return d;
}

std::vector<double> IJKSampleParams(const CFeature& e, double a, double b, int16_t cs, const InterpNodes& nodes) {
  std::vector<double> out{a};
  switch (e.type) {
    case kFeatLineIJK:
    case kFeatRapidIJK: {
      double f = 0;
      // Where the tool axis passes the rotary axis, the angle about it can swing quickly, so that
      // place gets its own sample. Crossings at or beyond the ends add nothing.
      if (IJKPoleCrossing(e.tool_axis_at(a), e.tool_axis_at(b), GetRotAxisDir(nodes, cs), f) && f > 0 && f < 1)
        out.push_back(a + f * (b - a));
      break;
    }
    case kFeatArcIJK:
    case kFeatSpiralIJK: {
      // n is at least 1 and exceeds the sweep divided by 180, so neighbouring samples lie less
      // than 180 degrees apart. A full 360 gives n = 3 and samples at 1/4, 1/2 and 3/4, that is 90
      // degrees apart.
      const double n = std::floor((IJKSweepAngle(e) * std::fabs(b - a) + 180) / 180);
      for (int i = 1; i <= int(n); ++i) out.push_back(a + double(i) * (b - a) / (n + 1));
      break;
    }
    case kFeatSplineIJK: {
      Geom::Spline s;
      std::vector<ParamPoint> pts;
      // If the spline can't be read or flattened, only a and b are sampled.
      if (e.get_spline(s) && s.flatten(200 * UnitTolerance(), pts)) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        std::vector<double> inner;
        for (const ParamPoint& p : pts)
          if (p.t > lo && p.t < hi) inner.push_back(p.t);
        std::sort(inner.begin(), inner.end());
        // Samples must run from a towards b, because each solve starts from the angles of the one
        // before.
        if (b < a) std::reverse(inner.begin(), inner.end());
        out.insert(out.end(), inner.begin(), inner.end());
      }
      break;
    }
    default:
      break;
  }
  // When a equals b and nothing was added between, the single sample a is enough.
  if (b != a || out.size() > 1) out.push_back(b);
  return out;
}

// Entries are appended without clearing the table, and the set is left at the angles for b. A
// table meant for IJKTableValue needs a <= b, since that lookup relies on ascending t.
void BuildIJKAngleTable(const CFeature& e, double a, double b, int16_t cs, const trRotHint& hint,
                        InterpNodes& nodes, IJKAngleTable& table) {
  for (double t : IJKSampleParams(e, a, b, cs, nodes)) {
    StepSvc::SolveRotForToolAxis(nodes, kSolveContinuous, hint, PartToolAxis(e, t, cs), cs);
    table.push_back({t, GetInterpSetRotVals(nodes.set)});
  }
}

void WalkIJKRotaryAxes(const CFeature& e, double a, double b, int16_t cs, const trRotHint& hint,
                       InterpNodes& nodes) {
  IJKAngleTable scratch;
  BuildIJKAngleTable(e, a, b, cs, hint, nodes, scratch);
}

// ---- IJKFeatStepper ----

IJKFeatStepper::IJKFeatStepper(const Context& c, const SegParams& s)
    : RotFeatStepper(c.params, s), hint(c.hint) {
  // Stands in for a null element, so the code below needs no null tests.
  static const CFeature kNothing;
  const CFeature& e = c.feat ? *c.feat : kNothing;
  geom = e.make_geom();
  if (s.tol > 0 || s.max_step > 0 || (s.max_angle > 0 && s.max_angle <= 180)) {
    const double w = IJKSweepAngle(e);
    const double f = w > 360 ? 360 / w : 1;
    // Keeps a step to one turn at most: a sweep of 720 gives the fraction 0.5. A smaller limit
    // already held wins, while 0 counts as not set.
    limits[5] = limits[5] > 0 ? std::min(f, limits[5]) : f;
  }
  if (tree) {
    InterpSetSaver keep(nodes.set, 1, 2);
    BuildIJKAngleTable(e, 0, 1, cs, hint, nodes, table);
  }
  reset();
}

void IJKFeatStepper::eval_frame(Pos& p) {
  if (!geom) {
    GetIdentityMatrix(p.frame);
    return;
  }
  const TPt3d z = geom->tl_norm(p.value);
  const TPt3d o = geom->eval(p.value);
  MatrixFromAxes(p.frame, z, nullptr, &o);
  p.frame.cls = int16_t(p.frame.cls | kMatTranslate);
}

// The table value is only the starting point; the solve then finds the angles for the frame's own
// z axis. Seeding from the parameter makes the branch independent of which point was evaluated
// last, which matters because halving jumps back and forth. The frame must be filled in first.
void IJKFeatStepper::set_angles(const Pos& p) {
  if (!tree) return;
  SetInterpSetRotVals(nodes.set, 0, IJKTableValue(table, p.value));
  TPt3d axis = FrameZ(p.frame);
  if (cs != 0) TransformNorm(axis, StepCS::CSMatrix(cs));
  StepSvc::SolveRotForToolAxis(nodes, kSolveContinuous, hint, axis, cs);
}

ProgAxisPos IJKFeatStepper::eval(const Pos& p) {
  set_angles(p);
  ProgAxisPos out = PosedMachinePoint(p.frame, nodes, cs);
  // The machine point is where the turret group stands: the tool's position plus the offset from
  // the tool to its turret group at these angles; to_element takes it off again.
  if (!three_axis) out.pos += ToolToTurretOffset(nodes);
  return out;
}

bool IJKFeatStepper::set_end_angles(const TPt3d& a) {
  if (!geom || (geom->type() != Geom::GeomBase::kLineIJK && geom->type() != Geom::GeomBase::kRapidIJK)) return false;
  if (cs == 0 || table.empty() || !nodes.workpiece) return false;
  const TPt3d d = GetRotAxisDir(nodes, cs);
  const TPt3d t0 = geom->tl_norm(0), t1 = geom->tl_norm(1);
  // Squared, because it is compared with squared cross products: for unit vectors the axes may
  // differ by about 2e-5 radians.
  const double lim = 2e-5 * 2e-5;
  if (Dot(Cross(t0, d), Cross(t0, d)) > lim || Dot(Cross(t1, d), Cross(t1, d)) > lim) return false;
  bool match = false;
  {
    InterpSetSaver keep(nodes.set, 1, 2);
    // The angles are tried on the set inside this scope, before the table is touched, so a refusal
    // leaves the table as it was.
    SetInterpSetRotVals(nodes.set, 0, a);
    TPt3d endAxis = t1;
    TransformNorm(endAxis, StepCS::CSMatrix(cs));
    match = ToolAxisMatches(nodes, *nodes.workpiece, endAxis);
  }
  if (!match) return false;
  // Keeps the start entry and drops the samples between, so the seed runs straight to the imposed
  // end: from 0 to 90, it is 45 at t = 0.5.
  table.resize(1);
  table.push_back({1.0, a});
  reset();
  return true;
}

// ---- PolarFeatStepper ----

PolarFeatStepper::PolarFeatStepper(const Context& c, const SegParams& s) : RotFeatStepper(c.params, s), context(c) {
  three_axis = true;
  const int16_t op = c.params.op.op;
  const int32_t wp = StepSvc::GetOpWorkpiece(op);
  MachTree::AxisNode* first = nodes.set.rotary[0].node.get();
  // Read before SolveForCS below can move the axis, since the start angle is chosen near this
  // value.
  const double e = first ? first->state() : 0.0;
  trRotHint hint{4, 3, {}, {}};
  if (op != 0) StepSvc::GetOpRotHint(op, hint);
  if (tree) {
    std::shared_ptr<void> ref;
    const int16_t axisCS = StepSvc::GetWPAxisCSRef(wp, ref);
    StepSvc::SolveForCS(axisCS, nodes, hint);
  }
  StepSvc::GetPolarFrame(cs, nodes, polar_frame);
  // Lies beyond the element's range of 0 to 1, so without a crossing the whole element counts as
  // before the centre.
  centre_param = 100;
  double t = 0;
  if (c.flip_before != c.flip_after && FindAxisCrossing(c.feat, 0, 1, polar_frame, t)) centre_param = t;
  const double l = PolarAngleNear(c.feat, 0, polar_frame, true, c.flip_before != 0, e);
  std::vector<std::pair<double, double>> part;
  PolarAngleProfile(c.feat, 0, std::min(centre_param, 1.0), polar_frame, c.flip_before != 0, l, part);
  for (const auto& [pt, pa] : part) table.push_back({pt, pa});
  if (centre_param < 1) {
    // Seeding with the last angle of the first part keeps the table continuous across the centre.
    PolarAngleProfile(c.feat, centre_param, 1, polar_frame, c.flip_after != 0, table.back().angle, part);
    for (size_t i = 1; i < part.size(); ++i) table.push_back({part[i].first, part[i].second});
  }
  GetIdentityMatrix(start_orient);
  if (c.base_cs != cs) {
    TPt3d z{0, 0, 1};
    StepCS::TransformVec(z, c.base_cs, cs);
    MatrixFromAxes(start_orient, z, nullptr, nullptr);
  }
  reset();
}

double PolarFeatStepper::table_value(double t) const {
  if (table.empty()) return 0;
  const auto it = std::lower_bound(table.begin(), table.end(), t,
                                   [](const AngleEntry& e, double v) { return e.t < v; });
  if (it == table.begin()) return it->angle;
  if (it == table.end()) return table.back().angle;
  const AngleEntry& a = *(it - 1);
  const double w = it->t - a.t;
  if (!(w > 0)) return a.angle;
  return a.angle + (it->angle - a.angle) * (t - a.t) / w;
}

// The table value only tells PolarAngleNear which turn to stay near; the angle itself is worked
// out from the element at t. The centre parameter itself already belongs to the far side.
double PolarFeatStepper::angle_at(double t) const {
  const bool before = t < centre_param;
  const bool flip = before ? context.flip_before != 0 : context.flip_after != 0;
  // On the axis the angle comes from the tangent: from the way the element came before the
  // centre, from the way it goes on from there (else the centre point, taken with the flip of the
  // far side but the tangent of the near side, would be half a turn out).
  return PolarAngleNear(context.feat, t, polar_frame, t == 0 || !before, flip, table_value(t));
}

// The orientation is the same at every t; only the origin follows the element.
void PolarFeatStepper::eval_frame(Pos& p) {
  p.frame = start_orient;
  SetFrameOrigin(p.frame, context.feat.point_at(p.value));
}

ProgAxisPos PolarFeatStepper::eval(const Pos& p) {
  // The axis has to be set before the machine point is computed from it, and it keeps this angle
  // after the call.
  if (MachTree::AxisNode* first = nodes.set.rotary[0].node.get()) first->set_state(angle_at(p.value));
  return PosedMachinePoint(p.frame, nodes, cs);
}
