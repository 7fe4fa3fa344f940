// A face's class towards the tool axis on an OpenCASCADE block whose solid lies in a CS turned a
// quarter about X, and the solid number a body id gives. Oracle: the block's face normals
// carried through the turn by hand (local +y becomes part +Z), and the pair-code rule written
// out field by field.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/coord_systems.h"
#include "solids/bi/kernel.h"
#include "solids/selection/sel_code_cache.h"
#include "solids/selection/sel_codes.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

constexpr int32_t B = kSelCodeBase;
constexpr double kSize = 0.01;  // metres: the block is 10 x 20 x 30 mm in its own CS

int32_t Tag(const CBiEntity& e) { return static_cast<int32_t>(e.entity()); }

// Local (x, y, z) to part (x, -z, y), moved by (5, 6, 7): a quarter turn about part X.
int16_t QuarterAboutXCS() {
  trMatrix m;
  m.m[1][1] = 0, m.m[1][2] = -1;
  m.m[2][1] = 1, m.m[2][2] = 0;
  TranslateMatrix(m, {5, 6, 7});
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "quarter");
}

class OcctFaceAxis : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("occt.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    savedCS_ = GetCurOpCS();
    ClearSelCodeCache();
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    ClearSelCodeCache();
    SetCurOpCS(savedCS_);
    SolidTableTest::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  // The block's face lying in the plane local axis = value (metres).
  CBiFace FaceAt(CBiId body, int axis, double value) {
    for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
      const CBiBBox b = f.precise_bbox();
      const double lo[3] = {b.minpnt.x, b.minpnt.y, b.minpnt.z}, hi[3] = {b.maxpnt.x, b.maxpnt.y, b.maxpnt.z};
      if (std::fabs(lo[axis] - value) < 1e-9 && std::fabs(hi[axis] - value) < 1e-9) return f;
    }
    ADD_FAILURE() << "no face at axis " << axis << " = " << value;
    return CBiFace();
  }
  CBiId Block() { return BiPrimitiveBlock({0, 0, 0}, {kSize, 2 * kSize, 3 * kSize}); }
  uint16_t savedCS_ = 1;
  bool started_ = false;
};

TEST_F(OcctFaceAxis, TheToolAxisIsAskedInTheSolidsOwnCS) {
  const int16_t cs = QuarterAboutXCS();
  ASSERT_GT(cs, 1);
  SolidRec r;
  r.bodyId = uint64_t(Block());
  r.cs = cs;
  const int32_t s = AddSolidToList(r, "turned");
  ASSERT_GT(s, 0);
  const CBiId body(r.bodyId);
  struct Case {
    int axis;
    double at;
    int inPartCS;  // operation CS 1: the tool looks down part Z
    int inOwnCS;   // operation CS = the solid's CS: the tool looks down local Z
  };
  const Case cases[] = {
      {0, 0, kBiFaceSquare, kBiFaceSquare},          {0, kSize, kBiFaceSquare, kBiFaceSquare},
      {1, 0, kBiFaceAlong, kBiFaceSquare},           // local -y is part -Z: an underside
      {1, 2 * kSize, kBiFaceFacing, kBiFaceSquare},  // local +y is part +Z: the top
      {2, 0, kBiFaceSquare, kBiFaceAlong},           {2, 3 * kSize, kBiFaceSquare, kBiFaceFacing},
  };
  for (const Case& c : cases) {
    const CBiFace f = FaceAt(body, c.axis, c.at);
    SetCurOpCS(1);
    EXPECT_EQ(FaceAxisClass(f), c.inPartCS) << "axis " << c.axis << " at " << c.at;
    SetCurOpCS(uint16_t(cs));
    EXPECT_EQ(FaceAxisClass(f), c.inOwnCS) << "axis " << c.axis << " at " << c.at;
  }
  EXPECT_EQ(FaceAxisClass(CBiFace()), kBiFaceOther);
}

TEST_F(OcctFaceAxis, PairCodesCarryTheAxialBitsOfTheTurnedSolid) {
  const int16_t cs = QuarterAboutXCS();
  SolidRec r;
  r.bodyId = uint64_t(Block());
  r.cs = cs;
  ASSERT_GT(AddSolidToList(r, "turned"), 0);
  const CBiId body(r.bodyId);
  CBiFace plusY = FaceAt(body, 1, 2 * kSize), plusZ = FaceAt(body, 2, 3 * kSize);
  plusY.select(0);
  ASSERT_TRUE(plusY.selected());
  // Part CS: +y is the selected top (class 3), +z an unselected wall (class 2): mixed, axial,
  // and the only axial face is not selected.
  SetCurOpCS(1);
  EXPECT_EQ(FacePairSelCode(Tag(plusY), Tag(plusZ)), B + 2 + 4);
  // The solid's own CS: +y is now the selected wall, +z the unselected top.
  ClearSelCodeCache();
  SetCurOpCS(uint16_t(cs));
  EXPECT_EQ(FacePairSelCode(Tag(plusY), Tag(plusZ)), B + 2 + 4 + 8);
}

TEST_F(OcctFaceAxis, ABodyIdGivesTheSolidThatHoldsIt) {
  const CBiId a = Block(), b = Block(), loose = Block();
  SolidRec r;
  r.bodyId = uint64_t(a);
  r.cs = 1;
  const int32_t sa = AddSolidToList(r, "a");
  r.bodyId = uint64_t(b);
  const int32_t sb = AddSolidToList(r, "b");
  ASSERT_GT(sa, 0);
  ASSERT_GT(sb, sa);
  EXPECT_EQ(a.BitoVuzID(), uint32_t(sa));
  EXPECT_EQ(b.BitoVuzID(), uint32_t(sb));
  EXPECT_EQ(CBiFace(CBiBody(b).first_topology().first_face()).body_id().BitoVuzID(), uint32_t(sb));
  EXPECT_EQ(loose.BitoVuzID(), 0u);
  EXPECT_EQ(CBiId(0).BitoVuzID(), 0u);
  // A freed slot no longer answers for its old body.
  GetSolidRecPtr(sa)->status = 1;
  EXPECT_EQ(a.BitoVuzID(), 0u);
  // With no table look-up registered every id gives 0.
  const BiSolidLookup before = BiSolidLookupSet(nullptr);
  EXPECT_EQ(b.BitoVuzID(), 0u);
  BiSolidLookupSet(before);
  EXPECT_EQ(b.BitoVuzID(), uint32_t(sb));
}

}  // namespace
}  // namespace solidtest
