// Steppers that halve their steps: the base, rotary-angle moves, wrapped moves and spirals.
#include "pathdata/steppers/recursive_stepper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pathdata/steppers/stepper_cs.h"
#include "pathdata/steppers/rotary_wrap.h"

namespace {

// Walks an element from parameter 0 to 1 in steps that are halved until the limits hold. The base
// keeps the current start, middle and end, and a stack of ends still to be reached; refine halves
// the step and advance moves on to the next waiting end. Derived steppers supply eval_frame for
// the placement in the element's system, and to_element or eval to link it with machine positions.
// The machine tree in nodes is shared working state: evaluations set its rotary axes and then read
// placements from it, so their order matters. Each derived constructor resets the walk once its
// own data is ready.
double Sq(double v) { return v * v; }
double DistSq(const TPt3d& a, const TPt3d& b) {
  const TPt3d d = a - b;
  return Dot(d, d);
}

}  // namespace

// ---- Base ----

RecursiveFeatStepper::RecursiveFeatStepper(const Params& p, const SegParams& s) : cs(p.cs) {
  if (cs == 0 || p.op.op <= 0) {
    three_axis = true;
  } else {
    const MachTree::NamedAxisVals* vals = p.machine;
    InterpSetInfo ids = p.interp;
    // Declared out here because vals may point at it until the axis values are set below.
    MachTree::NamedAxisVals saved;
    if (!vals) {
      InterpSetInfo savedIds;
      if (StepSvc::FindSavedOpState(p.op, saved, savedIds)) {
        vals = &saved;
        ids = savedIds;
      }
    }
    tree = StepSvc::MakeOpMachTree(StepSvc::GetOpTool(p.op.op), StepSvc::GetOpWorkpiece(p.op.op), ids.system_axes,
                                   nodes.tool, nodes.workpiece);
    if (vals) {
      ResolveInterpSetIDs(ids, tree, nodes.set);
      MachTree::SetNamedAxisVals(tree, MachTree::Down, MachTree::AllAxes(), *vals);
    } else {
      BuildFlowInterpSet(nodes.tool, nodes.workpiece, nullptr, nodes.set);
    }
    if (!nodes.tool || StepSvc::TGSupportsTCP(StepSvc::GetToolTG(nodes.tool->id().val.a))) {
      three_axis = true;
    } else {
      three_axis = nodes.set.rotary[0].side != 0 && nodes.set.rotary[1].side != 0;
    }
  }
  max_depth = 10;
  // The first three limits are lengths kept squared, to compare with DistSq without a root; the
  // others stay as given. Zero switches a limit off.
  limits[0] = s.tol > 0 ? Sq(s.tol) : 0;
  limits[1] = s.tol2 > 0 ? Sq(s.tol2) : 0;
  limits[2] = s.max_step > 0 ? Sq(s.max_step) : 0;
  limits[3] = s.max_rot;
  limits[4] = s.max_angle;
  limits[5] = s.max_frac;
}

// Evaluated on first need, so a walk limited only by frames needs no machine position to decide
// its splits. The valid flag must be cleared whenever the position it belongs to is replaced.
const ProgAxisPos& RecursiveFeatStepper::cached_start() {
  if (!start_mach.valid) {
    start_mach.pos = counted_eval(start);
    start_mach.valid = true;
  }
  return start_mach.pos;
}

const ProgAxisPos& RecursiveFeatStepper::cached_end() {
  if (!end_mach.valid) {
    end_mach.pos = counted_eval(end);
    end_mach.valid = true;
  }
  return end_mach.pos;
}

bool RecursiveFeatStepper::needs_split() {
  const double width = end.value - start.value;
  // Bounds the stack: with max_depth 10 the first step can be halved 11 times, down to 1/2048. The
  // width test also ends the walk, where start and end coincide.
  if (width <= 1e-7 || pending.size() > size_t(max_depth)) return false;
  if (limits[5] > 0 && width > limits[5]) return true;
  const TPt3d s = FrameOrigin(start.frame), e = FrameOrigin(end.frame);
  if (limits[2] > 0 && DistSq(s, e) > limits[2]) return true;
  // Distance of the true middle from the middle of the chord. Ends (0, 0) and (10, 0) with a
  // middle at (5, 0.2) give 0.04, which splits at a tolerance of 0.1 (0.01 squared).
  if (limits[0] > 0 && DistSq(FrameOrigin(mid.frame), (s + e) * 0.5) > limits[0]) return true;
  if (limits[4] > 0 && limits[4] < 180) {
    TPt3d a = FrameZ(start.frame), b = FrameZ(end.frame);
    // Catches a swing that the ends alone hide: with both ends at +Z and the middle at -Z their
    // angle is 0, but this product is -2.
    if (Dot(a + b, FrameZ(mid.frame)) < 0) return true;
    if (VecAngle3dDeg(a, b) > limits[4]) return true;
  }
  if (limits[3] > 0) {
    const TPt3d d = cached_end().rot - cached_start().rot;
    if (std::fabs(d.x) > limits[3] || std::fabs(d.y) > limits[3] || std::fabs(d.z) > limits[3]) return true;
  }
  if (limits[1] > 0) {
    // Where the tool would really be if the machine axes moved evenly between the ends, taken back
    // to the element and compared with the true middle.
    const ProgAxisPos half = Interpolate(cached_start(), cached_end(), 0.5);
    if (DistSq(to_element(half), FrameOrigin(mid.frame)) > limits[1]) return true;
  }
  return false;
}

void RecursiveFeatStepper::split() {
  pending.push_back(end);
  max_pending_seen = std::max(max_pending_seen, pending.size());
  // The middle is already evaluated and becomes the end as it is; only its machine position is
  // still unknown.
  end = mid;
  end_mach.valid = false;
}

void RecursiveFeatStepper::advance() {
  shift_end_to_start();
  if (!pending.empty()) {
    // The last end pushed is the nearest. After halving 0..1 twice the step is 0..0.25 with 1 and
    // 0.5 waiting, so the next step is 0.25..0.5.
    end = pending.back();
    pending.pop_back();
  } else {
    // Nothing left: the end stays where the last step ended (the element's end).
    end = start;
  }
}

void RecursiveFeatStepper::refine() {
  mid.value = (start.value + end.value) * 0.5;
  // needs_split reads the middle's frame, so it must be fresh before every test.
  eval_frame(mid);
  while (needs_split()) {
    split();
    mid.value = (start.value + end.value) * 0.5;
    eval_frame(mid);
  }
}

// Calls eval_frame, which uses data of the derived stepper. That is why the base constructor does
// not call it.
void RecursiveFeatStepper::reset() {
  FeatStepper::reset();
  pending.clear();
  start.value = 0;
  eval_frame(start);
  end.value = 1;
  eval_frame(end);
  refine();
}

RecursiveFeatStepper* RecursiveFeatStepper::next() {
  advance();
  refine();
  return this;
}

ProgAxisPos RecursiveFeatStepper::handed_out(const ProgAxisPos& cached) {
  // Works on a copy: the cached position must keep its turret offset for Interpolate and
  // to_element.
  ProgAxisPos p(cached);
  if (nodes.set.system) {
    auto st = std::make_unique<SystemAxisState>();
    GetMachAxisPositions(st->v, *nodes.set.system);
    p.state = std::move(st);
  } else {
    p.state.reset();
  }
  // Handed out without the tool offset that eval put on: the tool's own position.
  if (!three_axis) ToolPosFromTurretPos(p, nodes);
  return p;
}

ProgAxisPos RecursiveFeatStepper::start_point() { return handed_out(cached_start()); }
ProgAxisPos RecursiveFeatStepper::end_point() { return handed_out(cached_end()); }

TPt3d RecursiveFeatStepper::to_element(const ProgAxisPos& p) {
  // Sets the tree's axes and leaves them there. It must come first, as the offset and the
  // correction below are taken from the nodes at this pose.
  SetInterpSetRotVals(nodes.set, 0, p.rot);
  TPt3d q = p.pos;
  if (!three_axis) q -= ToolToTurretOffset(nodes);
  trMatrix rx;
  rx = NodeRotaryCorrection(nodes.workpiece);
  TransformPos(q, rx);
  if (cs != 0) TransformPos(q, StepCS::CSInvMatrix(cs));
  return q;
}

// The largest share of the move in which no axis turns more than x: d = (10, -20, 0) with x = 5
// gives 0.25. Without any larger movement it is 1.
double AxisStepFraction(const TPt3d& d, double x) {
  double f = 1;
  for (double c : {d.x, d.y, d.z}) {
    if (std::fabs(c) > x) f = std::min(f, x / std::fabs(c));
  }
  return f;
}

// ---- ABC moves ----

namespace {

double ReadDouble(const uint8_t* b, size_t off) {
  // Copied bytewise, since the offset in the block need not be aligned for a double. A value that
  // is not finite reads as 0 and cannot spread through the interpolation.
  double v;
  std::memcpy(&v, b + off, sizeof v);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace

ABCFeatStepper::ABCFeatStepper(const Context& c, const SegParams& s) : RecursiveFeatStepper(c.params, s) {
  init(c.feat);
}

void ABCFeatStepper::init(const CFeature& e) {
  const uint8_t* b = (e.type == kFeatLineABC || e.type == kFeatRapidABC) && e.has_custom() &&
                             e.custom_length() >= kXYZABCBlockSize
                         ? e.custom()
                         : nullptr;
  // These defaults hold when the element has no block of sufficient length: all angles zero,
  // workpiece 1, tool 0 and three-axis treatment.
  TPt3d a0, a1;
  int32_t wp = 1;
  int16_t tool = 0;
  uint8_t flag = 1;
  if (b) {
    a0 = {ReadDouble(b, 0), ReadDouble(b, 8), ReadDouble(b, 16)};
    a1 = {ReadDouble(b, 24), ReadDouble(b, 32), ReadDouble(b, 40)};
    std::memcpy(&wp, b + 56, 4);
    std::memcpy(&tool, b + 60, 2);
    flag = b[62];
  }
  if (!tree) {
    tree = StepSvc::MakeOpMachTree(tool, wp, false, nodes.tool, nodes.workpiece);
    BuildFlowInterpSet(nodes.tool, nodes.workpiece, nullptr, nodes.set);
  }
  // The element's own flag overrides what the base found from the tree.
  three_axis = flag != 0;
  from = ProgAxisPos(e.start(), a0);
  to = ProgAxisPos(e.end(), a1);
  // The element holds tool positions; the machine interpolates its turret group.
  if (!three_axis) {
    TurretPosFromToolPos(from, nodes);
    TurretPosFromToolPos(to, nodes);
  }
  max_depth = 15;
  // The angles run evenly with the parameter, so a limit per step is the same as a largest step
  // width: 20 degrees at a limit of 5 means 0.25. Clearing limits[3] then spares the machine
  // evaluations in needs_split.
  if (limits[3] > 0) {
    const double f = AxisStepFraction(to.rot - from.rot, limits[3]);
    limits[3] = 0;
    limits[5] = limits[5] > 0 ? std::min(f, limits[5]) : f;
  }
  reset();
}

ProgAxisPos ABCFeatStepper::eval(const Pos& p) { return Interpolate(from, to, p.value); }

void ABCFeatStepper::eval_frame(Pos& p) {
  const ProgAxisPos m = eval(p);
  // Must precede GetNodeTransform: it turns the tree to this position, and the transform would
  // otherwise belong to the pose evaluated before.
  const TPt3d q = to_element(m);
  if (nodes.tool && nodes.workpiece) {
    MachTree::GetNodeTransform(*nodes.tool, *nodes.workpiece, p.frame);
  } else {
    GetIdentityMatrix(p.frame);
  }
  if (cs != 0) {
    trMatrix c = StepCS::CSInvMatrix(cs);
    ConcatMatrices(c, p.frame);
    p.frame = c;
  }
  // Only the orientation comes from the tree; the origin is the point that to_element found.
  SetFrameOrigin(p.frame, q);
}

// ---- Wrapped moves ----

bool IsWrappableFeature(const CFeature& f) {
  switch (f.type) {
    case 0: case 1: case 2: case 3: case 5: case 12: case 16: case 17: case 34: case 37: case 44:
      return true;
    default:
      return false;
  }
}

namespace {

// Null for other kinds and when the conversion fails; PointOf then asks the element itself.
std::shared_ptr<const Geom::GeomBase> CurveOf(const CFeature& f) {
  if (f.type == kFeatArc3D) {
    auto a = std::make_shared<Geom::Arc3D>();
    if (f.get_arc(*a)) return a;
  } else if (f.type == kFeatSpiral) {
    auto s = std::make_shared<Geom::Spiral>();
    if (f.get_spiral(*s)) return s;
  } else if (f.type == kFeatSpline || f.type == kFeatCubic) {
    auto s = std::make_shared<Geom::Spline>();
    if (f.to_spline(*s, true) && s->evaluable()) return s;
  }
  return nullptr;
}

TPt3d PointOf(const CFeature& f, const Geom::GeomBase* g, double t) {
  return g ? g->eval(t) : f.point_at(t);
}

double RawWrapAngle(const TPt3d& pInWrap, int16_t wrapCS, double radius) {
  double a = 0;
  WrapAngle(pInWrap, wrapCS, &radius, a);
  return a;
}

}  // namespace

double WrapAngleOfPoint(const TPt3d& p, double radius, int16_t from, int16_t to) {
  TPt3d q = p;
  StepCS::TransformPos(q, from, to);
  return RawWrapAngle(q, to, radius);
}

double WrapSweep(const WrapFeatStepper::Context& c) {
  const auto g = CurveOf(c.feat);
  const double a0 = WrapAngleOfPoint(PointOf(c.feat, g.get(), 0), c.radius, c.params.cs, c.wrap_cs);
  const double a1 = WrapAngleOfPoint(PointOf(c.feat, g.get(), 1), c.radius, c.params.cs, c.wrap_cs);
  return std::fabs(a1 - a0);
}

// Keeps a step within one turn. At a sweep of 720 the start, middle and end of the whole element
// could lie at the same angle, and the chord test would see no deviation; 360 / 720 = 0.5 forces a
// split.
double WrapStepFraction(const WrapFeatStepper::Context& c) {
  const double sweep = WrapSweep(c);
  return sweep > 360 ? 360 / sweep : 1;
}

WrapFeatStepper::WrapFeatStepper(const Context& c, const SegParams& s)
    : RecursiveFeatStepper(c.params, s), context(c), geom(CurveOf(c.feat)) {
  if (s.tol > 0 || s.tol2 > 0 || s.max_step > 0 || (s.max_angle > 0 && s.max_angle <= 180) ||
      (s.max_rot > 0 && s.max_rot <= 360)) {
    const double f = WrapStepFraction(c);
    limits[5] = limits[5] > 0 ? std::min(f, limits[5]) : f;
  }
  // wrap_angle_at adds base_angle, so it must be zero until the axis has been solved.
  base_angle = 0;
  if (tree) {
    MachTree::AxisNode* first = nodes.set.rotary[0].node.get();
    // Takes the start's wrap angle out of the given pose, so that adding it again returns there.
    // With the axis at 30 and a start angle of 10 the base is 20, unless the solving below moves
    // the axis.
    if (c.params.machine && first) first->set_state(first->state() - wrap_angle_at(0));
    StepSvc::SolveForCS(c.wrap_cs, nodes, trRotHint{4, 3, 0});
    base_angle = first ? first->state() : 0.0;
  }
  const trMatrix m = StepCS::MatrixCSToCS(c.wrap_cs, cs, true);
  // The Z column: the wrap system's axis seen in the element's system. eval_frame uses it, so it
  // is set before reset.
  axis_dir = {m.m[0][2], m.m[1][2], m.m[2][2]};
  reset();
}

TPt3d WrapFeatStepper::wrap_point_at(double t) const {
  TPt3d p = PointOf(context.feat, geom.get(), t);
  StepCS::TransformPos(p, cs, context.wrap_cs);
  return p;
}

double WrapFeatStepper::wrap_angle_at(double t) const {
  const double a = RawWrapAngle(wrap_point_at(t), context.wrap_cs, context.radius);
  return a * StepSvc::GetWPAxisDirSign(StepCS::CSWorkpiece(context.wrap_cs)) + base_angle;
}

void WrapFeatStepper::eval_frame(Pos& p) {
  TPt3d q = wrap_point_at(p.value);
  TPt3d n;
  const double r = context.radius;
  // Puts the point onto the cylinder and yields the normal there, which becomes the frame's tool
  // direction.
  WrapPoint(q, context.wrap_cs, &r, &n);
  StepCS::TransformPos(q, context.wrap_cs, cs);
  StepCS::TransformVec(n, context.wrap_cs, cs);
  MatrixFromAxes(p.frame, n, &axis_dir, &q);
  p.frame.cls = int16_t(p.frame.cls | kMatTranslate);
}

ProgAxisPos WrapFeatStepper::eval(const Pos& p) {
  // The axis must stand at this point's angle before the rotary values, correction and offset are
  // read. The position itself comes from p.frame, so eval_frame must have run on p.
  if (MachTree::AxisNode* first = nodes.set.rotary[0].node.get()) first->set_state(wrap_angle_at(p.value));
  ProgAxisPos out(FrameOrigin(p.frame), GetInterpSetRotVals(nodes.set));
  if (nodes.set.system) {
    out.state = std::make_unique<SystemAxisState>();
    GetMachAxisPositions(out.state->v, *nodes.set.system);
  }
  // The steps of to_element backwards: out of the element's system, through the workpiece's
  // rotation, then the turret offset added.
  TransformPos(out.pos, StepCS::CSMatrix(cs));
  trMatrix rx;
  rx = NodeRotaryCorrection(nodes.workpiece);
  InvertMatrix(rx);
  TransformPos(out.pos, rx);
  if (!three_axis) out.pos += ToolToTurretOffset(nodes);
  return out;
}

std::shared_ptr<FeatStepper> MakeWrapStepper(CFeature e, int16_t wrap_cs, double radius,
                                             const FeatStepper::Params& params) {
  // e is taken by value because resolving changes it.
  e.resolve_curve_ref(params.cs);
  FeatStepper::SegParams s;
  // The length that shows as half a view unit: if 1 shows as 10, the tolerance is 0.05.
  s.tol = 0.5 / StepSvc::ToViewLength(1.0);
  s.max_angle = 45;
  return std::make_shared<WrapFeatStepper>(WrapFeatStepper::Context{params, e, wrap_cs, radius}, s);
}

// ---- Spirals ----

FeatStepper::SegParams SpiralFeatStepper::Adjusted(const Geom::Spiral& sp, SegParams s) {
  // Folding tol2 into tol leaves limits[1] at zero, so needs_split makes no machine comparison for
  // it.
  if (s.tol2 > 0) {
    s.tol = EffectiveTol(s);
    s.tol2 = 0;
  }
  if (s.tol > 0 || s.tol2 > 0 || s.max_step > 0 || (s.max_angle > 0 && s.max_angle <= 180)) {
    const double sweep = std::fabs(sp.data().end_angle - sp.data().start_angle);
    // Three turns, 1080 degrees, give steps of at most 1/3.
    const double f = sweep > 360 ? 360 / sweep : 1;
    s.max_frac = s.max_frac > 0 ? std::min(f, s.max_frac) : f;
  }
  return s;
}

SpiralFeatStepper::SpiralFeatStepper(const Geom::Spiral& sp, const SegParams& s, const C3AxisFeatStepper::Params& p)
    : RecursiveFeatStepper(p.base, Adjusted(sp, s)), C3AxisFeatStepper(p), spiral(sp) {
  // Kept before reset overwrites start.frame. Every frame of the walk shares this orientation, so
  // the angle test in needs_split never splits a spiral.
  base_frame = start.frame;
  RecursiveFeatStepper::reset();
}

void SpiralFeatStepper::eval_frame(Pos& p) {
  p.frame = base_frame;
  SetFrameOrigin(p.frame, spiral.eval(p.value));
}

TPt3d SpiralFeatStepper::to_element(const ProgAxisPos& p) {
  // Inverted on a copy, as to_machine is needed again for later points.
  trMatrix inv = to_machine;
  InvertMatrix(inv);
  TPt3d q = p.pos;
  return TransformPos(q, inv);
}
