// The marker table, its rules and the chain geometry around the start-entity marker, over a part
// with an open chain of three lines (free ends at (0,0) and (3,1)), a closed square and a free
// point, seen in the default view at 24 pixels per unit.
#include "ui/markers/util_markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/geowindow/util_markers.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/joins.h"
#include "platform/memory.h"
#include "ui/markers/marker_chain.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

// Copies the first three doubles of an array, so the value stays put when the record it came from
// is read again; the array must hold at least three.
TPt3d P3(const double* v) { return TPt3d{v[0], v[1], v[2]}; }

// The fixture builds the same part for each TEST_F and puts global state back afterwards: the
// operation coordinate system, the view, the marker table and the hooks. Tests that bypass chain
// building use OneEntityShape instead of Select and RebuildUtilMarkers.
class ChainMarkers : public smalldlg::SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the code would go on to build geometry in a part that was not set up.
    if (HasFatalFailure()) return;
    // Must be read before the next line overwrites it, as TearDown restores from it.
    savedOpCS_ = GetCurOpCS();
    SetCurOpCS(uint16_t(GetCurCS()));
    SetCurPathCS(GetCurOpCS());
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = 24;
    // Cleared after the zoom is set, so that no matrix cached for another zoom is used in the
    // pixel and radius checks.
    ClearViewMatrixCache();
    ResetUtilMarkers();
    // Open chain (0,0)-(1,0)-(2,1)-(3,1).
    const double c[4][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    for (int i = 0; i < 3; ++i) chain_[i] = Line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
    for (int i = 0; i < 4; ++i) ends_[i] = PointAt(c[i][0], c[i][1]);
    // The outer points are tied to one line each, while the inner two are shared by two lines
    // through JoinEntitiesAtPoint. That difference is what makes (0,0) and (3,1) the free ends.
    EndAt(chain_[0], ends_[0]);
    ASSERT_TRUE(JoinEntitiesAtPoint(chain_[0], chain_[1], ends_[1], false));
    ASSERT_TRUE(JoinEntitiesAtPoint(chain_[1], chain_[2], ends_[2], false));
    EndAt(chain_[2], ends_[3]);
    // Square (10,0)-(12,2), joined at its corners.
    const double s[5][2] = {{10, 0}, {12, 0}, {12, 2}, {10, 2}, {10, 0}};
    for (int i = 0; i < 4; ++i) square_[i] = Line(s[i][0], s[i][1], s[i + 1][0], s[i + 1][1]);
    for (int i = 0; i < 4; ++i) {
      // Point i + 1 is the end of line i and the start of the next. For i = 3 it is the repeated
      // corner (10,0), and (3 + 1) % 4 = 0 joins the last line back to the first, which closes the
      // square.
      const GeoRef p = PointAt(s[i + 1][0], s[i + 1][1]);
      ASSERT_TRUE(JoinEntitiesAtPoint(square_[i], square_[(i + 1) % 4], p, false));
    }
    // Created last and joined to nothing. Tests that need a certain entry point name it directly,
    // because the default choice may settle on a square corner instead.
    free_ = PointAt(5, 5);
  }
  void TearDown() override {
    ResetUtilMarkers();
    // Empty hook sets replace whatever a test installed, so a callback from one test is not called
    // during the next.
    SetUtilMarkerHooks(UtilMarkerHooks{});
    SetUtilMarkerServiceHooks({});
    SetCurOpCS(savedOpCS_);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    SmallDialogsTest::TearDown();
  }
  // Makes a point that belongs to no entity: both references start as kNoGeoRef and are filled in
  // when it is joined.
  static GeoRef PointAt(double x, double y) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(GetCurWG(), p, false, false), kGeoPoint);
  }
  // Records the link from both sides, the point on the entity and the entity on the point, for an
  // end that has no neighbour.
  static void EndAt(const GeoRef& e, const GeoRef& p) {
    JoinEntityToPoint(p, e, false);
    SetPointRefs(p, e);
  }
  // Replaces the selection. The selected state of the entity and the selection list are separate,
  // so both are set for every reference.
  static void Select(const std::vector<GeoRef>& refs) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : refs) {
      SetGeoSelected(r, true, false);
      GetGeoSelectList().Add(r, false);
    }
  }
  // Returns a copy of the marker shape. A test that changes it must hand it back with
  // PutMarkerShape, or the change is lost. The check is an EXPECT because a fatal assertion cannot
  // be used in a function that returns a value.
  static trShapeRec Shape() {
    trShapeRec r{};
    EXPECT_TRUE(GetMarkerShape(r));
    return r;
  }
  // A one-shape list of the entity alone as start and end entity, marker at parameter t.
  static void OneEntityShape(const GeoRef& e, double t, uint8_t forward) {
    // All four points and all four parameters are set to the same spot, so the start and end
    // markers coincide. With chain_[0] and t = 0.5 that spot is (0.5,0).
    trShapeRec r = EmptyShapeRec();
    r.firstGeo = r.lastGeo = e;
    TPt3d p;
    EvalGeoPointAt(e, t, int16_t(GetCurOpCS()), p);
    for (double* f : {r.startPt, r.endPt, r.markStartPt, r.markEndPt}) {
      f[0] = p.x;
      f[1] = p.y;
      f[2] = p.z;
    }
    r.startParam = r.endParam = r.markStartParam = r.markEndParam = t;
    r.forward = forward;
    r.markCode = 2;
    SetUtilMarkerShapes(NewShapeList({r}));
    // Keeps the table at one entry to match the one shape just stored.
    ResizeUtilMarkerTable(1);
  }

  uint16_t savedOpCS_ = 0;
  // chain_ runs left to right and ends_[i] is the start of chain_[i], with ends_[3] closing the
  // row. square_ runs counterclockwise from the bottom line, so square_[0] is (10,0)-(12,0).
  GeoRef chain_[3], ends_[4], square_[4], free_;
};

// ---- When markers apply -----------------------------------------------------------------------
TEST(MarkerApplyRule, AnswersByListClassProcessesAndSelection) {
  using Q = MarkerApplyQuestion;
  // The three flags are the expected answers to kAll, kChain and kEntry for the same inputs.
  struct Case {
    const char* what;
    MarkerApplyInputs in;
    bool all, chain, entry;
  };
  // Sets the list class and the shape count and leaves the other inputs at their defaults, so each
  // named case below shows just the inputs that make it differ.
  auto In = [](int16_t cls, int32_t shapes) {
    MarkerApplyInputs in;
    in.listClass = cls;
    in.shapes = shapes;
    return in;
  };
  // Has no shape, yet is expected to answer yes because of the flag on the next line; the same
  // list without the flag is the second case and answers no.
  MarkerApplyInputs contourNoShape = In(1, 0);
  contourNoShape.millContourSelected = true;
  MarkerApplyInputs contourSolid = In(1, 1);
  contourSolid.partHasSolid = true;
  // Copied after partHasSolid is set, so the multi-chain flag is the one difference, and it turns
  // the answer from no to yes.
  MarkerApplyInputs contourSolidMulti = contourSolid;
  contourSolidMulti.multiChainSelected = true;
  MarkerApplyInputs keyMode = In(6, 1);
  keyMode.keyMode = true;
  MarkerApplyInputs pocketEntry = In(2, 1);
  pocketEntry.usesEntryPoint = pocketEntry.anyGeometry = true;
  MarkerApplyInputs pocketNoGeometry = pocketEntry;
  pocketNoGeometry.anyGeometry = false;
  MarkerApplyInputs contourEntry = In(1, 1);
  contourEntry.usesEntryPoint = contourEntry.anyGeometry = true;
  MarkerApplyInputs customYes = In(12, 1);
  // Answer 1 gives yes for kAll and kChain on a class with no rule of its own in this table, but
  // does not give an entry point. Answer 2 below turns off class 6, which otherwise answers yes.
  customYes.customAnswer = 1;
  MarkerApplyInputs customNo = In(6, 1);
  customNo.customAnswer = 2;
  const Case cases[] = {
      {"contour selected, nothing selected", contourNoShape, true, true, false},
      {"contour list, no shape", In(1, 0), false, false, false},
      {"contour, part without solid", In(1, 1), true, true, false},
      {"contour, part with solid", contourSolid, false, false, false},
      {"contour, solid, multi-chain", contourSolidMulti, true, true, false},
      {"contour with picked entry", contourEntry, true, true, true},
      {"lathe contour", In(6, 1), true, true, false},
      {"lathe rough", In(7, 1), true, true, false},
      {"lathe thread", In(8, 0), true, true, false},
      {"keyboard mode", keyMode, false, true, false},
      {"pocket with picked entry", pocketEntry, true, false, true},
      {"pocket without geometry", pocketNoGeometry, false, false, false},
      {"pocket, no shape", In(2, 0), false, false, false},
      {"surface list", In(10, 1), false, false, false},
      {"custom answers 1", customYes, true, true, false},
      {"custom answers 2 on a lathe list", customNo, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkerApplyRule(c.in, Q::kAll), c.all) << c.what;
    EXPECT_EQ(MarkerApplyRule(c.in, Q::kChain), c.chain) << c.what;
    EXPECT_EQ(MarkerApplyRule(c.in, Q::kEntry), c.entry) << c.what;
  }
}

// ---- The table ----------------------------------------------------------------------------------
TEST_F(ChainMarkers, ResizingANewTableClearsTheEntryPointAndAnOldOneKeepsIt) {
  // SetUp reset the table, so this call creates a new one; the call further down resizes an
  // existing one, which is the other half of the rule.
  ResizeUtilMarkerTable(2);
  ASSERT_EQ(UtilMarkerTable().size(), 2u);
  for (const UtilMarkerEntry& e : UtilMarkerTable()) {
    // The slots are mark start, mark end, chain start, chain end and entry point; the last has
    // kind 19, so a kind cannot be used as a slot index.
    const int32_t kinds[] = {0, 1, 2, 3, 19};
    for (int i = 0; i < kUtilMarkerSlots; ++i) {
      EXPECT_EQ(e.slot[i].kind, kinds[i]);
      EXPECT_FALSE(e.slot[i].shown);
    }
    EXPECT_EQ(e.slot[0].entity, kNoGeoRef);
    EXPECT_EQ(e.slot[4].entity, kNoGeoRef);
    // Slot 2 starts as a zero reference and not as kNoGeoRef, so testing a slot for kNoGeoRef does
    // not tell for every slot whether it is empty.
    EXPECT_EQ(e.slot[2].entity, (GeoRef{0, 0}));
    EXPECT_EQ(e.circleCentre.x, kNoCircleCentreX);
  }
  UtilMarkerEntry& e = UtilMarkerTable()[0];
  e.slot[4].entity = free_;
  e.slot[4].position = TPt3d{5, 5, 0};
  e.slot[4].shown = true;
  e.slot[0].entity = chain_[0];
  e.slot[0].shown = true;
  e.slot[1].position = TPt3d{1, 2, 3};
  ResizeUtilMarkerTable(1);
  // Fetched again because the reference taken before the resize may no longer refer to a live
  // entry. Slot 4 comes through with entity, position and flag, while slots 0 and 1 are back to
  // their initial values.
  const UtilMarkerEntry& after = UtilMarkerTable()[0];
  EXPECT_EQ(after.slot[4].entity, free_);
  EXPECT_TRUE(after.slot[4].shown);
  EXPECT_EQ(after.slot[4].position.x, 5);
  EXPECT_EQ(after.slot[0].entity, kNoGeoRef);
  EXPECT_FALSE(after.slot[0].shown);
  EXPECT_EQ(after.slot[1].position.x, 0);
}

TEST_F(ChainMarkers, ARebuildPlacesTheMarkersOnTheSelectedChain) {
  // Selecting the middle line is enough: the rebuild follows the joins both ways, so the shape
  // ends on chain_[0] and chain_[2].
  Select({chain_[1]});
  RebuildUtilMarkers();
  ASSERT_EQ(UtilMarkerShapeCount(), 1);
  const trShapeRec r = Shape();
  const UtilMarkerEntry& e = *UtilMarkerEntry0();
  EXPECT_EQ(e.slot[0].entity, r.firstGeo);
  EXPECT_EQ(e.slot[1].entity, r.lastGeo);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(e.slot[i].shown) << i;
  // Listed in slot order, so slot i is compared with field i: the two mark points first, then the
  // two chain points.
  const double* fields[4] = {r.markStartPt, r.markEndPt, r.startPt, r.endPt};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(e.slot[i].position.x, fields[i][0], 1e-12) << i;
    EXPECT_NEAR(e.slot[i].position.y, fields[i][1], 1e-12) << i;
  }
  // The chain runs between the free ends: one end entity at each end of the chain.
  const std::vector<GeoRef> ends = {chain_[0], chain_[2]};
  // Either line may come first, as the test does not fix the direction of the chain.
  EXPECT_NE(std::find(ends.begin(), ends.end(), r.firstGeo), ends.end());
  EXPECT_NE(std::find(ends.begin(), ends.end(), r.lastGeo), ends.end());
  EXPECT_TRUE(IsShapeChainValid(r, true));
  // The drawing hooks see the markers of the single chain.
  InstallUtilMarkerDrawHooks();
  const UtilMarkerHooks& h = GetUtilMarkerHooks();
  ASSERT_TRUE(h.stateValid());
  TPt3d p;
  // Slot 2 of entry 0 holds the chain start, hence the comparison with startPt.
  ASSERT_TRUE(h.markerPoint(0, 2, &p));
  EXPECT_NEAR(p.x, r.startPt[0], 1e-12);
  EXPECT_EQ(h.circleCount(), 3);
  EXPECT_EQ(h.arrowStyle(0), 2);
}

TEST_F(ChainMarkers, TwoChainsShowNoMarkerAndCloseTheOffsetDialogs) {
  // Static so that the lambda can reach it without a capture, and cleared because it would keep
  // its contents if the test ran again in the same process.
  static std::vector<int16_t> closed;
  closed.clear();
  UtilMarkerServiceHooks sh;
  sh.closeWindow = [](int16_t w) { closed.push_back(w); };
  SetUtilMarkerServiceHooks(sh);
  // The two lines belong to separate chains, so the rebuild makes two shapes, and the marker state
  // is valid for one.
  Select({chain_[0], square_[0]});
  RebuildUtilMarkers();
  EXPECT_EQ(UtilMarkerShapeCount(), 2);
  EXPECT_EQ(closed, (std::vector<int16_t>{218, 219}));
  InstallUtilMarkerDrawHooks();
  EXPECT_FALSE(GetUtilMarkerHooks().stateValid());
  // Back to one chain: the markers are valid again.
  Select({square_[2]});
  RebuildUtilMarkers();
  EXPECT_EQ(UtilMarkerShapeCount(), 1);
  // The hooks were not installed again, so stateValid must look at the present shapes and not at
  // those of the time of installing.
  EXPECT_TRUE(GetUtilMarkerHooks().stateValid());
}

TEST_F(ChainMarkers, RecomputingFollowsAMovedEntityAndLeavesADeletedOneAlone) {
  Select({chain_[1]});
  RebuildUtilMarkers();
  trShapeRec r = Shape();
  const GeoRef first = r.firstGeo;
  // The parameter is kept and the position is recomputed from it, so the start point slides with
  // the line.
  const double t = r.startParam;
  // Move the start entity's free end: the start point follows at its parameter.
  trLine l = LineNow(first);
  // Finds which end of the start line is free, whichever way the chain runs: 0 if connection 1 is
  // an outer point, otherwise 1. Moving the joined end would pull the line away from its
  // neighbour.
  const int freeEnd = GetGeoConnect(first, 1) == ends_[0] || GetGeoConnect(first, 1) == ends_[3] ? 0 : 1;
  double* moved = freeEnd == 0 ? l.start : l.end;
  moved[1] -= 2;
  ASSERT_TRUE(PutLineRecord(first.slot, false, l));
  RecomputeMarkerPositions();
  r = Shape();
  TPt3d expect;
  // The expected point is evaluated on the changed line at the old parameter, so the test holds
  // for any start parameter.
  ASSERT_TRUE(EvalGeoPointAt(first, t, int16_t(GetCurOpCS()), expect));
  EXPECT_NEAR(r.startPt[1], expect.y, 1e-9);
  EXPECT_NEAR(UtilMarkerEntry0()->slot[2].position.y, expect.y, 1e-9);
  // The end entity deleted: its markers stay where they were.
  const TPt3d endBefore = P3(r.endPt);
  DeleteGeo(r.lastGeo, false, false, true);
  RecomputeMarkerPositions();
  // Compared exactly, since a marker whose entity is gone must not be recalculated at all.
  EXPECT_EQ(P3(Shape().endPt).x, endBefore.x);
  EXPECT_EQ(UtilMarkerEntry0()->slot[3].position.x, endBefore.x);
}

TEST_F(ChainMarkers, EntryPointDefaultsToAFreePointAndMakesAShape) {
  Select({chain_[1]});
  RebuildUtilMarkers();
  trShapeRec entry;
  EXPECT_FALSE(GetEntryPointShape(entry));  // a new table has no entry point
  // The chain's own end points are no entry points; the free point is the default.
  const trShapeRec r = Shape();
  // If the chain runs left to right these are (0,0) and (3,1); if it runs the other way they are
  // inner joints. In both cases they are points of the chain and must be refused.
  EXPECT_FALSE(IsValidEntryPoint(GetGeoConnect(r.firstGeo, 1)));
  EXPECT_FALSE(IsValidEntryPoint(GetGeoConnect(r.lastGeo, 2)));
  // A line is refused too; an entry point has to be a point.
  EXPECT_FALSE(IsValidEntryPoint(chain_[0]));
  PickDefaultEntryPoint();
  const UtilMarkerSlot& s = UtilMarkerEntry0()->slot[4];
  // Points are made in order: the square's corners come before the free point but are valid too.
  ASSERT_TRUE(IsValidEntryPoint(s.entity));
  ASSERT_TRUE(GetEntryPointShape(entry));
  EXPECT_EQ(entry.firstGeo, s.entity);
  EXPECT_EQ(int32_t{entry.sideCode}, 2);
  EXPECT_EQ(entry.startPt[0], s.position.x);
  EXPECT_EQ(entry.markStartPt[1], entry.startPt[1]);
  for (uint8_t b : entry.paramsValid) EXPECT_EQ(b, 1);
  // The entry point survives a rebuild.
  RebuildUtilMarkers();
  EXPECT_EQ(UtilMarkerEntry0()->slot[4].entity, s.entity);
  // A deleted entry point gives no shape.
  DeleteGeo(UtilMarkerEntry0()->slot[4].entity, false, false, true);
  EXPECT_FALSE(GetEntryPointShape(entry));
}

TEST_F(ChainMarkers, TheUndoSnapshotHoldsAndSwapsTheTableAndTheShapes) {
  Select({chain_[1]});
  RebuildUtilMarkers();
  // Set by hand, because a rebuild does not choose an entry point, and the snapshot needs a value
  // that can be recognised later.
  UtilMarkerEntry0()->slot[4].entity = free_;
  const trShapeRec before = Shape();
  UtilMarkerState held;
  CaptureUtilMarkerState(held);
  // The selection changes to the square.
  Select({square_[0]});
  RebuildUtilMarkers();
  // A rebuild keeps the entry point, so it is removed here; otherwise the check after the swap
  // would pass even if the table had not been restored.
  UtilMarkerEntry0()->slot[4].entity = kNoGeoRef;
  ASSERT_NE(Shape().firstGeo, before.firstGeo);
  // The swap exchanges the two states, so held now carries the square's markers and a second swap
  // brings them back, as an undo followed by a redo would.
  SwapUtilMarkerState(held);
  const trShapeRec back = Shape();
  // Compares the whole record byte by byte, so a field that the snapshot failed to carry over
  // would show up.
  EXPECT_EQ(std::memcmp(&back, &before, sizeof back), 0);
  EXPECT_EQ(UtilMarkerEntry0()->slot[4].entity, free_);
  // Swapped again, the square's markers are back.
  SwapUtilMarkerState(held);
  EXPECT_EQ(UtilMarkerEntry0()->slot[4].entity, kNoGeoRef);
  EXPECT_EQ(UtilMarkerEntry0()->slot[0].entity, Shape().firstGeo);
  EXPECT_NE(Shape().firstGeo, before.firstGeo);
  DisposeUtilMarkerState(held);
}

// ---- Direction and side ---------------------------------------------------------------------
TEST_F(ChainMarkers, SideCirclesKeepTheirScreenSizeAndStandBesideTheLine) {
  // SetStartMarker changes an existing shape, so the one-entity list has to be in place first.
  OneEntityShape(chain_[0], 0.5, 1);
  EXPECT_DOUBLE_EQ(GetViewScreenRes(), 96);
  SetStartMarker(0, TPt3d{0.5, 0, 0}, 0.5, chain_[0], true);
  const double r = SideCircleRadius();
  EXPECT_DOUBLE_EQ(r, 1.0);  // 96 x 0.25 / 24
  // Circle 1 stands on the marker, and 2 and 3 stand one radius to either side, at right angles to
  // the line. For a line along +x with radius 1 this gives y = 0, 1 and -1.
  struct Expect {
    int i;
    double x, y;
  } expect[] = {{1, 0.5, 0}, {2, 0.5, 1}, {3, 0.5, -1}};
  for (const Expect& e : expect) {
    const trCircle* c = SideChoiceCircle(e.i);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->centre[0], e.x, 1e-12) << e.i;
    EXPECT_NEAR(c->centre[1], e.y, 1e-12) << e.i;
    EXPECT_DOUBLE_EQ(c->radius, 1.0);
    EXPECT_TRUE(SideChoiceCircleShown(e.i));
  }
  CurrentView().zoom = 48;
  ClearViewMatrixCache();
  // The circles are worked out when the marker is set, so it is set again after the zoom change.
  // The new radius is 96 x 0.25 / 48 = 0.5, which is the same size on screen.
  SetStartMarker(0, TPt3d{0.5, 0, 0}, 0.5, chain_[0], true);
  EXPECT_DOUBLE_EQ(SideChoiceCircle(1)->radius, 0.5);
}

TEST_F(ChainMarkers, ArrowsPointAlongTheLineOnScreen) {
  OneEntityShape(chain_[1], 0.5, 1);  // (1,0)-(2,1): 45 degrees
  SetStartMarker(0, TPt3d{1.5, 0.5, 0}, 0.5, chain_[1], false);
  const trShapeRec r = Shape();
  EXPECT_NEAR(ShapeModelAngle(r), 45, 1e-9);
  EXPECT_NEAR(ShapeScreenAngle(r), 45, 1e-9);
  // The opposite arrow is half a turn away: 45 + 180 = 225.
  EXPECT_NEAR(ShapeOppositeAngle(r), 225, 1e-9);
  // Arrow 1's tip 37 units from the marker along the screen angle (y down on screen).
  const std::vector<TPt3d> poly = ArrowPolygon(45);
  // Vertex 3 is the tip. At 45 degrees 37 / sqrt(2) is about 26.2 in both directions.
  EXPECT_NEAR(poly[3].x, 37 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(poly[3].y, 37 / std::sqrt(2.0), 1e-9);
  TPt3d m{1.5, 0.5, 0};
  // The marker is given in the operation coordinate system, so that system must be the display one
  // before the point is converted to pixels.
  SetDisplayCS(int16_t(GetCurOpCS()), false);
  const Point at = UnpackPoint(WorldToScreenPt(&m, nullptr));
  RgnHandle a1 = DirectionArrowRegion(0), a2 = DirectionArrowRegion(1);
  ASSERT_NE(a1, nullptr);
  ASSERT_NE(a2, nullptr);
  // Point takes v before h, and v grows downwards, so v - 18 with h + 18 is up and to the right.
  // The offset is 18 x sqrt(2), about 25.5 pixels, which falls between the arrow's start at 8 and
  // its tip at 37.
  const Point tip1{int16_t(at.v - 18), int16_t(at.h + 18)}, tip2{int16_t(at.v + 18), int16_t(at.h - 18)};
  EXPECT_TRUE(PtInRgn(tip1, a1));
  EXPECT_FALSE(PtInRgn(tip1, a2));
  EXPECT_TRUE(PtInRgn(tip2, a2));
  EXPECT_FALSE(PtInRgn(at, a1));  // the arrows start 8 units out
}

TEST_F(ChainMarkers, ChainDirectionByTheJoinsOfTheStartLine) {
  // t is measured along the line, with 0 at end 1 and 1 at end 2, so -0.5 and 1.5 lie beyond the
  // ends.
  struct Case {
    const char* what;
    int line;        // chain_ index
    double t;        // marker parameter
    uint8_t forward; // the arrow chosen before
    bool fresh;
    int junctionEnd; // 0: none expected to be set
    int forwardAfter;
    int portion;
  } cases[] = {
      // (0,0)-(1,0): joined at end 2 only; a fresh click forces flag 1.
      {"joined at end 2, fresh", 0, 0.5, 0, true, 2, 1, 0},
      {"joined at end 2, user's flag kept", 0, 0.5, 0, false, 2, 0, 0},
      // (2,1)-(3,1): joined at end 1 only.
      {"joined at end 1, fresh", 2, 0.5, 1, true, 1, 0, 0},
      // (1,0)-(2,1): joined at both ends; inside, arrow along the line joins through end 1.
      {"both ends, inside, arrow 1", 1, 0.5, 1, false, 1, 1, 0},
      {"both ends, inside, arrow 2", 1, 0.5, 0, false, 2, 0, 0},
      // At end 1 the direction is taken towards end 2: along it joins through end 2.
      {"both ends, at end 1, arrow 1", 1, 0.0, 1, false, 2, 1, 0},
      {"both ends, at end 1, arrow 2", 1, 0.0, 0, false, 1, 0, 0},
      // Beyond end 2: end 1; before end 1: end 2.
      {"both ends, beyond end 2", 1, 1.5, 1, false, 1, 1, 0},
      {"both ends, before end 1", 1, -0.5, 1, false, 2, 1, 0},
  };
  for (const Case& c : cases) {
    const GeoRef e = chain_[c.line];
    // Builds a new shape for every case, so a junction or flag left by the previous one cannot
    // make a check pass.
    OneEntityShape(e, c.t, c.forward);
    TPt3d p;
    ASSERT_TRUE(EvalGeoPointAt(e, c.t, int16_t(GetCurOpCS()), p));
    // The angles the arrows are compared with are set with the marker.
    double model = 0, screen = 0;
    ASSERT_TRUE(MarkerDirectionAngles(e, p, c.t, &model, &screen));
    trShapeRec r = Shape();
    // ResolveChainDirection is called directly here, without SetStartMarker, so the angles it
    // compares must be stored first. The fmod keeps the opposite angle below 360: a screen angle
    // of 270 gives 90.
    SetShapeAngles(r, model, screen, std::fmod(screen + 180, 360));
    PutMarkerShape(r);
    ResolveChainDirection(0, p, e, c.fresh);
    r = Shape();
    // The junction is checked as the point connected at the expected end, so end 2 of chain_[0]
    // means the point at (1,0).
    EXPECT_EQ(r.nextGeo, GetGeoConnect(e, c.junctionEnd)) << c.what;
    EXPECT_EQ(int(r.forward), c.forwardAfter) << c.what;
    EXPECT_EQ(int(r.endsOnFirst), c.portion) << c.what;
  }
}

TEST_F(ChainMarkers, ALooseLineTakesThePortionFlagAndAPointChangesNothing) {
  // Joined at neither end, so there is no chain to follow and endsOnFirst becomes 1, whereas the
  // joined lines in the cases above give 0.
  const GeoRef loose = Line(30, 0, 31, 0);
  OneEntityShape(loose, 0.5, 1);
  SetStartMarker(0, TPt3d{30.5, 0, 0}, 0.5, loose, true);
  EXPECT_EQ(Shape().endsOnFirst, 1);
  const trShapeRec before = Shape();
  // Copied by value, because UtilMarkerEntry0 points into the live table and would show the new
  // state after the next call.
  const UtilMarkerEntry slot0Before = *UtilMarkerEntry0();
  // A point has no direction, so the call must leave both the shape and slot 0 as they were,
  // although it is given a new position.
  SetStartMarker(0, TPt3d{5, 5, 0}, 0, free_, true);
  const trShapeRec after = Shape();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(UtilMarkerEntry0()->slot[0].entity, slot0Before.slot[0].entity);
  EXPECT_EQ(UtilMarkerEntry0()->slot[0].position.x, slot0Before.slot[0].position.x);
}

TEST_F(ChainMarkers, TheChosenCircleFollowsTheSideCode) {
  OneEntityShape(chain_[0], 0.5, 1);  // along +x: circle 2 above, circle 3 below
  SetStartMarker(0, TPt3d{0.5, 0, 0}, 0.5, chain_[0], true);
  struct Case {
    int32_t side;
    uint8_t forward;
    int32_t circle;
  } cases[] = {{2, 1, 1}, {0, 1, 2}, {1, 1, 3}, {0, 0, 3}, {1, 0, 2}};
  for (const Case& c : cases) {
    trShapeRec r = Shape();
    r.sideCode = c.side;
    r.forward = c.forward;
    PutMarkerShape(r);
    UpdateSideChoice(0);
    EXPECT_EQ(int32_t{Shape().markCode}, c.circle) << c.side << "/" << int(c.forward);
  }
  // And the side code follows a chosen circle when the direction is resolved.
  for (int32_t circle : {1, 2, 3}) {
    trShapeRec r = Shape();
    r.markCode = circle;
    r.forward = 1;
    PutMarkerShape(r);
    ResolveChainDirection(0, TPt3d{0.5, 0, 0}, chain_[0], false);
    // The reverse of the mapping above with forward = 1: circle 1 gives side 2, circle 2 side 0
    // and circle 3 side 1.
    EXPECT_EQ(int32_t{Shape().sideCode}, circle == 1 ? 2 : circle == 2 ? 0 : 1) << circle;
  }
}

TEST_F(ChainMarkers, OnALatheASideCircleOutsideTheClosedChainTurnsInside) {
  // A marker in the middle of the square's bottom line: one side circle stands inside the
  // square (above the line), the other outside.
  Select({square_[0]});
  RebuildUtilMarkers();
  ASSERT_EQ(Shape().firstGeo, square_[0]);
  SetStartMarker(0, TPt3d{11, 0, 0}, 0.5, square_[0], false);
  auto centreY = [](int32_t i) { return double{SideChoiceCircle(i)->centre[1]}; };
  // Which circle lies inside depends on the direction the chain took, so it is found from the
  // centre's height: the bottom line is at y = 0 and the square lies above it. The two numbers add
  // up to 5, so 5 - inside is the other one.
  const int32_t inside = centreY(2) > 0 ? 2 : 3, outside = 5 - inside;
  ASSERT_GT(centreY(inside), 0);
  ASSERT_LT(centreY(outside), 0);
  struct Case {
    bool lathe;
    // The first case keeps the outside circle on a part that is not a lathe part; the other two
    // show that the lathe rule moves an outside choice and leaves an inside one alone.
    int32_t circleBefore, circleAfter;
  } cases[] = {{false, outside, outside}, {true, outside, inside}, {true, inside, inside}};
  for (const Case& c : cases) {
    ShapeServiceHooks lathe;
    if (c.lathe) lathe.isLathePart = [] { return true; };
    SetShapeServiceHooks(lathe);
    trShapeRec r = Shape();
    r.markCode = c.circleBefore;
    // The chosen circle must be stored before SetStartMarker runs, because that call starts from
    // the stored choice.
    PutMarkerShape(r);
    SetStartMarker(0, TPt3d{11, 0, 0}, 0.5, square_[0], true);
    EXPECT_EQ(int32_t{Shape().markCode}, c.circleAfter) << c.lathe << " " << c.circleBefore;
  }
  // The fixture's TearDown resets the marker hooks but not these, so the test clears them itself;
  // otherwise later tests would run as if on a lathe part.
  SetShapeServiceHooks({});
}

}  // namespace
