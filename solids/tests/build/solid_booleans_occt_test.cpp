// Booleans of solids with the OpenCASCADE module. Oracles: OpenCASCADE's own BRepCheck_Analyzer
// (CBiBody::check) on every result, and volumes in closed form (block less cylinder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

using OcctBooleanTest = solidtest::OcctSolidsTest;

constexpr double kX = 0.04, kY = 0.03, kZ = 0.02;

TEST_F(OcctBooleanTest, ABlockLessACylinderThroughItHasTheDifferenceOfTheirVolumes) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {kX, kY, kZ}), "Block");
  const double r = 0.005;
  const int32_t cyl = Add(Cylinder(0.02, 0.015, r, -0.01, 0.03), "Cylinder");
  ASSERT_GT(cyl, 0) << BiError();
  const std::vector<uint64_t> before = FaceIds(block);
  ASSERT_EQ(before.size(), 6u);
  const int32_t cut = BooleanSolids(kBoolOpSubtract, block, cyl);
  ASSERT_GT(cut, 0) << BiError();
  EXPECT_EQ(Name(cut), "Block-Cylinder");
  EXPECT_EQ(CBiBody(GetSolidBiId(cut)).check(), 0);
  EXPECT_NEAR(Volume(cut), kX * kY * kZ - M_PI * r * r * kZ, 1e-12);
  // The four side faces are not touched by the cut: their ids live on in the result; the new
  // wall of the hole has an id of its own.
  const std::vector<uint64_t> after = FaceIds(cut);
  EXPECT_EQ(after.size(), 7u);
  int kept = 0;
  for (uint64_t id : before) kept += Has(after, id);
  EXPECT_GE(kept, 4);
  for (int i = 0; i < CBiBody(GetSolidBiId(block)).n_faces(); ++i) {
    const CBiFace f = CBiBody(GetSolidBiId(block)).face_n(i);
    CBiUnitVector n;
    double u0, u1, v0, v1;
    f.param_bounds(&u0, &u1, &v0, &v1);
    f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n);
    if (std::fabs(n.z) < 0.5) EXPECT_TRUE(Has(after, uint64_t(f.id()))) << "side face " << i;
  }
  EXPECT_EQ(GetSolidStatus(block), 0);
}

TEST_F(OcctBooleanTest, AFaceListStoredBeforeAReRunCutLoadsAfterItWithItsFaces) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {kX, kY, kZ}), "Block");
  const int32_t small = Add(Cylinder(0.02, 0.015, 0.004, -0.01, 0.03), "Small");
  const int32_t cut = BooleanSolids(kBoolOpSubtract, block, small);
  ASSERT_GT(cut, 0) << BiError();
  // A process keeps the faces of the cut block that came from the block.
  const std::vector<uint64_t> blockFaces = FaceIds(block);
  CSolidList chosen;
  chosen.ClearHighlightFlag();
  const CBiBody body(GetSolidBiId(cut));
  std::vector<uint64_t> stored;
  for (int i = 0; i < body.n_faces(); ++i)
    if (Has(blockFaces, uint64_t(body.face_n(i).id()))) {
      chosen.Add(cut, body.face_n(i).entity(), kSolidListFace, false);
      stored.push_back(uint64_t(body.face_n(i).id()));
    }
  ASSERT_GE(stored.size(), 4u);
  const std::vector<uint8_t> bytes = chosen.store_to_bytes(kSolidListFace, false);
  // The cut is edited with a wider tool: the result replaces the body of the same solid.
  const int32_t wide = Add(Cylinder(0.02, 0.015, 0.008, -0.01, 0.03), "Wide");
  SetEditSolid(true, cut);
  const CBiId oldBody = GetSolidBiId(cut);
  EXPECT_EQ(BooleanSolids(kBoolOpSubtract, block, wide), cut);
  ASSERT_NE(GetSolidBiId(cut), oldBody);
  EXPECT_EQ(CBiBody(GetSolidBiId(cut)).check(), 0);
  EXPECT_NEAR(Volume(cut), kX * kY * kZ - M_PI * 0.008 * 0.008 * kZ, 1e-12);
  EXPECT_EQ(+(GetSolidRecPtr(cut)->secondSource), wide);
  CSolidList loaded;
  loaded.ClearHighlightFlag();
  loaded.load_from_bytes(bytes.data(), bytes.size(), kSolidListFace, false);
  EXPECT_EQ(loaded.Count(kSolidListFace), int(stored.size()));
  for (loaded.ResetIterator(kSolidListFace);;) {
    int32_t solid = 0;
    SolidListItem item;
    if (!loaded.NextEntity(&solid, &item)) break;
    EXPECT_EQ(solid, cut);
    EXPECT_TRUE(Has(stored, uint64_t(CBiEntity(UBiEntity(item.tag)).id())));
    EXPECT_EQ(CBiEntity(UBiEntity(item.tag)).body_id(), GetSolidBiId(cut));
  }
}

TEST_F(OcctBooleanTest, ListedCylindersUniteIntoOneValidSolid) {
  // Three cylinders of radius r on a line, each overlapping the next by a lens: the union's
  // volume is three cylinders less two lenses (the circular segment formula, d = 1.5 r apart).
  const double r = 0.005, h = 0.01, d = 1.5 * r;
  std::vector<int32_t> cyl;
  for (int i = 0; i < 3; ++i) cyl.push_back(Add(Cylinder(i * d, 0, r, 0, h), "c"));
  for (int32_t s : cyl) GetSolidSelectList().AddBody(s, false);
  const int32_t u = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(u, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(u)).check(), 0);
  const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
  EXPECT_NEAR(Volume(u), (3 * M_PI * r * r - 2 * lens) * h, 1e-12);
  EXPECT_EQ(Name(u), "c+c+c");
}

}  // namespace
