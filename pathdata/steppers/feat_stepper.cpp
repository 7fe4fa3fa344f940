// The feature-stepper state, the three-axis base, the line, circle, 3-D arc and spline steppers
// and the factories.
#include "pathdata/steppers/feat_stepper.h"

#include <algorithm>
#include <cmath>

#include "pathdata/curves/curve_length.h"
#include "pathdata/steppers/stepper_cs.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/steppers/rot_stepper.h"

namespace {

constexpr double kEndValue = 0.9999999;  // a step end past this is the element's end
constexpr double kMinFrac = 3.125e-5;    // at most 32,000 steps
constexpr int kMaxSampleDepth = 14;      // halvings of a quarter span: bounds a tiny tolerance's cost

}  // namespace

// ---- FeatStepper ----

double FeatStepper::EffectiveTol(const SegParams& s) {
  // The smaller of the tolerances that are set; zero or less means not set, and 0 comes back when
  // neither is.
  if (s.tol > 0 && s.tol2 > 0) return std::min(s.tol, s.tol2);
  if (s.tol > 0) return s.tol;
  if (s.tol2 > 0) return s.tol2;
  return 0;
}

ProgAxisPos FeatStepper::start_point() {
  // The machine position is worked out on first request and kept until the step moves on.
  if (!start_mach.valid) {
    start_mach.pos = counted_eval(start);
    start_mach.valid = true;
  }
  return start_mach.pos;
}

ProgAxisPos FeatStepper::end_point() {
  if (!end_mach.valid) {
    end_mach.pos = counted_eval(end);
    end_mach.valid = true;
  }
  return end_mach.pos;
}

void FeatStepper::shift_end_to_start() {
  // The end of one step is the start of the next, so a machine position already worked out moves
  // along and is not evaluated twice. The value and frame of end stay as they were, and the next
  // methods advance from them.
  start = end;
  start_mach.valid = end_mach.valid;
  if (end_mach.valid) start_mach.pos = std::move(end_mach.pos);
  end_mach.valid = false;
}

// ---- Three-axis base ----

C3AxisFeatStepper::C3AxisFeatStepper(const Params& p) {
  // The tool direction is the same along the whole element, so the frames' orientation, the angles
  // and the machine matrix are built once here. The derived steppers then only move the frame
  // origins.
  three_axis = true;
  const int16_t op = p.base.op.op;
  if (op == 0) return;  // identity frames and machine matrix
  int16_t c = p.base_cs, d = p.base.cs;
  // A coordinate system of 0 means the first one in the operation's list, and stays 0 if that list
  // is empty.
  if (c == 0) {
    const auto list = StepSvc::GetOpBaseCSList(op);
    c = list.empty() ? 0 : list.front();
  }
  if (d == 0) {
    const auto list = StepSvc::GetOpCSList(op);
    d = list.empty() ? 0 : list.front();
  }
  if (c != d) {
    // The Z axis of c expressed in d becomes the Z axis of the step frames, as the points are
    // given in d.
    TPt3d z{0, 0, 1};
    StepCS::TransformVec(z, c, d);
    MatrixFromAxes(start.frame, z, nullptr, nullptr);
  }
  // Both frames need the orientation, because later code writes only their origins.
  end.frame = start.frame;

  MachRot rot;
  if (p.base.machine) {
    rot.InitFromInfo(StepSvc::GetOpWorkpiece(op), StepSvc::GetOpToolTG(op), StepSvc::GetOpTool(op),
                       *p.base.machine, p.base.interp);
  } else {
    StepSvc::GetOpMachRot(p.base.op, rot);
  }
  if (rot.tool > 0 && StepSvc::GetToolType(rot.tool) == 1) {
    // Here the angles stay as the rotation setup gave them. In the other branch they are derived
    // from c, so points must first be taken from d to c; the matrix concatenated last is the one
    // applied to a point first.
    angles = rot.GetAngles();
    to_machine = rot.UpdateMatrix(2);
    ConcatMatrices(to_machine, StepCS::CSMatrix(d));
  } else {
    trRotHint hint{4, 3, 0};
    StepSvc::GetOpRotHint(op, hint);
    rot.SetFromCS(c, hint, false);
    angles = rot.GetAngles();
    to_machine = rot.UpdateMatrix(2);
    ConcatMatrices(to_machine, StepCS::MatrixCSToCS(d, c, true));
  }
}

ProgAxisPos C3AxisFeatStepper::eval(const Pos& p) {
  TPt3d o = FrameOrigin(p.frame);
  TransformPos(o, to_machine);
  return ProgAxisPos(o, angles);
}

double StepFraction(const FeatStepper::SegParams& s, double length, const Geom::Arc* arc) {
  double frac = 1;
  // The smallest of the limits wins. Length 10 with max_step 3 gives ceil(3.33) = 4 steps, or
  // 0.25, even if max_frac allows 0.5. The fraction need not divide 1 evenly: 0.3 gives ends at
  // 0.3, 0.6, 0.9 and a shorter last step to 1.
  if (s.max_frac > 0) frac = std::min(1.0, s.max_frac);
  const double tol = FeatStepper::EffectiveTol(s);
  if (arc && tol > 0) frac = std::min(frac, 1.0 / arc->seg_count(tol));
  if (s.max_step > 0 && length > s.max_step) {
    const double n = std::ceil(length / s.max_step);
    // A huge or infinite count goes straight to the smallest fraction.
    if (n > 1) frac = std::min(frac, n < 1e9 ? 1.0 / n : kMinFrac);
  }
  return std::max(frac, kMinFrac);
}

// ---- Line ----

LineFeatStepper::LineFeatStepper(const trLineGeo& line, const SegParams& s, const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p), start_pt(line.start), end_pt(line.end) {
  frac_ = StepFraction(s, (end_pt - start_pt).length(), nullptr);
  delta = (end_pt - start_pt) * frac_;
  LineFeatStepper::reset();
}

void LineFeatStepper::reset() {
  FeatStepper::reset();
  start.value = 0;
  SetFrameOrigin(start.frame, start_pt);
  // A single step takes the exact end point instead of adding delta.
  if (frac_ > kEndValue) {
    end.value = 1;
    SetFrameOrigin(end.frame, end_pt);
  } else {
    end.value = frac_;
    SetFrameOrigin(end.frame, start_pt + delta);
  }
}

LineFeatStepper* LineFeatStepper::next() {
  shift_end_to_start();
  if (!at_end()) {
    end.value += frac_;
    // Repeated addition drifts, so a sum past kEndValue is replaced by exactly 1 and the true end
    // point. With a fraction of 1/3 the third end lands there even if the sum is slightly under 1.
    if (end.value <= kEndValue) {
      SetFrameOrigin(end.frame, FrameOrigin(end.frame) + delta);
    } else {
      end.value = 1;
      SetFrameOrigin(end.frame, end_pt);
    }
  }
  return this;
}

// ---- Circle ----

CircleFeatStepper::CircleFeatStepper(const trCircleGeo& circle, const SegParams& s,
                                     const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p), arc(circle) {
  init(s);
}

CircleFeatStepper::CircleFeatStepper(const Geom::Arc2D& a, const SegParams& s, const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p), arc(a) {
  init(s);
}

void CircleFeatStepper::init(const SegParams& s) {
  frac_ = StepFraction(s, arc.length(), &arc);
  double step = arc.angle() * frac_ * PI / 180.0;
  // rotate_step turns counterclockwise in XY for a positive angle, so an axis pointing down needs
  // the opposite sign.
  if (arc.axis().z < 0) step = -step;
  step_sin = std::sin(step);
  step_cos = std::cos(step);
  // Spreads the height difference evenly over the steps, which makes a helix when the ends differ
  // in Z.
  step_rise = (arc.ep().z - arc.sp().z) * frac_;
  CircleFeatStepper::reset();
}

TPt3d CircleFeatStepper::centre_at_start() const {
  // The rise is carried by radial; the centre is taken at the start's level.
  return {arc.cp().x, arc.cp().y, arc.sp().z};
}

void CircleFeatStepper::rotate_step() {
  // Turns the previous radius by a fixed angle, so no sine or cosine is computed per step. A 90
  // degree step with a rise of 0.5 takes (1,0,0) to (0,1,0.5). Rounding builds up along the arc,
  // but the last step uses the arc's own end point.
  const double x = radial.x * step_cos - radial.y * step_sin;
  const double y = radial.x * step_sin + radial.y * step_cos;
  radial = {x, y, radial.z + step_rise};
}

void CircleFeatStepper::reset() {
  FeatStepper::reset();
  const TPt3d sp = arc.sp();
  radial = sp - arc.cp();
  // Height in radial is counted from the start level, so it begins at 0.
  radial.z = 0;
  // radial belongs to the end of the current step, not its start, so it is turned once here and
  // again in next before each use.
  rotate_step();
  start.value = 0;
  SetFrameOrigin(start.frame, sp);
  if (frac_ > kEndValue) {
    end.value = 1;
    SetFrameOrigin(end.frame, arc.ep());
  } else {
    end.value = frac_;
    SetFrameOrigin(end.frame, centre_at_start() + radial);
  }
}

CircleFeatStepper* CircleFeatStepper::next() {
  shift_end_to_start();
  if (!at_end()) {
    end.value += frac_;
    if (end.value <= kEndValue) {
      rotate_step();
      SetFrameOrigin(end.frame, centre_at_start() + radial);
    } else {
      end.value = 1;
      SetFrameOrigin(end.frame, arc.ep());
    }
  }
  return this;
}

// ---- 3-D arc ----

Arc3DFeatStepper::Arc3DFeatStepper(const Geom::Arc& a, const TPt3d* e, const SegParams& s,
                                   const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p), start_pt(a.sp()), end_pt(e ? *e : a.ep()) {
  // The fraction comes from the arc itself, while the end point may be one passed by the caller.
  frac_ = StepFraction(s, a.length(), &a);
  const TPt3d axis = a.axis();
  const double step = a.angle() * frac_ * PI / 180.0;
  const TPt3d c = a.cp();
  // Rotation about the axis through the centre, then the rise of one step along the axis.
  trMatrix rot;
  RotationMatrix(rot, axis, std::sin(step), std::cos(step));
  TranslationMatrix(step_matrix, c);
  ConcatMatrices(step_matrix, rot);
  trMatrix back;
  TranslationMatrix(back, -c);
  ConcatMatrices(step_matrix, back);
  // The rise is measured to end_pt, so a caller's end point changes the pitch of every step: 4
  // units along the axis at a fraction of 0.25 give 1 per step. The product is the true rise only
  // for an axis of unit length.
  TranslateMatrix(step_matrix, axis * (Dot(end_pt - start_pt, axis) * frac_));
  ClassifyMatrix(step_matrix);
  Arc3DFeatStepper::reset();
}

void Arc3DFeatStepper::reset() {
  FeatStepper::reset();
  start.value = 0;
  SetFrameOrigin(start.frame, start_pt);
  if (frac_ > kEndValue) {
    end.value = 1;
    SetFrameOrigin(end.frame, end_pt);
  } else {
    end.value = frac_;
    // TransformPos changes its argument, so a copy is passed and start_pt stays intact for the
    // next reset.
    TPt3d q = start_pt;
    SetFrameOrigin(end.frame, TransformPos(q, step_matrix));
  }
}

Arc3DFeatStepper* Arc3DFeatStepper::next() {
  shift_end_to_start();
  if (!at_end()) {
    end.value += frac_;
    if (end.value <= kEndValue) {
      TPt3d q = FrameOrigin(end.frame);
      SetFrameOrigin(end.frame, TransformPos(q, step_matrix));
    } else {
      end.value = 1;
      SetFrameOrigin(end.frame, end_pt);
    }
  }
  return this;
}

// ---- Spline ----

std::vector<SplineFeatStepper::Sample> SplineSamplesWithinTol(const Geom::Spline& s, double tol) {
  std::vector<SplineFeatStepper::Sample> out;
  // A spline that cannot be evaluated, or a tolerance that is not positive, gives one chord
  // between the end points. At least two samples are returned on every path, and
  // SplineFeatStepper::reset relies on that.
  if (!s.evaluable() || !(tol > 0)) {
    out.push_back({0, s.sp()});
    out.push_back({1, s.ep()});
    return out;
  }
  const int spans = std::max(1, s.k_count() - 1);
  // Each span is split at least into quarters, then halved while the stretch of curve between a
  // chord's ends may stray farther than tol from it (bounded by its control points).
  struct Item {
    double a, b;
    TPt3d pa, pb;
    int depth;
  };
  auto at = [&](double t) {
    TPt3d p;
    s.try_eval(t, p);
    return p;
  };
  // With k_count() of 3 there are 2 spans and 8 starting pieces, each 1/8 of the parameter range.
  const int start = 4 * spans;
  std::vector<Item> stack;
  out.push_back({0, s.sp()});
  TPt3d prev = at(0);
  // The first sample takes the evaluated point, so it matches the start of the first chord.
  out.front().pt = prev;
  for (int i = 0; i < start; ++i) {
    const double a = double(i) / start, b = double(i + 1) / start;
    const TPt3d pb = i + 1 == start ? at(1.0) : at(b);
    stack.push_back({a, b, prev, pb, 0});
    while (!stack.empty()) {
      Item it = stack.back();
      stack.pop_back();
      const double m = 0.5 * (it.a + it.b);
      const TPt3d pm = at(m);
      // The whole stretch between the chord's ends, not a few samples of it, must lie within
      // the tolerance, or the toolpath could leave the band the user set.
      bool split = it.depth < kMaxSampleDepth && it.b - it.a > 1e-7 &&
                   !(SplineChordDeviation(s, it.a, it.b, it.pa, it.pb) <= tol);
      // A deviation that is not a number also splits, since the test asks for not within tol; the
      // depth limit then ends it. For one span, 14 halvings of a quarter give a width of 1/65536.
      if (split) {
        // The right half is pushed first so that the left is handled first, which keeps the
        // samples in rising order of t. Only the end of a piece is stored, so neighbours share one
        // sample.
        stack.push_back({m, it.b, pm, it.pb, it.depth + 1});
        stack.push_back({it.a, m, it.pa, pm, it.depth + 1});
      } else {
        out.push_back({it.b, it.pb});
      }
    }
    prev = pb;
  }
  out.back().t = 1;
  return out;
}

SplineFeatStepper::SplineFeatStepper(const Geom::Spline& spline, const SegParams& s,
                                     const C3AxisFeatStepper::Params& p)
    : C3AxisFeatStepper(p) {
  // Only the tolerance shapes the steps here; max_frac and max_step have no effect on a spline.
  const double tol = EffectiveTol(s);
  if (tol > 0) {
    samples = SplineSamplesWithinTol(spline, tol);
  } else {
    samples = {{0, spline.sp()}, {1, spline.ep()}};
  }
  SplineFeatStepper::reset();
}

void SplineFeatStepper::reset() {
  FeatStepper::reset();
  // index is the sample at the end of the current step.
  index = 1;
  start.value = 0;
  SetFrameOrigin(start.frame, samples[0].pt);
  end.value = samples[1].t;
  SetFrameOrigin(end.frame, samples[1].pt);
}

SplineFeatStepper* SplineFeatStepper::next() {
  shift_end_to_start();
  // index may become samples.size() once the last step is passed, so the sample is read only while
  // at_end is false.
  if (index < int32_t(samples.size())) ++index;
  if (!at_end()) {
    end.value = samples[size_t(index)].t;
    SetFrameOrigin(end.frame, samples[size_t(index)].pt);
  }
  return this;
}

// ---- Factories ----

std::shared_ptr<FeatStepper> Make3AxisFeatStepper(const CFeature& f, const FeatStepper::SegParams& s,
                                                  const C3AxisFeatStepper::Params& p) {
  // Kinds without a case of their own are stepped as splines. The result is null when the geometry
  // cannot be read or converted, so callers must test it.
  switch (f.type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
      return std::make_shared<LineFeatStepper>(trLineGeo{f.start(), f.end()}, s, p);
    case kFeatCircle:
    case kFeatArcThread:
      return std::make_shared<CircleFeatStepper>(FeatureCircleGeo(f), s, p);
    case kFeatArc3D: {
      Geom::Arc3D a;
      if (!f.get_arc(a)) return nullptr;
      return std::make_shared<Arc3DFeatStepper>(a, s, p);
    }
    case kFeatSpiral: {
      Geom::Spiral sp;
      if (!f.get_spiral(sp)) return nullptr;
      return std::make_shared<SpiralFeatStepper>(sp, s, p);
    }
    default: {
      Geom::Spline spline;
      if (!f.to_spline(spline, false)) return nullptr;
      return std::make_shared<SplineFeatStepper>(spline, s, p);
    }
  }
}

std::shared_ptr<FeatStepper> MakeFeatStepper(const CFeature& f, const FeatStepper::SegParams& s) {
  // Elements with rotary or tool-axis motion are picked out first, because the three-axis steppers
  // keep one orientation for the whole element.
  if (f.type == kFeatLineABC || f.type == kFeatRapidABC) {
    return std::make_shared<ABCFeatStepper>(ABCFeatStepper::Context{FeatStepper::Params{}, f}, s);
  }
  if (IsToolAxisKind(f.type)) {
    // A damaged curve block gives no stepper rather than steps along nothing.
    if (!f.make_geom()) return nullptr;
    return std::make_shared<IJKFeatStepper>(IJKFeatStepper::Context{FeatStepper::Params{}, &f, trRotHint{}}, s);
  }
  return Make3AxisFeatStepper(f, s, C3AxisFeatStepper::Params{});
}

std::shared_ptr<FeatStepper> MakeMachFeatStepper(const PIFeature& f, const FeatStepper::SegParams& s,
                                                 const MachTree::NamedAxisVals* vals,
                                                 const InterpSetInfo* interp, const trRotHint& hint) {
  FeatStepper::Params p;
  p.op = f.op;
  p.cs = f.cs[0];
  p.machine = vals;
  if (interp) p.interp = *interp;
  const int32_t t = f.feat.type;
  if (t == kFeatLineABC || t == kFeatRapidABC) {
    return std::make_shared<ABCFeatStepper>(ABCFeatStepper::Context{p, f.feat}, s);
  }
  if (IsToolAxisKind(t)) {
    if (!f.feat.make_geom()) return nullptr;
    return std::make_shared<IJKFeatStepper>(IJKFeatStepper::Context{p, &f.feat, hint}, s);
  }
  // Polar is tested before wrapped, so an element with both flags steps as polar. One that is not
  // wrappable ignores both flags and takes the three-axis path below.
  if (IsWrappableFeature(f.feat)) {
    if (f.polar) {
      return std::make_shared<PolarFeatStepper>(
          PolarFeatStepper::Context{p, f.feat, f.cs[1], f.flip_before, f.flip_after}, s);
    }
    if (f.wrapped) {
      return std::make_shared<WrapFeatStepper>(WrapFeatStepper::Context{p, f.feat, f.wrap_cs, f.wrap_radius}, s);
    }
  }
  // cs[0] is the system of the element's points, cs[1] the base system that gives the tool
  // direction.
  return Make3AxisFeatStepper(f.feat, s, C3AxisFeatStepper::Params{p, f.cs[1]});
}

// ---- Drawing arcs ----

namespace {

const ArcSegRow kDefaultArcTable[11] = {{0.1, 10}, {0.2, 15}, {0.3, 18}, {0.5, 20}, {0.6, 24}, {0.7, 25},
                                        {1.0, 30}, {1.4, 36}, {2.1, 45}, {3.7, 60}, {6.5, 90}};

}  // namespace

int ArcDrawSegments(const Geom::Arc& arc, const ArcSegRow* table, int rows) {
  if (!table) {
    table = kDefaultArcTable;
    rows = 11;
  }
  const double r = StepSvc::ToViewLength(std::fabs(arc.radius()));
  int perTurn = 0;
  for (int i = 0; i < rows; ++i) {
    // The first row with a limit above r is used, so a table must be sorted by rising radius. In
    // the default table r = 0.4 picks 20 segments per turn, while r = 0.5 is not below its own
    // row's limit and picks 24.
    if (table[i].radius_limit > r) {
      perTurn = table[i].segments;
      break;
    }
  }
  if (perTurn > 0) {
    // At 20 segments per turn a 90 degree arc gets 5. A zero angle would give none, so it returns
    // 1.
    const double n = std::ceil(std::fabs(arc.angle()) * perTurn / 360.0);
    return n > 0 && n < 1e9 ? int(n) : 1;
  }
  // Reached when no row is large enough, from a radius of 6.5 up in the default table. The
  // tolerance is in view lengths and is converted back before the arc counts its segments.
  const double viewTol = r < 10 ? 0.014 : r < 50 ? 0.021 : 0.028;
  return arc.seg_count(StepSvc::FromViewLength(viewTol));
}

std::shared_ptr<FeatStepper> MakeArcStepper(const trCircleGeo& circle, const ArcSegRow* table, int rows) {
  const Geom::Arc2D arc(circle);
  FeatStepper::SegParams s;
  // 5 segments give a fraction of 0.2; the fifth sum passes kEndValue, so that step ends exactly
  // on the arc's end point.
  s.max_frac = 1.0 / ArcDrawSegments(arc, table, rows);
  return std::make_shared<CircleFeatStepper>(arc, s);
}

std::shared_ptr<FeatStepper> MakeArc3DStepper(const Geom::Arc& arc, const TPt3d& end, const ArcSegRow* table,
                                              int rows) {
  FeatStepper::SegParams s;
  s.max_frac = 1.0 / ArcDrawSegments(arc, table, rows);
  // The stepper copies the point behind &end while it is constructed, so end need not outlive this
  // call.
  return std::make_shared<Arc3DFeatStepper>(arc, &end, s);
}

std::shared_ptr<FeatStepper> MakeArc3DStepper(const Geom::Arc& arc, const ArcSegRow* table, int rows) {
  FeatStepper::SegParams s;
  s.max_frac = 1.0 / ArcDrawSegments(arc, table, rows);
  return std::make_shared<Arc3DFeatStepper>(arc, nullptr, s);
}
