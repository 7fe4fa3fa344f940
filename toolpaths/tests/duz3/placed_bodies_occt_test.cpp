// Bodies of solids placed in a turned and moved CS on OpenCASCADE, as the Duz3 collection and
// the kernel's tessellation see them: the body's box in the operation's CS decides which
// regions touch it, the pieces a run cuts are temporary solids in the CS of their body, and a
// tessellation record names the solid of its faces. Oracle: the block's corners turned a
// quarter about Z and moved by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/coord_systems.h"
#include "solids/bi/kernel.h"
#include "solids/table/modeller_boxes.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/duz3/body_collection.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/tests/nckernel/kernel_edge_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double mm = 0.001;

// Local (x, y) to part (100 - y, x): a quarter turn about Z moved 100 mm along part X. The
// 10 x 20 x 30 mm block of the tests then covers part x 80..100, y 0..10, z 0..30.
int16_t TurnedCS() {
  trMatrix m;
  RotationMatrix(m, 1, 0);
  TranslateMatrix(m, {100, 0, 0});
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "turned");
}

CBox3d XY(double x0, double y0, double x1, double y1) {
  CBox3d b;
  b.min = {x0, y0, 0};
  b.max = {x1, y1, 0};
  return b;
}

class OcctPlacedBodies : public solidtest::SolidTableTest {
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
    SetModellerScale(false);  // millimetres
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
    saved_ = Duz3BodyHooks::Get();
    Duz3BodyHooks::Get() = Duz3BodyHooks{};
    cs_ = TurnedCS();
    ASSERT_GT(cs_, 1);
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {10 * mm, 20 * mm, 30 * mm}));
    r.cs = cs_;
    solid_ = AddSolidToList(r, "turned");
    ASSERT_GT(solid_, 0);
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    Duz3BodyHooks::Get() = saved_;
    SetCurOpCS(savedCS_);
    SolidTableTest::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  int16_t cs_ = 0;
  int32_t solid_ = 0;
  uint16_t savedCS_ = 1;
  Duz3BodyHooks saved_;
  bool started_ = false;
};

TEST_F(OcctPlacedBodies, TheRegionIsMatchedWithTheBoxOfTheBodyWhereItIsPlaced) {
  const SolidBodyRef ref = SolidBodyRef::OfSolid(solid_);
  ASSERT_EQ(ref.cs(), cs_);
  struct Case {
    const char* what;
    uint16_t opCS;  // 0: the solid's own CS
    CBox3d region;
    bool touches, whole;
  };
  const Case cases[] = {
      {"over the placed block", 1, XY(70, -5, 110, 15), true, true},
      {"inside the placed block", 1, XY(85, 2, 95, 8), true, false},
      {"where the block lies unplaced", 1, XY(0, 0, 10, 20), false, false},
      {"just past the placed block", 1, XY(100.5, 0, 120, 10), false, false},
      {"above the placed block in y", 1, XY(80, 10.5, 100, 30), false, false},
      {"the unplaced box, asked in the solid's CS", 0, XY(-1, -1, 11, 21), true, true},
      {"the placed box, asked in the solid's CS", 0, XY(70, -5, 110, 15), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetCurOpCS(c.opCS ? c.opCS : uint16_t(cs_));
    BoxList region;
    region.AppendBox(c.region);
    SolidBodyRef out;
    EXPECT_EQ(SolidBodyRef::ClipToRegion(ref, region, out), c.touches);
    if (!c.touches) continue;
    EXPECT_EQ(out.same(ref), c.whole);
  }
}

TEST_F(OcctPlacedBodies, APieceIsATemporarySolidInTheCSOfItsBodyUntilItsLastHolderGoes) {
  const SolidBodyRef ref = SolidBodyRef::OfSolid(solid_);
  BoxList region;
  region.AppendBox(XY(85, 2, 95, 8));
  SolidBodyRef piece;
  ASSERT_TRUE(SolidBodyRef::ClipToRegion(ref, region, piece));
  ASSERT_FALSE(piece.same(ref));
  ASSERT_TRUE(piece.owned());
  const int32_t s = piece.solid();
  const CBiId body = piece.body();
  ASSERT_GT(s, solid_);
  EXPECT_EQ(GetSolidBiId(s), body);
  EXPECT_EQ(GetSolidCS(s), cs_);
  EXPECT_EQ(body.BitoVuzID(), uint32_t(s));
  // The piece's own box in part units: the region's box cut out of the block where it is
  // placed (the block covers x 80..100, y 0..10 there), its height the block's.
  CBox3d box;
  GetSolidPreciseBox(s, 1, box);
  EXPECT_NEAR(box.min.x, 85, 1e-6);
  EXPECT_NEAR(box.max.x, 95, 1e-6);
  EXPECT_NEAR(box.min.y, 2, 1e-6);
  EXPECT_NEAR(box.max.y, 8, 1e-6);
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.z, 30, 1e-6);
  {
    const SolidBodyRef holder = piece;
    piece = SolidBodyRef();
    EXPECT_EQ(GetSolidBiId(s), body) << "a holder is left";
  }
  EXPECT_EQ(GetSolidStatus(s), 1) << "the slot is free again";
  EXPECT_EQ(body.BitoVuzID(), 0u);
  EXPECT_FALSE(CBiBody(body).is()) << "the body was made for the run";
  EXPECT_TRUE(CBiBody(ref.body()).is());
  EXPECT_EQ(ref.body().BitoVuzID(), uint32_t(solid_));
}

TEST_F(OcctPlacedBodies, ATessellationNamesTheSolidOfItsFaces) {
  const std::shared_ptr<NC_Tool> tool = edgetest::MakeCutter({"flat", 0, 3, 0, 0});
  const CBiId placed = GetSolidBiId(solid_);
  const CBiId loose = BiPrimitiveBlock({0, 0, 0}, {5 * mm, 5 * mm, 5 * mm});
  struct Case {
    const char* what;
    CBiId body;
    int16_t cs;
    int32_t solid;
  };
  const Case cases[] = {{"a solid of the table", placed, cs_, solid_}, {"a body no solid holds", loose, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(c.body, c.cs);
    ASSERT_EQ(faces.size(), 6u);
    NC_Tess t;
    EXPECT_EQ(t.body, -1) << "empty";
    ASSERT_EQ(NC_Tess_Create(&t, -1, faces.data(), int32_t(faces.size()), tool.get(), 0.01), 0);
    EXPECT_EQ(t.body, c.solid);
  }
}

}  // namespace
