// Face selection by rule on an OpenCASCADE block with a pocket whose floor edges are rounded.
// Oracle: the faces told apart by their boxes, as the pocket was made (walls standing in the
// pocket's outline from its floor to the top, the floor at its depth, the rounds along its
// floor edges), and the body valid by BRepCheck_Analyzer (the body check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "document/defaults/dlog_records.h"
#include "solids/selection/face_rules.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_context_menus.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double mm = 0.001;
// Block 40 x 30 x 20; pocket 20 x 10 from x 10, y 10, floor at z 10; rounds of 2 at its floor.
constexpr double W = 40 * mm, D = 30 * mm, H = 20 * mm;
constexpr double X0 = 10 * mm, X1 = 30 * mm, Y0 = 10 * mm, Y1 = 20 * mm, Z0 = 10 * mm, R = 2 * mm;
constexpr double kTol = 1e-7;

enum class Kind { PocketWall, PocketFloor, FloorRound, Other };

Kind KindOf(const CBiFace& f) {
  const CBiBBox b = f.precise_bbox();
  const bool inPocket = b.minpnt.x > X0 - kTol && b.maxpnt.x < X1 + kTol && b.minpnt.y > Y0 - kTol &&
                        b.maxpnt.y < Y1 + kTol;
  if (!inPocket) return Kind::Other;
  if (b.maxpnt.z - b.minpnt.z < kTol && std::fabs(b.minpnt.z - Z0) < kTol) return Kind::PocketFloor;
  if (std::fabs(b.maxpnt.z - H) < kTol && std::fabs(b.minpnt.z - (Z0 + R)) < 1e-6) return Kind::PocketWall;
  if (std::fabs(b.minpnt.z - Z0) < kTol && std::fabs(b.maxpnt.z - (Z0 + R)) < 1e-6) return Kind::FloorRound;
  return Kind::Other;
}

class FaceRulesOcct : public solidtest::SolidTableTest {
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
    savedAngle_ = GetSelectionDefs();
    StoreSelectionDefs(10);
    GetSolidSelectList().ClearQuiet();
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SetFacePickMode(0, true);
    GetSolidSelectList().ClearQuiet();
    StoreSelectionDefs(savedAngle_);
    SolidTableTest::TearDown();
    bi::InstallTestKit();  // the other tests of this program run on the test kit
  }
  static CBiId PocketedBlock() {
    const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
    const CBiId tool = BiPrimitiveBlock({X0, Y0, Z0}, {X1, Y1, H + 5 * mm});
    const CBiId pocket = BiBoolean(block, tool, kBiSubtraction);
    if (!pocket) return CBiId();
    int picked = 0;
    for (CBiEdge e = CBiBody(pocket).first_topology().first_edge(); e.is(); e = e.next()) {
      const CBiBBox b = e.precise_bbox();
      if (std::fabs(b.minpnt.z - Z0) < kTol && std::fabs(b.maxpnt.z - Z0) < kTol) e.select(), ++picked;
    }
    EXPECT_EQ(picked, 4);
    return BiRound(pocket, R);
  }
  std::vector<Kind> Listed(int32_t s) {
    std::vector<Kind> out;
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next())
      if (GetSolidSelectList().Contains(s, f.entity())) out.push_back(KindOf(f));
    return out;
  }
  static int CountOf(const std::vector<Kind>& v, Kind k) { return int(std::count(v.begin(), v.end(), k)); }
  double savedAngle_ = 10;
  bool started_ = false;
};

TEST_F(FaceRulesOcct, WallsFromAPocketWallAndTheFloorWithItsRoundsFromTheFloor) {
  const CBiId body = PocketedBlock();
  ASSERT_NE(body, 0u) << BiError();
  ASSERT_EQ(CBiBody(body).check(), 0);  // BRepCheck_Analyzer finds the body valid
  SolidRec rec;
  rec.bodyId = uint64_t(body);
  rec.cs = 1;
  const int32_t s = AddSolidToList(rec, "pocketed");
  ASSERT_GT(s, 0);
  CBiFace wall, floor;
  int walls = 0, rounds = 0;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    const Kind k = KindOf(f);
    if (k == Kind::PocketWall) wall = f, ++walls;
    if (k == Kind::PocketFloor) floor = f;
    if (k == Kind::FloorRound) ++rounds;
  }
  ASSERT_EQ(walls, 4);
  ASSERT_EQ(rounds, 4);
  ASSERT_TRUE(floor.is());

  SetFacePickMode(5, true);
  SelectFacesByRule(s, wall.entity(), false);
  std::vector<Kind> got = Listed(s);
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(CountOf(got, Kind::PocketWall), 4);

  GetSolidSelectList().ClearQuiet();
  SetFacePickMode(7, true);
  SelectFacesByRule(s, floor.entity(), false);
  got = Listed(s);
  EXPECT_EQ(got.size(), 5u);
  EXPECT_EQ(CountOf(got, Kind::PocketFloor), 1);
  EXPECT_EQ(CountOf(got, Kind::FloorRound), 4);

  // The rounds meet the floor and the walls tangentially: mode 1 from the floor takes the floor,
  // the rounds and, through them, the walls; the sharp edges at the top stop it.
  GetSolidSelectList().ClearQuiet();
  SetFacePickMode(1, true);
  SelectFacesByRule(s, floor.entity(), false);
  got = Listed(s);
  EXPECT_EQ(got.size(), 9u);
  EXPECT_EQ(CountOf(got, Kind::PocketWall), 4);
  EXPECT_EQ(CountOf(got, Kind::FloorRound), 4);

  // Mode 2 from the floor climbs the rounds and the walls and stops at the top, which nothing
  // rises above; mode 3 from the top falls down the pocket's walls and rounds and the block's
  // outer walls, and stops at the floor and the bottom, below which nothing falls.
  CBiFace top;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.minpnt.z > H - kTol) top = f;
  }
  ASSERT_TRUE(top.is());
  GetSolidSelectList().ClearQuiet();
  SetFacePickMode(2, true);
  SelectFacesByRule(s, floor.entity(), false);
  got = Listed(s);
  EXPECT_EQ(got.size(), 9u);
  EXPECT_EQ(CountOf(got, Kind::PocketWall), 4);
  EXPECT_EQ(CountOf(got, Kind::FloorRound), 4);
  EXPECT_EQ(CountOf(got, Kind::PocketFloor), 1);
  GetSolidSelectList().ClearQuiet();
  SetFacePickMode(3, true);
  SelectFacesByRule(s, top.entity(), false);
  got = Listed(s);
  EXPECT_EQ(got.size(), 13u);  // the top, 4 pocket walls, 4 rounds, 4 outer walls
  EXPECT_EQ(CountOf(got, Kind::PocketWall), 4);
  EXPECT_EQ(CountOf(got, Kind::FloorRound), 4);
  EXPECT_EQ(CountOf(got, Kind::PocketFloor), 0);

  // Mode 8 from a round: the four rounds of one radius, nothing else.
  CBiFace round;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is() && !round.is(); f = f.next())
    if (KindOf(f) == Kind::FloorRound) round = f;
  GetSolidSelectList().ClearQuiet();
  SetFacePickMode(8, true);
  SelectFacesByRule(s, round.entity(), false);
  got = Listed(s);
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(CountOf(got, Kind::FloorRound), 4);
}

// A stepped pocket: a shelf 5 deep over x 5..35, y 5..25, and in it a pocket down to z 10 over
// x 10..30, y 10..20. Upward from the deep floor: its walls, the shelf at their top (a wall rises
// above it) and the shelf's walls; not the block's top, above which nothing rises.
TEST_F(FaceRulesOcct, UpwardFromAPocketFloorClimbsOntoTheShelfThatHasAWallAboveIt) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  const CBiId shelf = BiBoolean(block, BiPrimitiveBlock({5 * mm, 5 * mm, 15 * mm}, {35 * mm, 25 * mm, H + 5 * mm}),
                                kBiSubtraction);
  ASSERT_NE(shelf, 0u) << BiError();
  const CBiId body = BiBoolean(shelf, BiPrimitiveBlock({X0, Y0, Z0}, {X1, Y1, H + 5 * mm}), kBiSubtraction);
  ASSERT_NE(body, 0u) << BiError();
  ASSERT_EQ(CBiBody(body).check(), 0);
  SolidRec rec;
  rec.bodyId = uint64_t(body);
  rec.cs = 1;
  const int32_t s = AddSolidToList(rec, "stepped");
  ASSERT_GT(s, 0);
  // Faces by their z range (mm): the deep floor 10..10, deep walls 10..15, the shelf 15..15,
  // shelf walls 15..20; everything else is the block's outside or its top.
  auto rangeOf = [](const CBiFace& f) {
    const CBiBBox b = f.precise_bbox();
    return std::to_string(int(std::lround(b.minpnt.z / mm))) + ".." + std::to_string(int(std::lround(b.maxpnt.z / mm)));
  };
  CBiFace seed;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next())
    if (rangeOf(f) == "10..10") seed = f;
  ASSERT_TRUE(seed.is());
  SetFacePickMode(2, true);
  SelectFacesByRule(s, seed.entity(), false);
  std::map<std::string, int> got;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next())
    if (GetSolidSelectList().Contains(s, f.entity())) ++got[rangeOf(f)];
  EXPECT_EQ(got, (std::map<std::string, int>{{"10..10", 1}, {"10..15", 4}, {"15..15", 1}, {"15..20", 4}}));
}

TEST_F(FaceRulesOcct, TangentSpreadOverABoxWithRoundedVerticalEdgesStopsAtTheSharpEdges) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {W, D, H});
  for (CBiEdge e = CBiBody(block).first_topology().first_edge(); e.is(); e = e.next()) {
    const CBiBBox b = e.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > H / 2) e.select();
  }
  const CBiId body = BiRound(block, 5 * mm);
  ASSERT_NE(body, 0u) << BiError();
  ASSERT_EQ(CBiBody(body).check(), 0);
  SolidRec rec;
  rec.bodyId = uint64_t(body);
  rec.cs = 1;
  const int32_t s = AddSolidToList(rec, "rounded");
  ASSERT_GT(s, 0);
  CBiFace side;
  int faces = 0;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next(), ++faces) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.x - b.minpnt.x < kTol && b.minpnt.x > W / 2) side = f;  // the +x side
  }
  ASSERT_EQ(faces, 10);
  ASSERT_TRUE(side.is());
  SetFacePickMode(1, true);
  SelectFacesByRule(s, side.entity(), false);
  // The four sides and the four rounds; the top and the bottom meet them at sharp edges.
  int listed = 0;
  for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next()) {
    if (!GetSolidSelectList().Contains(s, f.entity())) continue;
    ++listed;
    const CBiBBox b = f.precise_bbox();
    EXPECT_NEAR(b.minpnt.z, 0, kTol);
    EXPECT_NEAR(b.maxpnt.z, H, kTol);
  }
  EXPECT_EQ(listed, 8);
}

}  // namespace
