// The outlines of selected faces end to end on OpenCASCADE (inches): the top face of a block as it
// is, and the side of a cylindrical boss of radius 10 around a flat end mill of radius 3.
// Oracles: the block's corners, the boss's axis and radius plus the tool's, and OpenCASCADE's own
// vertices of the selected face.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/kernel.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/solidsupport/face_outlines.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"
#include "platform/tests/support/test_skip.h"

namespace {

// Metres in an inch. The kernel takes and returns metres while the tests reason in inches, so
// lengths are multiplied by this going in and divided by it coming out: a 4 inch side is 0.1016 to
// the kernel.
constexpr double in = 0.0254;
constexpr double kPi = 3.14159265358979323846;

// Stands in for the tool table together with MillRadius: tool 1 alone answers class 0 and a
// radius, which is what lets an outline be offset.
int32_t MillClass(int32_t tool) { return tool == 1 ? 0 : 99; }
double MillRadius(int32_t tool) { return tool == 1 ? 3.0 : 0; }

// Copies the elements of one shape out of the region's shared path. The first and last indices are
// both included, and the shape index is not checked, so callers assert shape_count first.
std::vector<CFeature> Elements(CPathRgn& r, int32_t shape) {
  std::vector<CFeature> out;
  const CPathShape& s = r.shapes()[size_t(shape)];
  for (int32_t i = s.first; i <= s.last; ++i) {
    CFeature f;
    r.path()->get(i, f);
    out.push_back(f);
  }
  return out;
}

class OcctFaceOutlines : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    // A fatal assertion inside a helper only returns from that helper, so it has to be asked for
    // here before the part is made.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("outlines.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
    GetSolidSelectList().Clear(false);
    // The hooks are global. They are copied before being replaced so that TearDown can put them
    // back for the tests that follow.
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedRegions_ = RegionEngineHooks::Get();
    OpServiceHooks ops;
    ops.getMTlRad = MillRadius;
    SetOpServiceHooks(ops);
    StepperServices steps;
    steps.GetToolType = MillClass;
    SetStepperServices(steps);
    InstallRegionEngineHooks();
    // Set last, so that after a skip or an early return TearDown does not write back saved hooks
    // that were never filled.
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetSolidSelectList().Clear(false);
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    RegionEngineHooks::Get() = savedRegions_;
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
    // The other tests of this program run on the test kit.
    bi::InstallTestKit();
  }
  static CBiId Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BiPrimitiveBlock({x0 * in, y0 * in, z0 * in}, {x1 * in, y1 * in, z1 * in});
  }
  // A face that was not found fails here and is not added, but the assertion leaves only this
  // helper and the calling test runs on.
  void Select(int32_t solid, const CBiFace& f) {
    ASSERT_TRUE(f.is());
    GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, 0, false);
  }

  bool started_ = false;
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  RegionEngineHooks savedRegions_;
};

TEST_F(OcctFaceOutlines, TheTopFaceOfABlockIsARectangleOfFourLinesAtZeroZOnItsEdges) {
  const int32_t solid = heldtest::AddBody(Block(0, 0, 0, 4, 3, 1), 0);
  CBiFace top;
  // The top is the face whose box has both its lowest and highest z at 1 inch. A side wall reaches
  // that height too, but its box starts at z 0.
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (std::fabs(b.minpnt.z - in) < 1e-9 && std::fabs(b.maxpnt.z - in) < 1e-9) top = f;
  }
  Select(solid, top);
  // The face's own corners, as OpenCASCADE gives them, in inches.
  std::set<std::pair<double, double>> corners;
  // Rounds to a millionth of an inch, because the set compares exactly and a corner converted from
  // metres may miss 4 by a last digit.
  auto key = [](double x, double y) { return std::make_pair(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6); };
  for (int i = 0; i < top.n_vertices(); ++i) {
    const CBiPoint p = top.vertex_n(i).point();
    corners.insert(key(p.x / in, p.y / in));
  }
  ASSERT_EQ(corners, (std::set<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));

  CPathRgn region;
  OperationRegionCommand(1, false, region);
  ASSERT_EQ(region.shape_count(), 1);
  const std::vector<CFeature> fs = Elements(region, 0);
  ASSERT_EQ(fs.size(), 4u);
  double len = 0;
  for (size_t i = 0; i < fs.size(); ++i) {
    const CFeature& f = fs[i];
    EXPECT_EQ(int32_t(f.type), kFeatLine);
    EXPECT_EQ(f.start().z, 0);
    EXPECT_EQ(f.end().z, 0);
    EXPECT_TRUE(corners.count(key(f.start().x, f.start().y))) << f.start().x << " " << f.start().y;
    EXPECT_TRUE(corners.count(key(f.end().x, f.end().y))) << f.end().x << " " << f.end().y;
    // Adding 3 modulo 4 steps back one element. For i = 0 it gives element 3, so the closing joint
    // is checked too.
    const TPt3d prev = fs[(i + 3) % 4].end();
    EXPECT_NEAR(std::hypot(f.start().x - prev.x, f.start().y - prev.y), 0, 1e-9);
    len += std::hypot(f.end().x - f.start().x, f.end().y - f.start().y);
  }
  // The perimeter, 2 * (4 + 3). A line along a diagonal would pass the corner checks, but is 5
  // long and would change the sum.
  EXPECT_NEAR(len, 14, 1e-9);
}

TEST_F(OcctFaceOutlines, TheSideOfABossOfRadiusTenAroundAMillOfRadiusThreeGivesArcsOfRadiusThirteen) {
  // A 30 x 30 x 2 plate with a boss of radius 10 about (5, 5) rising 2 above it.
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({5 * in, 5 * in, 2 * in}, CBiUnitVector(0, 0, 1), CBiVector(10 * in, 0, 0), 1, 0, 2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    FAIL() << BiError();
  // The profile circle lies on the plate's top at z 2, so the boss ends at z 4. It spans -5 to 15
  // in x and y, inside the plate's -10 to 20, which keeps its foot a whole circle.
  const CBiId boss = BiShapeExtrude(1, CBiVector(0, 0, 2 * in), 0, 1);
  ASSERT_NE(boss, 0u) << BiError();
  const CBiId body = BiBoolean(Block(-10, -10, 0, 20, 20, 2), boss, kBiUnion);
  ASSERT_NE(body, 0u) << BiError();
  const int32_t solid = heldtest::AddBody(body, 0);
  CBiFace side;
  // The boss's side is the one curved face of the united body, so the class test matches a single
  // face.
  for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next())
    if (f.surf_class() == 3) side = f;
  Select(solid, side);

  CPathRgn region;
  BuildFaceOutlines(1, region, true);
  // The boss's top and foot circles, each one arc about the axis at the boss's radius plus the
  // tool's.
  ASSERT_EQ(region.shape_count(), 2);
  const double t = UnitTolerance();
  // The circles at z 4 and z 2 fall on each other once flattened, yet stay two shapes. Both expect
  // the same values, so their order does not matter.
  for (int32_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const std::vector<CFeature> fs = Elements(region, s);
    ASSERT_EQ(fs.size(), 1u);
    ASSERT_EQ(int32_t(fs[0].type), kFeatCircle);
    // The element data is a union, so the type is asserted before the circle is read.
    const FeatCircle& c = fs[0].u.std_feat.feat_type.acircle;
    EXPECT_NEAR(c.radius, 13, t);
    EXPECT_NEAR(c.centre[0], 5, t);
    EXPECT_NEAR(c.centre[1], 5, t);
    EXPECT_NEAR(std::hypot(fs[0].start().x - 5, fs[0].start().y - 5), 13, t);
    // A full turn, about 81.68. The radius and centre alone would also pass for a partial arc.
    EXPECT_NEAR(fs[0].length(), 2 * kPi * 13, 1e-3);
    EXPECT_EQ(fs[0].start().z, 0);
  }

  // Plain, the same circles at the boss's own radius.
  CPathRgn plain;
  // The tool is still 1, but without the offset its radius plays no part: 10 instead of 13.
  BuildFaceOutlines(1, plain, false);
  ASSERT_EQ(plain.shape_count(), 2);
  for (int32_t s = 0; s < 2; ++s) {
    const std::vector<CFeature> fs = Elements(plain, s);
    ASSERT_EQ(fs.size(), 1u);
    ASSERT_EQ(int32_t(fs[0].type), kFeatCircle);
    EXPECT_NEAR(fs[0].u.std_feat.feat_type.acircle.radius, 10, 1e-6);
    EXPECT_EQ(fs[0].start().z, 0);
  }
}

}  // namespace
