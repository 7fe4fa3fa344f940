// Lofts through selected profiles with the OpenCASCADE module: the split points of profile
// paths, the choice of split kind and the spans, then the body and sheet lofts as commands of
// the part. Oracles: volumes and areas in closed form (prisms of unit squares), OpenCASCADE's
// own body check, and the solid table and undo history compared byte for byte.
#include "solids/operations/loft_ops.h"
#include "solids/tests/operations/profile_ops_fixture.h"

namespace {

using Ints = std::vector<int32_t>;
using profiletest::MassOf;
using profiletest::Table;
using Lofts = profiletest::ProfileOpsTest;

// ---- Split points, kinds and spans --------------------------------------------------------

TEST_F(Lofts, SplitPointsAreTheJointsOfTheSourceCurvesWithTheirCornersAndSelectedPoints) {
  // A square of six lines (two sides in halves): six joints, four corners; the points selected
  // at two corners and a mid-side point are the point splits.
  std::vector<GeoRef> pts;
  Select(Square(0, &pts, true));
  Select({pts[2], pts[0], pts[4]});
  ASSERT_EQ(Collect(), 1);
  const ProfileSplitLists l = Lists(0);
  EXPECT_EQ(l.joints.size(), 6u);
  EXPECT_EQ(l.corners.size(), 4u);
  EXPECT_EQ(l.points.size(), 3u);
  for (const Ints* list : {&l.corners, &l.points})
    for (int32_t i : *list) EXPECT_NE(std::find(l.joints.begin(), l.joints.end(), i), l.joints.end());
  // The corners are where the side changes direction: the elements starting at the four
  // corners of the square, never at the two mid-side points.
  for (int32_t i : l.corners) {
    CFeature f;
    ASSERT_TRUE(paths_[0].get(i, f));
    const TPt3d s = f.start();
    EXPECT_TRUE((s.x == 0 || s.x == 1) && (s.y == 0 || s.y == 1)) << s.x << "," << s.y;
  }
  EXPECT_TRUE(std::is_sorted(l.joints.begin(), l.joints.end()));

  // An element that lost its source takes the one before it and is tested all the same: it
  // starts where that curve ends, so it stays a joint (and a corner where it was one).
  for (int32_t i : {3, 0}) {
    CFeature f;
    ASSERT_TRUE(paths_[0].get(i, f));
    *f.ref() = kNoGeoRef;
    paths_[0].put(i, f);
  }
  const ProfileSplitLists lost = Lists(0);
  EXPECT_EQ(lost.joints, l.joints);
  EXPECT_EQ(lost.corners, l.corners);
}

TEST_F(Lofts, EndPointsOfLinesArcsCirclesAndCurvesAreTheirJoinsOrOnePointOfACircle) {
  const GeoRef a = Point({2, 0, 0}), b = Point({0, 2, 0}), far = Point({5, 5, 1});
  const GeoRef line = Line(a, far);
  const GeoRef arc = Arc(a, b, {0, 0, 0}, 1);
  const GeoRef free = Circle({1, 1, 0}, 2, 1);
  const GeoRef pinned = Circle({-4, 0, 0}, 1, 1);
  const GeoRef seam = Point({-3, 0, 0});
  SetGeoConnect(pinned, seam, 1);  // a point on it, the circle itself not joined
  struct Case {
    const char* what;
    GeoRef entity;
    TPt3d start, end;
  };
  const TPt3d unset{-7, -7, -7};
  for (const Case& c : {Case{"line", line, {2, 0, 0}, {5, 5, 1}},
                        Case{"arc", arc, {2, 0, 0}, {0, 2, 0}},
                        Case{"free circle: on its y axis", free, {1, 3, 0}, {1, 3, 0}},
                        Case{"circle with a point", pinned, {-3, 0, 0}, {-3, 0, 0}},
                        Case{"a point is left alone", a, unset, unset}}) {
    SCOPED_TRACE(c.what);
    TPt3d s = unset, e = unset;
    GetGeoEndPointsInCS(c.entity, cs_, s, e);
    shapetest::ExpectPt(s, c.start);
    shapetest::ExpectPt(e, c.end);
  }
}

TEST_F(Lofts, TheSplitKindIsPointsThenCornersThenJointsOfOneCommonCount) {
  struct Case {
    const char* what;
    std::vector<ProfileSplitLists> lists;
    ProfileSplitKind want;
  };
  const ProfileSplitLists square{{0, 1, 2, 3}, {}, {0, 1, 2, 3}};
  const ProfileSplitLists six{{0, 1, 2, 3, 4, 5}, {}, {0, 2, 3, 5}};
  const ProfileSplitLists circle{{0}, {}, {}};
  const std::vector<Case> cases = {
      {"corners of 4, 4 and 6 curves", {square, square, six}, ProfileSplitKind::kCorners},
      {"points at every corner", {{{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}, {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}}},
       ProfileSplitKind::kPoints},
      {"points missing a corner", {{{0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}}, {{0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}}},
       ProfileSplitKind::kCorners},
      {"a point on one profile only", {{{0, 1}, {1}, {}}, {{0, 1}, {}, {}}}, ProfileSplitKind::kJoints},
      {"one point each on smooth profiles", {{{0, 1}, {1}, {}}, {{0, 1, 2}, {2}, {}}}, ProfileSplitKind::kPoints},
      {"a circle and a square", {circle, square}, ProfileSplitKind::kNone},
      {"two circles", {circle, circle}, ProfileSplitKind::kJoints},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseProfileSplitKind(c.lists), c.want) << c.what;
}

TEST_F(Lofts, ASpanRunsFromItsSplitPointToTheNextWrappingPastTheLastElement) {
  Select(Square(0, nullptr, true));
  ASSERT_EQ(Collect(), 1);
  ASSERT_EQ(paths_[0].count(), 6);
  struct Case {
    Ints splits;
    int32_t m;
    Ints want;  // element indices copied
  };
  for (const Case& c : {Case{{1, 3, 5}, 0, {1, 2}}, Case{{1, 3, 5}, 2, {5, 0}},
                        Case{{4}, 0, {4, 5, 0, 1, 2, 3}}, Case{{0, 3}, 1, {3, 4, 5}}}) {
    CPath span;
    ASSERT_TRUE(span.open(2, -1));
    CopyProfileSpan(paths_[0], c.splits, c.m, span);
    ASSERT_EQ(span.count(), int32_t(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) {
      CFeature a, b;
      ASSERT_TRUE(span.get(int32_t(i), a));
      ASSERT_TRUE(paths_[0].get(c.want[i], b));
      shapetest::ExpectPt(a.start(), b.start());
      shapetest::ExpectPt(a.end(), b.end());
    }
    span.close();
  }
}

// ---- The commands -------------------------------------------------------------------------

TEST_F(Lofts, TwoUnitSquaresOneApartLoftIntoAUnitCubeInOneUndoStep) {
  Select(Square(0));
  Select(Square(1));
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  LoftBodyFromProfiles(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<int32_t> made = Solids();
  ASSERT_EQ(made.size(), 1u) << BiError();
  const int32_t solid = made[0];
  const CBiBody body(GetSolidBiId(solid));
  EXPECT_EQ(body.check(), 0);
  EXPECT_GE(body.type(), 9) << "a solid";
  EXPECT_NEAR(MassOf(solid).volume, 1, 1e-7);
  EXPECT_NEAR(MassOf(solid).area, 6, 1e-7);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, solid));
  EXPECT_EQ(r.opKind, kOpLoft);
  EXPECT_EQ(SolidOpByte(r, 56), 0) << "not closed";
  char name[256];
  EXPECT_EQ(std::string(GetSolidName(solid, name)), Text(41, 5));
  // Its inputs: the eight lines, none of the points being selected.
  const int32_t at = FindSolidInfo(body.id());
  ASSERT_GE(at, 0);
  EXPECT_EQ(OpenSolidInfo().entries[size_t(at)].opData.size(), 8u * 8u);

  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  const std::vector<uint8_t> after = Table();
  UndoLastStep();
  EXPECT_EQ(Table(), before);
  RedoNextStep();
  EXPECT_EQ(Table(), after);
}

TEST_F(Lofts, ProfilesOfFourFourAndSixCurvesLoftThroughTheirFourCornersInFourSpans) {
  Select(Square(0));
  Select(Square(1));
  Select(Square(2, nullptr, true));
  LoftBodyFromProfiles(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<int32_t> made = Solids();
  ASSERT_EQ(made.size(), 1u) << BiError();
  const CBiBody body(GetSolidBiId(made[0]));
  EXPECT_EQ(body.check(), 0);
  // Three squares on one another: a prism of volume 2 and area 10. Their joints (4, 4 and 6)
  // do not match: only the corners could split them.
  EXPECT_NEAR(MassOf(made[0]).volume, 2, 1e-6);
  EXPECT_NEAR(MassOf(made[0]).area, 10, 1e-6);
}

TEST_F(Lofts, TooFewProfilesOrAClosedLoftOfTwoAreRefusedAndChangeNothing) {
  const std::vector<GeoRef> a = Square(0), b = Square(1);
  struct Case {
    const char* what;
    int profiles;
    bool closed;
    int16_t text;
  };
  for (const Case& c : {Case{"one profile", 1, false, 16}, Case{"none", 0, false, 16},
                        Case{"two, closed", 2, true, 17}}) {
    SCOPED_TRACE(c.what);
    GetGeoSelectList().Clear(false);
    if (c.profiles > 0) Select(a);
    if (c.profiles > 1) Select(b);
    const int32_t selected = GetGeoSelectList().Count();
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    LoftBodyFromProfiles(c.closed);
    ExpectAlert(56, c.text);
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(UndoHistoryCount(), steps);
    EXPECT_EQ(GetGeoSelectList().Count(), selected);
  }
  // The same two without the closed option loft.
  LoftBodyFromProfiles(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(Solids().size(), 1u);
}

TEST_F(Lofts, ProfilesWithoutACommonSplitAreRefusedByTheBodyLoft) {
  Select(Square(0));
  Select({Circle({0.5, 0.5, 1}, 0.5, 1)});
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  LoftBodyFromProfiles(false);
  ExpectAlert(56, 18);
  EXPECT_EQ(Table(), before);
  EXPECT_EQ(UndoHistoryCount(), steps);
}

TEST_F(Lofts, TheSheetLoftOfTwoSquaresIsTheirFourSidesOfAreaFour) {
  Select(Square(0));
  Select(Square(1));
  const int32_t steps = UndoHistoryCount();
  LoftSheetFromProfiles(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<int32_t> made = Solids();
  ASSERT_EQ(made.size(), 1u) << BiError();
  const CBiBody body(GetSolidBiId(made[0]));
  EXPECT_EQ(body.check(), 0);
  EXPECT_EQ(body.type(), 5) << "a sheet";
  EXPECT_NEAR(MassOf(made[0]).area, 4, 1e-7);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, made[0]));
  EXPECT_EQ(r.opKind, kOpLoftedSheet);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
}

TEST_F(Lofts, ACircleAndASquareWithNoPointSelectedFallBackToTheOneShotSheetLoft) {
  Select(Square(0));
  Select({Circle({0.5, 0.5, 1}, 0.5, 1)});
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  LoftSheetFromProfiles(false);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<int32_t> made = Solids();
  ASSERT_EQ(made.size(), 1u) << BiError();
  const CBiBody body(GetSolidBiId(made[0]));
  EXPECT_EQ(body.check(), 0);
  EXPECT_EQ(body.type(), 5);
  char name[256];
  EXPECT_EQ(std::string(GetSolidName(made[0], name)), Text(42, 4)) << "the one-shot loft's name";
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, made[0]));
  EXPECT_EQ(r.opKind, kOpLoftedSheet);
  // The surface runs between the two: its box is the square's below and the circle's above.
  CBox3d box;
  GetSolidPreciseBox(made[0], cs_, box);
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.z, 1, 1e-6);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  UndoLastStep();
  EXPECT_EQ(Table(), before);

  // One profile alone: nothing to loft to.
  GetGeoSelectList().Clear(false);
  Select(Square(3));
  LoftSheetFromProfiles(false);
  ExpectAlert(56, 24);
  GetGeoSelectList().Clear(false);
  LoftSheetFromProfiles(false);
  ExpectAlert(56, 19);
}

}  // namespace
