// Spline moves written as polynomial blocks and as knot words. The polynomial blocks are judged
// against the B-spline itself: each block gives the span's end, t^2 and t^3 coefficients, the
// span starts where the last one ended, so the whole cubic of each span follows, and it must
// trace the curve that de Boor's algorithm evaluates from the original control points and knots.
#include "post/builtins/spline_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/os.h"
#include "post/builtins/code_output.h"
#include "post/engine/format_output.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_step_states.h"
#include "post/output/post_interp_set.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
namespace PE = Korvanex::PostEngine;

namespace {

struct P3 {
  double x, y, z;
};

// A B-spline in textbook form: control points and the full clamped knot vector.
struct TextbookSpline {
  int degree;
  std::vector<P3> points;
  std::vector<double> knots;  // points + degree + 1 values
};

// de Boor's algorithm at u.
P3 DeBoor(const TextbookSpline& b, double u) {
  const int p = b.degree;
  const int n = int(b.points.size()) - 1;
  int k = p;
  while (k < n && u >= b.knots[size_t(k + 1)]) ++k;
  std::vector<P3> d(size_t(p + 1));
  for (int j = 0; j <= p; ++j) d[size_t(j)] = b.points[size_t(j + k - p)];
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double lo = b.knots[size_t(j + k - p)], hi = b.knots[size_t(j + 1 + k - r)];
      const double a = hi > lo ? (u - lo) / (hi - lo) : 0.0;
      P3& q = d[size_t(j)];
      const P3& prev = d[size_t(j - 1)];
      q = P3{(1 - a) * prev.x + a * q.x, (1 - a) * prev.y + a * q.y, (1 - a) * prev.z + a * q.z};
    }
  return d[size_t(p)];
}

// The same spline in the stored form: distinct knots with multiplicities, the two outermost
// textbook knots left out.
Geom::Spline Stored(const TextbookSpline& b) {
  Geom::Spline s;
  s.set_degree(b.degree);
  s.resize_ctrl(int32_t(b.points.size()));
  for (size_t i = 0; i < b.points.size(); ++i) s.ctrl(int(i)) = Ctrl{b.points[i].x, b.points[i].y, b.points[i].z, 1};
  std::vector<Knot> knots;
  for (size_t i = 1; i + 1 < b.knots.size(); ++i) {
    if (!knots.empty() && knots.back().value == b.knots[i]) knots.back().mult += 1;
    else knots.push_back(Knot{b.knots[i], 1});
  }
  s.resize_knots(int32_t(knots.size()));
  for (size_t i = 0; i < knots.size(); ++i) s.knot(int(i)) = knots[i];
  s.calc_bbox();
  return s;
}

// The distinct knot values of a textbook vector.
std::vector<double> Breaks(const TextbookSpline& b) {
  std::vector<double> out;
  for (double k : b.knots)
    if (out.empty() || out.back() != k) out.push_back(k);
  return out;
}

struct AxisWord {
  bool present = false;
  double end = 0, a2 = 0, a3 = 0;
};
// The PO[axis]=(...) words of a block.
std::vector<AxisWord> Words(const std::string& block) {
  std::vector<AxisWord> out(3);
  static const std::regex word(R"(PO\[([XYZ])\]=\(([^)]*)\))");
  for (auto it = std::sregex_iterator(block.begin(), block.end(), word); it != std::sregex_iterator(); ++it) {
    const int axis = (*it)[1].str()[0] - 'X';
    std::vector<double> v;
    std::string list = (*it)[2].str();
    size_t start = 0;
    while (start <= list.size()) {
      const size_t comma = list.find(',', start);
      v.push_back(std::stod(list.substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    AxisWord& w = out[size_t(axis)];
    w.present = true;
    w.end = v[0];
    if (v.size() > 1) w.a2 = v[1];
    if (v.size() > 2) w.a3 = v[2];
  }
  return out;
}

class SplineCommands : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetCodeOutputState();
    ResetPostFlowState();
    ResetPostSplineState();
    ClearStepStates();
    SetPostFlowHooks(PostFlowHooks{});
    PostInterpolationSet().Reset();
    InPointLoop = false;
    OSKClearMessageBoxLog();
    for (const char* axis : {"X", "Y", "Z"}) def_->formats[axis] = {PE::CompileFormat("###0.0#########"), nullptr};
    def_->formats["K"] = {PE::CompileFormat("###0.0###"), nullptr};
    def_->formats["4"] = {PE::CompileFormat("###0.00"), nullptr};
    CodeState().AbsoluteMode = true;
  }
  void TearDown() override {
    ResetPostSplineState();
    ClearStepStates();
    InPointLoop = false;
    ResetPostFlowState();
    ResetCodeOutputState();
    OSKClearMessageBoxLog();
    BuiltinProgram::TearDown();
  }
  // The current move becomes a SPLINE move holding s.
  static void MoveIs(const Geom::Spline& s) {
    AxisStateRecord r;
    r.feat.feature.set_geom(s);
    r.axisValues = {{"X", 0}};
    SetStepState(GetCurStepStateID(false, true), r);
    AxisStateRecord start;
    start.axisValues = {{"X", 0}};
    SetStepState(28, start);  // the operation's start, which the axis queries enter
  }
  // The polynomial walk over the current move: one line per span.
  std::vector<std::string> PolyLines() {
    const size_t before = Lines().size();
    Load({Cmd(541), Cmd(543), Cmd(15), Cmd(542)});
    const std::string error = RunError();
    if (!error.empty()) return {"error: " + error};
    const std::vector<std::string> all = Lines();
    return std::vector<std::string>(all.begin() + long(before), all.end());
  }
  // Checks the blocks against de Boor's curve at sample points of every span.
  static void ExpectTraces(const std::vector<std::string>& blocks, const TextbookSpline& b) {
    const std::vector<double> breaks = Breaks(b);
    ASSERT_EQ(blocks.size(), breaks.size() - 1);
    P3 start = b.points.front();
    for (size_t j = 0; j < blocks.size(); ++j) {
      SCOPED_TRACE(blocks[j]);
      EXPECT_EQ(blocks[j].rfind("POLY", 0) == 0, j == 0);
      const std::vector<AxisWord> w = Words(blocks[j]);
      const double a0[3] = {start.x, start.y, start.z};
      double end[3], a1[3], a2[3], a3[3];
      for (int i = 0; i < 3; ++i) {
        end[i] = w[size_t(i)].present ? w[size_t(i)].end : a0[i];
        a2[i] = w[size_t(i)].a2;
        a3[i] = w[size_t(i)].a3;
        a1[i] = end[i] - a0[i] - a2[i] - a3[i];  // p(1) is the span's end
      }
      for (double t : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        const double u = breaks[j] + t * (breaks[j + 1] - breaks[j]);
        const P3 c = DeBoor(b, std::min(u, breaks.back() - 1e-12));
        const double want[3] = {c.x, c.y, c.z};
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(a0[i] + a1[i] * t + a2[i] * t * t + a3[i] * t * t * t, want[i], 2e-9) << "t " << t << " axis " << i;
      }
      start = P3{end[0], end[1], end[2]};
    }
  }
};

TEST_F(SplineCommands, ACubicBSplineIsWrittenSpanBySpanAsItsOwnPolynomials) {
  const TextbookSpline b{3,
                         {{0, 0, 0}, {1, 2, 0.5}, {3, 3, -1}, {5, 1, 0}, {6, -1, 2}, {8, 0, 1}},
                         {0, 0, 0, 0, 1, 2.5, 3, 3, 3, 3}};
  MoveIs(Stored(b));
  const std::vector<std::string> lines = PolyLines();
  ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
  ExpectTraces(lines, b);
  EXPECT_EQ(CodeState().MotionMode, 5);
  EXPECT_FALSE(PostSpline().spline);  // released at the loop's end
}

TEST_F(SplineCommands, AQuadraticIsRaisedToACubicAndTracesTheSameCurve) {
  const TextbookSpline b{2, {{0, 0, 0}, {2, 4, 0}, {5, 4, 1}, {7, 0, 0}}, {0, 0, 0, 1, 2, 2, 2}};
  Geom::Spline s = Stored(b);
  ASSERT_TRUE(PreparePolySpans(s));
  EXPECT_EQ(s.degree(), 3);
  MoveIs(Stored(b));
  const std::vector<std::string> lines = PolyLines();
  ExpectTraces(lines, b);
  // A raised quadratic has no t^3 part: each moving axis writes its end and t^2 alone.
  for (const std::string& l : lines)
    for (const AxisWord& w : Words(l)) EXPECT_EQ(w.a3, 0.0) << l;
}

TEST_F(SplineCommands, AStraightLineWritesTheEndAloneForEachAxisThatMoves) {
  // A line from (1, 2, 3) to (4, 2, 9) stored as a cubic: Y does not move.
  const TextbookSpline b{3, {{1, 2, 3}, {2, 2, 5}, {3, 2, 7}, {4, 2, 9}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  MoveIs(Stored(b));
  EXPECT_EQ(PolyLines(), (std::vector<std::string>{"POLY PO[X]=(4.0) PO[Z]=(9.0)"}));
}

TEST_F(SplineCommands, TheGoldenBlocksOfOneCubicSpan) {
  // P0..P3 = (0,0) (1,2) (3,2) (4,0): a2 = 3 (P0 - 2 P1 + P2), a3 = P3 - P0 + 3 (P1 - P2).
  const TextbookSpline b{3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  MoveIs(Stored(b));
  EXPECT_EQ(PolyLines(), (std::vector<std::string>{"POLY PO[X]=(4.0,3.0,-2.0) PO[Y]=(0.0,-6.0)"}));
  // X at 0, 1, 3, 6 has no t^3 part (a3 = 6 - 0 + 3 (1 - 3)); the end moved by 0.4 xAccuracy
  // gives one within half of xAccuracy, which is left out, and by 0.6 one that is written.
  auto along = [](double shift) {
    return TextbookSpline{3, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6 + shift, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  };
  MoveIs(Stored(along(0.4 * xAccuracy)));
  EXPECT_EQ(PolyLines(), (std::vector<std::string>{"POLY PO[X]=(6.00002,3.0)"}));
  MoveIs(Stored(along(0.6 * xAccuracy)));
  EXPECT_EQ(PolyLines(), (std::vector<std::string>{"POLY PO[X]=(6.00003,3.0,0.00003)"}));
}

TEST_F(SplineCommands, IncrementalBlocksGiveTheEndFromTheOperationStart) {
  // The X slot of state 28 reads 1.5 through the flow's hook.
  PostFlowHooks hooks;
  hooks.AxisValueAt = [](int32_t slot, int32_t state) { return state == 28 && slot == 0 ? 1.5 : 0.0; };
  SetPostFlowHooks(hooks);
  const TextbookSpline b{3, {{1, 2, 3}, {2, 2, 5}, {3, 2, 7}, {4, 2, 9}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  MoveIs(Stored(b));
  CodeState().AbsoluteMode = false;
  EXPECT_EQ(PolyLines(), (std::vector<std::string>{"POLY PO[X]=(2.5) PO[Z]=(9.0)"}));
  SetPostFlowHooks(PostFlowHooks{});
}

TEST_F(SplineCommands, RationalAndHighDegreeSplinesAreRefusedAndAMoveOfNoSplineWritesNothing) {
  TextbookSpline b{3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  Geom::Spline rational = Stored(b);
  rational.set_rational(true);
  MoveIs(rational);
  EXPECT_TRUE(PolyLines().empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_FALSE(PostSpline().spline);
  const TextbookSpline quartic{4, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}};
  MoveIs(Stored(quartic));
  EXPECT_TRUE(PolyLines().empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  // A line move: no spline, the loop closes at once.
  AxisStateRecord r;
  r.feat.feature.set_type(kFeatLine);
  SetStepState(GetCurStepStateID(false, true), r);
  EXPECT_TRUE(PolyLines().empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
}

TEST_F(SplineCommands, TheKnotWordUsesTheKnotFormatOfThePost) {
  const TextbookSpline b{3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  PostSpline().spline = std::make_shared<Geom::Spline>(Stored(b));
  PostSpline().knotIndex = 1;
  def_->formInfo.splineKnotFormat = -1;
  Load({Cmd(540)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(TakeLine(), "K1.0");
  def_->formInfo.splineKnotFormat = 4;  // the format named "4"
  Load({Cmd(540)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(TakeLine(), "K1.00");
  // Past the last knot, or without a spline, nothing.
  PostSpline().knotIndex = 2;
  Load({Cmd(540)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(TakeLine(), "");
}

std::vector<TPt3d>& ProbePoints() {
  static std::vector<TPt3d> p;
  return p;
}

TEST_F(SplineCommands, TheNurbsWalkWritesEveryKnotOfTheClampedVectorAndStepsThroughThePoints) {
  // One cubic span: the clamped knot vector 0 0 0 0 1 1 1 1, one knot word per block, and the
  // walk steps to each control point in turn.
  ProbePoints().clear();
  PostFlowHooks hooks;
  hooks.SetProbeStepPoint = [](double x, double y, double z) { ProbePoints().push_back(TPt3d{x, y, z}); };
  SetPostFlowHooks(hooks);
  const TextbookSpline b{3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}};
  Geom::Spline s = Stored(b);
  AxisStateRecord r;
  r.feat.feature.set_geom(s);
  r.axisValues = {{"X", 0}};
  SetStepState(GetCurStepStateID(false, true), r);
  for (int32_t state : {16, 28}) SetStepState(state, r);  // where the stepped pieces start
  def_->formInfo.splineKnotFormat = -1;
  Load({Cmd(538), Cmd(540), Cmd(15), Cmd(539)});
  ASSERT_EQ(RunError(), "");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"K0.0", "K0.0", "K0.0", "K0.0", "K1.0", "K1.0", "K1.0", "K1.0"}));
  ASSERT_EQ(ProbePoints().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(ProbePoints()[i].x, b.points[i].x, 1e-12);
    EXPECT_NEAR(ProbePoints()[i].y, b.points[i].y, 1e-12);
  }
  EXPECT_FALSE(InPointLoop);
  EXPECT_FALSE(PostSpline().spline);
  EXPECT_EQ(CodeState().MotionMode, 5);
  SetPostFlowHooks(PostFlowHooks{});
}

TEST_F(SplineCommands, NurbsKnotsAreSpacedByTheSpanLengthsAndKeepTheCurve) {
  // Two spans of very different lengths with knots 0, 1, 2: re-spaced, the interior knot moves
  // to the ratio of the span lengths; the curve stays where it was.
  const TextbookSpline b{3, {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {0.3, 0.1, 0}, {3, 1, 0}, {6, 0, 0}, {9, 0, 0}},
                         {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}};
  Geom::Spline s = Stored(b);
  ASSERT_TRUE(PrepareNurbsKnots(s));
  ASSERT_EQ(s.k_count(), 3);  // the corner between the spans stays
  EXPECT_DOUBLE_EQ(s.knot(0).value, 0.0);
  // The interior knot divides the range as the first span's length divides the whole.
  double first = 0, total = 0;
  P3 prev = b.points.front();
  for (int k = 1; k <= 20000; ++k) {
    const double u = std::min(2.0 * k / 20000, 2.0 - 1e-12);
    const P3 q = DeBoor(b, u);
    const double d = std::hypot(q.x - prev.x, q.y - prev.y, q.z - prev.z);
    total += d;
    if (u <= 1.0) first += d;
    prev = q;
  }
  EXPECT_NEAR((s.knot(1).value - s.knot(0).value) / (s.knot(2).value - s.knot(0).value), first / total, 1e-4);
  for (int32_t i = 1; i < s.k_count(); ++i) EXPECT_GE(s.knot(i).value - s.knot(i - 1).value, 0.001 - 1e-12);
  Geom::Spline bezier = s;
  ASSERT_TRUE(bezier.ToBezier());
  for (double t : {0.0, 0.1, 0.3, 0.5, 0.8, 1.0}) {
    // The re-spaced curve is the same point set: its point at t lies on the original curve.
    const TPt3d p = bezier.eval(t);
    double best = 1e9;
    for (int k = 0; k <= 2000; ++k) {
      const P3 q = DeBoor(b, std::min(2.0 * k / 2000, 2.0 - 1e-12));
      best = std::min(best, std::hypot(p.x - q.x, p.y - q.y, p.z - q.z));
    }
    EXPECT_LT(best, 10 * xAccuracy + 0.01) << t;
  }
}

}  // namespace
