// The blend-face tables over a face list of a block (plane faces, no spline form) and spline
// patches of the test kit: which faces get records, the statuses, what a spline record holds
// against the patch the test made (knots, poles, loops, box, iso lengths by Simpson's rule), the
// entity records' allowances and normals, and a memory shortage that must leave nothing behind.
#include "toolpaths/solidsupport/blend_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "services/ticks.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/solidsupport/blend_tables.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

// The patch: quadratic in u, linear in v, over [0, 1] x [0, 1]; x = 0.02 u, y = 0.02 v and a bulge
// of height 0.0025 m in the middle of u.
constexpr double kSide = 0.02, kBulge = 0.005;

bi::PatchSpec SplinePatch(bool reversed, std::vector<double> trim = {}) {
  bi::PatchSpec s;
  s.surface = bi::kPatchSpline;
  s.spline.kind = bi::kSplineSurface;
  s.spline.degU = 2, s.spline.degV = 1;
  s.spline.nU = 3, s.spline.nV = 2;
  s.spline.knotsU = s.spline.knotsV = {0, 1};
  s.spline.multsU = {3, 3};
  s.spline.multsV = {2, 2};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j)
      s.spline.poles.insert(s.spline.poles.end(), {kSide * i / 2, kSide * j, i == 1 ? kBulge : 0.0, 1});
  s.trim = std::move(trim);
  s.reversed = reversed;
  return s;
}

// The length of the patch's u curve over [a, b]: the integral of |(0.02, 0, 0.01 (1 - 2u))| by
// Simpson's rule.
double ULengthMetres(double a, double b) {
  const int n = 2000;
  auto f = [](double u) { return std::hypot(kSide, 2 * kBulge * (1 - 2 * u)); };
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * f(a + (b - a) * i / n);
  return s * (b - a) / (3 * n);
}

class BlendTables : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    info_.setMachineType(0);
    info_.setKind(4);  // a surface record
    info_.set(OpInfoField<double>{445}, 0.01);
    info_.set(OpInfoField<uint8_t>{3175}, uint8_t(1));  // its own fixture allowance
    info_.set(OpInfoField<double>{453}, 0.03);
  }
  void TearDown() override {
    FreeBlendFaceTables(t_);
    SetApplLimit(0);
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  static int32_t Solid(CBiId body) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    return AddSolidToList(r, "s");
  }
  static CBiFace FirstFace(int32_t solid) { return CBiBody(GetSolidBiId(solid)).first_topology().first_face(); }
  static void Pick(int32_t solid, const CBiFace& f, int32_t mark) {
    GetSolidSelectList().AddWithValue(solid, f.entity(), kSolidListFace, mark, false);
  }
  BlendFaceTables t_;
  trOpInfo info_{};
  uint16_t savedCS_ = 0;
};

TEST_F(BlendTables, MarkedFacesAreLeftOutAndALaterSplineFaceEndsTheStatus) {
  const int32_t block = Solid(BiPrimitiveBlock({0, 0, -0.01}, {0.01, 0.01, 0}));
  const int32_t marked = Solid(bi::MakePatchBody(SplinePatch(false)));
  const int32_t patch = Solid(bi::MakePatchBody(SplinePatch(false, {0.1, 0.1, 0.9, 0.1, 0.9, 0.8, 0.1, 0.8})));
  Pick(block, FirstFace(block), 0);
  Pick(marked, FirstFace(marked), 2);
  Pick(patch, FirstFace(patch), 0);

  int32_t count = -1;
  EXPECT_EQ(BuildBlendFaceTables(t_, &info_, count), 0);
  EXPECT_EQ(count, 2);  // the block's face and the unmarked patch
  ASSERT_EQ(t_.entityCount, 2);
  ASSERT_EQ(t_.splineFaceCount, 1);  // the plane has none

  int32_t type = 0;
  double allowance = 0, normal[3] = {};
  int16_t cs = 0;
  uint8_t orientation = 9;
  ASSERT_TRUE(GetBlendEntity(t_, 1, &type, &allowance, &cs, normal, &orientation));
  EXPECT_EQ(type, 1);
  EXPECT_EQ(allowance, 0.01);  // the drive allowance
  EXPECT_EQ(cs, 1);
  EXPECT_NEAR(normal[2], 1, 1e-9);  // du x dv in the middle of the patch
  EXPECT_EQ(orientation, 1);
  EXPECT_FALSE(GetBlendEntity(t_, 2, &type, nullptr, nullptr, nullptr, nullptr));

  // The patch was the second entity: its record carries key 1 and is found from entity 1; the
  // block's entity matches no record and answers 0 as well.
  EXPECT_EQ(FindBlendSplineFace(t_, 1), 0);
  EXPECT_EQ(FindBlendSplineFace(t_, 0), 0);
  BlendSplineFace r;
  int32_t cls = -1;
  ASSERT_TRUE(GetBlendSplineFace(t_, 0, &r, &cls));
  EXPECT_EQ(HGetState(t_.splineFaces) & kHandleLockedBit, kHandleLockedBit);
  UnlockBlendSplineFaces(t_);
  EXPECT_EQ(HGetState(t_.splineFaces) & kHandleLockedBit, 0);
  EXPECT_EQ(r.key, 1);
  EXPECT_EQ(r.solid, patch);
  EXPECT_EQ(r.solidCS, 1);
  EXPECT_EQ(cls, 0);  // a curved face is of no one class against the tool
  EXPECT_EQ(r.header[1], 2);
  EXPECT_EQ(r.header[2], 1);
  ASSERT_EQ(r.header[3], 6);
  ASSERT_EQ(r.header[4], 4);
  ASSERT_EQ(r.header[5], 3);
  ASSERT_EQ(r.header[6], 2);
  const double uk[6] = {0, 0, 0, 1, 1, 1}, vk[4] = {0, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.uKnots[i], uk[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.vKnots[i], vk[i]);
  const bi::PatchSpec made = SplinePatch(false);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(r.controls[i], made.spline.poles[size_t(i)]) << i;
  // One loop of the four sides of the trim polygon, each from its corner.
  ASSERT_EQ(r.loopCount, 1);
  ASSERT_EQ(r.loops[0].curveCount, 4);
  EXPECT_EQ(t_.largestLoop, 4);
  const double corners[4][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.8}, {0.1, 0.8}};
  for (int k = 0; k < 4; ++k) {
    const BlendTrimCurve& c = r.loops[0].curves[k];
    ASSERT_GE(c.pointCount, 2);
    EXPECT_NEAR(c.points[0], corners[k][0], 1e-9) << k;
    EXPECT_NEAR(c.points[1], corners[k][1], 1e-9) << k;
    EXPECT_NEAR(c.points[2 * c.pointCount - 2], corners[(k + 1) % 4][0], 1e-9) << k;
  }
  // Part units throughout, over the trimmed face (u in [0.1, 0.9], v in [0.1, 0.8]); the box: x
  // over [0.002, 0.018] m, y over [0.002, 0.016] m, the bulge 4 u (1 - u) x 0.0025 m.
  const double f = ModellerFromFactor();
  EXPECT_NEAR(r.uLength, ULengthMetres(0.1, 0.9) * f, 1e-6 * f);
  EXPECT_NEAR(r.vLength, 0.7 * kSide * f, 1e-9 * f);
  EXPECT_NEAR(r.box[0], 0.018 * f, 1e-6 * f);
  EXPECT_NEAR(r.box[1], 0.016 * f, 1e-6 * f);
  EXPECT_NEAR(r.box[2], kBulge / 2 * f, 1e-6 * f);
  EXPECT_NEAR(r.box[3], 0.002 * f, 1e-6 * f);
  EXPECT_NEAR(r.box[4], 0.002 * f, 1e-6 * f);
  EXPECT_NEAR(r.box[5], 4 * 0.1 * 0.9 * kBulge / 2 * f, 1e-6 * f);
}

TEST_F(BlendTables, APlaneAloneGivesNoSplineRecordButItsEntity) {
  const int32_t block = Solid(BiPrimitiveBlock({0, 0, -0.01}, {0.01, 0.01, 0}));
  const int32_t patch = Solid(bi::MakePatchBody(SplinePatch(true)));
  Pick(block, FirstFace(block), 0);
  int32_t count = 0;
  EXPECT_EQ(BuildBlendFaceTables(t_, &info_, count), kBlendNotSplineFace);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(t_.splineFaceCount, 0);
  EXPECT_EQ(t_.entityCount, 1);
  // A reversed patch added after it: status 0 again, its orientation flag clear.
  Pick(patch, FirstFace(patch), 0);
  EXPECT_EQ(BuildBlendFaceTables(t_, &info_, count), 0);
  EXPECT_EQ(count, 2);
  uint8_t orientation = 9;
  ASSERT_TRUE(GetBlendEntity(t_, 1, nullptr, nullptr, nullptr, nullptr, &orientation));
  EXPECT_EQ(orientation, 0);
  EXPECT_EQ(FindBlendSplineFace(t_, 1), 0);
}

TEST(BlendFaceClass, ModellerClassesMapToTheRecordClass) {
  const int32_t cases[][2] = {{3, 1}, {2, 3}, {0, 0}, {1, 0}, {4, 0}, {5, 4}, {-1, 4}};
  for (const auto& c : cases) EXPECT_EQ(BlendSplineFaceClass(c[0]), c[1]) << c[0];
}

TEST_F(BlendTables, EntityTypesCountsAndAllowances) {
  struct Case {
    int32_t type;
    bool swap;
    int32_t storedType;
    double allowance;
  } cases[] = {{1, false, 1, 0.01}, {2, false, 2, 0.03}, {1, true, 2, 0.03},
               {2, true, 1, 0.03}, {6, false, 6, 0.01}, {0, true, 0, 0.01}};
  BlendEntityCounts counts;
  int32_t index = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(AddBlendEntity(t_, c.type, index, &info_, nullptr, 3, counts, c.swap, int16_t(index)), 0);
    int32_t type = -1;
    double allowance = -1;
    ASSERT_TRUE(GetBlendEntity(t_, index - 1, &type, &allowance, nullptr, nullptr, nullptr));
    EXPECT_EQ(type, c.storedType) << c.type << c.swap;
    EXPECT_EQ(allowance, c.allowance) << c.type << c.swap;
  }
  EXPECT_EQ(index, 6);
  EXPECT_EQ(counts.byType[0], 1);
  EXPECT_EQ(counts.byType[1], 2);
  EXPECT_EQ(counts.byType[2], 2);
  EXPECT_EQ(counts.byType[6], 1);
  // Neither an operation nor a process: no allowance.
  ASSERT_EQ(AddBlendEntity(t_, 1, index, nullptr, nullptr, 3, counts, false, 0), 0);
  double allowance = -1;
  ASSERT_TRUE(GetBlendEntity(t_, index - 1, nullptr, &allowance, nullptr, nullptr, nullptr));
  EXPECT_EQ(allowance, 0);
}

TEST_F(BlendTables, AShortageOfMemoryEndsTheRunAndReleasesWhatWasMade) {
  const int32_t a = Solid(bi::MakePatchBody(SplinePatch(false)));
  const int32_t b = Solid(bi::MakePatchBody(SplinePatch(false)));
  Pick(a, FirstFace(a), 0);
  Pick(b, FirstFace(b), 0);
  int32_t count = 0;
  // A shortage first makes the zone give up what it can (purgeable blocks, caches of earlier
  // tests); measure after it has nothing more to give.
  for (int k = 0; k < 100; ++k) {
    const Size used = ApplZoneUsed();
    SetApplLimit(int64_t(used));
    if (Ptr p = NewPtr(Size(1) << 24)) DisposePtr(p);
    SetApplLimit(0);
    if (ApplZoneUsed() == used) break;
  }
  const Size before = ApplZoneUsed();
  ASSERT_EQ(BuildBlendFaceTables(t_, &info_, count), 0);
  const Size whole = ApplZoneUsed() - before;
  FreeBlendFaceTables(t_);
  EXPECT_EQ(ApplZoneUsed(), before);
  // No room at all, room for part of the first face's arrays, for the first face but not the
  // second, and for all but the second face's last growth of the table.
  for (Size room : {Size(0), Size(40), whole / 2, whole - 40}) {
    SetApplLimit(int64_t(before + room));
    EXPECT_EQ(BuildBlendFaceTables(t_, &info_, count), kBlendTablesNoMemory) << room;
    SetApplLimit(0);
    EXPECT_EQ(t_.entities, nullptr);
    EXPECT_EQ(t_.splineFaces, nullptr);
    EXPECT_EQ(t_.entityCount + t_.splineFaceCount + t_.largestLoop, 0);
    EXPECT_EQ(ApplZoneUsed(), before) << room;
  }
}

}  // namespace

namespace {

uint32_t LateTicks() { return 100000; }

// An Escape pressed before a face's spline record is made stops the table run with -5256 and
// no record of that face; the same list without the key gives the record and 0.
TEST_F(BlendTables, AStopBeforeASplineFaceGivesNoRecord) {
  const int32_t patch = Solid(bi::MakePatchBody(SplinePatch(false)));
  Pick(patch, FirstFace(patch), 0);
  SetTickSource(LateTicks);
  struct Case {
    bool escape;
    int16_t status;
    int32_t splineFaces;
  } cases[] = {{true, kBlendTablesStopped, 0}, {false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escape ? "stopped" : "not stopped");
    FlushEvents(everyEvent, 0);
    if (c.escape) {
      const EventRecord key{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0};
      ASSERT_EQ(PostEventRecord(key), noErr);
    }
    EnableSurfaceStop(true);
    int32_t count = -1;
    EXPECT_EQ(BuildBlendFaceTables(t_, &info_, count), c.status);
    EXPECT_EQ(t_.splineFaceCount, c.splineFaces);
    EXPECT_EQ(t_.entityCount, 1);  // the face's entity is made either way
  }
  EnableSurfaceStop(false);
  SetTickSource(nullptr);
  FlushEvents(everyEvent, 0);
  QDShutdown();
}

}  // namespace
