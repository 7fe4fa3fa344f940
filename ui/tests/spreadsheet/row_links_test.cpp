// The ties between the sheet's rows and the lines and circles of a part's workgroup: the memo
// written into the entities and read back, the per-entity store's index in the entity, the born
// status a row reads, the end links between rows, reversing an entity for the sheet, the start
// of a selected chain, and the sweep of an arc against an independent angle.
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "ui/tests/spreadsheet/sheet_fixture.h"
#include "ui/tests/spreadsheet/sheet_geo_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace sheettest;

class SpreadRowsGeo : public SheetFixture<geotest::GeoTest> {
 public:
  void SetUp() override {
    SheetFixture<geotest::GeoTest>::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    // The entities the tests make are CAD entities unless a test says otherwise.
    SetSheetLinkMode(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SWDBClearAll();
    SetSheetLinkMode(false);
    SheetFixture<geotest::GeoTest>::TearDown();
  }
  GeoRef Point(double x, double y) { return MakeGeoRef(geotest::NewTestPoint(wg_, x, y), kGeoPoint); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  GeoRef Arc(double cx, double cy, double r, uint32_t dir) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.radius = r;
    c.start[0] = cx + r;
    c.start[1] = cy;
    c.end[0] = cx;
    c.end[1] = cy + r;
    c.dir = dir;
    c.joined = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  static void Born(const GeoRef& ref, int32_t status) {
    SpreadMemo m;
    ASSERT_TRUE(GetEntityMemo(ref, m));
    m.bornStatus = status;
    m.swdbIndex = -1;
    ASSERT_TRUE(PutEntityMemo(ref, m));
  }
  static void Label(int16_t row, const GeoRef& ref) {
    Str255 label;
    FormatGeoRefText(label, ref);
    const std::string text(reinterpret_cast<const char*>(label + 1), label[0]);
    Rows(int16_t(row + 1));
    SetSpreadCellText(row, 0, text.c_str());
  }
  int16_t wg_ = -1;
};

TEST_F(SpreadRowsGeo, WhileTheSheetHasRowsNewGeometryIsMadeForIt) {
  InitSpreadRows();
  EXPECT_TRUE(GetSheetLinkMode());
  const GeoRef line = Line(0, 0, 1, 0);
  EXPECT_EQ(GetEntityBornStatus(line), eGEline);
  DisposeSpreadRows();
  EXPECT_FALSE(GetSheetLinkMode());
  EXPECT_EQ(GetEntityBornStatus(Line(0, 0, 2, 0)), eCAD);
}

TEST_F(SpreadRowsGeo, TheMemoIsKeptInTheEntitiesForEveryBornStatus) {
  for (int32_t born = eGE1line; born <= eGEfill; ++born) {
    const GeoRef line = Line(0, 0, 10, 0);
    const GeoRef arc = Arc(0, 0, 5, 1);
    for (const GeoRef& ref : {line, arc}) {
      SpreadMemo m;
      m.bornStatus = born;
      m.valueA = 2.5;
      m.lptv = -1;
      m.epth = 10;
      m.eptv = 20;
      m.typedMask = 48;
      m.swdbIndex = -1;
      m.row = 4;
      m.sectMode = eLEFT;
      ASSERT_TRUE(PutEntityMemo(ref, m));
      SpreadMemo back;
      ASSERT_TRUE(GetEntityMemo(ref, back));
      EXPECT_EQ(back.bornStatus, born);
      EXPECT_DOUBLE_EQ(back.epth, 10);
      EXPECT_DOUBLE_EQ(back.eptv, 20);
      EXPECT_EQ(back.typedMask, 48);
      EXPECT_EQ(back.row, 4);
      EXPECT_EQ(back.sectMode, eLEFT);
      EXPECT_EQ(GetEntityBornStatus(ref), born);
      EXPECT_TRUE(IsSheetEntity(ref));
      EXPECT_EQ(IsFirstRowEntity(ref), born % 2 == 1);
    }
    // The arc's own geometry is left as it was.
    trCircle c;
    ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
    EXPECT_DOUBLE_EQ(c.radius, 5);
    EXPECT_EQ(uint32_t(c.dir), 1u);
  }
  SpreadMemo none;
  EXPECT_FALSE(GetEntityMemo(Point(1, 1), none));
  EXPECT_FALSE(GetEntityMemo(GeoRef{999, kGeoLine}, none));
}

TEST_F(SpreadRowsGeo, ARowWritesItsEntryOrderAndSectionModeOnlyIntoASheetEntity) {
  const GeoRef sheet = Line(0, 0, 10, 0);
  Born(sheet, eGEline);
  trLine cad{};
  const GeoRef cadRef = Line(0, 0, 0, 10);
  ASSERT_TRUE(GetLineRecord(cadRef.slot, false, cad));
  cad.kind = 19;
  cad.cref[2] = GeoRef{3, kGeoPoint};
  cad.cref[3] = GeoRef{4, kGeoPoint};
  ASSERT_TRUE(PutLineRecord(cadRef.slot, false, cad));
  Label(0, sheet);
  Label(1, cadRef);
  EXPECT_EQ(GetSpreadRowEntity(0), sheet);
  SetRowEntityEntryOrder(0xE4, 0);
  SetRowEntitySectMode(0, eRIGHT);
  SetRowEntityEntryOrder(0xE4, 1);
  SetRowEntitySectMode(1, eRIGHT);
  uint8_t code = 0;
  ASSERT_TRUE(GetRowEntityEntryOrder(&code, 0));
  EXPECT_EQ(code, 0xE4);
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(sheet, m));
  EXPECT_EQ(m.sectMode, eRIGHT);
  // The CAD line's construction kind and references stand where the memo would be.
  trLine after;
  ASSERT_TRUE(GetLineRecord(cadRef.slot, false, after));
  EXPECT_EQ(uint32_t(after.kind), 19u);
  EXPECT_EQ(after.cref[2], (GeoRef{3, kGeoPoint}));
  EXPECT_EQ(after.cref[3], (GeoRef{4, kGeoPoint}));
  EXPECT_TRUE(IsCornerEntity(cadRef));
  EXPECT_FALSE(IsCornerEntity(sheet));
  // An empty label names nothing.
  SetSpreadCellText(0, 0, "");
  EXPECT_EQ(GetSpreadRowEntity(0), kNoGeoRef);
  EXPECT_FALSE(GetRowEntityEntryOrder(&code, 0));
}

TEST_F(SpreadRowsGeo, TheStoreKeepsItsIndexInTheEntity) {
  const GeoRef a = Line(0, 0, 1, 0), b = Arc(0, 0, 1, 0);
  Born(a, eGEline);
  Born(b, eGEcw);
  int16_t index = -1;
  EXPECT_EQ(SWDBSet(a, &index, eSprLine, 0, eLn_RS), -151);
  EXPECT_EQ(SWDBSet(b, &index, eSprCWArc, 0, eCir_RS), -151);
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(b, m));
  EXPECT_EQ(m.swdbIndex, 1);
  EXPECT_EQ(SWDBDelete(0), 0);
  ASSERT_TRUE(GetEntityMemo(a, m));
  EXPECT_EQ(m.swdbIndex, -1);
  SWDBClearAll();
  ASSERT_TRUE(GetEntityMemo(b, m));
  EXPECT_EQ(m.swdbIndex, -1);
  EXPECT_EQ(SWDBcount(), 0);
}

TEST_F(SpreadRowsGeo, ARowReadsTheBornStatusInTheRecordsOfItsType) {
  // Line 1 and circle 1 share the slot number the label gives.
  const GeoRef line = Line(0, 0, 1, 0), arc = Arc(0, 0, 1, 0);
  ASSERT_EQ(line.slot, arc.slot);
  Born(line, eGEcham);
  Born(arc, eGEfill);
  Label(0, line);
  const struct {
    int32_t type, born;
  } cases[] = {{eSprCham, eGEcham}, {eSprLine, eGEcham}, {eSprFillet, eGEfill},
               {eSprCWArc, eGEfill}, {eSprCCWArc, eGEfill}, {eSprDone, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetRowEntityBornStatus(0, c.type), c.born) << c.type;
  SetRowEntityBornStatus(0, eSprFillet, eGE1fill);
  EXPECT_EQ(GetEntityBornStatus(arc), eGE1fill);
  SetRowEntityBornStatus(0, eSprFillet, 11);  // "no entity": nothing written
  EXPECT_EQ(GetEntityBornStatus(arc), eGE1fill);
  Rows(2);
  EXPECT_EQ(GetRowEntityBornStatus(1, eSprLine), 11);
}

TEST_F(SpreadRowsGeo, RowsAreLinkedThroughThePointsTheirEntitiesShare) {
  const GeoRef l1 = Line(0, 0, 10, 0), l2 = Line(10, 0, 10, 5);
  const GeoRef start = Point(0, 0), corner = Point(10, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
  SetGeoConnect(l1, start, 1);
  Label(0, l1);
  Label(1, l2);
  Rows(3);
  // Row 0 of an open shape links nothing backwards.
  SetSpreadRowFeatRef(0, l1);
  EXPECT_EQ(GetSpreadRowFeatRef(0), l1);
  EXPECT_EQ(GetSpreadRowFeatCon2(0), kNoGeoRef);
  // The second row's entity starts at the corner: that is the first row's end link.
  SetSpreadRowFeatRef(1, l2);
  EXPECT_EQ(GetSpreadRowFeatCon2(0), GetGeoConnect(l2, 1));
  EXPECT_EQ(GetSpreadRowFeatCon2(0), corner);
  // A set end link stays.
  SetSpreadRowFeatCon2(1, start);
  LinkRowEnd(1);
  EXPECT_EQ(GetSpreadRowFeatCon2(1), start);
  SetSpreadRowFeatCon2(1, kNoGeoRef);
  LinkRowEnd(1);
  EXPECT_EQ(GetSpreadRowFeatCon2(1), GetGeoConnect(l2, 2));
  EXPECT_TRUE(RowHasEntity(1));
  EXPECT_FALSE(RowHasEntity(2));
  EXPECT_EQ(PrevRowWithEntity(2), 1);
}

TEST_F(SpreadRowsGeo, RowFlagsComeFromTheEntity) {
  const GeoRef feed = Line(0, 0, 1, 0);
  trLine l;
  ASSERT_TRUE(GetLineRecord(feed.slot, false, l));
  l.feed = 1;
  l.attr = 0x80;
  ASSERT_TRUE(PutLineRecord(feed.slot, false, l));
  const GeoRef rapid = Line(0, 0, 2, 0);
  ASSERT_TRUE(GetLineRecord(rapid.slot, false, l));
  l.feed = 0;
  l.attr = 0;
  ASSERT_TRUE(PutLineRecord(rapid.slot, false, l));
  SetRowFeedFlagFromEntity(feed, 0);
  SetRowWallFlagFromEntity(feed, 0);
  EXPECT_TRUE(TestSpreadRowMoveFlag(0, kRowFeedFlag));
  EXPECT_TRUE(TestSpreadRowMoveFlag(0, kRowWallFlag));
  SetRowFeedFlagFromEntity(rapid, 0);
  SetRowWallFlagFromEntity(rapid, 0);
  EXPECT_FALSE(TestSpreadRowMoveFlag(0, kRowFeedFlag));
  EXPECT_FALSE(TestSpreadRowMoveFlag(0, kRowWallFlag));
  // No entity: a wall.
  SetRowWallFlagFromEntity(kNoGeoRef, 0);
  EXPECT_TRUE(TestSpreadRowMoveFlag(0, kRowWallFlag));
}

TEST_F(SpreadRowsGeo, ReversingAnArcConnectedOnlyAtItsStartInvertsOnlyItsDirection) {
  const GeoRef arc = Arc(0, 0, 5, 0);
  const GeoRef p = Point(5, 0);
  SetGeoConnect(arc, p, 1);
  ReverseEntityConnections(arc);
  EXPECT_EQ(GetGeoConnect(arc, 1), p);
  EXPECT_EQ(GetGeoConnect(arc, 2), kNoGeoRef);
  trCircle c;
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  EXPECT_EQ(uint32_t(c.dir), 1u);
  EXPECT_TRUE(IsEntityReversed(arc));
  ReverseEntityConnections(arc);
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  EXPECT_EQ(uint32_t(c.dir), 0u);
  // Connected at both ends the ends swap; only at its end, the end becomes the start.
  const GeoRef q = Point(0, 5);
  SetGeoConnect(arc, q, 2);
  ReverseEntityConnections(arc);
  EXPECT_EQ(GetGeoConnect(arc, 1), q);
  EXPECT_EQ(GetGeoConnect(arc, 2), p);
  SetGeoConnect(arc, kNoGeoRef, 1);
  ReverseEntityConnections(arc);
  EXPECT_EQ(GetGeoConnect(arc, 1), p);
  EXPECT_EQ(GetGeoConnect(arc, 2), kNoGeoRef);
  // Restored: the flag goes and the direction turns back.
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  const uint32_t dir = c.dir;
  EXPECT_TRUE(RestoreEntityDirection(arc));
  EXPECT_FALSE(IsEntityReversed(arc));
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  EXPECT_EQ(uint32_t(c.dir), dir == 0 ? 1u : 0u);
  EXPECT_FALSE(RestoreEntityDirection(arc));
  // A line's ends swap.
  const GeoRef line = Line(0, 0, 1, 0), a = Point(0, 0), b = Point(1, 0);
  SetGeoConnect(line, a, 1);
  SetGeoConnect(line, b, 2);
  ReverseEntityConnections(line);
  EXPECT_EQ(GetGeoConnect(line, 1), b);
  EXPECT_EQ(GetGeoConnect(line, 2), a);
}

TEST_F(SpreadRowsGeo, TheChainStartsAtTheFirstRowZeroEntityAndDemotesTheOthers) {
  const GeoRef a = Arc(0, 0, 1, 0), b = Arc(5, 0, 1, 0), c = Line(0, 0, 3, 0);
  Born(a, eGE1cw);
  Born(b, eGE1cw);
  Born(c, eGEline);
  GetGeoSelectList().Add(c, false);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  GeoRef start = kNoGeoRef;
  PickChainStart(&start, false);
  EXPECT_EQ(start, a);
  EXPECT_EQ(GetEntityBornStatus(a), eGE1cw);
  EXPECT_EQ(GetEntityBornStatus(b), eGEcw);
  EXPECT_TRUE(SelectionIsPlainGeometry());
}

TEST_F(SpreadRowsGeo, ACadArcWithTooFewOfItsInputsSelectedCanStartAClosedChain) {
  const GeoRef in1 = Line(0, 0, 1, 0), in2 = Line(0, 1, 1, 1), in3 = Line(0, 2, 1, 2);
  const GeoRef arc = Arc(0, 0, 1, 0);
  trCircle c;
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  c.kind = 28;
  c.cref[3] = in1;
  c.cref[4] = in2;
  c.cref[5] = in3;
  ASSERT_TRUE(PutCircleRecord(arc.slot, false, c));
  GetGeoSelectList().Add(arc, false);
  GetGeoSelectList().Add(in1, false);
  GeoRef start = kNoGeoRef;
  PickChainStart(&start, false);
  EXPECT_EQ(start, arc);
  ASSERT_TRUE(GetCircleRecord(arc.slot, false, c));
  EXPECT_EQ(uint32_t(c.kind), 20u);
  // Open chains start at an entity with a free end.
  GetGeoSelectList().Clear(false);
  const GeoRef free = Line(5, 5, 6, 6);
  GetGeoSelectList().Add(free, false);
  start = kNoGeoRef;
  PickChainStart(&start, true);
  EXPECT_EQ(start, free);
}

TEST_F(SpreadRowsGeo, ClearingRowNumbersTouchesOnlySheetEntities) {
  const GeoRef sheet = Line(0, 0, 1, 0), cad = Line(0, 0, 2, 0);
  Born(sheet, eGEline);
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(sheet, m));
  m.row = 7;
  PutEntityMemo(sheet, m);
  trLine before;
  ASSERT_TRUE(GetLineRecord(cad.slot, false, before));
  ClearSheetRowNumbers();
  ASSERT_TRUE(GetEntityMemo(sheet, m));
  EXPECT_EQ(m.row, -1);
  trLine after;
  ASSERT_TRUE(GetLineRecord(cad.slot, false, after));
  uint8_t b1[kLineRecSize], b2[kLineRecSize];
  EncodeLine(before, b1);
  EncodeLine(after, b2);
  EXPECT_EQ(std::memcmp(b1, b2, kLineRecSize), 0);
}

TEST_F(SpreadRowsGeo, ARowsEntityGoesWithItsEndPointsAndTheFirstStartPointIsLetGo) {
  const GeoRef l1 = Line(0, 0, 10, 0), l2 = Line(10, 0, 10, 5);
  const GeoRef start = Point(0, 0), corner = Point(10, 0), end = Point(10, 5);
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
  SetGeoConnect(l1, start, 1);
  SetGeoConnect(start, l1, 1);
  SetGeoConnected(start, true);
  SetGeoConnect(l2, end, 2);
  Label(0, l1);
  // A closed shape keeps its start point's links.
  DetachFirstStartPoint(false);
  EXPECT_EQ(GetGeoConnect(l1, 1), start);
  DetachFirstStartPoint(true);
  EXPECT_EQ(GetGeoConnect(l1, 1), kNoGeoRef);
  EXPECT_FALSE(GeoIsConnected(start));
  EXPECT_TRUE(IsValidGeo(start));
  GetGeoSelectList().Add(l1, false);
  DeleteEntityWithPoints(l2, false);
  EXPECT_FALSE(IsValidGeo(l2));
  EXPECT_FALSE(IsValidGeo(corner));
  EXPECT_FALSE(IsValidGeo(end));
  EXPECT_TRUE(IsValidGeo(l1));
  EXPECT_TRUE(GetGeoSelectList().Empty());
  // The orientation test has nothing to compare without existing points.
  const GeoRef arc = Arc(0, 0, 5, 1);
  EXPECT_EQ(ArcOrientationTest(kNoGeoRef, start, arc.slot), 1);
}

TEST_F(SpreadRowsGeo, TheFirstStartPointLetGoIsTheShapesFreeStartWhicheverSlotHoldsIt) {
  // Row 0's line from (0, 0) to (10, 0) joined at the corner (10, 0) to row 1's line; its free
  // start point (0, 0) in its first or in its second slot.
  for (bool startFirst : {true, false}) {
    SCOPED_TRACE(startFirst ? "start in the first slot" : "corner in the first slot");
    const GeoRef l1 = Line(0, 0, 10, 0), l2 = Line(10, 0, 10, 5);
    const GeoRef start = Point(0, 0), corner = Point(10, 0);
    ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
    const int32_t cornerSlot = FindJoinEnd(l1, corner);
    ASSERT_NE(cornerSlot, 0);
    if ((cornerSlot == 1) == startFirst) {
      // Put the corner where the case wants it, the start in the other slot.
      SetGeoConnect(l1, corner, startFirst ? 2 : 1);
    }
    SetGeoConnect(l1, start, startFirst ? 1 : 2);
    SetGeoConnect(start, l1, 1);
    SetGeoConnect(start, l1, 2);
    SetGeoConnected(start, true);
    Label(0, l1);
    Label(1, l2);
    Rows(3);  // the empty input row after the shape
    DetachFirstStartPoint(true);
    EXPECT_FALSE(GeoIsConnected(start));
    EXPECT_NE(GetGeoConnect(l1, 1), start);
    EXPECT_NE(GetGeoConnect(l1, 2), start);
    EXPECT_TRUE(GeoIsConnected(corner));
    EXPECT_EQ(FindJoinEnd(l1, corner), startFirst ? 2 : 1);
    EXPECT_NE(FindJoinEnd(l2, corner), 0);
  }
}

// The same beside a geometry window: what the sheet draws while it deletes or lets go.
class SpreadRowsDrawn : public SpreadRowsGeo {
 public:
  void SetUp() override {
    SpreadRowsGeo::SetUp();
    if (HasFatalFailure()) return;
    geo_.Open();
    ASSERT_TRUE(geo_.IsOpen());
  }
  void TearDown() override {
    geo_.Close();
    SpreadRowsGeo::TearDown();
  }
  void Clear() { geo_.Clear(); }
  uint32_t At(double x, double y, int dh = 0, int dv = 0) { return geo_.At(x, y, dh, dv); }
  int Drawn() { return geo_.Drawn(); }
  SheetGeoWindow geo_;
};

TEST_F(SpreadRowsDrawn, ADeletedRowEntityIsDrawnInTheDeletingModeWithItsPointsAndNothingElse) {
  // A line joined at both ends, an unrelated line, and an arc with its centre point.
  const GeoRef line = Line(2, 0, 8, 0), other = Line(-10, -4, -2, -4);
  const GeoRef start = Point(2, 0), end = Point(8, 0);
  SetGeoConnect(line, start, 1);
  SetGeoConnect(start, line, 2);
  SetGeoConnect(line, end, 2);
  SetGeoConnect(end, line, 1);
  SetGeoConnected(start, true);
  SetGeoConnected(end, true);
  const GeoRef arc = Arc(-6, 5, 2, 1), centre = Point(-6, 5);
  SetCircleCentreRef(arc, centre);
  ASSERT_EQ(GetCircleCentreRef(arc), centre);

  DeleteEntityWithPoints(line, false);
  EXPECT_FALSE(IsValidGeo(line));
  EXPECT_NE(At(5, 0), 0u) << "the line";
  // Its joined end points, as squares: their corners lie off the line.
  EXPECT_NE(At(2, 0, -2, -2), 0u) << "the start point";
  EXPECT_NE(At(8, 0, 2, 2), 0u) << "the end point";
  EXPECT_EQ(At(-6, -4), 0u) << "an entity the deletion does not touch";
  EXPECT_EQ(At(-6, 5), 0u);

  Clear();
  DeleteEntityWithPoints(arc, false);
  EXPECT_FALSE(IsValidGeo(arc));
  EXPECT_FALSE(IsValidGeo(centre));
  EXPECT_NE(At(-6, 5), 0u) << "the centre point";
  EXPECT_NE(At(-4, 5), 0u) << "the arc at its start";
  EXPECT_EQ(At(-6, -4), 0u);

  // A reference out of range draws and deletes nothing.
  Clear();
  DeleteEntityWithPoints(GeoRef{999, kGeoLine}, false);
  DeleteEntityWithPoints(kNoGeoRef, false);
  EXPECT_EQ(Drawn(), 0);
  EXPECT_TRUE(IsValidGeo(other));
}

TEST_F(SpreadRowsDrawn, TheFirstStartPointLetGoIsDrawnAgainAndNothingElse) {
  // Row 0's line leaves a start point (2, 3); the corner (6, 3) joins it to a second line.
  const GeoRef l1 = Line(2, 3, 6, 3), l2 = Line(6, 3, 6, 8);
  const GeoRef start = Point(2, 3), corner = Point(6, 3);
  ASSERT_TRUE(JoinEntitiesAtPoint(l1, l2, corner, false));
  SetGeoConnect(l1, start, 1);
  SetGeoConnect(start, l1, 1);
  SetGeoConnected(start, true);
  Label(0, l1);
  // A closed shape's start point is neither let go nor drawn.
  DetachFirstStartPoint(false);
  EXPECT_TRUE(GeoIsConnected(start));
  EXPECT_EQ(Drawn(), 0);
  DetachFirstStartPoint(true);
  EXPECT_FALSE(GeoIsConnected(start));
  EXPECT_NE(At(2, 3), 0u) << "the point";
  // Every pixel drawn lies in the point's marker: neither line nor the corner is drawn.
  int outside = 0;
  for (int v = 0; v < geowin::kHeight; ++v)
    for (int h = 0; h < geowin::kWidth; ++h)
      if (geo_.Pixel(h, v) != 0 && (std::abs(h - 116) > 2 || std::abs(v - 51) > 2)) ++outside;
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(At(4, 3), 0u);
  EXPECT_EQ(At(6, 3), 0u);
}

TEST_F(SpreadRowsGeo, AChainForLoadingRunsOneWayAndRowZeroEntitiesStayAsTheyAre) {
  // Three lines joined end to end, the middle one drawn the other way round.
  const GeoRef a = Line(0, 0, 1, 0), b = Line(2, 0, 1, 0), c = Line(2, 0, 3, 0);
  const GeoRef p0 = Point(0, 0), p1 = Point(1, 0), p2 = Point(2, 0), p3 = Point(3, 0);
  SetGeoConnect(a, p0, 1);
  SetGeoConnect(a, p1, 2);
  SetGeoConnect(b, p2, 1);
  SetGeoConnect(b, p1, 2);
  SetGeoConnect(c, p2, 1);
  SetGeoConnect(c, p3, 2);
  Born(a, eGEline);
  Born(b, eGEline);
  Born(c, eGEline);
  SpreadChainElement chain[3];
  chain[0].ref = a;
  chain[1].ref = b;
  chain[2].ref = c;
  OrientChainForLoad(chain, 3);
  EXPECT_FALSE(IsEntityReversed(a));
  EXPECT_TRUE(IsEntityReversed(b));
  EXPECT_EQ(GetGeoConnect(b, 1), p1);
  EXPECT_EQ(GetGeoConnect(b, 2), p2);
  EXPECT_FALSE(IsEntityReversed(c));
  // A failed load puts the entities back as CAD entities the way they were drawn.
  RestoreChainEntities(chain, 3);
  EXPECT_EQ(GetGeoConnect(b, 1), p2);
  EXPECT_FALSE(IsEntityReversed(b));
  EXPECT_EQ(GetEntityBornStatus(b), eCAD);
  // An entity made from row 0 keeps its direction.
  SetGeoConnect(b, p2, 1);
  SetGeoConnect(b, p1, 2);
  Born(b, eGE1line);
  OrientChainForLoad(chain, 3);
  EXPECT_FALSE(IsEntityReversed(b));
  EXPECT_EQ(GetGeoConnect(b, 1), p2);
}

TEST_F(SpreadRowsGeo, ACentreLinkAtTheWrongDistanceIsDropped) {
  const GeoRef arc = Arc(0, 0, 5, 1);
  const GeoRef onArc = Point(5, 0);
  SetGeoConnect(arc, onArc, 1);
  SetCircleCentreRef(arc, Point(0, 0));
  CheckCircleCentreLink(arc);
  EXPECT_NE(GetCircleCentreRef(arc), kNoGeoRef);
  SetCircleCentreRef(arc, Point(1, 0));
  CheckCircleCentreLink(arc);
  EXPECT_EQ(GetCircleCentreRef(arc), kNoGeoRef);
}

TEST_F(SpreadRowsGeo, AFlippedLineTakesTheAngleOfItsCellOrOfItsNewDirection) {
  const GeoRef line = Line(0, 0, 1, 1);
  const GeoRef s = Point(0, 0), e = Point(1, 1);
  SetGeoConnect(line, s, 1);
  SetGeoConnect(line, e, 2);
  FlipEntityForSheet(line, 0, false);
  EXPECT_EQ(GetGeoConnect(line, 1), e);
  EXPECT_EQ(GetGeoConnect(line, 2), s);
  trLine l;
  ASSERT_TRUE(GetLineRecord(line.slot, false, l));
  // From the end back to the start: 225 degrees.
  EXPECT_NEAR(double(l.angle), std::atan2(-1.0, -1.0) * 180 / M_PI + 360, 1e-9);
  SetSpreadCellText(0, 3, "30");
  FlipEntityForSheet(line, 0, true);
  ASSERT_TRUE(GetLineRecord(line.slot, false, l));
  EXPECT_DOUBLE_EQ(double(l.angle), 30);
  UpdateLineAngle(line);
  ASSERT_TRUE(GetLineRecord(line.slot, false, l));
  EXPECT_NEAR(double(l.angle), 45, 1e-9);
}

TEST_F(SpreadRowsGeo, MemoValuesAndMaskedCells) {
  const GeoRef arc = Arc(0, 0, 5, 0);
  Born(arc, eGEcw);
  SpreadMemo m;
  ASSERT_TRUE(GetEntityMemo(arc, m));
  m.epth = 3;
  m.eptv = 4;
  m.typedMask = 40;  // EPTH and RAD: no centre
  PutEntityMemo(arc, m);
  TPt3d end{9, 9, 9};
  GetEntityEndPointMemo(&end, arc);
  EXPECT_DOUBLE_EQ(end.x, 3);
  EXPECT_DOUBLE_EQ(end.y, 4);
  EXPECT_DOUBLE_EQ(end.z, 0);
  EXPECT_FALSE(CircleMaskFixesCentre(arc.slot));
  m.typedMask = 43;
  PutEntityMemo(arc, m);
  EXPECT_TRUE(CircleMaskFixesCentre(arc.slot));
  Row(0, eSprCWArc, {"7", nullptr, "-2", nullptr, nullptr, nullptr});
  double v = -1;
  EXPECT_TRUE(GetMaskedCellValue(40, 3, &v, 0));
  EXPECT_DOUBLE_EQ(v, 2);
  v = -1;
  EXPECT_FALSE(GetMaskedCellValue(40, 5, &v, 0));
  EXPECT_DOUBLE_EQ(v, -1);
}

TEST_F(SpreadRowsGeo, TheSpanIsTakenFromTheConnectedPoints) {
  const GeoRef line = Line(0, 0, 3, 4);
  EXPECT_DOUBLE_EQ(EntitySpan(line), 5);
  SetGeoConnect(line, Point(0, 0), 1);
  SetGeoConnect(line, Point(6, 8), 2);
  EXPECT_DOUBLE_EQ(EntitySpan(line), 10);
  RememberEntityZ(line);
  EXPECT_DOUBLE_EQ(GetSpreadZ(), 0);
}

TEST_F(SpreadRowsGeo, TheSweepOfAnArcInItsDirection) {
  // The quarter turn counter-clockwise from (1, 0) to (0, 1) about the origin; clockwise it is
  // the rest of the sheet's own full turn.
  const TPt3d centre{0, 0, 0};
  const struct {
    TPt3d start, end;
    int16_t ccw;
    double sweep;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, 1, 1.5707963},
      {{1, 0, 0}, {0, 1, 0}, 0, 6.2831852 - 1.5707963},
      {{0, 1, 0}, {1, 0, 0}, 0, 1.5707963},
      {{2, 0, 0}, {-2, 0, 0}, 1, 3.1415927},
      {{1, 0, 0}, {1, 0, 0}, 1, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(SweepAngle3Pt(c.start, centre, c.end, c.ccw), c.sweep, 1e-6) << c.ccw;
}

TEST_F(SpreadRowsGeo, MaskColumnsAndEntryOrderRanks) {
  const std::pair<int16_t, bool> cols[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {6, false}, {7, false}};
  for (const auto& [col, set] : cols) EXPECT_EQ(IsMaskColumnSet(20, col), set) << col;  // LEN + EPTV
  int16_t r1, r2, r3, r4;
  DecodeEntryOrderCode(SpreadEntryOrderCode(40, 10, 20, 30), &r1, &r2, &r3, &r4);
  EXPECT_EQ(r1, 3);
  EXPECT_EQ(r2, 0);
  EXPECT_EQ(r3, 1);
  EXPECT_EQ(r4, 2);
  DecodeEntryOrderCode(255, &r1, &r2, &r3, &r4);
  EXPECT_EQ(r1 + r2 + r3 + r4, 12);
}

}  // namespace
