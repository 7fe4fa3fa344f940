// Hole import runs: the switches of each kind, matching by shared faces on the same solid, equal
// holes, the axis check with its reversal of recognised through holes, and what a deleting finish
// keeps.
#include "plugins/api/hole/hole_import_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/api/hole/hole_test_support.h"

namespace {

using namespace holetest;

class HoleImport : public HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    qv_SetHoleImportOptions(0);
    for (int32_t code : {1003, 1004, 1005, 1006}) qvi_SetHoleFrDataI(code, 0);
    for (int32_t code : {4000, 4001, 4002}) qvi_SetHoleFrDataD(code, 0);
  }
  void TearDown() override {
    qv_SetImportingHolesState(0);
    for (int32_t code : {1003, 1004, 1005, 1006}) qvi_SetHoleFrDataI(code, 0);
    for (int32_t code : {4000, 4001, 4002}) qvi_SetHoleFrDataD(code, 0);
    HoleApiTest::TearDown();
  }

  // A hole on a solid with one face and one segment of that diameter, in use.
  static void OnSolid(HoleFeatureRec& r, int32_t solid, int64_t face, double diameter) {
    r.status = 1;
    r.importKind = 2;
    r.ownerKind = 2;
    r.solid = solid;
    r.workPiece = 1;
    r.bottomType = 1;
    r.tipAngle = 118;
    r.faces = {{face, 0}};
    r.segments = {HoleSegment{1, 1, 0, diameter, diameter, 0, 10}};
  }
  int32_t Existing(int32_t solid, int64_t face, double diameter) {
    const int32_t h = NewHoleFeatureSlot(false);
    OnSolid(*GetHoleRec(h), solid, face, diameter);
    return h;
  }
  // Composes an incoming hole in the import record and hands it over.
  int32_t Incoming(int32_t solid, int64_t face, double diameter, int32_t* hole) {
    HoleFeatureInfoX x{};
    int32_t zero = -1;
    EXPECT_EQ(qv_InitImportedHole(&x, &zero), 0);
    EXPECT_EQ(zero, 0);
    const int32_t kind = HoleFeatureTable()[0].importKind;
    OnSolid(HoleFeatureTable()[0], solid, face, diameter);
    HoleFeatureTable()[0].importKind = kind;
    return qv_AddImportedHole(hole);
  }
};

TEST_F(HoleImport, KindOneAddsAndMarksButNeverOverwritesOrDeletes) {
  const int32_t h1 = Existing(4, 11, 5), h2 = Existing(4, 12, 5), h3 = Existing(4, 13, 5);
  EXPECT_EQ(qv_AddImportedHole(nullptr), -1);  // no run
  ASSERT_EQ(qv_StartHoleImport(1), 0);
  EXPECT_EQ(qv_GetImportingHolesState(), 1);
  for (int32_t h : {h1, h2, h3}) EXPECT_EQ(GetHoleRec(h)->importMark, 1);
  int32_t hole = -5;
  ASSERT_EQ(Incoming(4, 12, 8, &hole), 0);  // other diameters: matched all the same
  EXPECT_EQ(hole, h2);
  EXPECT_EQ(GetHoleRec(h2)->importMark, 2);
  EXPECT_EQ(GetHoleRec(h2)->segments[0].startDiameter, 5);  // only marked
  hole = -5;
  ASSERT_EQ(Incoming(4, 99, 6, &hole), 0);
  EXPECT_EQ(hole, h3 + 1);
  EXPECT_EQ(GetHoleRec(hole)->importMark, 3);
  EXPECT_EQ(GetHoleRec(hole)->importKind, 1);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_EQ(qv_GetImportingHolesState(), 0);
  for (int32_t h : {h1, h2, h3}) EXPECT_TRUE(HoleExists(h)) << h;
}

TEST_F(HoleImport, OptionsMakeARunOverwriteAddAndDeleteOnce) {
  const int32_t h1 = Existing(4, 11, 5), h2 = Existing(4, 12, 5);
  ASSERT_EQ(qv_SetHoleImportOptions(1), 0);
  ASSERT_EQ(qv_StartHoleImport(3), 0);
  int32_t hole = 0;
  ASSERT_EQ(Incoming(4, 12, 8, &hole), 0);
  EXPECT_EQ(hole, h2);
  EXPECT_EQ(GetHoleRec(h2)->segments[0].startDiameter, 8);  // overwritten
  EXPECT_EQ(GetHoleRec(h2)->importMark, 2);
  ASSERT_EQ(Incoming(4, 77, 3, &hole), 0);
  const int32_t added = hole;
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_FALSE(HoleExists(h1));  // unmatched
  EXPECT_TRUE(HoleExists(h2));
  EXPECT_TRUE(HoleExists(added));
  // The options were used up: the next run adds only.
  ASSERT_EQ(qv_StartHoleImport(3), 0);
  ASSERT_EQ(Incoming(4, 12, 9, &hole), 0);
  EXPECT_EQ(GetHoleRec(h2)->segments[0].startDiameter, 8);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_TRUE(HoleExists(added));
}

TEST_F(HoleImport, AFaceMatchesOnlyOnTheSameSolid) {
  const int32_t h = Existing(4, 12, 5);
  ASSERT_EQ(qv_StartHoleImport(1), 0);
  int32_t hole = 0;
  ASSERT_EQ(Incoming(5, 12, 5, &hole), 0);
  EXPECT_NE(hole, h);
  EXPECT_EQ(GetHoleRec(h)->importMark, 1);
  EXPECT_EQ(GetHoleRec(hole)->solid, 5);
}

TEST_F(HoleImport, KindFourMergesTheFacesOfAnEqualHole) {
  const int32_t h = Existing(4, 12, 5);
  ASSERT_EQ(qv_StartHoleImport(4), 0);
  HoleFeatureInfoX x{};
  int32_t zero = 0;
  ASSERT_EQ(qv_InitImportedHole(&x, &zero), 0);
  HoleFeatureRec& in = HoleFeatureTable()[0];
  OnSolid(in, 4, 12, 5);
  in.faces.push_back({13, 0});
  int32_t hole = -3;
  EXPECT_EQ(qv_AddImportedHole(&hole), -10);
  EXPECT_EQ(hole, -3);
  ASSERT_EQ(GetHoleRec(h)->faces.size(), 2u);
  EXPECT_EQ(GetHoleRec(h)->faces[1].persistentId, 13);
  // A point angle off by more than its tolerance is another hole.
  in.tipAngle = 118.0001;
  EXPECT_EQ(qv_AddImportedHole(&hole), 0);
}

TEST_F(HoleImport, ADeletingFinishKeepsGeometryHolesOfOtherWorkgroups) {
  int32_t other = 0;
  ASSERT_EQ(qv_NewWG(&other), 0);
  const int32_t mine = PlainHole({{0, 1, 2, 2}});
  const int32_t theirs = PlainHole({{0, 1, 2, 2}});
  GetHoleRec(theirs)->workgroup = other;
  ASSERT_EQ(qv_SetHoleImportOptions(1), 0);
  ASSERT_EQ(qv_StartHoleImport(5), 0);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_FALSE(HoleExists(mine));
  EXPECT_TRUE(HoleExists(theirs));
}

TEST_F(HoleImport, TheImportRecordAndItsDefaults) {
  int32_t v = 0;
  EXPECT_EQ(qv_GetHoleFeatureInfoI(0, 19, &v), -1);  // no run: hole 0 is no hole
  qvi_SetHoleFrDataD(4000, 0.3);
  qvi_SetHoleFrDataD(4001, 0.02);
  qvi_SetHoleFrDataD(4002, 0.01);
  qvi_SetHoleFrDataI(1003, 1);
  ASSERT_EQ(qv_StartHoleImport(2), 0);
  HoleFeatureInfoX x{};
  int32_t hole = 9;
  ASSERT_EQ(qv_InitImportedHole(&x, &hole), 0);
  EXPECT_EQ(hole, 0);
  EXPECT_EQ(x.origin, 2);
  EXPECT_EQ(x.holeType, 0);
  EXPECT_DOUBLE_EQ(x.startHeight, 0.3);
  EXPECT_DOUBLE_EQ(x.bottomAllowance, 0.01);
  EXPECT_EQ(qv_GetHoleFeatureInfoI(0, 19, &v), 0);
  EXPECT_EQ(v, 0);
  // Composed through the accessors and handed over: the pointed allowance for end type 1.
  HoleFeatureTable()[0].status = 1;
  x.source = 2;
  x.solid = 4;
  x.endType = 1;
  x.pointAngle = 118;
  ASSERT_EQ(qv_SetHoleFeatureInfoX(0, &x), 0);
  const HoleSegmentInfoX s{1, 1, 0, 5, 5, 0, 10};
  ASSERT_EQ(qv_AddHoleSegment(0, &s, nullptr), 0);
  ASSERT_EQ(qv_AddHoleFeatureFace(0, 21), 0);
  ASSERT_EQ(qv_AddImportedHole(&hole), 0);
  ASSERT_GT(hole, 0);
  EXPECT_DOUBLE_EQ(GetHoleRec(hole)->extraValue, 0.02);
  EXPECT_EQ(GetHoleRec(hole)->importMark, 3);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
  EXPECT_EQ(qv_GetHoleFeatureInfoI(0, 19, &v), -1);
  // Kind 2 with the recognition settings switching every action off: nothing is done.
  qvi_SetHoleFrDataI(1003, 0);
  ASSERT_EQ(qv_StartHoleImport(2), 0);
  const int32_t before = HoleCount();
  int32_t none = -4;
  ASSERT_EQ(Incoming(4, 31, 5, &none), 0);
  EXPECT_EQ(none, -4);
  EXPECT_EQ(HoleCount(), before);
}

TEST_F(HoleImport, TheAxisCheckTurnsRecognisedThroughHolesAndRefusesBlindOnes) {
  ASSERT_TRUE(SetCurCS(wpCS_, false));
  qvi_SetHoleFrDataI(1003, 1);
  qvi_SetHoleFrDataI(1006, 1);
  ASSERT_EQ(qv_StartHoleImport(2), 0);
  struct Case {
    int32_t endType;
    double axisZ;
    bool stored;
    double storedAxisZ;
  } cases[] = {
      {2, -1, true, 1},   // through, pointing against the reference: turned round
      {1, -1, false, 0},  // blind the same way: refused
      {1, 1, true, 1},
  };
  for (const Case& c : cases) {
    HoleFeatureInfoX x{};
    int32_t zero = 0;
    ASSERT_EQ(qv_InitImportedHole(&x, &zero), 0);
    HoleFeatureRec& in = HoleFeatureTable()[0];
    OnSolid(in, 4, 40 + c.endType, 5);
    in.csNumber = wpCS_;
    in.bottomType = c.endType;
    in.axis[2] = c.axisZ;
    in.segments = {HoleSegment{1, 1, 0, 8, 8, 0, 4}, HoleSegment{1, 1, 0, 5, 5, 4, 10}};
    const int32_t before = HoleCount();
    int32_t hole = -1;
    ASSERT_EQ(qv_AddImportedHole(&hole), 0);
    EXPECT_EQ(HoleCount() > before, c.stored) << c.endType << " " << c.axisZ;
    if (!c.stored) continue;
    const HoleFeatureRec& r = *GetHoleRec(hole);
    EXPECT_EQ(r.axis[2], c.storedAxisZ);
    if (c.axisZ < 0) {
      EXPECT_EQ(r.segments[0].startDiameter, 5);  // the narrow end is now on top
      EXPECT_EQ(r.segments[0].endDepth, 6);
    }
  }
  ASSERT_EQ(qv_FinishHoleImport(), 0);
}

// A part importer's hole: the import record added as it stands, even where it shares a face with
// a hole already there, and moved by the importer's matrix (a quarter turn about Z, then (10, 20,
// 30)): top (2, 0, 0) to (10, 22, 30), bottom (-3, 0, 0) to (10, 17, 30), axis +X to +Y.
TEST_F(HoleImport, APartImportersHoleIsAddedUnmatchedAndMovedByItsMatrix) {
  const double turn[16] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
  const int32_t there = Existing(4, 11, 5);
  EXPECT_EQ(qvi_AddImportedHoleTransformed(turn), -1);  // no run
  ASSERT_EQ(qv_StartHoleImport(3), 0);
  EXPECT_EQ(qvi_AddImportedHoleTransformed(nullptr), -1);
  HoleFeatureInfoX x{};
  int32_t zero = -1;
  ASSERT_EQ(qv_InitImportedHole(&x, &zero), 0);
  HoleFeatureRec& in = HoleFeatureTable()[0];
  OnSolid(in, 4, 11, 5);  // the face of the hole already there
  const double top[3] = {2, 0, 0}, bottom[3] = {-3, 0, 0}, axis[3] = {1, 0, 0};
  std::copy(top, top + 3, in.topPoint);
  std::copy(bottom, bottom + 3, in.bottomPoint);
  std::copy(axis, axis + 3, in.axis);
  const int32_t added = qvi_AddImportedHoleTransformed(turn);
  ASSERT_GT(added, 0);
  EXPECT_NE(added, there);
  const HoleFeatureRec& r = *GetHoleRec(added);
  EXPECT_EQ(r.importMark, 3);
  const struct {
    const double* got;
    std::vector<double> want;
  } moved[] = {{r.topPoint, {10, 22, 30}}, {r.bottomPoint, {10, 17, 30}}, {r.axis, {0, 1, 0}}};
  for (const auto& m : moved)
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(m.got[i], m.want[i], 1e-12) << i;
  // The hole already there is untouched.
  EXPECT_EQ(GetHoleRec(there)->faces.size(), 1u);
  EXPECT_EQ(GetHoleRec(there)->importMark, 1);
  ASSERT_EQ(qv_FinishHoleImport(), 0);
}

}  // namespace
