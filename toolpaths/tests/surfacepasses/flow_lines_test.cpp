// Flow lines on the test implementation's analytic patches: division by arc length, equal and by
// proportions, with and without taking the points back onto the face; the blended proportions of a
// family; the transposition of divided lines, also of lines with unequal counts; the proportions
// of a line; the length of a piece of a parameter polyline; and crossings with iso lines. The
// oracles are closed forms: distances along straight lines written out by hand and the cylinder
// r (cos u, sin u, v) with its radial normal.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "toolpaths/surfacepasses/flow_lines.h"
#include "toolpaths/tests/surfacepasses/cylinder_patch_fixture.h"

namespace {

using namespace cyl_patch;

class FlowLines : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCylinderPatch(&face_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(face_.is());
    blend_.reset(new CBlendFace(face_.id(), face_.body_id(), 4, stBlendInfo{Rc, kBiBlendRound}));
    blend_->umin = 0, blend_->umax = kPi / 2, blend_->vmin = 0, blend_->vmax = Hc;
  }
  void TearDown() override {
    blend_.reset();
    BiDatabaseClose();
  }
  // A point of the cylinder face at (u, v).
  stBlendPassPoint At(double u, double v) const {
    stBlendPassPoint p;
    p.surfacePoint = OnCylinder(u, v);
    p.u = u, p.v = v;
    p.faceId = face_.id(), p.bodyId = face_.body_id();
    return p;
  }
  // A line up the cylinder at u through the given heights.
  BlendPass Up(double u, const std::vector<double>& vs) const {
    BlendPass p;
    for (double v : vs) p.push_back(At(u, v));
    return p;
  }
  CBiFace face_;
  boost::shared_ptr<CBlendFace> blend_;
};

std::vector<double> Heights(const BlendPass& p, bool markedOnly) {
  std::vector<double> out;
  for (const stBlendPassPoint& q : p)
    if (!markedOnly || q.reEvaluate) out.push_back(q.surfacePoint.z);
  return out;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "entry " << i;
}

TEST_F(FlowLines, ALineOfNoLengthGivesOneMarkedCopyOfItsFirstPointPerDivisionEnd) {
  const BlendPass line = Up(0.3, {0.01, 0.01, 0.01});
  BlendPass out;
  DivideFlowLine(FlowDivision(4, nullptr, &line), out, false);
  ASSERT_EQ(out.size(), 5u);
  for (const stBlendPassPoint& p : out) {
    EXPECT_EQ(p.reEvaluate, 1);
    EXPECT_EQ(p.v, 0.01);
  }
  const BlendPass empty;
  DivideFlowLine(FlowDivision(4, nullptr, &empty), out, false);
  EXPECT_EQ(out.size(), 5u);
}

TEST_F(FlowLines, OneDivisionGivesTheLineItselfWithItsEndsMarked) {
  const BlendPass line = Up(0.3, {0, 0.004, 0.012, 0.03});
  BlendPass out;
  DivideFlowLine(FlowDivision(1, nullptr, &line), out, false);
  ExpectNear(Heights(out, false), {0, 0.004, 0.012, 0.03}, 0);
  std::vector<int> marks;
  for (const stBlendPassPoint& p : out) marks.push_back(p.reEvaluate);
  EXPECT_EQ(marks, (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(FlowLines, DivisionPointsLieAtTheStepsOfArcLengthEqualOrByProportions) {
  // A straight line up the cylinder: arc length is height.
  const BlendPass line = Up(0.3, {0, 0.004, 0.012, 0.03});
  struct Case {
    int32_t n;
    std::vector<double> props;
    std::vector<double> marked, all;
  };
  const Case cases[] = {
      {3, {}, {0, 0.01, 0.02, 0.03}, {0, 0.004, 0.01, 0.012, 0.02, 0.03}},
      {3, {0.5, 0.25, 0.25}, {0, 0.015, 0.0225, 0.03}, {0, 0.004, 0.012, 0.015, 0.0225, 0.03}},
      {2, {0.1, 0.9}, {0, 0.003, 0.03}, {0, 0.003, 0.004, 0.012, 0.03}},
  };
  for (const Case& c : cases) {
    BlendPass out;
    DivideFlowLine(FlowDivision(c.n, c.props.empty() ? nullptr : &c.props, &line), out, false);
    ExpectNear(Heights(out, true), c.marked, 1e-15);
    ExpectNear(Heights(out, false), c.all, 1e-15);
    // Interpolated parameters go with the interpolated points.
    for (const stBlendPassPoint& p : out) EXPECT_NEAR(p.v, p.surfacePoint.z, 1e-15);
  }
}

TEST_F(FlowLines, ProjectedDivisionPointsLieOnTheFaceWithItsNormal) {
  // Chords round the cylinder: the division points between them fall inside the surface until
  // they are taken back onto it.
  BlendPass line;
  for (double u : {0.0, kPi / 6, kPi / 3, kPi / 2}) line.push_back(At(u, 0.01));
  for (bool project : {false, true}) {
    BlendPass out;
    DivideFlowLine(FlowDivision(5, nullptr, &line), out, project);
    ASSERT_EQ(out.size(), 4u + 4u);
    double inside = 0;
    for (const stBlendPassPoint& p : out) {
      const double r = std::hypot(p.surfacePoint.x, p.surfacePoint.y);
      inside = std::max(inside, Rc - r);
      if (project && p.reEvaluate) {
        EXPECT_NEAR(r, Rc, 1e-12);
        const CBiPoint q = OnCylinder(p.u, p.v);
        EXPECT_NEAR((q - p.surfacePoint).length(), 0, 1e-12);
        EXPECT_NEAR(p.normal.x, std::cos(p.u), 1e-9);
        EXPECT_NEAR(p.normal.y, std::sin(p.u), 1e-9);
        EXPECT_NEAR(p.normal.z, 0, 1e-9);
      }
    }
    if (project) EXPECT_LT(inside, 1e-12);
    else EXPECT_GT(inside, 1e-5);
  }
}

TEST_F(FlowLines, AFamilyBlendsItsProportionsFromTheFirstLineToTheLastOrDividesEquallyWhenTheyAreShort) {
  const BlendPassList lines{Up(0.1, {0, 0.03}), Up(0.2, {0, 0.03})};
  const std::vector<double> start{0.2, 0.8}, end{0.6, 0.4}, shortOne{1.0};
  struct Case {
    const std::vector<double>* s;
    const std::vector<double>* e;
    std::vector<double> firstInner, lastInner;
  };
  // Two lines: the first takes the start proportions, the last half of each.
  const Case cases[] = {
      {&start, &end, {0.2 * 0.03}, {0.4 * 0.03}},
      {&shortOne, &end, {0.015}, {0.015}},
      {&start, nullptr, {0.015}, {0.015}},
  };
  for (const Case& c : cases) {
    BlendPassList out;
    DivideFlowLines(FlowFamilyDivision(2, c.s, c.e, &lines), out, false);
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(Heights(out.front(), true), {0, c.firstInner[0], 0.03}, 1e-15);
    ExpectNear(Heights(out.back(), true), {0, c.lastInner[0], 0.03}, 1e-15);
  }
}

TEST_F(FlowLines, ProportionsAreTheStepsOverTheLength) {
  std::vector<double> out{9};
  FlowLineProportions(Up(0, {0, 0.01, 0.04}), out);
  ExpectNear(out, {9, 0.25, 0.75}, 1e-15);
  std::vector<double> none;
  FlowLineProportions(Up(0, {0.01, 0.01}), none);
  ExpectNear(none, {0}, 0);
}

TEST_F(FlowLines, TranspositionMakesCrossLinesAndEndsOnLinesOfUnequalCounts) {
  auto marked = [&](double u, std::vector<double> vs) {
    BlendPass p = Up(u, vs);
    for (stBlendPassPoint& q : p) q.reEvaluate = 1;
    return p;
  };
  BlendPass withGap = marked(0.3, {0, 0.005, 0.01});
  std::next(withGap.begin())->reEvaluate = 0;  // an original point between division points
  struct Case {
    BlendPassList lines;
    std::vector<std::vector<double>> rows;  // u of each row's points
  };
  const Case cases[] = {
      {{marked(0.1, {0, 0.01}), marked(0.2, {0, 0.01}), withGap}, {{0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}}},
      {{marked(0.1, {0, 0.01, 0.02}), marked(0.2, {0, 0.01})}, {{0.1, 0.2}, {0.1, 0.2}, {0.1}}},
      {{marked(0.1, {0, 0.01}), marked(0.2, {0, 0.01, 0.02})}, {{0.1, 0.2}, {0.1, 0.2}, {0.2}}},
      {{marked(0.1, {}), marked(0.2, {0})}, {{0.2}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    BlendPassList out;
    TransposePasses(c.lines, out);
    ASSERT_EQ(out.size(), c.rows.size());
    auto row = out.begin();
    for (const auto& want : c.rows) {
      std::vector<double> us;
      for (const stBlendPassPoint& p : *row) us.push_back(p.u);
      EXPECT_EQ(us, want);
      ++row;
    }
  }
}

TEST_F(FlowLines, APieceOfAParameterPolylineIsMeasuredOnTheFace) {
  const std::vector<stUV> poly{{0, 0.01}, {kPi / 4, 0.01}, {kPi / 2, 0.01}, {kPi / 2, 0.02}};
  std::vector<stUV> out;
  // From halfway along the first segment to halfway up the last.
  const double L = SubPolylineLength(*blend_, 1, 0.5, 4, 0.5, poly, out);
  // Chords on the cylinder over u pi/8..pi/4 and pi/4..pi/2, then 0.005 straight up.
  EXPECT_NEAR(L, 2 * Rc * std::sin(kPi / 16) + 2 * Rc * std::sin(kPi / 8) + 0.005, 1e-15);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(out[0].u, kPi / 8, 1e-15);
  EXPECT_NEAR(out[1].u, kPi / 4, 1e-15);
  EXPECT_NEAR(out[2].u, kPi / 2, 1e-15);
  EXPECT_NEAR(out[3].u, kPi / 2, 1e-15);
  EXPECT_NEAR(out[3].v, 0.015, 1e-15);
}

TEST_F(FlowLines, NumbersOutsideThePolylineMeasureNothingAndLeaveTheOutputAlone) {
  const std::vector<stUV> poly{{0, 0}, {0.5, 0}, {1, 0}};
  struct Case {
    int32_t from, to;
  };
  for (const Case& c : {Case{1, 4}, Case{-1, 2}, Case{0, 2}, Case{3, 2}}) {
    std::vector<stUV> out{{7, 7}};
    EXPECT_EQ(SubPolylineLength(*blend_, c.from, 0, c.to, 1, poly, out), 0) << c.from << " " << c.to;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].u, 7);
  }
}

TEST_F(FlowLines, CrossingsWithIsoLinesAreSortedAndAVertexOnTheLineCountsOnce) {
  // A diamond round (0.5, 0.5), and a square.
  const std::list<stUV> diamond{{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}};
  const std::list<stUV> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  struct Case {
    const std::list<stUV>* poly;
    bool atU;
    double value;
    std::vector<stUV> want;
  };
  const Case cases[] = {
      {&diamond, true, 0.75, {{0.75, 0.25}, {0.75, 0.75}}},
      {&diamond, true, 0.5, {{0.5, 0}, {0.5, 1}}},  // through two vertices: each once
      {&diamond, false, 0.5, {{0, 0.5}, {1, 0.5}}},
      {&diamond, true, 1.5, {}},
      {&square, false, 0.25, {{0, 0.25}, {1, 0.25}}},
  };
  for (const Case& c : cases) {
    std::vector<stUV> out;
    if (c.atU) CrossingsAtU(*blend_, c.value, *c.poly, out);
    else CrossingsAtV(*blend_, c.value, *c.poly, out);
    ASSERT_EQ(out.size(), c.want.size()) << c.atU << " " << c.value;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].u, c.want[i].u, 1e-12);
      EXPECT_NEAR(out[i].v, c.want[i].v, 1e-12);
    }
  }
  std::vector<stUV> none;
  CrossingsAtU(*blend_, 0.5, std::list<stUV>{}, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
