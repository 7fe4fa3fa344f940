// Passes of the flow and cross layouts on the test implementation's quarter cylinder patch
// r (cos u, sin u), v over u in [0, pi/2], v in [0, 30 mm], whose box edges are (in order) the
// line u = 0, the arc v = 0, the line u = pi/2 and the arc v = 30 mm. Oracles: the closed form of
// the cylinder (points, radial normals, the 30 mm lines and 7.85 mm arcs), chord proportions
// worked out by hand, and hand-made boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "toolpaths/surfacepasses/blend_face.h"
#include "toolpaths/tests/surfacepasses/cylinder_patch_fixture.h"

namespace {

using namespace cyl_patch;

class BlendFlowPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCylinderPatch(&face);
    if (HasFatalFailure()) return;
    prepared.reset(new CBlendFace(face.id(), face.body_id(), 4, {Rc, kBiBlendRound}));
    prepared->PrepareOutline(0.0001, 0.002);
    ASSERT_EQ(prepared->outline.edges.size(), 4u);
  }
  void TearDown() override {
    prepared.reset();
    BiDatabaseClose();
  }
  // The class of a layout with the prepared face's data, as the replacement by its class gets it.
  template <class T>
  std::unique_ptr<T> Make(int32_t code) const {
    const CBlendFace& b = *prepared;
    std::unique_ptr<T> f(new T(b.faceId, b.bodyId, code, b.blend, b.outline));
    f->trimId = b.trimId, f->evalFlag = b.evalFlag, f->ownsTrim = false;
    f->umin = b.umin, f->vmin = b.vmin, f->umax = b.umax, f->vmax = b.vmax;
    return f;
  }
  static void ExpectOnCylinder(const BlendPassList& passes) {
    for (const BlendPass& p : passes)
      for (const stBlendPassPoint& q : p) {
        EXPECT_NEAR((q.surfacePoint - OnCylinder(q.u, q.v)).length(), 0, 1e-9);
        EXPECT_NEAR((q.normal - CBiVector(std::cos(q.u), std::sin(q.u), 0)).length(), 0, 1e-9);
      }
  }
  static stBlendPassPoint At(double u, double v) {
    stBlendPassPoint p;
    p.surfacePoint = OnCylinder(u, v);
    p.u = u, p.v = v;
    return p;
  }
  CBiFace face;
  boost::shared_ptr<CBlendFace> prepared;
};

TEST_F(BlendFlowPasses, FlowCountModeSpreadsIsoPassesBetweenEdgesOneAndThree) {
  // Edges 1 and 3 are the arcs: codes 0 and 1 lay lines u = const between their u values, codes
  // 2 and 3 arcs v = const between their v values; the odd codes run every pass backwards.
  struct Row {
    int32_t code;
    bool alongV;    // the passes are lines u = const (their points rise in v)
    bool reversed;
  } rows[] = {{0, true, false}, {1, true, true}, {2, false, false}, {3, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    auto f = Make<CISOUVFLOWBlendFace>(r.code);
    f->MakePassesByCount(1e-5, 0.001, 4, BlendPass());
    ASSERT_EQ(f->passes.size(), 5u);
    int i = 0;
    for (const BlendPass& p : f->passes) {
      ASSERT_GE(p.size(), 2u);
      const double fixed = r.alongV ? kPi / 2 * i / 4 : Hc * i / 4;
      for (const stBlendPassPoint& q : p) EXPECT_NEAR(r.alongV ? q.u : q.v, fixed, 1e-12);
      const double lo = 0, hi = r.alongV ? Hc : kPi / 2;
      const stBlendPassPoint& a = r.reversed ? p.back() : p.front();
      const stBlendPassPoint& b = r.reversed ? p.front() : p.back();
      EXPECT_NEAR(r.alongV ? a.v : a.u, lo, 1e-9);
      EXPECT_NEAR(r.alongV ? b.v : b.u, hi, 1e-9);
      ++i;
    }
    ExpectOnCylinder(f->passes);
  }
}

TEST_F(BlendFlowPasses, FlowCountModeTakesOnePassPerSeedAtTheSeedsParameter) {
  auto f = Make<CISOUVFLOWBlendFace>(0);
  const double us[3] = {0.3, 0.9, 1.2};
  BlendPass seeds;
  for (double u : us) seeds.push_back(At(u, 0.01));
  f->MakePassesByCount(1e-5, 0.001, 10, seeds);
  ASSERT_EQ(f->passes.size(), 3u);
  int i = 0;
  for (const BlendPass& p : f->passes) {
    ASSERT_FALSE(p.empty());
    // The modeller's own parameter of the seed, within its projection's accuracy of the seed's.
    double u = 0, v = 0;
    ASSERT_TRUE(face.params(OnCylinder(us[i], 0.01), &u, &v));
    EXPECT_NEAR(p.front().u, u, 1e-12);
    EXPECT_NEAR(u, us[i], 1e-6);
    EXPECT_NEAR(p.front().v, 0, 1e-9);
    EXPECT_NEAR(p.back().v, Hc, 1e-9);
    ++i;
  }
  ExpectOnCylinder(f->passes);
}

TEST_F(BlendFlowPasses, FacesWithoutFourEdgesOrWithoutADirectionGetNoPasses) {
  struct Row {
    int32_t code;
    size_t edges;
  } rows[] = {{0, 3}, {0, 5}, {4, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.code << " " << r.edges);
    auto flow = Make<CISOUVFLOWBlendFace>(r.code);
    auto cross = Make<CISOUVCROSSBlendFace>(r.code);
    for (CBlendFace* f : {static_cast<CBlendFace*>(flow.get()), static_cast<CBlendFace*>(cross.get())}) {
      if (r.edges == 3) f->outline.edges.pop_back();
      if (r.edges == 5) f->outline.edges.push_back(f->outline.edges.front());
    }
    flow->MakePassesByCount(1e-5, 0.007, 4, BlendPass());
    flow->MakePassesByStep(1e-5, 0.007, BlendPass());
    EXPECT_TRUE(flow->passes.empty());
    if (r.code == 4) {
      cross->MakePassesByCount(1e-5, 0.007, 4, BlendPass());
      cross->MakePassesByStep(1e-5, 0.007, BlendPass());
      EXPECT_TRUE(cross->passes.empty());
    }
  }
}

TEST_F(BlendFlowPasses, AnIsoLineThatCrossesTheBoundaryFourTimesMakesNoPass) {
  // A slot cut in from the side u = pi/2 between v = 10 and 20 mm: lines right of u = 0.3 cross
  // the boundary four times.
  auto f = Make<CISOUVFLOWBlendFace>(0);
  const double h = kPi / 2;
  f->outline.boundary = {{0, 0}, {h, 0}, {h, 0.01}, {0.3, 0.01}, {0.3, 0.02}, {h, 0.02}, {h, Hc}, {0, Hc}, {0, 0}};
  BlendPassList out;
  f->MakeUIsoPasses(1e-5, 0, {0.1, 1.0, 0.2}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out.front().front().u, 0.1, 1e-12);
  EXPECT_NEAR(out.back().front().u, 0.2, 1e-12);
  ExpectOnCylinder(out);
  // Along v every row crosses twice: the one through the slot ends at the slot's inner wall.
  out.clear();
  f->MakeVIsoPasses(1e-5, 0, {0.005, 0.015}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out.front().back().u, kPi / 2, 1e-9);
  EXPECT_NEAR(out.back().back().u, 0.3, 1e-9);
}

TEST_F(BlendFlowPasses, SpreadValuesRunEvenlyFromTheSmallerToExactlyTheLargerEdgeValue) {
  // Across edge 0 the sample curves are the arcs (v = const, many points); across edges 0 and 2
  // along u the lines u = const.
  auto f = Make<CISOUVFLOWBlendFace>(0);
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    std::vector<double> u;
    f->SpreadUValues(1e-5, 0, reverse, u);
    ASSERT_GE(u.size(), 3u);
    EXPECT_EQ(reverse ? u.back() : u.front(), 0.0);
    EXPECT_EQ(reverse ? u.front() : u.back(), kPi / 2);  // exactly
    const double step = kPi / 2 / double(u.size() - 1);
    for (size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[reverse ? u.size() - 1 - k : k], step * double(k), 1e-12);
    // The modeller's count of the densest sampled arc is the count of values.
    int32_t m = 0;
    CBiPoint* points = nullptr;
    double* params = nullptr;
    face.OutputVIsoparamCurveVectors(f->trimId, 0, 0, kPi / 2, 1e-5, &m, &points, &params);
    delete[] points;
    delete[] params;
    EXPECT_EQ(u.size(), size_t(m));
  }
  // A list already longer than every sample curve's count is kept as it is.
  std::vector<double> kept(500, 7.0);
  f->SpreadUValues(1e-5, 0, false, kept);
  EXPECT_EQ(kept, std::vector<double>(500, 7.0));
  std::vector<double> v;
  f->SpreadVValues(1e-5, 0, false, v, false);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v.front(), 0.0);
  EXPECT_EQ(v.back(), Hc);
}

TEST_F(BlendFlowPasses, FlowStepModeCutsTheIsoFamilyIntoRowsAcrossIt) {
  // Code 0: the family is the lines u = const (30 mm); a step of 7 mm divides each into 5, and
  // row i of division points is the arc v = 6 i mm. Code 1 runs the family backwards both ways,
  // so the rows start at the top and run towards u = 0.
  for (int32_t code : {0, 1}) {
    SCOPED_TRACE(code);
    auto f = Make<CISOUVFLOWBlendFace>(code);
    f->MakePassesByStep(1e-5, 0.007, BlendPass());
    ASSERT_EQ(f->passes.size(), 6u);
    int i = 0;
    for (const BlendPass& p : f->passes) {
      ASSERT_GE(p.size(), 3u);
      const double v = code == 0 ? Hc * i / 5 : Hc * (5 - i) / 5;
      for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.v, v, 1e-9);
      EXPECT_NEAR(p.front().u, code == 0 ? 0 : kPi / 2, 1e-9);
      EXPECT_NEAR(p.back().u, code == 0 ? kPi / 2 : 0, 1e-9);
      ++i;
    }
    ExpectOnCylinder(f->passes);
  }
  // A last pass that starts far from the first row's start turns the order of the family round.
  auto f = Make<CISOUVFLOWBlendFace>(0);
  f->MakePassesByStep(1e-5, 0.007, BlendPass{At(kPi / 2, 0), At(0, 0)});
  ASSERT_EQ(f->passes.size(), 6u);
  EXPECT_NEAR(f->passes.front().front().u, kPi / 2, 1e-9);
  EXPECT_NEAR(f->passes.front().back().u, 0, 1e-9);
}

TEST_F(BlendFlowPasses, CrossCountModeDividesTheArcsIntoEqualPartsOrAtTheSeedsProportions) {
  // Code 0: the family is the arcs v = const at the values spread along edge 0, as many as the
  // modeller gives points on that line; without seeds each arc is divided into 4, giving 5
  // passes of one point per arc.
  auto f = Make<CISOUVCROSSBlendFace>(0);
  int32_t m = 0;
  CBiPoint* points = nullptr;
  double* params = nullptr;
  face.OutputUIsoparamCurveVectors(f->trimId, 0, 0, Hc, 1e-5, &m, &points, &params);
  delete[] points;
  delete[] params;
  ASSERT_GE(m, 2);
  f->MakePassesByCount(1e-5, 0, 4, BlendPass());
  ASSERT_EQ(f->passes.size(), 5u);
  int i = 0;
  for (const BlendPass& p : f->passes) {
    ASSERT_EQ(p.size(), size_t(m));
    for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.u, kPi / 2 * i / 4, 2e-4);
    EXPECT_NEAR(p.front().v, 0, 1e-12);
    EXPECT_NEAR(p.back().v, Hc, 1e-12);
    ++i;
  }
  ExpectOnCylinder(f->passes);
  // Seeds at u = 0, pi/8, pi/2: the arcs are divided at the seeds' chord proportions.
  auto g = Make<CISOUVCROSSBlendFace>(0);
  const BlendPass seeds{At(0, 0), At(kPi / 8, 0), At(kPi / 2, 0)};
  g->MakePassesByCount(1e-5, 0, 2, seeds);
  ASSERT_EQ(g->passes.size(), 3u);
  const double c1 = 2 * Rc * std::sin(kPi / 16), c2 = 2 * Rc * std::sin(3 * kPi / 16);
  const double expected = kPi / 2 * c1 / (c1 + c2);
  const BlendPass& middle = *std::next(g->passes.begin());
  for (const stBlendPassPoint& q : middle) EXPECT_NEAR(q.u, expected, 2e-4);
  ExpectOnCylinder(g->passes);
}

TEST_F(BlendFlowPasses, CrossStepModeStacksArcsAndTurnsThemTowardsTheLastPass) {
  // The lines u = const are 30 mm: 7 mm gives 5 intervals, arcs at v = 6 i mm; code 1 reverses
  // their order.
  for (int32_t code : {0, 1}) {
    SCOPED_TRACE(code);
    auto f = Make<CISOUVCROSSBlendFace>(code);
    f->MakePassesByStep(1e-5, 0.007, BlendPass());
    ASSERT_EQ(f->passes.size(), 6u);
    int i = 0;
    for (const BlendPass& p : f->passes) {
      ASSERT_GE(p.size(), 3u);
      for (const stBlendPassPoint& q : p) EXPECT_NEAR(q.v, code == 0 ? Hc * i / 5 : Hc * (5 - i) / 5, 1e-12);
      EXPECT_LT(p.front().u, p.back().u);
      ++i;
    }
    ExpectOnCylinder(f->passes);
  }
  auto f = Make<CISOUVCROSSBlendFace>(0);
  f->MakePassesByStep(1e-5, 0.007, BlendPass{At(kPi / 2, 0)});
  ASSERT_EQ(f->passes.size(), 6u);
  for (const BlendPass& p : f->passes) EXPECT_GT(p.front().u, p.back().u);
}

}  // namespace
