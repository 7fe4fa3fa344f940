/*
 * Runs the commands that act on the global selection list: queries, chain selection, deletion,
 * joining and unjoining, and toggles of direction, feed and mark bits. The tests build entities in
 * the workgroup held in wg_, add them to the list, call a command, and then read back the list,
 * the records or the joins. List, hooks and queries are global state, so SetUp installs a hook
 * that counts undo pushes and TearDown empties the list and removes the queries. The creation
 * helpers pass wg_ on, so they work only after SetUp has loaded the workgroup table and read the
 * current workgroup.
 */
#include "geometry/selection_commands.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestLine;
using geotest::NewTestPoint;

// Builds a typed reference from a bare slot number without creating anything, so Pt(99) or Pt(77)
// can fill an output that a query is expected to overwrite.
GeoRef Pt(int32_t s) { return MakeGeoRef(s, kGeoPoint); }
GeoRef Ln(int32_t s) { return MakeGeoRef(s, kGeoLine); }
GeoRef Ci(int32_t s) { return MakeGeoRef(s, kGeoCircle); }

// Sits at namespace scope so the hook lambda can reach it without a capture. Only pushes of kind
// 10 are counted.
int gUndoPushes = 0;

class SelectionCommands : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // The current hooks are read, one member is replaced and the whole set is written back, so the
    // other hooks stay as they were.
    GeoServiceHooks hooks = GetGeoServiceHooks();
    hooks.pushUndoState = [](int32_t kind) {
      if (kind == 10) ++gUndoPushes;
    };
    SetGeoServiceHooks(hooks);
    gUndoPushes = 0;
    // The table must load before the workgroup is read. If it fails, the assertion ends SetUp with
    // wg_ still -1 and the test body does not run.
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
  }
  void TearDown() override {
    Sel().SetLive(0);
    Sel().Clear(false);
    // Single tests install these queries; removing them here keeps a refusing state or a running
    // import from reaching the next test.
    SetPlugInImportQuery(nullptr);
    SetAppStateQuery(nullptr);
    SetUndoRecorder(nullptr);
    GeoTest::TearDown();
  }
  static CSelectList& Sel() { return GetGeoSelectList(); }
  GeoRef Point(double x, double y) { return Pt(NewTestPoint(wg_, x, y)); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return Ln(NewTestLine(wg_, x0, y0, x1, y1));
  }
  // Creates a full circle with dir 1, the value the arc direction test starts from when it expects
  // 0 after one toggle. The references are set to kNoGeoRef explicitly instead of being left
  // zeroed.
  GeoRef Circle(double x, double y, double r) {
    trCircle c{};
    c.centre[0] = x;
    c.centre[1] = y;
    c.radius = r;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return Ci(CreateCircle(wg_, c, false));
  }
  // A closed square of four lines joined through four points.
  void Square(GeoRef lines[4], GeoRef points[4]) {
    // The first corner is repeated as the fifth, so lines[3] closes the square from (0,2) to (0,0)
    // without wrapping the index.
    const double c[5][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    for (int i = 0; i < 4; ++i) lines[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) {
      // points[i] lies where lines[i] ends and the next line starts: points[0] at (2,0) joins
      // lines[0] and lines[1], and points[3] at (0,0) joins lines[3] and lines[0].
      points[i] = Point(c[i + 1][0], c[i + 1][1]);
      // The assertion needs a void function, and on failure it leaves only Square; the calling
      // test goes on.
      ASSERT_TRUE(JoinEntitiesAtPoint(lines[i], lines[(i + 1) % 4], points[i], false));
    }
  }
  int16_t wg_ = -1;
};

TEST_F(SelectionCommands, QueriesFollowTheCountsOfTheSelection) {
  struct Case {
    int points, lines, circles;
    bool canJoin, allPoints;
    int32_t code0, code1, code2;
  };
  // Each row holds the counts to select, then the expected answers. An empty selection counts as
  // all points yet cannot join, and one point can join while one line cannot. The codes depend on
  // the argument as well as the counts: two points give 40, 16 and 24.
  const Case cases[] = {
      {0, 0, 0, false, true, 40, 40, 40},
      {1, 0, 0, true, true, 40, 40, 40},
      {2, 0, 0, true, true, 40, 16, 24},
      {0, 1, 0, false, false, 40, 40, 40},
      {0, 2, 1, true, false, 4, 40, 23},
      {0, 1, 1, true, false, 5, 40, 28},
      {1, 0, 1, true, false, 40, 17, 26},
      {0, 0, 2, true, false, 6, 18, 29},
      {1, 1, 0, true, false, 40, 40, 25},
  };
  std::vector<GeoRef> pts, lns, cis;
  // Two entities of each kind cover the highest count in the table. A row asking for three would
  // index past the end of these vectors.
  for (int i = 0; i < 2; ++i) {
    pts.push_back(Point(i, 5));
    lns.push_back(Line(i, 0, i, 1));
    cis.push_back(Circle(i * 3, 9, 1));
  }
  for (const Case& c : cases) {
    Sel().Clear(false);
    for (int i = 0; i < c.points; ++i) Sel().Add(pts[size_t(i)], false);
    for (int i = 0; i < c.lines; ++i) Sel().Add(lns[size_t(i)], false);
    for (int i = 0; i < c.circles; ++i) Sel().Add(cis[size_t(i)], false);
    SCOPED_TRACE(testing::Message() << c.points << "P " << c.lines << "L " << c.circles << "C");
    EXPECT_EQ(AnyGeoSelected(kGeoPoint), c.points > 0);
    EXPECT_EQ(AnyGeoSelected(kGeoCircle), c.circles > 0);
    EXPECT_FALSE(AnyGeoSelected(kGeoSolid));
    EXPECT_EQ(SelectionCanJoin(), c.canJoin);
    EXPECT_EQ(SelectionIsAllPoints(), c.allPoints);
    EXPECT_EQ(SelectionConstructionCode(0), c.code0);
    EXPECT_EQ(SelectionConstructionCode(1), c.code1);
    EXPECT_EQ(SelectionConstructionCode(2), c.code2);
    EXPECT_EQ(SelectionConstructionCode(3), 40);
  }
}

TEST_F(SelectionCommands, NthSelectedInWalkOrderOrInSelectionOrder) {
  const GeoRef a = Point(0, 0), b = Point(1, 0), c = Point(2, 0);
  const GeoRef l = Line(0, 1, 1, 1);
  // The points are created as a, b, c but added as c, a, b with a line between. Walk order
  // therefore gives a at 0 and c at 2, while selection order gives c at 0 and b at 2; the line
  // takes up no index among the points.
  Sel().Add(c, false);
  Sel().Add(l, false);
  Sel().Add(a, false);
  Sel().Add(b, false);
  // The caller's own walk survives the query.
  Sel().StartWalkAll();
  GeoRef first{};
  ASSERT_TRUE(Sel().Next(&first));
  EXPECT_EQ(first, a);

  EXPECT_EQ(NthSelectedOfKind(kGeoPoint, 0), a);
  EXPECT_EQ(NthSelectedOfKind(kGeoPoint, 2), c);
  EXPECT_EQ(NthSelectedOfKind(kGeoLine, 0), l);
  EXPECT_EQ(NthSelectedOfKindCollected(kGeoPoint, 0), c);
  EXPECT_EQ(NthSelectedOfKindCollected(kGeoPoint, 2), b);
  // With three points selected, 3 is the first index past the end; a negative index gives
  // kNoGeoRef as well.
  for (int32_t n : {3, -1, 100}) {
    EXPECT_EQ(NthSelectedOfKind(kGeoPoint, n), kNoGeoRef) << n;
    EXPECT_EQ(NthSelectedOfKindCollected(kGeoPoint, n), kNoGeoRef) << n;
  }
  EXPECT_EQ(NthSelectedOfKind(kGeoCircle, 0), kNoGeoRef);

  GeoRef next{};
  ASSERT_TRUE(Sel().Next(&next));
  EXPECT_EQ(next, b);
}

TEST_F(SelectionCommands, TwoSelectedEntitiesTakeLinesThenCirclesThenCurves) {
  const GeoRef p = Point(5, 5);
  const GeoRef c1 = Circle(0, 0, 1), c2 = Circle(4, 0, 1);
  const GeoRef l = Line(0, 0, 1, 0);
  // The point output starts as a junk reference, so the check after the failing call proves that
  // it is reset even when no pair is found.
  GeoRef first = kNoGeoRef, second = kNoGeoRef, point = Pt(99);

  Sel().Add(c2, false);
  EXPECT_FALSE(GetTwoSelectedEntities(&first, &second, &point));
  EXPECT_EQ(point, kNoGeoRef);

  // The line comes first although it was added last, and c1 precedes c2 although c2 was added
  // earlier. The third candidate is dropped, and the point is returned apart from the pair.
  Sel().Add(p, false);
  Sel().Add(c1, false);
  Sel().Add(l, false);
  ASSERT_TRUE(GetTwoSelectedEntities(&first, &second, &point));
  EXPECT_EQ(first, l);
  EXPECT_EQ(second, c1);
  EXPECT_EQ(point, p);
}

TEST_F(SelectionCommands, SelfJoinPointsAreFoundAmongTheSelectedPoints) {
  const GeoRef line = Line(0, 0, 4, 0);
  GeoRef l1 = Line(0, 2, 1, 2), l2 = Line(1, 2, 1, 3);
  const GeoRef corner = Point(1, 2);
  // The corner joins two different lines, so it is a joined point but no self-join, and the search
  // has to pass over it when it is selected.
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
  const GeoRef s1 = Point(1, 0), s2 = Point(3, 0), s3 = Point(2, 0);
  for (const GeoRef& s : {s1, s2, s3}) SetPointRefs(s, line);
  ASSERT_TRUE(IsSelfJoinPoint(s1));

  GeoRef a = Pt(77), b = Pt(77);
  FindSelfJoinPoints(&a, &b);
  EXPECT_EQ(a, kNoGeoRef);
  EXPECT_EQ(b, kNoGeoRef);

  Sel().Add(corner, false);
  Sel().Add(s2, false);
  FindSelfJoinPoints(&a, &b);
  EXPECT_EQ(a, s2);
  EXPECT_EQ(b, kNoGeoRef);

  // Three self-join points are now selected in the order s2, s3, s1. The two outputs get s1 and
  // s2, which follows creation order, and s3 is left out.
  Sel().Add(s3, false);
  Sel().Add(s1, false);
  FindSelfJoinPoints(&a, &b);
  EXPECT_EQ(a, s1);
  EXPECT_EQ(b, s2);
}

TEST_F(SelectionCommands, DeleteAllSelectedMarksDeletedWithoutBreakingJoins) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  const GeoRef loose = Line(5, 5, 6, 5);
  const GeoRef keptPoint = Point(6, 5);
  JoinEntityToPoint(keptPoint, loose, false);
  ASSERT_EQ(GetGeoConnect(loose, 1), keptPoint);
  for (const GeoRef& r : lines) Sel().Add(r, false);
  for (const GeoRef& r : points) Sel().Add(r, false);
  Sel().SetAllSelected(1);

  int events = 0;
  static int* counter = nullptr;
  // The callback has no capture and reaches the local count through this static pointer. The
  // callbacks are cleared right after the command, before the count goes out of scope.
  counter = &events;
  SetGeomCallback(1, [](void*) { ++*counter; });
  DeleteAllSelected();
  ClearAllGeomCallbacks();

  EXPECT_EQ(events, 0);  // no deletion callbacks on this path
  for (const GeoRef& r : lines) EXPECT_FALSE(IsValidGeo(r));
  for (const GeoRef& r : points) EXPECT_FALSE(IsValidGeo(r));
  EXPECT_TRUE(IsValidGeo(loose));
  EXPECT_TRUE(IsValidGeo(keptPoint));
  // Joins are not broken on this path, neither of the deleted nor of the kept entities.
  EXPECT_EQ(GetGeoConnect(loose, 1), keptPoint);
  EXPECT_EQ(FindJoinEnd(lines[1], points[0]), 1);
}

TEST_F(SelectionCommands, DeleteAllSelectedIsRefusedInTheRefusingState) {
  const GeoRef l = Line(0, 0, 1, 0);
  Sel().Add(l, false);
  // The line is valid and selected, so only the state value returned here can account for its
  // survival.
  SetAppStateQuery([] { return int32_t(34); });
  DeleteAllSelected();
  EXPECT_TRUE(IsValidGeo(l));
}

TEST_F(SelectionCommands, DeselectChainRemovesTheWholeChainOnly) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  const GeoRef other = Line(9, 9, 10, 9);
  for (const GeoRef& r : lines) Sel().Add(r, false);
  for (const GeoRef& r : points) Sel().Add(r, false);
  Sel().Add(other, false);
  // One point is enough to find the chain: of nine selected entities, four lines and four points
  // go and the unrelated line stays.
  DeselectChain(points[2], false);
  EXPECT_EQ(Sel().Count(), 1);
  EXPECT_TRUE(Sel().Contains(other));
  for (const GeoRef& r : lines) EXPECT_FALSE(IsGeoSelected(r, false));
  for (const GeoRef& r : points) EXPECT_FALSE(IsGeoSelected(r, false));
  EXPECT_TRUE(IsGeoSelected(other, false));
  // Nothing selected of a chain: nothing changes.
  DeselectChain(lines[0], false);
  EXPECT_EQ(Sel().Count(), 1);
}

TEST_F(SelectionCommands, SelectConnectedChainAddsTheWholeChainOnly) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  const GeoRef other = Line(9, 9, 10, 9);
  Sel().Add(lines[1], false);  // already selected: stays once
  SelectConnectedChain(points[2], false);
  // Eight is four lines plus four points; lines[1] was in the list already and is not counted
  // twice.
  EXPECT_EQ(Sel().Count(), 8);
  for (const GeoRef& r : lines) EXPECT_TRUE(IsGeoSelected(r, false));
  for (const GeoRef& r : points) EXPECT_TRUE(IsGeoSelected(r, false));
  EXPECT_FALSE(IsGeoSelected(other, false));
  // A loose entity is its own chain.
  SelectConnectedChain(other, false);
  EXPECT_EQ(Sel().Count(), 9);
}

TEST_F(SelectionCommands, JoiningTheSelectedPointToTheSelectedEntity) {
  const GeoRef line = Line(0, 0, 4, 0);
  const GeoRef on = Point(2, 0), off = Point(2, 1);

  // The point lies one unit off the line, so the command declines before any undo state is pushed.
  Sel().Add(off, false);
  Sel().Add(line, false);
  JoinSelectedPointToEntity();
  EXPECT_EQ(gUndoPushes, 0);
  EXPECT_FALSE(GeoIsConnected(off));

  Sel().Clear(false);
  Sel().Add(on, false);
  Sel().Add(line, false);
  JoinSelectedPointToEntity();
  EXPECT_EQ(gUndoPushes, 1);
  EXPECT_TRUE(IsSelfJoinPoint(on));
  EXPECT_EQ(FindJoinEnd(line, on), 1);

  // Already a self-join: nothing more.
  JoinSelectedPointToEntity();
  EXPECT_EQ(gUndoPushes, 1);

  // Nothing selected but the point: nothing at all.
  Sel().Clear(false);
  Sel().Add(off, false);
  JoinSelectedPointToEntity();
  EXPECT_EQ(gUndoPushes, 1);
}

TEST_F(SelectionCommands, JoiningAJoinedPointBreaksItsJoinsFirst) {
  GeoRef l1 = Line(0, 0, 1, 0), l2 = Line(1, 0, 1, 1);
  const GeoRef corner = Point(1, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
  const GeoRef target = Line(3, -1, 3, -3);  // the corner does not lie on it
  Sel().Add(corner, false);
  Sel().Add(target, false);
  // The corner cannot join the target, yet its old joins are broken and an undo state is pushed. A
  // loose point off the line, as in the test before, leaves the undo count alone.
  JoinSelectedPointToEntity();
  EXPECT_EQ(gUndoPushes, 1);
  EXPECT_FALSE(GeoIsConnected(corner));
  EXPECT_EQ(FindJoinEnd(l1, corner), 0);
  EXPECT_EQ(FindJoinEnd(l2, corner), 0);
}

TEST_F(SelectionCommands, UnjoinSelectedBreaksTheJoinsOfSelectedPoints) {
  GeoRef lines[4], points[4];
  Square(lines, points);
  Sel().Add(points[0], false);
  // This line ends at points[2], which stays connected: selecting a line does not break its joins,
  // only selecting the point does.
  Sel().Add(lines[2], false);
  UnjoinSelected();
  EXPECT_EQ(gUndoPushes, 1);
  EXPECT_FALSE(GeoIsConnected(points[0]));
  EXPECT_EQ(FindJoinEnd(lines[0], points[0]), 0);
  EXPECT_EQ(FindJoinEnd(lines[1], points[0]), 0);
  EXPECT_TRUE(GeoIsConnected(points[2]));

  Sel().Clear(false);
  UnjoinSelected();  // empty selection: the undo state only
  EXPECT_EQ(gUndoPushes, 2);
}

TEST_F(SelectionCommands, ArcDirectionOnTheSelectionOrOnOneEntity) {
  const GeoRef c1 = Circle(0, 0, 1), c2 = Circle(5, 0, 1);
  const GeoRef l = Line(0, 0, 1, 0);
  auto dir = [](const GeoRef& c) {
    trCircle rec;
    GetCircleRecord(c.slot, false, rec);
    return uint32_t{rec.dir};
  };
  Sel().Add(c1, false);
  Sel().Add(l, false);
  // A null argument means the whole selection. The line is passed over, and the result is true
  // because a circle was toggled.
  EXPECT_TRUE(ToggleArcDirection(nullptr));
  EXPECT_EQ(dir(c1), 0u);
  EXPECT_EQ(dir(c2), 1u);
  EXPECT_EQ(gUndoPushes, 1);

  // c2 is not selected; a given reference is toggled alone and the selected c1 keeps its
  // direction.
  EXPECT_TRUE(ToggleArcDirection(&c2));
  EXPECT_EQ(dir(c2), 0u);
  EXPECT_EQ(dir(c1), 0u);
  EXPECT_EQ(gUndoPushes, 2);

  SetPlugInImportQuery([] { return true; });
  EXPECT_TRUE(ToggleArcDirection(nullptr));
  EXPECT_EQ(dir(c1), 1u);
  EXPECT_EQ(gUndoPushes, 2);  // no undo state during a plug-in import

  Sel().Remove(c1, false);
  EXPECT_FALSE(ToggleArcDirection(nullptr));  // only a line selected
}

TEST_F(SelectionCommands, FeedStatusAndAirToggleOnTheSelectedEntitiesOnly) {
  const GeoRef a = Line(0, 0, 1, 0), b = Line(0, 1, 1, 1), c = Line(0, 2, 1, 2);
  const GeoRef p = Point(3, 3);
  auto feed = [](const GeoRef& r) {
    trLine rec;
    GetLineRecord(r.slot, false, rec);
    return int{rec.feed};
  };
  const int before = feed(c);
  Sel().Add(a, false);
  Sel().Add(b, false);
  Sel().Add(p, false);
  // Both lines are created alike, so a's starting value predicts both results: nonzero becomes 0
  // and zero becomes 1.
  const int fa = feed(a);
  ToggleLineFeedStatusSelected();
  EXPECT_EQ(feed(a), fa ? 0 : 1);
  EXPECT_EQ(feed(b), fa ? 0 : 1);
  EXPECT_EQ(feed(c), before);
  EXPECT_EQ(gUndoPushes, 1);

  // The two selected entities start with opposite marks, so the toggle has to set one and clear
  // the other. The mark of c is only read, for comparison afterwards.
  SetGeoMarkBit(wg_, a, true);
  ClearGeoMarkBits(wg_, p, true);
  const bool cMark = GetGeoMarkBit(wg_, c);
  ToggleAirSelected();
  EXPECT_FALSE(GetGeoMarkBit(wg_, a));
  EXPECT_TRUE(GetGeoMarkBit(wg_, p));
  EXPECT_EQ(GetGeoMarkBit(wg_, c), cMark);
  EXPECT_EQ(gUndoPushes, 2);
}

TEST_F(SelectionCommands, MergingPointsMovesTheSelection) {
  const GeoRef l = Line(0, 0, 1, 0);
  GeoRef drop = Point(0, 0);
  GeoRef keep = Point(0, 0);
  SetPointRefs(drop, l);
  JoinEntityToPoint(drop, l, false);
  // MergePoints receives drop as a non-const variable, so the later check uses a copy taken before
  // the call.
  const GeoRef dropWas = drop;
  Sel().Add(drop, false);
  MergePoints(keep, drop, true);
  EXPECT_FALSE(Sel().Contains(dropWas));
  EXPECT_TRUE(Sel().Contains(keep));
  EXPECT_TRUE(IsGeoSelected(keep, false));
  EXPECT_EQ(GetGeoConnect(l, 1), keep);
}

TEST_F(SelectionCommands, LeavingTheWorkgroupClearsTheSelection) {
  const GeoRef l = Line(0, 0, 1, 0);
  Sel().Add(l, false);
  // Makes sure there is a current workgroup to leave, so the empty list afterwards can be put down
  // to the unload.
  ASSERT_GT(GetCurWG(), 0);
  UnloadCurWG();
  EXPECT_EQ(Sel().Count(), 0);
}

}  // namespace
