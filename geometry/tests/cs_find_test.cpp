/*
 * Checks which CS the searches return for a matrix, a direction or a turning plane, and how the Z
 * axes of two CSs relate. The CSFind tests build CSs from matrices with known turns and compare
 * the returned number and the flags of CSMatchRec. TurningPlaneFromPoints is tested alone with
 * point lists, then through GetTurningPlaneNormal, where the points come from selected entities.
 * The last test follows the whole path, from selected points to the CS of the current operation.
 */
#include "geometry/cs_find.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "geometry/tests/cs_fixture.h"

#include <functional>

namespace {
using namespace cstest;

class CSFind : public CSTest {};

TEST_F(CSFind, ExactSearchPrefersTheCurrentCSWhenAsked) {
  LoadCSList();
  // A and B get the same matrix on work piece 1, so an exact search has two right answers and
  // preference decides. With B current, the flag true gives B and false gives A, the one made
  // first; naming B as the preferred CS gives B even with the flag false.
  const trMatrix m = Rot({0, 0, 1}, 20, {1, 2, 3});
  const int16_t a = NewCSFromMatrix(m, 1, "A");
  const int16_t b = NewCSFromMatrix(m, 1, "B");
  const int16_t other = NewCSFromMatrix(m, 2, "Other work piece");
  ASSERT_TRUE(SetCurCS(b, false));
  CSMatchRec r;
  EXPECT_EQ(FindCSForMatrix(r, m, 0, true, 1, 0).cs, b);
  EXPECT_EQ(FindCSForMatrix(r, m, 0, false, 1, 0).cs, a);
  EXPECT_EQ(FindCSForMatrix(r, m, b, false, 1, 0).cs, b);  // preferred first
  EXPECT_EQ(FindCSForMatrix(r, m, 0, false, 2, 0).cs, other);
  // The sum is 0 only if none of the three flags is set, which marks an exact match.
  EXPECT_EQ(r.planeMatch + r.reversed + r.turningMatch, 0);
  EXPECT_EQ(FindCSLikeCS(r, other, 0).cs, other);
}

TEST_F(CSFind, SamePlaneSearchByMode) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {0, 0, 5}), 1, "A");
  // A half turn about X reverses Z, so this plane faces down. It lies at height 7 and A at 5, so a
  // height in the table matches one of them at most.
  const int16_t flipped = NewCSFromMatrix(Rot({1, 0, 0}, 180, {3, 3, 7}), 1, "Under");
  // The plane flag tells which search ran last, not that it found something: at height 6 mode 2
  // ends with cs 0 and planeMatch 1. At height 7 mode 2 refuses the reversed plane and mode 3
  // accepts it. The origin's x and y play no part, so (9, 9, 5) lies on A's plane.
  struct Case {
    trMatrix m;
    int mode;
    int16_t cs;
    uint8_t reversed, plane;
  } cases[] = {
      {Rot({0, 0, 1}, 75, {9, 9, 5}), 0, 0, 0, 0},          // exact only
      {Rot({0, 0, 1}, 75, {9, 9, 5}), 2, a, 0, 1},          // same plane, other rotation
      {Rot({0, 0, 1}, 75, {9, 9, 6}), 2, 0, 0, 1},          // another height
      {Rot({0, 0, 1}, 75, {0, 0, 7}), 2, 0, 1, 1},          // only a reversed plane at 7
      {Rot({0, 0, 1}, 75, {0, 0, 7}), 3, flipped, 1, 1},
  };
  for (const Case& c : cases) {
    CSMatchRec r;
    FindCSForMatrix(r, c.m, 0, false, 1, c.mode);
    EXPECT_EQ(r.cs, c.cs) << c.mode;
    EXPECT_EQ(r.planeMatch, c.plane) << c.mode;
    if (c.cs != 0) {
      EXPECT_EQ(r.reversed, c.reversed) << c.mode;
    }
  }
}

TEST_F(CSFind, TurningCSsOfALatheWorkPiece) {
  // Index 0 is work piece 1. The flag is set before the load, so the CS list is built for a
  // spinning work piece.
  machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsLatheCS(1));
  std::vector<int16_t> list;
  GetLatheCSsOfWP(1, list);
  EXPECT_EQ(list, (std::vector<int16_t>{1}));
  // One lathe CS answers whatever the direction.
  const TPt3d along{1, 0, 0};
  EXPECT_EQ(FindTurningCS(1, false, &along), 1);
  EXPECT_EQ(FindTurningCS(2, false, &along), 0);  // work piece 2 does not spin

  trMatrix turned = Rot({0, 0, 1}, 90, {});
  // Combining the quarter turn with the matrix of CS 1 gives a second lathe CS whose Z points
  // another way. The Mill CS is made without that matrix and stays out of the list.
  ConcatMatrices(turned, *GetCSMatrix(1));
  const int16_t t = NewCSFromMatrix(turned, 1, "Turned");
  NewCSFromMatrix(Rot({0, 0, 1}, 10, {}), 1, "Mill");
  GetLatheCSsOfWP(1, list);
  ASSERT_EQ(list.size(), 2u);
  const TPt3d zt{turned.m[0][2], turned.m[1][2], turned.m[2][2]};
  const TPt3d back{-zt.x, -zt.y, -zt.z};
  EXPECT_EQ(FirstCSWithZAlong(list, back), t);  // either sense
  EXPECT_EQ(FindTurningCS(1, false, &zt), t);
  EXPECT_EQ(FindTurningCS(1, false, nullptr), list[0]);

  CSMatchRec r;
  // An exact match comes before the turning search, so mode 1 leaves turningMatch at 0 here.
  FindCSForMatrix(r, *GetCSMatrix(1), 0, false, 1, 1);
  EXPECT_EQ(r.cs, 1);
  EXPECT_EQ(r.turningMatch, 0);
  // A lathe matrix that no CS has exactly: mode 1 asks the turning search.
  trMatrix between = Rot({0, 0, 1}, 45, {});
  ConcatMatrices(between, *GetCSMatrix(1));
  FindCSForMatrix(r, between, 0, false, 1, 1);
  EXPECT_EQ(r.turningMatch, 1);
  EXPECT_EQ(r.planeMatch, 0);
  // At 45 degrees the Z axis is equally far from those of CS 1 and the turned CS, so either number
  // is accepted.
  EXPECT_TRUE(r.cs == 1 || r.cs == t);
  FindCSForMatrix(r, between, 0, false, 1, 2);
  EXPECT_EQ(r.turningMatch, 0);
  EXPECT_EQ(r.planeMatch, 1);
  EXPECT_EQ(r.cs, 0);
}

TEST_F(CSFind, ZAxisRelations) {
  LoadCSList();
  const int16_t up = NewCSFromMatrix(Rot({0, 0, 1}, 40, {1, 2, 3}), 1, "Up");
  const int16_t down = NewCSFromMatrix(Rot({1, 0, 0}, 180, {}), 1, "Down");
  const int16_t side = NewCSFromMatrix(Rot({1, 0, 0}, 90, {}), 1, "Side");
  // Starts true, so the false expected after the first call must have been written by it.
  bool rev = true;
  EXPECT_TRUE(CSZAxesParallel(1, up, &rev));
  EXPECT_FALSE(rev);
  EXPECT_TRUE(CSZAxesParallel(1, down, &rev));
  EXPECT_TRUE(rev);
  // Coinciding also asks for the same sense: the first CS is turned about Z and moved yet
  // coincides, while the second is parallel with Z reversed and does not.
  EXPECT_TRUE(CSZAxesCoincide(1, up));
  EXPECT_FALSE(CSZAxesCoincide(1, down));
  EXPECT_FALSE(CSZAxesParallel(1, side, nullptr));
  EXPECT_TRUE(CSZAxisPerpendicular(1, side));
  EXPECT_FALSE(CSZAxisPerpendicular(1, up));
}

TEST(TurningPlane, FromPoints) {
  const double saved = xAccuracy;
  xAccuracy = 0.0001;  // points closer than 0.02 count as one
  // The expected normals follow one rule: take the step (dx, dy) from the first point to the next
  // distinct one, or to the spindle axis if there is none, and turn it a quarter to (-dy, dx).
  // From (1, 1) to (1, 4) the step is (0, 3), giving (-1, 0). The place (3, 0) steps to the axis
  // by (-3, 0), giving (0, -1).
  struct Case {
    std::vector<TPt3d> pts;
    bool found;
    TPt3d normal;
  } cases[] = {
      {{}, false, {}},
      {{{0.01, 0.01, 5}}, false, {}},                       // on the spindle axis
      {{{0.01, 0, 1}, {0.01, 0, 9}}, false, {}},             // both on the axis, only Z differs
      {{{3, 0, 1}, {3, 0, 9}}, true, {0, -1, 0}},             // through the point and the axis
      {{{1, 1, 0}, {1.01, 1, 0}, {1, 4, 0}}, true, {-1, 0, 0}},  // the near point is skipped
  };
  for (const Case& c : cases) {
    TPt3d n{};
    ASSERT_EQ(TurningPlaneFromPoints(c.pts, n), c.found) << c.pts.size();
    if (!c.found) continue;
    EXPECT_NEAR(n.x, c.normal.x, 1e-12);
    EXPECT_NEAR(n.y, c.normal.y, 1e-12);
    EXPECT_EQ(n.z, 0);
  }
  xAccuracy = saved;
}

}  // namespace

// The turning plane read from the geometry selection, in the work piece's XY CS.
class TurningSelection : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  // Work piece 1 of a milling machine: its XY CS and CS 1 share the part's axes, so what a
  // CS-1 entity holds is what the search sees.
  static void LoadMillingPart() {
    LoadCSList();
    trMatrix id;
    GetIdentityMatrix(id);
    ASSERT_TRUE(SamePlane(*GetCSMatrix(1), id, nullptr));
  }
  // The selection list and the hook outlive a test, so both are put back before the base class
  // tears down.
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    TurningSelectionHooks::Get().processListClass = nullptr;
    CSTest::TearDown();
  }
  static GeoRef Point(double x, double y, double z, int16_t cs = 1) {
    return MakeGeoRef(geotest::AddPoint(geotest::MakePoint(x, y, z, cs)), kGeoPoint);
  }
  // The link fields stay empty even when joined is set, so the flag alone sets a free line apart
  // from a joined one in these tests.
  static GeoRef Line(TPt3d a, TPt3d b, uint8_t joined = 0) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    l.joined = joined;
    l.join1 = l.join2 = kNoGeoRef;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    l.cs = 1;
    l.attrSet = -1;
    return MakeGeoRef(geotest::AddLine(l), kGeoLine);
  }
  // A full circle, with start and end together at centre + r along x. Its axis comes from cs,
  // whose Z is the normal of the circle's plane.
  static GeoRef Circle(TPt3d centre, double r, int16_t cs) {
    trCircle c{};
    c.centre[0] = centre.x, c.centre[1] = centre.y, c.centre[2] = centre.z;
    c.start[0] = c.end[0] = centre.x + r;
    c.start[1] = c.end[1] = centre.y;
    c.start[2] = c.end[2] = centre.z;
    c.radius = r;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    c.cs = cs;
    c.attrSet = -1;
    return MakeGeoRef(geotest::AddCircle(c), kGeoCircle);
  }
  static void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) ASSERT_TRUE(GetGeoSelectList().Add(r, false));
  }
};

TEST_F(TurningSelection, NothingSelectedGivesNoPlane) {
  LoadMillingPart();
  Point(5, 0, 0);
  Circle({0, 0, 0}, 2, 1);
  TPt3d n{7, 7, 7};
  EXPECT_FALSE(GetTurningPlaneNormal(1, n));
  std::vector<TPt3d> pts;
  EXPECT_FALSE(SelectedPointsInWP(1, pts));
  EXPECT_TRUE(pts.empty());
}

TEST_F(TurningSelection, SelectedCircleGivesItsAxisBeforeAnyPoint) {
  LoadMillingPart();
  // Z of a CS turned a quarter about X lies along -Y.
  const int16_t side = NewCSFromMatrix(Rot({1, 0, 0}, 90, {4, 5, 6}), 1, "Side");
  ASSERT_NE(side, 0);
  const GeoRef p = Point(5, 0, 0), q = Point(0, 5, 0);
  const GeoRef c = Circle({1, 1, 0}, 3, side);
  Select({p, q, c});
  TPt3d n{};
  ASSERT_TRUE(GetTurningPlaneNormal(1, n));
  EXPECT_NEAR(n.x, 0, 1e-12);
  EXPECT_NEAR(n.y, -1, 1e-12);
  EXPECT_NEAR(n.z, 0, 1e-12);
  // Nothing but the circle's axis: points alone would give another plane.
  GetGeoSelectList().Remove(c, false);
  ASSERT_TRUE(GetTurningPlaneNormal(1, n));
  // The step from (5, 0) to (0, 5) is (-5, 5); its quarter turn is (-5, -5), and dividing by the
  // length 7.07 gives -0.707 twice.
  EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n.y, -std::sqrt(0.5), 1e-12);
  // A work piece without an XY CS sees nothing.
  EXPECT_FALSE(GetTurningPlaneNormal(40, n));
}

TEST_F(TurningSelection, PointsAndFreeLineEndsGiveTheirPlane) {
  LoadMillingPart();
  const double saved = xAccuracy;
  xAccuracy = 0.0001;
  // In this CS a point (x, y, z) lies at (x, -z, y) of the part, so (3, 0, -4) in the table is
  // seen as (3, 4, 0).
  const int16_t side = NewCSFromMatrix(Rot({1, 0, 0}, 90, {}), 1, "Side");
  const double h = std::sqrt(0.5);
  struct Case {
    const char* what;
    // Functions instead of references, so a row's entities are made when the row runs. Those of
    // earlier rows stay in the part, and clearing the selection keeps them out of the search.
    std::vector<std::function<GeoRef()>> make;  // selected in this order
    bool found;
    TPt3d normal;
  } cases[] = {
      {"two points on the plane x = y",
       {[] { return Point(1, 1, 0); }, [] { return Point(3, 3, 2); }}, true, {-h, h, 0}},
      {"a free line along Z: the plane through it and the spindle",
       {[] { return Line({2, 0, 0}, {2, 0, 5}); }}, true, {0, -1, 0}},
      {"points come before line ends whatever the selection order",
       {[] { return Line({0, 5, 0}, {0, -5, 0}); }, [] { return Point(5, 0, 0); }}, true,
       {-h, -h, 0}},
      {"a line joined to points adds nothing",
       {[] { return Point(0, 3, 0); }, [] { return Line({4, 0, 0}, {4, 4, 0}, 1); }}, true,
       {1, 0, 0}},
      {"points in another CS are seen in the XY CS",
       {[side] { return Point(3, 0, 0, side); }, [side] { return Point(3, 0, -4, side); }}, true,
       {-1, 0, 0}},
      {"a point on the spindle axis", {[] { return Point(0.001, 0.001, 8); }}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    for (const auto& make : c.make) Select({make()});
    TPt3d n{};
    ASSERT_EQ(GetTurningPlaneNormal(1, n), c.found);
    if (!c.found) continue;
    EXPECT_NEAR(n.x, c.normal.x, 1e-12);
    EXPECT_NEAR(n.y, c.normal.y, 1e-12);
    EXPECT_EQ(n.z, 0);
  }
  xAccuracy = saved;
}

TEST_F(TurningSelection, TurningOperationTakesTheCSOfTheSelectedPlane) {
  machine.lathe[0] = true;
  LoadCSList();
  trMatrix turned = Rot({0, 0, 1}, 90, {});
  ConcatMatrices(turned, *GetCSMatrix(1));
  const int16_t t = NewCSFromMatrix(turned, 1, "Turned");
  ASSERT_TRUE(IsLatheCS(t));
  // Points on the plane x = 0 : normal along X, the Z axis of the turned CS.
  const TPt3d zt{turned.m[0][2], turned.m[1][2], turned.m[2][2]};
  ASSERT_NEAR(std::fabs(zt.x), 1, 1e-9);
  // CS 1 of a lathe work piece is turned: give the points in part axes and store them in CS 1.
  const int16_t xy = WPStdCS(1, kStdXY);
  // Both points have x = 0, so the step is (0, 5) and the normal (-1, 0, 0), along the turned CS's
  // Z.
  TPt3d a{0, 4, 0}, b{0, 9, 3};
  TransformPosCS(a, xy, 1, true);
  TransformPosCS(b, xy, 1, true);
  Select({Point(a.x, a.y, a.z), Point(b.x, b.y, b.z)});
  // Starts from CS 1 so that a change shows. The class hook decides: with 3 the operation keeps
  // its CS although the selection fits, with 7 both the operation and the path take the turned CS.
  SetCurOpCS(1);
  TurningSelectionHooks::Get().processListClass = [] { return int16_t(3); };  // milling
  SetOpCSFromSelectionForTurning();
  EXPECT_EQ(GetCurOpCS(), 1);
  TurningSelectionHooks::Get().processListClass = [] { return int16_t(7); };  // lathe rough
  SetOpCSFromSelectionForTurning();
  EXPECT_EQ(GetCurOpCS(), uint16_t(t));
  EXPECT_EQ(GetCurPathCS(), uint16_t(t));
}
