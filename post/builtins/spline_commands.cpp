#include "post/builtins/spline_commands.h"

#include <cmath>
#include <string>

#include "geometry/bezier.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "post/builtins/axis_output.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/flow/post_feature_states.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "services/alerts.h"

namespace PE = Korvanex::PostEngine;

PostSplineState& PostSpline() {
  static PostSplineState s;
  return s;
}
void ResetPostSplineState() { PostSpline() = PostSplineState{}; }

namespace {

constexpr int32_t kSplineMotion = 5;
constexpr int16_t kSplineTexts = 500;

void Release() { PostSpline().spline.reset(); }
bool Held() { return PostSpline().spline != nullptr; }

// The spline of the current stepper state's move; empty when the move is no spline or none can
// be read from it.
std::shared_ptr<Geom::Spline> MoveSpline() {
  const AxisStateRecord& r = GetStepState(GetCurStepStateID(false, true));
  if (r.feat.feature.type != kFeatSpline) return nullptr;
  auto s = std::make_shared<Geom::Spline>();
  if (!r.feat.feature.get_spline(*s) || s->k_count() < 2 || !s->valid()) return nullptr;
  return s;
}

void StartCounters() {
  PostSplineState& st = PostSpline();
  st.pointIndex = st.knotIndex = st.knotUse = 0;
}

double Coord(const TPt3d& p, int32_t i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// ---- NURBS walk ----
void C_EachSplinePoint() {
  PushLoopStart();
  std::shared_ptr<Geom::Spline> s = MoveSpline();
  if (!s || !PrepareNurbsKnots(*s)) return;
  // The move's start, read before the walk makes the stepped piece the current state.
  const TPt3d start = GetStepState(GetCurStepStateID(false, true)).feat.feature.start();
  PostSpline().spline = s;
  CodeState().MotionMode = kSplineMotion;
  InPointLoop = true;
  StartCounters();
  SetProbeStepPoint(start.x, start.y, start.z);
  SetSubStepStart(16);
}

void EndPointWalk() {
  Release();
  InPointLoop = false;
  PopLoopStart();
}

void C_NextSplinePoint() {
  PostSplineState& st = PostSpline();
  if (PostLoopEnded || !Held()) {
    InPointLoop = false;
    PopLoopStart();
    return;
  }
  const Geom::Spline& s = *st.spline;
  ++st.pointIndex;
  ++st.knotUse;
  const int32_t k = st.knotIndex;
  if (k >= 0) {
    if (k >= s.k_count()) return EndPointWalk();
    const double mult = s.knot(k).mult;
    const bool end = k == 0 || k == s.k_count() - 1;
    if (end ? mult < st.knotUse : mult <= st.knotUse) {
      st.knotUse = 0;
      st.knotIndex = k + 1;
    }
  }
  if (st.knotIndex < s.k_count()) {
    SetSubStepStart(20);
    if (st.pointIndex < s.c_count()) {
      const Ctrl& c = s.ctrl(st.pointIndex);
      SetProbeStepPoint(c.x, c.y, c.z);
    }
    JumpToLoopStart();
    return;
  }
  EndPointWalk();
}

// The knot word of the current knot, in the format of the post's knot label.
void C_SplineKnotWord() {
  const PostSplineState& st = PostSpline();
  if (!Held() || st.knotIndex < 0 || st.knotIndex >= st.spline->k_count()) return;
  const auto& def = PE::PostFormPtr();
  const int32_t n = def ? def->formInfo.splineKnotFormat : -1;
  const std::string name = n < 0 ? std::string("K") : std::to_string(n);
  Add("K", false);
  Add(PE::FormatRoundedByName(st.spline->knot(st.knotIndex).value, name).str(), false);
}

// ---- Polynomial walk ----
void C_EachSplineSpan() {
  PushLoopStart();
  std::shared_ptr<Geom::Spline> s = MoveSpline();
  if (!s) return;
  // Rational splines and degrees above 3 have no polynomial form of the control.
  if (s->rational()) return OK_Alert(kSplineTexts, 12);
  if (s->degree() >= 4) return OK_Alert(kSplineTexts, 13);
  if (!PreparePolySpans(*s)) return;
  PostSpline().spline = s;
  CodeState().MotionMode = kSplineMotion;
  StartCounters();
}

void C_NextSplineSpan() {
  PostSplineState& st = PostSpline();
  if (!Held()) {
    PopLoopStart();
    return;
  }
  st.pointIndex += st.spline->degree();
  st.knotIndex += 1;
  if (st.knotIndex < st.spline->k_count() - 1) {
    JumpToLoopStart();
    return;
  }
  Release();
  PopLoopStart();
}

void C_PolySpanBlock() {
  const PostSplineState& st = PostSpline();
  if (!Held()) return;
  const Geom::Spline& s = *st.spline;
  if (st.pointIndex < 0 || st.pointIndex + 3 > s.c_count() - 1) return;  // past the last span
  TPt3d origin{0, 0, 0};
  if (!CodeState().AbsoluteMode)
    origin = TPt3d{AxisValueAt(0, 28), AxisValueAt(1, 28), AxisValueAt(2, 28)};
  const PolySpanText block = PolySpanBlock(s, st.pointIndex, origin, 0.5 * xAccuracy);
  Add(block.text, false);
  if (!AxisTracking()) return;
  // The written ends stand in output terms: each becomes its axis's written position.
  for (int32_t slot = 0; slot < 3; ++slot) {
    if (!PostInterpolationSet().CheckLinear(slot, 28)) continue;
    AxisVal v(Coord(block.end, slot), PostInterpolationSet().GetLinear(slot));
    v.provenance.stateID = 28;
    for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale})
      AxisValFlags::Assign(v.provenance.flags.applied, bit, true);
    RememberAxisOutput(v);
  }
}

}  // namespace

bool PrepareNurbsKnots(Geom::Spline& s) {
  if (!s.ToBezier() || !s.arc_params()) return false;
  double smallest = -1;
  for (int32_t i = 1; i < s.k_count(); ++i) {
    const double d = s.knot(i).value - s.knot(i - 1).value;
    if (smallest < 0 || d < smallest) smallest = d;
  }
  if (smallest >= 1e-15 && smallest < 0.001) {
    const double f = 0.001 / smallest;
    for (int32_t i = 0; i < s.k_count(); ++i) s.knot(i).value *= f;
  }
  s.remove_knots(10.0 * xAccuracy);
  return true;
}

bool PreparePolySpans(Geom::Spline& s) {
  if (s.rational() || s.degree() > 3 || !s.ToBezier()) return false;
  if (s.degree() < 3 && !s.elevate_degree(3)) return false;
  return s.degree() == 3 && s.is_bezier();
}

PolySpanText PolySpanBlock(const Geom::Spline& s, int32_t first, const TPt3d& origin, double e) {
  PolySpanText out;
  if (first == 0) out.text = "POLY";
  double a[4 * 3] = {};
  if (first < 0 || first + 3 > s.c_count() - 1 || !BezierToPowerBasis(3, 3, s.ctrls() + first, 4, a, 12)) return out;
  const Ctrl& last = s.ctrl(first + 3);
  out.end = TPt3d{last.x, last.y, last.z};
  static const char* const kLetters[3] = {"X", "Y", "Z"};
  for (int32_t i = 0; i < 3; ++i) {
    const std::string letter = kLetters[i];
    const double end = Coord(out.end, i) - Coord(origin, i);
    const double a0 = a[i], a2 = a[2 * 3 + i], a3 = a[3 * 3 + i];
    auto number = [&](double v) { return PE::FormatRoundedByName(v, letter).str(); };
    std::string word;
    if (std::fabs(a3) > e || std::fabs(a2) > e) {
      word = "PO[" + letter + "]=(" + number(end) + "," + number(a2);
      if (std::fabs(a3) > e) word += "," + number(a3);
      word += ")";
    } else if (std::fabs(end - a0) > e) {
      word = "PO[" + letter + "]=(" + number(end) + ")";
    }
    if (word.empty()) continue;
    if (!out.text.empty()) out.text += ' ';
    out.text += word;
  }
  return out;
}

void RegisterSplineCommandBuiltins() {
  struct Row {
    int32_t id;
    BuiltinCommandFn fn;
  };
  static const Row kRows[] = {
      {538, &C_EachSplinePoint}, {539, &C_NextSplinePoint}, {540, &C_SplineKnotWord},
      {541, &C_EachSplineSpan},  {542, &C_NextSplineSpan},  {543, &C_PolySpanBlock},
  };
  for (const Row& r : kRows) SetCommandBuiltin(r.id, r.fn);
}
