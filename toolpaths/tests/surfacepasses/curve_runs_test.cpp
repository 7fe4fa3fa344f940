// Curve mode of the envelope: pieces gathered into runs, each run written as one element, and
// the fitted elements checked against the exact curves the cuts were taken from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "services/surface_warning.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/surfacepasses/envelope_cuts.h"

namespace {

constexpr double kTol = 0.01;
constexpr double kOrigin[3] = {0, 0, 0}, kAlongX[3] = {1, 0, 0};

struct Piece {
  VSCut cut;
  double t0 = 0, t1 = 1;
};

struct Out {
  int32_t type;
  int32_t face;
  int64_t attr;  // -1: not checked
  double u0, z0, u1, z1;
};

class CurveRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitCutBuffers(), 0);
    SetGapTolerance(kTol);
    SetSurfaceMode(3);
    ClearSurfaceWarning();
    OpServiceHooks tools;
    tools.getMTlRad = [](int32_t tool) { return tool == 1 ? 0.5 : 0.0; };
    SetOpServiceHooks(tools);
    InitVSPathSet(&set_, 1, kTol, 0);
  }
  void TearDown() override {
    FreeVSPathSet(&set_);
    FreeCutBuffers();
    SetOpServiceHooks(OpServiceHooks{});
    SetSurfaceMode(0);
  }
  // The pieces appended in order to a fresh curve-mode plane, the run flushed at the end.
  std::vector<CFeature> Append(const std::vector<Piece>& pieces) {
    VSPlanePath* plane = NewVSPlanePath(&set_, 1, 1, kTol);
    AppendPass(&set_, set_.count, plane);
    CPath path;
    path.open(2, -1);
    VSCutRun run;
    for (const Piece& p : pieces) {
      CFeature f;
      CutToFeature(1, 0, p.cut, f);
      AppendCutPiece(run, plane, f, p.t0, p.t1, path);
    }
    FlushPlaneRun(run, plane, path);
    std::vector<CFeature> out(size_t(path.count()));
    for (int32_t i = 0; i < path.count(); ++i) path.get(i, out[size_t(i)]);
    path.close();
    return out;
  }
  // A traced curve-mode plane of the cuts (intake included).
  std::vector<CFeature> Trace(const std::vector<VSCut>& cuts, const double* p = kOrigin, const double* d = kAlongX,
                              double cornerRadius = 0) {
    VSCutList l;
    OpenCutList(&l, p, d, 1, 0);
    VSToleranceSet tol;
    for (double& t : tol.tol) t = kTol;
    EXPECT_EQ(AddCuts(&l, int32_t(cuts.size()), cuts.data(), -1e6, nullptr, tol), 0);
    VSCutRun run;
    run.cornerRadius = cornerRadius;
    EXPECT_EQ(TraceCutEnvelope(run, &set_, &l, nullptr), 0);
    CloseCutList(&l);
    const VSPlanePath* pass = set_.passes[set_.count - 1];
    EXPECT_EQ(pass->run, nullptr);  // freed with the trace
    std::vector<CFeature> out(size_t(pass->count));
    for (int32_t i = 0; i < pass->count; ++i) set_.path.get(pass->first + i, out[size_t(i)]);
    return out;
  }
  VSPathSet set_;
};

void ExpectOuts(const std::vector<CFeature>& got, const std::vector<Out>& want, double eps = 1e-9) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const CFeature& f = got[i];
    EXPECT_EQ(int32_t(f.type), want[i].type) << i;
    EXPECT_EQ(FeatureFace(f), want[i].face) << i;
    if (want[i].attr >= 0) {
      EXPECT_EQ(int64_t(FeatureAttr(f)), want[i].attr) << i;
    }
    EXPECT_NEAR(f.start().x, want[i].u0, eps) << i;
    EXPECT_NEAR(f.start().y, want[i].z0, eps) << i;
    EXPECT_NEAR(f.end().x, want[i].u1, eps) << i;
    EXPECT_NEAR(f.end().y, want[i].z1, eps) << i;
  }
}

// Without normals the control vectors lie along the chord: a straight piece.
Piece P(VSCut c, double t0 = 0, double t1 = 1) { return {c, t0, t1}; }

constexpr int32_t L = kFeatLine, S = kFeatSpline;

TEST_F(CurveRuns, PieceListsJoinWhileTheyContinueAndBreakWhereTheyDoNot) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<Out> want;
  };
  const Case cases[] = {
      {"one face, in line: one LINE",
       {P(Cut(0, 1, 1, 1, 256, 1)), P(Cut(1, 1, 2, 1, 256, 1))},
       {{L, 1, 256, 0, 1, 2, 1}}},
      {"one face over a kink: whole pieces join without a joint test, one curve",
       {P(Cut(0, 0, 1, 0, 256, 1)), P(Cut(1, 0, 2, 1, 256, 1))},
       {{S, 1, 256, 0, 0, 2, 1}}},
      {"another face at the same point: two runs, no link",
       {P(Cut(0, 1, 1, 1, 256, 1)), P(Cut(1, 1, 2, 1, 256, 2))},
       {{L, 1, 256, 0, 1, 1, 1}, {L, 2, 256, 1, 1, 2, 1}}},
      {"another face one step higher: a link between the runs",
       {P(Cut(0, 0, 1, 0, 256, 1)), P(Cut(1, 1, 2, 1, 256, 2))},
       {{L, 1, 256, 0, 0, 1, 0}, {L, -2, 256, 1, 0, 1, 1}, {L, 2, 256, 1, 1, 2, 1}}},
      {"a gap in u breaks at once, too far for a link",
       {P(Cut(0, 1, 1, 1, 256, 1)), P(Cut(1.5, 1, 2.5, 1, 256, 1))},
       {{L, 1, 256, 0, 1, 1, 1}, {L, 1, 256, 1.5, 1, 2.5, 1}}},
      {"one face stepping up at one u: the step is kept with a link",
       {P(Cut(0, 0, 1, 0, 256, 1)), P(Cut(1, 1, 2, 1, 256, 1))},
       {{L, 1, 256, 0, 0, 1, 0}, {L, -2, 256, 1, 0, 1, 1}, {L, 1, 256, 1, 1, 2, 1}}},
      {"one run code and piece kind join across faces",
       {P(Cut(0, 1, 1, 1, 0x105, 1)), P(Cut(1, 1, 2, 1, 0x105, 2))},
       {{L, 1, 0x105, 0, 1, 2, 1}}},
      {"one run code, another piece kind: a break",
       {P(Cut(0, 1, 1, 1, 0x105, 1)), P(Cut(1, 1, 2, 1, 0x205, 1))},
       {{L, 1, 0x105, 0, 1, 1, 1}, {L, 1, 0x205, 1, 1, 2, 1}}},
      {"another run code: a break",
       {P(Cut(0, 1, 1, 1, 0x105, 1)), P(Cut(1, 1, 2, 1, 0x106, 1))},
       {{L, 1, 0x105, 0, 1, 1, 1}, {L, 1, 0x106, 1, 1, 2, 1}}},
      {"another run code with the continuation mark joins the run",
       {P(Cut(0, 1, 1, 1, 0x105, 1)), P(Cut(1, 1, 2, 1, 0x906, 2))},
       {{L, 1, 0x105, 0, 1, 2, 1}}},
      {"after a marked coded piece the same face goes on with code 0; the unmarked piece names the run",
       {P(Cut(0, 1, 1, 1, 0x905, 1)), P(Cut(1, 1, 2, 1, 0x100, 1))},
       {{L, 1, 0x100, 0, 1, 2, 1}}},
      {"after a marked coded piece another face breaks",
       {P(Cut(0, 1, 1, 1, 0x905, 1)), P(Cut(1, 1, 2, 1, 0x100, 2))},
       {{L, 1, 0x905, 0, 1, 1, 1}, {L, 2, 0x100, 1, 1, 2, 1}}},
      {"a break within 10 x tolerance of the run's first point is withdrawn; the long piece names it",
       {P(Cut(0, 1, 0.05, 1, 256, 1)), P(Cut(0.05, 1, 1, 1, 256, 2))},
       {{L, 2, 256, 0, 1, 1, 1}}},
      {"a partial piece going on smoothly joins",
       {P(Cut(0, 1, 1, 1, 256, 1)), P(Cut(0.5, 1, 2, 1, 256, 1), 1.0 / 3)},
       {{L, 1, 256, 0, 1, 2, 1}}},
      {"a partial piece at a kink breaks",
       {P(Cut(0, 1, 1, 1, 256, 1)), P(Cut(0.5, 0.5, 2, 2, 256, 1), 1.0 / 3)},
       {{L, 1, 256, 0, 1, 1, 1}, {L, 1, 256, 1, 1, 2, 2}}},
      {"a piece after one that ended early must meet it smoothly",
       {P(Cut(0, 1, 2, 1, 256, 1), 0, 0.5), P(Cut(1, 1, 2, 2, 256, 1))},
       {{L, 1, 256, 0, 1, 1, 1}, {L, 1, 256, 1, 1, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOuts(Append(c.pieces), c.want);
  }
}

// Two runs that meet at one point almost in line (two faces) leave with one tangent: the mean of
// their directions at the joint.
TEST_F(CurveRuns, RunsMeetingAlmostInLineShareTheirTangent) {
  const double a = 0.003;  // the kink, inside the joint's limit 2 (tolerance / 4) / length
  VSCut second = Cut(1, 0, 1 + std::cos(a), std::sin(a), 256, 2);
  const std::vector<CFeature> out = Append({P(Cut(0, 0, 1, 0, 256, 1)), P(second)});
  ASSERT_EQ(out.size(), 2u);
  TPt3d t1, t2;
  ASSERT_TRUE(out[0].tangent_at(1, t1));
  ASSERT_TRUE(out[1].tangent_at(0, t2));
  EXPECT_NEAR(std::atan2(t1.y, t1.x), a / 2, 1e-6);
  EXPECT_NEAR(std::atan2(t2.y, t2.x), a / 2, 1e-6);
  // A kink beyond the limit keeps both directions.
  const double b = 0.02;
  const std::vector<CFeature> kinked = Append({P(Cut(0, 0, 1, 0, 256, 1)), P(Cut(1, 0, 1 + std::cos(b), std::sin(b), 256, 2))});
  ASSERT_EQ(kinked.size(), 2u);
  EXPECT_EQ(int32_t(kinked[0].type), L);
  EXPECT_EQ(int32_t(kinked[1].type), L);
}

TEST_F(CurveRuns, TheSampleStepIsTheToolCircleChordOfATenthOfTheTolerance) {
  struct Case {
    int16_t tool;
    double tolerance, want;
  };
  // R = 0.5: half chord sqrt(R^2 - (R - h)^2) with h = 0.1 x tolerance; no tool, or a height
  // beyond the tool: the smallest length.
  const double h = 0.001;
  const Case cases[] = {{1, 0.01, 2 * std::sqrt(0.25 - (0.5 - h) * (0.5 - h))},
                        {2, 0.01, 2 * UnitTolerance()},
                        {1, 20, 2 * UnitTolerance()}};
  for (const Case& c : cases) EXPECT_NEAR(RunSampleStep(c.tool, c.tolerance), c.want, 1e-12) << c.tool << " " << c.tolerance;
}

// Oracle: the circle the cuts were taken from.
struct Circle {
  double cu, cz, r;
  double Off(const TPt3d& p) const { return std::hypot(p.x - cu, p.y - cz) - r; }
};

// Cuts of a ball's centre over an arc: chords of the circle with their unit normals, as the
// module gives them (the normal's components along the cut, up, and across the plane).
std::vector<VSCut> ArcCuts(const Circle& c, double from, double to, int n, int32_t face) {
  std::vector<VSCut> out;
  for (int k = 0; k < n; ++k) {
    const double a0 = from + (to - from) * k / n, a1 = from + (to - from) * (k + 1) / n;
    VSCut cut = Cut(c.cu + c.r * std::cos(a0), c.cz + c.r * std::sin(a0), c.cu + c.r * std::cos(a1),
                    c.cz + c.r * std::sin(a1), 256, face);
    cut.n0[0] = float(std::cos(a0)), cut.n0[1] = float(std::sin(a0));
    cut.n1[0] = float(std::cos(a1)), cut.n1[1] = float(std::sin(a1));
    out.push_back(cut);
  }
  return out;
}

// The largest distance of the element from the circle over many of its points.
double WorstOff(const CFeature& f, const Circle& c) {
  double worst = 0;
  for (int k = 0; k <= 400; ++k) worst = std::max(worst, std::fabs(c.Off(f.point_at(k / 400.0))));
  return worst;
}

TEST_F(CurveRuns, AnArcOfOneFaceIsOneSplineWithinTheToleranceOfTheArc) {
  const Circle c{0, 0, 2.5};
  const double from = M_PI * 160 / 180, to = M_PI * 20 / 180;
  const std::vector<CFeature> out = Trace(ArcCuts(c, from, to, 48, 1));
  ASSERT_EQ(out.size(), 1u);
  const CFeature& f = out[0];
  EXPECT_EQ(int32_t(f.type), S);
  EXPECT_EQ(FeatureFace(f), 1);
  EXPECT_NEAR(f.start().x, c.r * std::cos(from), 1e-9);
  EXPECT_NEAR(f.start().y, c.r * std::sin(from), 1e-9);
  EXPECT_NEAR(f.end().x, c.r * std::cos(to), 1e-9);
  EXPECT_LE(WorstOff(f, c), kTol);
  // It leaves and arrives along the arc.
  TPt3d t0, t1;
  ASSERT_TRUE(f.tangent_at(0, t0));
  ASSERT_TRUE(f.tangent_at(1, t1));
  EXPECT_NEAR(t0.x, std::sin(from), 1e-4);
  EXPECT_NEAR(t0.y, -std::cos(from), 1e-4);
  EXPECT_NEAR(t1.x, std::sin(to), 1e-4);
  EXPECT_NEAR(t1.y, -std::cos(to), 1e-4);
}

std::vector<CFeature>* gDrawn = nullptr;

// Drawing while computing draws each fitted run once, in part coordinates: u along the plane's
// line from its point, the height lowered by the corner radius; the whole curve, not its ends
// alone.
TEST_F(CurveRuns, DrawingShowsEachFittedRunInPartCoordinates) {
  std::vector<CFeature> drawn;
  gDrawn = &drawn;
  PathDrawHooks hooks;
  hooks.drawPathFeature = [](const CFeature& f, int, int) { gDrawn->push_back(f); };
  SetPathDrawHooks(hooks);
  SetShowPasses(1);
  const Circle c{0, 0, 2.5};
  const double p[3] = {1, 2, 0}, d[3] = {0, 1, 0};
  const std::vector<CFeature> out = Trace(ArcCuts(c, M_PI * 160 / 180, M_PI * 20 / 180, 48, 1), p, d, 0.5);
  SetShowPasses(0);
  SetPathDrawHooks(PathDrawHooks{});
  gDrawn = nullptr;
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(int32_t(drawn[0].type), S);
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    const TPt3d q = out[0].point_at(t), g = drawn[0].point_at(t);
    EXPECT_NEAR(g.x, 1, 1e-9) << t;
    EXPECT_NEAR(g.y, 2 + q.x, 1e-9) << t;
    EXPECT_NEAR(g.z, q.y - 0.5, 1e-9) << t;
  }
}

// A flat block above the arc's top: the walk leaves the arc, runs over the block and drops back
// onto the arc inside one of its pieces. Each run is one element on its own exact surface.
TEST_F(CurveRuns, ABlockAboveAnArcGivesThreeRunsEachOnItsSurface) {
  const Circle c{0, 0, 2.5};
  std::vector<VSCut> cuts = ArcCuts(c, M_PI * 160 / 180, M_PI * 20 / 180, 47, 1);
  const double top = 2.6, lo = -0.5, hi = 0.5;
  for (int k = 0; k < 3; ++k) {
    VSCut b = Cut(lo + (hi - lo) * k / 3, top, lo + (hi - lo) * (k + 1) / 3, top, 256, 2);
    b.n0[1] = b.n1[1] = 1;
    cuts.push_back(b);
  }
  const std::vector<CFeature> out = Trace(cuts);
  const double zlo = std::sqrt(c.r * c.r - lo * lo), zhi = std::sqrt(c.r * c.r - hi * hi);
  ExpectOuts(out, {{S, 1, 256, c.r * std::cos(M_PI * 160 / 180), c.r * std::sin(M_PI * 160 / 180), lo, zlo},
                   {L, -2, 256, lo, zlo, lo, top},
                   {L, 2, 256, lo, top, hi, top},
                   {L, -2, 256, hi, top, hi, zhi},
                   {S, 1, 256, hi, zhi, c.r * std::cos(M_PI * 20 / 180), c.r * std::sin(M_PI * 20 / 180)}},
             1e-6);  // the arc's own cubics stand within 1e-6 of the circle
  if (out.size() != 5) return;
  EXPECT_LE(WorstOff(out[0], c), kTol);
  EXPECT_LE(WorstOff(out[4], c), kTol);
}

}  // namespace
