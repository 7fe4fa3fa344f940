// Face selection by rule on test-kit blocks. Oracle: the six faces of an axis-aligned block named
// by their outward normals, and which of them each rule takes, worked out by hand from the block's
// shape (a top is a floor, the sides are walls, the bottom is neither).
#include "solids/selection/face_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "document/defaults/dlog_records.h"
#include "geometry/coord_systems.h"
#include "services/plugin_registries.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/solid_context_menus.h"

namespace {

// Outward normals of a block's faces: "+x", "-x", "+y", "-y", "+z", "-z".
using Names = std::set<std::string>;

struct HolesCall {
  int calls = 0;
  int32_t solid = 0;
  uint64_t face = 0;
  int32_t select = -1, redraw = -1;
} gHoles;

void RecordHoles(int32_t solid, uint64_t face, int32_t select, int32_t redraw) {
  ++gHoles.calls;
  gHoles = {gHoles.calls, solid, face, select, redraw};
}

class FaceRules : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    savedAngle_ = GetSelectionDefs();
    StoreSelectionDefs(10);
    GetSolidSelectList().ClearQuiet();
    block_ = AddBlock("block");
    ASSERT_GT(block_, 0);
    gHoles = HolesCall{};
  }
  void TearDown() override {
    qv_RemoveNamedCallback(kSelFaceHolesCallback);
    SetFacePickMode(0, true);
    GetSolidSelectList().ClearQuiet();
    StoreSelectionDefs(savedAngle_);
    solidtest::SolidTableTest::TearDown();
  }
  // The face of solid s whose normal (in the solid's own CS) is the named axis direction.
  static CBiFace Face(int32_t s, const std::string& name) {
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next())
      if (NameOf(f) == name) return f;
    ADD_FAILURE() << "no face " << name;
    return CBiFace();
  }
  static std::string NameOf(const CBiFace& f) {
    double u0, u1, v0, v1;
    f.param_bounds(&u0, &u1, &v0, &v1);
    CBiUnitVector n;
    f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n);
    const double c[3] = {n.x, n.y, n.z};
    for (int k = 0; k < 3; ++k)
      if (std::fabs(c[k]) > 0.5) return std::string(c[k] > 0 ? "+" : "-") + char('x' + k);
    return "?";
  }
  // The faces of s in the solid selection list, by name.
  static Names Listed(int32_t s) {
    Names out;
    for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next())
      if (GetSolidSelectList().Contains(s, f.entity())) out.insert(NameOf(f));
    return out;
  }
  void Pick(int32_t mode, bool select, const std::string& seed, int32_t s = 0) {
    SetFacePickMode(mode, select);
    SelectFacesByRule(s ? s : block_, Face(s ? s : block_, seed).entity(), false);
  }
  double savedAngle_ = 10;
  int32_t block_ = 0;
};

TEST_F(FaceRules, EachModeSpreadsFromItsSeedOverTheFacesItsRuleTakes) {
  struct Case {
    int32_t mode;
    const char* seed;
    Names expected;
  } cases[] = {
      {1, "+x", {"+x"}},                             // every edge of a block is sharp
      {2, "-z", {"-z", "+x", "-x", "+y", "-y"}},     // the sides rise from the bottom; the top is level and nothing rises above it
      {2, "+z", {"+z"}},                             // nothing rises from the top
      {3, "+z", {"+z", "+x", "-x", "+y", "-y"}},
      {3, "-z", {"-z"}},
      {4, "+x", {"+x", "+z"}},                       // the top is the one floor
      {4, "-z", {"-z"}},                             // the seed always goes; its neighbours are walls
      {5, "+x", {"+x", "-x", "+y", "-y"}},
      {5, "+z", {"+z", "+x", "-x", "+y", "-y"}},
      {6, "+x", {"+x", "-z"}},                       // the underside is neither floor nor wall
      {7, "+x", {"+x"}},                             // the underside has walls next to it but no floor
      {8, "+x", {"+x"}},                             // no face of a block is a blend
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " from " + c.seed);
    GetSolidSelectList().ClearQuiet();
    Pick(c.mode, true, c.seed);
    EXPECT_EQ(Listed(block_), c.expected);
  }
}

TEST_F(FaceRules, ModeZeroChangesNothingAndTheSelectionListKeepsWhatItHad) {
  GetSolidSelectList().Add(block_, Face(block_, "-y").entity(), kSolidListFace, false);
  Pick(0, true, "+x");
  EXPECT_EQ(Listed(block_), Names{"-y"});
  Pick(0, false, "-y");
  EXPECT_EQ(Listed(block_), Names{"-y"});
}

TEST_F(FaceRules, WithTheSelectFlagClearEveryFaceReachedLeavesTheSelectionTheSeedIncluded) {
  for (CBiFace f = CBiBody(GetSolidBiId(block_)).first_topology().first_face(); f.is(); f = f.next())
    GetSolidSelectList().Add(block_, f.entity(), kSolidListFace, false);
  ASSERT_EQ(Listed(block_).size(), 6u);
  Pick(5, false, "+y");
  EXPECT_EQ(Listed(block_), (Names{"+z", "-z"}));
  // A face already out of the list stays out; nothing else is touched.
  Pick(4, false, "+x");
  EXPECT_EQ(Listed(block_), Names{"-z"});
}

TEST_F(FaceRules, AddingKeepsFacesAlreadyListedOnceAndTheirValues) {
  GetSolidSelectList().AddWithValue(block_, Face(block_, "-x").entity(), kSolidListFace, 7, false);
  Pick(5, true, "+x");
  EXPECT_EQ(Listed(block_), (Names{"+x", "-x", "+y", "-y"}));
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 4);
  EXPECT_EQ(GetSolidSelectList().GetValue(block_, Face(block_, "-x").entity()), 7);
}

// The block's CS turned 5 degrees about X against the current CS: its +-y sides lean by 5
// degrees, its +-x sides stay square to the current Z.
TEST_F(FaceRules, TheAngleSettingDecidesWhetherALeaningSideIsAWall) {
  const double a = 5 * 3.14159265358979323846 / 180;
  trMatrix m;
  RotationMatrix(m, {1, 0, 0}, std::sin(a), std::cos(a));
  const int16_t leaning = NewCSFromMatrix(m, GetCSWorkpiece(GetCurCS()), "leaning");
  ASSERT_GT(leaning, 0);
  const int32_t s = AddBlock("leaning", leaning);
  ASSERT_GT(s, 0);
  struct Case {
    double degrees;
    Names expected;
  } cases[] = {
      {0, {"+x"}},  // only faces exactly square to Z: the leaning sides block the way
      {4.9, {"+x"}},
      {5.1, {"+x", "-x", "+y", "-y"}},
      {10, {"+x", "-x", "+y", "-y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    StoreSelectionDefs(c.degrees);
    EXPECT_DOUBLE_EQ(GetFaceSelectAngle(), c.degrees);
    GetSolidSelectList().ClearQuiet();
    Pick(5, true, "+x", s);
    EXPECT_EQ(Listed(s), c.expected);
  }
  // The leaning top is a floor only when the angle takes in its 5 degrees.
  StoreSelectionDefs(4.9);
  GetSolidSelectList().ClearQuiet();
  Pick(4, true, "+x", s);
  EXPECT_EQ(Listed(s), Names{"+x"});
  StoreSelectionDefs(5.1);
  Pick(4, true, "+x", s);
  EXPECT_EQ(Listed(s), (Names{"+x", "+z"}));
}

TEST_F(FaceRules, ModeNineHandsTheSeedToTheHolePlugInAndSelectsTheSeedAloneWithoutOne) {
  const CBiFace seed = Face(block_, "+z");
  Pick(9, true, "+z");
  EXPECT_EQ(Listed(block_), Names{"+z"});
  EXPECT_EQ(gHoles.calls, 0);

  ASSERT_EQ(qv_AddNamedCallback(kSelFaceHolesCallback, reinterpret_cast<NamedCallbackProc>(&RecordHoles)), 0);
  GetSolidSelectList().ClearQuiet();
  Pick(9, false, "+z");
  EXPECT_EQ(gHoles.calls, 1);
  EXPECT_EQ(gHoles.solid, block_);
  EXPECT_EQ(gHoles.face, uint64_t(seed.id()));
  EXPECT_EQ(gHoles.select, 0);
  EXPECT_EQ(gHoles.redraw, 0);
  EXPECT_TRUE(Listed(block_).empty());  // no spreading of our own
  SetFacePickMode(9, true);
  SelectFacesByRule(block_, seed.entity(), true);
  EXPECT_EQ(gHoles.calls, 2);
  EXPECT_EQ(gHoles.select, 1);
  EXPECT_EQ(gHoles.redraw, 1);
  EXPECT_EQ(Listed(block_), Names{"+z"});
}

TEST_F(FaceRules, APickOutsideALiveSolidsBodyChangesNothing) {
  const int32_t other = AddBlock("other");
  ASSERT_GT(other, 0);
  SetFacePickMode(5, true);
  // A face of another solid's body, an edge instead of a face, no face at all.
  SelectFacesByRule(block_, Face(other, "+x").entity(), false);
  SelectFacesByRule(block_, Face(block_, "+x").edge_n(0).entity(), false);
  SelectFacesByRule(block_, 0, false);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  // A solid that is no longer live.
  SetSolidStatus(other, 3);
  ASSERT_FALSE(IsSolidLive(other));
  SelectFacesByRule(other, Face(other, "+x").entity(), false);
  SelectFacesByRule(999, Face(block_, "+x").entity(), false);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
}

TEST_F(FaceRules, TheWallsAtListedEdgesAreAddedOrRemoved) {
  // The edge between the top and the +x side, and the one between the +x and +y sides.
  auto edgeOf = [&](const std::string& a, const std::string& b) {
    const CBiFace f = Face(block_, a), g = Face(block_, b);
    for (int i = 0; i < f.n_edges(); ++i) {
      const CBiEdge e = f.edge_n(i);
      if (e.face_n(0).entity() == g.entity() || e.face_n(1).entity() == g.entity()) return e;
    }
    ADD_FAILURE() << "no edge " << a << b;
    return CBiEdge();
  };
  CSolidList& list = GetSolidSelectList();
  list.Add(block_, edgeOf("+z", "+x").entity(), kSolidListEdge, false);
  list.Add(block_, edgeOf("+x", "+y").entity(), kSolidListEdge, false);
  SetFacePickMode(0, true);
  SelectWallFacesOfListedEdges(false);
  EXPECT_EQ(Listed(block_), (Names{"+x", "+y"}));
  EXPECT_EQ(list.Count(kSolidListEdge), 2);
  SetFacePickMode(0, false);
  SelectWallFacesAtEdge(block_, edgeOf("+x", "+y").entity(), false);
  EXPECT_TRUE(Listed(block_).empty());
  EXPECT_EQ(list.Count(kSolidListEdge), 2);
}

TEST_F(FaceRules, FloorAndWallAnswersOfABlockFollowTheAxisAndTheLimit) {
  const CBiId block = GetSolidBiId(block_);
  struct Case {
    CBiUnitVector axis;
    double cosLimit, sinLimit;
    const char* floor;  // the one floor, "" for none
    int walls;
  } cases[] = {
      {CBiUnitVector(0, 0, 1), 1, 0, "+z", 4},
      {CBiUnitVector(-1, 0, 0), 1, 0, "-x", 4},
      // 30 degrees off Z towards Y: within 10 degrees only the +-x sides stay square to it and
      // nothing is a floor; within 40 degrees the top is a floor and all four sides are walls.
      {CBiUnitVector(0, std::sin(0.5236), std::cos(0.5236)), std::cos(0.1745), std::sin(0.1745), "", 2},
      {CBiUnitVector(0, std::sin(0.5236), std::cos(0.5236)), std::cos(0.698), std::sin(0.698), "+z", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("floor ") + c.floor);
    std::string floor;
    int walls = 0;
    for (CBiFace f = CBiBody(block).first_topology().first_face(); f.is(); f = f.next()) {
      if (f.IsFloor(32, c.cosLimit, c.axis)) floor += NameOf(f);
      walls += f.IsWall(32, c.sinLimit, c.axis) ? 1 : 0;
    }
    EXPECT_EQ(floor, c.floor);
    EXPECT_EQ(walls, c.walls);
  }
  // A face that is not there, and no samples, are errors.
  EXPECT_FALSE(CBiFace().IsFloor(32, 0, CBiUnitVector(0, 0, 1)));
  EXPECT_NE(BiError(), 0);
  EXPECT_FALSE(Face(block_, "+x").IsWall(0, 1, CBiUnitVector(0, 0, 1)));
  EXPECT_NE(BiError(), 0);
}

}  // namespace
