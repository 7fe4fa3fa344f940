// Curves of a shape list projected onto bodies over OpenCASCADE. Outside oracles: OpenCASCADE's
// own shape check (CBiBody::check, BRepCheck_Analyzer), its least distance between shapes
// (BRepExtrema_DistShapeShape, through the module's test entry) and projected points worked by
// hand on a block and on a cylinder lying along X.
#include <dlfcn.h>

#include <cmath>
#include <vector>

#include "solids/bi/body_store.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

using DistanceProc = double (*)(const bi::Shape*, int, const bi::Shape*);

constexpr double kX = 0.04, kY = 0.03, kZ = 0.02;  // the block, metres
constexpr double kR = 0.01;                         // the cylinder about y = 0.015, z = 0 along X

class OcctProjCurve : public BiTest<OcctImpl> {
 protected:
  void SetUp() override {
    BiTest<OcctImpl>::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#ifdef KV_BI_MODULE
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    distance_ = reinterpret_cast<DistanceProc>(dlsym(m, "BiTestOcctShapeDistance"));
    dlclose(m);
#endif
    ASSERT_NE(distance_, nullptr);
  }
  static CBiId Block() { return BiPrimitiveBlock({0, 0, 0}, {kX, kY, kZ}); }
  static CBiId Cylinder() {
    if (BiShapeListBegin() || BiShapeBegin() ||
        BiShapeEdgeEllipse({0, 0.015, 0}, CBiUnitVector(1, 0, 0), CBiVector(0, kR, 0), 1, 0, 2 * M_PI) ||
        BiShapeEnd() || BiShapeListEnd())
      return CBiId();
    return BiShapeExtrude(1, CBiVector(kX, 0, 0), 0, 1);
  }
  // A shape list of one straight line.
  static void Line(const CBiPoint& a, const CBiPoint& b) {
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeLine(a, b), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
  }
  static CBiUnitVector Normal() {
    CBiUnitVector none;
    none.x = none.y = none.z = 0;
    return none;
  }
  // Eleven points along every edge of the projected body.
  static std::vector<CBiPoint> Samples(CBiId wire) {
    std::vector<CBiPoint> out;
    for (CBiId id : WalkIds(wire).edges) {
      CBiEdge e(wire, id);
      double t0 = 0, t1 = 0;
      EXPECT_EQ(e.param_bounds(&t0, &t1), 1);
      for (int i = 0; i <= 10; ++i) {
        CBiPoint p;
        EXPECT_EQ(e.eval(t0 + (t1 - t0) * i / 10, &p), 1);
        out.push_back(p);
      }
    }
    return out;
  }
  // The result is a valid wire body whose edges are all selected and lie on the body.
  void ExpectOnBody(CBiId wire, CBiId body) {
    ASSERT_NE(wire, 0u) << BiError();
    CBiBody w(wire);
    EXPECT_EQ(w.type(), 3) << "a wire body";
    EXPECT_EQ(w.check(), 0) << "the projected edges pass BRepCheck_Analyzer";
    const WalkedIds ids = WalkIds(wire);
    ASSERT_FALSE(ids.edges.empty());
    for (CBiId id : ids.edges) EXPECT_EQ(CBiEdge(wire, id).selected(), 1) << "every projected edge selected";
    const bi::Shape* ws = bi::TheStore().body(wire)->shape.get();
    const bi::Shape* bs = bi::TheStore().body(body)->shape.get();
    for (size_t i = 0; i < ws->topology().count(bi::kEdge); ++i)
      EXPECT_LT(distance_(ws, int(i), bs), 1e-7) << "edge " << i << " touches the body";
  }
  DistanceProc distance_ = nullptr;
};

TEST_F(OcctProjCurve, ALineAboveTheBlockLandsOnItsTopAlongEachDirectionAndNormally) {
  const double s2 = std::sqrt(0.5);
  struct Case {
    const char* what;
    CBiPoint a, b;
    CBiUnitVector direction;
  };
  // Every case lands on the top between (0.005, 0.005) and (0.035, 0.025): straight down, slanting
  // along +X by 45 degrees from 0.08 further back (its way passes over the block's x = 0 side and
  // the sweep cuts the far side x = 0.04 behind the top), and normally.
  const Case cases[] = {
      {"down", {0.005, 0.005, 0.1}, {0.035, 0.025, 0.1}, CBiUnitVector(0, 0, -1)},
      {"slanting", {-0.075, 0.005, 0.1}, {-0.045, 0.025, 0.1}, CBiUnitVector(s2, 0, -s2)},
      {"normally", {0.005, 0.005, 0.1}, {0.035, 0.025, 0.1}, Normal()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId block = Block();
    Line(c.a, c.b);
    const CBiId wire = BiBodyProjCurve(block, CBiId{}, c.direction);
    ExpectOnBody(wire, block);
    if (!wire) continue;
    const CBiBBox box = CBiBody(wire).precise_bbox();
    EXPECT_TRUE(SameBox(box, CBiBBox{{0.005, 0.005, kZ}, {0.035, 0.025, kZ}}, 1e-6))
        << box.minpnt.x << " " << box.minpnt.y << " " << box.minpnt.z << " .. " << box.maxpnt.x << " "
        << box.maxpnt.y << " " << box.maxpnt.z;
    for (const CBiPoint& p : Samples(wire)) {
      EXPECT_NEAR(p.z, kZ, 1e-6) << "on the top, nothing on the bottom or the far side";
      EXPECT_NEAR((p.x - 0.005) * 0.02 - (p.y - 0.005) * 0.03, 0, 1e-8) << "under the line";
    }
    EXPECT_EQ(CBiBody(block).type(), 9) << "the block stays";
  }
}

TEST_F(OcctProjCurve, ALineOverTheCylinderLandsWhereTheHandWorkedSectionsSay) {
  // The line runs along X at y = 0.019 (0.004 off the axis), z = 0.05. Straight down each point
  // meets the cylinder at z = sqrt(R^2 - 0.004^2); normally it goes to the point of the circle on
  // the way to the axis, R (0.004, 0.05) / |(0.004, 0.05)| from it.
  const double h = std::hypot(0.004, 0.05);
  struct Case {
    const char* what;
    CBiUnitVector direction;
    double y, z;
  };
  const Case cases[] = {
      {"down", CBiUnitVector(0, 0, -1), 0.019, std::sqrt(kR * kR - 0.004 * 0.004)},
      {"normally", Normal(), 0.015 + kR * 0.004 / h, kR * 0.05 / h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId cyl = Cylinder();
    ASSERT_NE(cyl, 0u) << BiError();
    Line({0.005, 0.019, 0.05}, {0.035, 0.019, 0.05});
    const CBiId wire = BiBodyProjCurve(cyl, CBiId{}, c.direction);
    ExpectOnBody(wire, cyl);
    if (!wire) continue;
    const CBiBBox box = CBiBody(wire).precise_bbox();
    EXPECT_NEAR(box.minpnt.x, 0.005, 1e-6);
    EXPECT_NEAR(box.maxpnt.x, 0.035, 1e-6);
    for (const CBiPoint& p : Samples(wire)) {
      EXPECT_NEAR(p.y, c.y, 1e-6);
      EXPECT_NEAR(p.z, c.z, 1e-6) << "on the upper side only";
    }
  }
}

TEST_F(OcctProjCurve, ACircleKeepsItsRadiusOnTheTop) {
  const CBiId block = Block();
  ASSERT_EQ(BiShapeListBegin(), 0);
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeEllipse({0.02, 0.015, 0.1}, CBiUnitVector(0, 0, 1), CBiVector(0.005, 0, 0), 1, 0, 2 * M_PI), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
  ASSERT_EQ(BiShapeListEnd(), 0);
  const CBiId wire = BiBodyProjCurve(block, CBiId{}, CBiUnitVector(0, 0, -1));
  ExpectOnBody(wire, block);
  if (!wire) return;
  for (const CBiPoint& p : Samples(wire)) {
    EXPECT_NEAR(p.z, kZ, 1e-6);
    EXPECT_NEAR(std::hypot(p.x - 0.02, p.y - 0.015), 0.005, 1e-6);
  }
}

TEST_F(OcctProjCurve, TheEdgesOfACurveBodyProjectAsTheShapeListWould) {
  const CBiId block = Block();
  Line({0.005, 0.005, 0.1}, {0.035, 0.025, 0.1});
  const CBiId onTop = BiBodyProjCurve(block, CBiId{}, CBiUnitVector(0, 0, -1));
  ASSERT_NE(onTop, 0u) << BiError();
  // A lower block below the first one: the curves on the first block's top go down onto it.
  const CBiId lower = BiPrimitiveBlock({0, 0, -0.05}, {kX, kY, -0.03});
  const CBiId wire = BiBodyProjCurve(lower, onTop, CBiUnitVector(0, 0, -1));
  ExpectOnBody(wire, lower);
  if (!wire) return;
  EXPECT_TRUE(SameBox(CBiBody(wire).precise_bbox(), CBiBBox{{0.005, 0.005, -0.03}, {0.035, 0.025, -0.03}}, 1e-6));
  EXPECT_EQ(CBiBody(onTop).type(), 3) << "the curve body stays";
}

TEST_F(OcctProjCurve, CurvesThatMeetNothingOnTheirWayMakeNoBody) {
  struct Case {
    const char* what;
    CBiPoint a, b;
    CBiUnitVector direction;
  };
  const Case cases[] = {
      {"beside the block", {0.05, 0.005, 0.1}, {0.07, 0.025, 0.1}, CBiUnitVector(0, 0, -1)},
      {"below it, going down", {0.005, 0.005, -0.1}, {0.035, 0.025, -0.1}, CBiUnitVector(0, 0, -1)},
      {"above it, going up", {0.005, 0.005, 0.1}, {0.035, 0.025, 0.1}, CBiUnitVector(0, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId block = Block();
    const int before = BiDatabaseCount();
    Line(c.a, c.b);
    BiErrorSet(0);
    EXPECT_EQ(BiBodyProjCurve(block, CBiId{}, c.direction), 0u);
    EXPECT_EQ(BiError(), kBiErrNotDone);
    EXPECT_EQ(BiDatabaseCount(), before);
  }
}

}  // namespace
