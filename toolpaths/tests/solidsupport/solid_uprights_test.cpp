// Whether solids stand upright for Z levels, and whether a process's stock allows them, on the
// test kit's solids. Oracles: the solids' construction (which faces are walls, undersides, tops
// at which height) and the CS matrices the test builds.
#include "toolpaths/solidsupport/solid_uprights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "toolpaths/tests/solidsupport/held_shapes.h"
#include "solids/tests/table/table_fixture.h"

namespace {

constexpr double in = 0.0254;

using heldtest::AddBody;

// Two blocks of one body: 1 high and 3 high, side by side.
CBiId TwoHeights() {
  bi::MeshBodySpec a = bi::MeshBlock({0, 0, 0}, {in, in, in});
  const bi::MeshBodySpec b = bi::MeshBlock({2 * in, 0, 0}, {3 * in, in, 3 * in});
  const int points = int(a.points.size()), faces = int(a.faces.size());
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  for (auto t : b.triangles) {
    for (int& p : t) p += points;
    a.triangles.push_back(t);
  }
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  for (int f : b.triangleFace) a.triangleFace.push_back(f + faces);
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return bi::MakeMeshBody(a);
}

trMatrix RotationAboutX(double degrees) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  trMatrix m;
  m.m[1][1] = c, m.m[1][2] = -s, m.m[2][1] = s, m.m[2][2] = c;
  ClassifyMatrix(m);
  return m;
}

class Uprights : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    InitProcessList();
    savedCS_ = GetCurOpCS();
    SetCurOpCS(1);
  }
  void TearDown() override {
    DisposeProcessList();
    DisposeProcessGroups();
    bi::SetTestKitFacetBlocks(false);
    SetCurOpCS(savedCS_);
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  // A process of the kind with the depth band [b, a] (the record's doubles at 386 and 394).
  static int16_t Process(int16_t n, int32_t kind, double a, double b) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(kind);
    std::memcpy(info.bytes + 394, &a, 8);
    std::memcpy(info.bytes + 386, &b, 8);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);
    return n;
  }
  uint16_t savedCS_ = 0;
};

TEST_F(Uprights, FacesAcrossTheBandMustBeWallsUndersidesOrTheTop) {
  const int32_t block = AddBody(BiPrimitiveBlock({0, 0, 0}, {in, in, 3 * in}), 0);
  const int32_t steps = AddBody(TwoHeights(), 0);
  const int32_t cap = AddBody(bi::MakeMeshBody(bi::MeshSphereCap({0, 0, 0}, in, 0, 6, 12)), 0);
  bi::SetTestKitFacetBlocks(true);
  const int32_t faceted = AddBody(BiPrimitiveBlock({0, 0, 0}, {in, in, in}), 0);
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(faceted));
  struct Case {
    int32_t solid;
    double a, b;
    bool upright;
  } cases[] = {
      {block, 2, 1, true},      // only the walls span the band
      {block, 5, -5, true},     // the top lies at the body's top; the bottom is an underside
      {steps, 5, -5, false},    // the lower block's top is flat below the body's top
      {steps, 0.5, 0.2, true},  // that top lies above the band: not asked
      {cap, 5, -5, false},      // the dome is no wall, underside or top
      {cap, -0.5, -1, true},    // nothing spans a band below the body
      {faceted, 5, -5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolidStandsUpright(c.solid, 1, c.a, c.b), c.upright) << c.solid << " [" << c.b << ", " << c.a << "]";
  // Through a process record's band.
  const int16_t p = Process(1, 2, 5, -5);
  EXPECT_TRUE(SolidsStandUpright({block}, p, 1));
  EXPECT_FALSE(SolidsStandUpright({block, steps}, p, 1));
  EXPECT_TRUE(SolidsStandUpright({}, p, 1));
}

TEST_F(Uprights, StockBoxesAllowZLevelsOnlyAlongTheirAxes) {
  const int16_t pocket = Process(1, 2, 0, 0), surface = Process(2, 4, 0, 0);
  const int32_t wp = GetCSWorkpiece(1);
  const int16_t tilted = NewCSFromMatrix(RotationAboutX(45), wp, "tilted");
  const int16_t turned = NewCSFromMatrix(RotationAboutX(90), wp, "turned");
  const int16_t slight = NewCSFromMatrix(RotationAboutX(0.01), wp, "slight");
  ASSERT_GT(tilted, 0);
  EXPECT_TRUE(StockAllowsZLevels(pocket, 1));
  EXPECT_FALSE(StockAllowsZLevels(pocket, tilted));
  EXPECT_TRUE(StockAllowsZLevels(pocket, turned)) << "Z along the base Y";
  EXPECT_FALSE(StockAllowsZLevels(pocket, slight));
  EXPECT_FALSE(StockAllowsZLevels(surface, 1)) << "a surface process";
  EXPECT_TRUE(IsContourOrPocket(pocket));
  EXPECT_FALSE(IsContourOrPocket(surface));
  // A stock solid decides by its faces: the two-height body is no upright stock.
  AddBody(TwoHeights(), 1);
  const int16_t band = Process(3, 1, 5, -5);
  EXPECT_FALSE(StockAllowsZLevels(band, 1));
  EXPECT_FALSE(FixturesStandUpright(surface, 1));
  EXPECT_TRUE(PartsStandUpright(band, 1)) << "no part solids";
}

}  // namespace
