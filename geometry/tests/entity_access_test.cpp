/*
 * Checks how single geometry records are read, written, converted between coordinate systems and
 * flagged. The tests put records into a fresh part through the fixture's helpers, combine the
 * returned slot with a kind into a GeoRef, and ask the accessors about it. Slots count from 1, and
 * a failed access is expected to return false or -1 and leave the caller's buffer as it was. Later
 * tests install service hooks by reading the current set, changing one entry and writing the set
 * back. The palette test at the end needs no part and puts the shared palette state back itself.
 */
#include "geometry/entity_access.h"
#include "geometry/geo_helpers.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

namespace {

using geotest::AddCircle;
using geotest::AddLine;
using geotest::AddPoint;
using geotest::GeoTest;
using geotest::MakePoint;

// Builds an unjoined cut line in the plane z = 0. Zero initialisation is not enough, because the
// empty values of some fields are not zero: no attribute list is -1, and an empty reference is
// kNoGeoRef.
trLine MakeLine(double x0, double y0, double x1, double y1, int16_t cs = 1) {
  trLine l{};
  l.start[0] = x0;
  l.start[1] = y0;
  l.end[0] = x1;
  l.end[1] = y1;
  l.cs = cs;
  l.attr = kAttrCut;
  l.attrSet = -1;
  l.join1 = l.join2 = kNoGeoRef;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  return l;
}

// Builds a whole circle, since joined stays 0. Both ends lie at (cx + r, cy). The end's z is left
// at 0 and the start's z is off by 7, so a reader that trusts the stored ends gives a wrong height
// whenever cz is not 0.
trCircle MakeCircle(double cx, double cy, double cz, double r, int16_t cs = 1) {
  trCircle c{};
  c.centre[0] = cx;
  c.centre[1] = cy;
  c.centre[2] = cz;
  c.start[0] = cx + r;
  c.start[1] = cy;
  c.start[2] = cz + 7;  // stale z: a full circle's ends take the centre's z
  c.end[0] = cx + r;
  c.end[1] = cy;
  c.radius = r;
  c.dir = 1;
  c.cs = cs;
  c.attr = kAttrCut;
  c.attrSet = -1;
  c.join1 = c.join2 = kNoGeoRef;
  for (GeoRef& x : c.cref) x = kNoGeoRef;
  return c;
}

// The base set-up must run first, because the workgroup table is loaded from the part it prepares.
// A failed assertion here keeps the test body from running.
class EntityAccess : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
  }
};

// The middle record is stored as free. It still takes up slot 2, so the list counts 3 slots while
// only 2 points are live.
TEST_F(EntityAccess, RangeAndValidity) {
  AddPoint(MakePoint(0, 0, 0));
  trPoint freed = MakePoint(1, 1, 1);
  freed.status = kGeoFree;
  AddPoint(freed);
  AddPoint(MakePoint(2, 2, 2));
  EXPECT_EQ(GetPointCount(false), 3);
  EXPECT_FALSE(IsGeoRefInRange(GeoRef{0, kGeoPoint}, false));
  EXPECT_FALSE(IsGeoRefInRange(GeoRef{4, kGeoPoint}, false));
  EXPECT_FALSE(IsGeoRefInRange(kNoGeoRef, false));
  EXPECT_FALSE(IsGeoRefInRange(GeoRef{1, kGeoLine}, false));
  EXPECT_TRUE(IsGeoRefInRange(GeoRef{2, kGeoPoint}, false));
  EXPECT_FALSE(IsValidGeo(GeoRef{2, kGeoPoint}));
  EXPECT_EQ(GetGeoStatus(1, GeoRef{2, kGeoPoint}), kGeoFree);
  EXPECT_TRUE(IsValidGeo(GeoRef{3, kGeoPoint}));
  // The range check lets text and dimension references through whatever their number, even -4.
  // Only IsValidGeo looks into the annotation list, so callers must not take the range check as
  // proof that an annotation exists.
  EXPECT_TRUE(IsGeoRefInRange(GeoRef{999, kGeoText}, false));
  EXPECT_TRUE(IsGeoRefInRange(GeoRef{-4, kGeoDimension}, false));
  EXPECT_FALSE(IsValidGeo(GeoRef{1, kGeoText}));  // the list holds no text
  EXPECT_EQ(CountLivePoints(1), 2);
  EXPECT_EQ(GetGeoStatus(1, GeoRef{1, kGeoHole}), 0);
  trPoint out{};
  EXPECT_FALSE(GetPointRecord(4, false, out));
  EXPECT_FALSE(PutPointRecord(0, false, out));
}

// The value -1 for no workgroup has to come through unchanged, so that a caller can tell it from
// the results 0 and 1.
TEST_F(EntityAccess, CurrentSGReportsNoWorkgroup) {
  EXPECT_EQ(CurrentSG(0), 0);
  EXPECT_EQ(CurrentSG(7), 1);
  EXPECT_EQ(CurrentSG(-1), -1);
}

TEST_F(EntityAccess, JoinedLineReadsItsPointsPositions) {
  const int32_t a = AddPoint(MakePoint(10, 0, 0));
  const int32_t b = AddPoint(MakePoint(10, 5, 0));
  // The stored ends, (0,0) and (1,1), differ on purpose from the joined points at (10,0) and
  // (10,5), so each read shows which of the two sources it used.
  trLine l = MakeLine(0, 0, 1, 1);
  l.joined = 1;
  l.join1 = GeoRef{a, kGeoPoint};
  l.join2 = GeoRef{b, kGeoPoint};
  const int32_t s = AddLine(l);
  trLine out{};
  ASSERT_TRUE(GetLineInCS(s, 0, true, out));
  EXPECT_EQ(out.start[0], 10);
  EXPECT_EQ(out.end[1], 5);
  ASSERT_TRUE(GetLineInCS(s, 0, false, out));
  EXPECT_EQ(out.start[0], 0);
  double p[3] = {-1, -1, -1};
  ASSERT_TRUE(GetGeoStartInCS(GeoRef{s, kGeoLine}, 1, p));
  EXPECT_EQ(p[0], 0);  // the stored end, not the joined point
  ASSERT_TRUE(GetConnectedPointInCS(GeoRef{s, kGeoLine}, 2, 1, p));
  EXPECT_EQ(p[1], 5);
  // The angle comes from the stored ends: (0,0) to (1,1) gives 45 degrees. Measured through the
  // joined points, the line would be vertical and give 90.
  EXPECT_DOUBLE_EQ(GetGeoAngle(GeoRef{s, kGeoLine}), 45.0);
}

TEST_F(EntityAccess, FullCircleTakesTheCentreZ) {
  // The stored record has z = 10 at its start, 0 at its end and 3 at its centre. Both ends must
  // read back as 3.
  const int32_t s = AddCircle(MakeCircle(1, 2, 3, 4));
  trCircle out{};
  ASSERT_TRUE(GetCircleInCS(s, 0, out));
  EXPECT_EQ(out.start[2], 3);
  EXPECT_EQ(out.end[2], 3);
  double c[3];
  ASSERT_TRUE(GetCircleCenterInCS(GeoRef{s, kGeoCircle}, 1, c));
  EXPECT_EQ(c[1], 2);
  EXPECT_EQ(GetGeoRadius(GeoRef{s, kGeoCircle}), 4);
}

// A read or write across to a CS that does not exist fails and changes nothing.
TEST_F(EntityAccess, ConversionToAnotherCSFailsVisibly) {
  const int32_t s = AddPoint(MakePoint(1, 2, 3, 1));
  // The nines are marks: the point's own x is 1, so a 9 after the failed call proves that nothing
  // was written to the buffer.
  double p[3] = {9, 9, 9};
  EXPECT_FALSE(GetGeoStartInCS(GeoRef{s, kGeoPoint}, 2, p));
  EXPECT_EQ(p[0], 9);
  EXPECT_TRUE(GetGeoStartInCS(GeoRef{s, kGeoPoint}, 0, p));  // no CS asked: as stored
  EXPECT_EQ(p[0], 1);
  trPoint out{};
  EXPECT_FALSE(GetPointInCS(s, 2, out));
  const double q[3] = {5, 5, 5};
  EXPECT_FALSE(SetGeoPosFromCS(GeoRef{s, kGeoPoint}, 2, q));
  ASSERT_TRUE(GetPointRecord(s, false, out));
  EXPECT_EQ(out.x, 1);
  // The point is stored in CS 1, so writing from CS 1 needs no conversion and succeeds where the
  // write from CS 2 failed.
  EXPECT_TRUE(SetGeoPosFromCS(GeoRef{s, kGeoPoint}, 1, q));
  ASSERT_TRUE(GetPointRecord(s, false, out));
  EXPECT_EQ(out.x, 5);
  trCircle c{};
  const int32_t cs = AddCircle(MakeCircle(0, 0, 0, 1, 1));
  EXPECT_FALSE(GetCircleInCS(cs, 3, c));
  // The call takes no separate CS argument. The CS travels in the record, here 4, and the
  // conversion from it to the stored point's CS fails.
  trPoint moved = MakePoint(7, 7, 7, 4);
  EXPECT_FALSE(PutPointInCS(s, moved));
  // A curve cannot be evaluated yet: its ends are not known.
  trCurve k{};
  k.cs = 1;
  k.t1 = 1.0;
  k.join1 = k.join2 = kNoGeoRef;
  uint8_t kb[kCurveRecSize];
  EncodeCurve(k, kb);
  const GeoRef curve{geotest::AppendRecord(kGeoCurve, kb), kGeoCurve};
  ASSERT_TRUE(IsValidGeo(curve));
  p[0] = 9;
  EXPECT_FALSE(GetGeoEndInCS(curve, 1, p));
  EXPECT_EQ(p[0], 9);
}

// Follows one attribute byte through its changes. It starts as cut, 0x80; hiding adds 0x08;
// clearing the mark leaves 0x08, which reads as air; setting bit number 0 brings back 0x80. The
// final record therefore holds both flags. Bit numbers count from the top, so n stands for the
// mask 0x80 >> n.
TEST_F(EntityAccess, AttributesAndColours) {
  const GeoRef pt{AddPoint(MakePoint(0, 0, 0)), kGeoPoint};
  EXPECT_FALSE(IsGeoAir(1, pt));
  EXPECT_TRUE(GetGeoMarkBit(1, pt));
  SetGeoHidden(1, pt, true);
  EXPECT_TRUE(IsGeoHidden(1, pt));
  EXPECT_FALSE(IsGeoHiddenNow(1, pt));  // custom display mode off
  ClearGeoMarkBits(1, pt, true);
  EXPECT_TRUE(IsGeoAir(1, pt));
  EXPECT_TRUE(TestGeoAttrBit(1, pt, 4));   // n = 4 is bit 3 (hidden)
  EXPECT_FALSE(TestGeoAttrBit(1, pt, 0));  // n = 0 is bit 7 (cut)
  EXPECT_TRUE(SetGeoAttrBit(1, pt, 0));
  EXPECT_FALSE(IsGeoAir(1, pt));
  SetGeoColour(1, pt, 12);
  EXPECT_EQ(GetGeoColour(1, pt), 12);
  SetGeoAttrSetIndex(1, pt, 3);
  EXPECT_EQ(GetGeoAttrSetIndex(1, pt), 3);
  trPoint rec{};
  ASSERT_TRUE(GetPointRecord(pt.slot, false, rec));
  EXPECT_EQ(rec.colour, 12);
  EXPECT_EQ(rec.attrSet, 3);
  EXPECT_EQ(rec.attr, kAttrCut | kAttrHidden);
  EXPECT_TRUE(TestAttrBit(0x80, 0));
  // Bit numbers end at 7. A larger one must read as not set instead of wrapping round to another
  // bit.
  EXPECT_FALSE(TestAttrBit(0x80, 8));
}

// A hole feature has no attribute byte, so the getter returns null and setting a bit reports
// failure. Without a cut bit it reads as air. Hiding it still has to mark the part as changed.
TEST_F(EntityAccess, HidingAHoleFeatureChangesNoRecordButMarksThePart) {
  geotest::gPartChanged = 0;
  SetGeoHidden(1, GeoRef{3, kGeoHole}, true);
  EXPECT_EQ(GetGeoAttrByte(1, GeoRef{3, kGeoHole}), nullptr);
  EXPECT_GT(geotest::gPartChanged, 0);
  EXPECT_FALSE(SetGeoAttrBit(1, GeoRef{3, kGeoHole}, 4));
  EXPECT_TRUE(IsGeoAir(1, GeoRef{3, kGeoHole}));
}

TEST_F(EntityAccess, SelectionJoinsAndSheetFields) {
  const GeoRef p{AddPoint(MakePoint(0, 0, 0)), kGeoPoint};
  trLine l = MakeLine(0, 0, 1, 0);
  l.sheet = 2;
  l.cref[3] = GeoRef{0, 0};
  const GeoRef line{AddLine(l), kGeoLine};
  SetGeoSelected(line, true, false);
  EXPECT_TRUE(IsGeoSelected(line, false));
  EXPECT_FALSE(IsGeoSelected(p, false));
  SetGeoConnect(line, p, 1);
  SetGeoConnected(line, true);
  EXPECT_EQ(GetGeoConnect(line, 1), p);
  EXPECT_EQ(GetGeoConnect(line, 3), kNoGeoRef);
  EXPECT_TRUE(GeoIsConnected(line));
  EXPECT_TRUE(IsGeoSheetDriven(line));
  EXPECT_EQ(GetSheetKind(line), 2);
  EXPECT_EQ(GetSheetRow(p), 0xFFFF);
  // Both references of the point name the same line and its join flag is set. Together these make
  // it a self-join point.
  SetGeoConnect(p, line, 1);
  SetGeoConnect(p, line, 2);
  SetPointJoinFlag(p.slot, 1);
  EXPECT_TRUE(IsSelfJoinPoint(p));
  EXPECT_TRUE(GetWGRec(1)->linesChanged);
}

TEST_F(EntityAccess, ScratchTablesAreSeparateAndClear) {
  // The first count is for points, so scratch slots 1 and 2 exist and slot 3 does not. Writing to
  // slot 3 fails; a put does not enlarge the table.
  SetScratchCounts(2, 0, 0);
  trPoint p = MakePoint(3, 4, 5);
  p.selected = 1;
  ASSERT_TRUE(PutPointRecord(2, true, p));
  EXPECT_TRUE(IsGeoSelected(GeoRef{2, kGeoPoint}, true));
  EXPECT_TRUE(IsGeoRefInRange(GeoRef{2, kGeoPoint}, true));
  EXPECT_FALSE(IsGeoRefInRange(GeoRef{2, kGeoPoint}, false));
  EXPECT_FALSE(PutPointRecord(3, true, p));
  ClearScratchTables();
  EXPECT_EQ(GetPointCount(true), 0);
  // Opening the same two slots again shows whether the records were really wiped. If clearing had
  // only reset the count, slot 2 would come back still selected.
  SetScratchCounts(2, 0, 0);
  EXPECT_FALSE(IsGeoSelected(GeoRef{2, kGeoPoint}, true));
  ClearScratchTables();
}

// The end angle minus the start angle is the signed sweep: the four cases give 90, 270, -270 and
// 360 degrees. Positive means counter-clockwise, so callers must not reduce the end angle to the
// range 0 to 360.
TEST_F(EntityAccess, ArcAnglesFollowTheDirection) {
  struct Case {
    double sx, sy, ex, ey;
    uint32_t dir;
    double start, end;
  } cases[] = {
      {1, 0, 0, 1, 1, 0, 90},       // counter-clockwise quarter
      {0, 1, 1, 0, 1, 90, 360},     // end below start gets 360 added
      {1, 0, 0, 1, 0, 0, -270},     // clockwise: end above start gets 360 taken off
      {1, 0, 1, 0, 1, 0, 360},      // coincident ends: a whole turn
  };
  for (const Case& c : cases) {
    trCircle arc = MakeCircle(0, 0, 0, 1);
    arc.start[0] = c.sx;
    arc.start[1] = c.sy;
    arc.end[0] = c.ex;
    arc.end[1] = c.ey;
    arc.dir = c.dir;
    // The joined flag is what makes the record an arc. With 0 it would count as a whole circle,
    // which has no arc angles, as the check after the loop shows.
    arc.joined = 1;
    const GeoRef ref{AddCircle(arc), kGeoCircle};
    double a0 = 0, a1 = 0;
    ASSERT_TRUE(GetGeoArcAngles(ref, &a0, &a1));
    EXPECT_NEAR(a0, c.start, 1e-9);
    EXPECT_NEAR(a1, c.end, 1e-9);
  }
  const GeoRef full{AddCircle(MakeCircle(0, 0, 0, 1)), kGeoCircle};
  EXPECT_FALSE(GetGeoArcAngles(full, nullptr, nullptr));
  // The ends coincide just as in the last case above, which succeeded with radius 1, so the tiny
  // radius alone causes the refusal here.
  trCircle tiny = MakeCircle(0, 0, 0, 0.00001);
  tiny.joined = 1;
  EXPECT_FALSE(GetGeoArcAngles(GeoRef{AddCircle(tiny), kGeoCircle}, nullptr, nullptr));
}

}  // namespace

namespace {

// Lets a test switch the hole's answer off while the hook itself stays installed. It goes back to
// false at the end of the test.
bool gHoleKnown = false;

// Knows hole 4 only and describes it by the two points (1,2,3) and (1,2,-5) in CS 1. When it fails
// it leaves both outputs untouched.
bool ReadHoleAxis(int32_t hole, double out[6], int16_t* cs) {
  if (!gHoleKnown || hole != 4) return false;
  const double axis[6] = {1, 2, 3, 1, 2, -5};
  std::copy(axis, axis + 6, out);
  *cs = 1;
  return true;
}

int gSavedTextStates = 0;
int gRestoredTextStates = 0;

// The position call reports 0 for success and -1 for failure, unlike the accessors that return
// bool. Testing its result as a truth value would turn the meaning round.
TEST_F(EntityAccess, HoleFeaturePositionComesFromTheStoreOrFails) {
  double out[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(GetHoleFeaturePosInCS(4, 1, out), -1);  // no hole feature store yet
  GeoServiceHooks hooks = GetGeoServiceHooks();
  hooks.readHoleFeatureAxis = ReadHoleAxis;
  SetGeoServiceHooks(hooks);
  gHoleKnown = true;
  ASSERT_EQ(GetHoleFeaturePosInCS(4, 1, out), 0);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[5], -5);
  EXPECT_EQ(GetHoleFeaturePosInCS(5, 1, out), -1);  // unknown hole
  // A CS the conversion cannot reach leaves the caller's buffer as it was.
  double kept[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(GetHoleFeaturePosInCS(4, 2, kept), -1);
  EXPECT_EQ(kept[0], 7);
  gHoleKnown = false;
}

TEST_F(EntityAccess, AnnotationTextUndoNotesAndRestoresTheWorkgroup) {
  GeoServiceHooks hooks = GetGeoServiceHooks();
  hooks.saveAnnotTextState = [](AnnotationList*, void*, void*) { ++gSavedTextStates; };
  hooks.restoreAnnotTextState = [](AnnotationList*, void*, void*) { ++gRestoredTextStates; };
  SetGeoServiceHooks(hooks);
  const int16_t first = GetCurWG();
  // The start value -2 is neither a workgroup nor the -1 for none, so finding the first workgroup
  // here proves that the save wrote it.
  int16_t noted = -2;
  SaveAnnotTextUndo(&noted, nullptr, nullptr);
  EXPECT_EQ(noted, first);

  int16_t listIndex = 0;
  const int16_t second = NewWorkgroup(&listIndex);
  ASSERT_GT(second, 0);
  // Another workgroup must be current before the restore. Otherwise the final check would pass
  // even if the restore never switched back.
  ASSERT_TRUE(SetCurWG(second));
  RestoreAnnotTextUndo(first, nullptr, nullptr);
  EXPECT_EQ(GetCurWG(), first);
  EXPECT_EQ(gSavedTextStates, 1);
  EXPECT_EQ(gRestoredTextStates, 1);
}

}  // namespace

namespace {

TEST_F(EntityAccess, FirstFreeSlotsComeFromTheCurrentWorkgroupAndSolidGroup) {
  WGRec* rec = GetWGRec(GetCurWG());
  ASSERT_NE(rec, nullptr);
  // The free slots are written straight into the workgroup record while the lists stay empty, so
  // the getters are seen to report the stored numbers without searching. Kind 6 gives 0, and so
  // does a solid until a hook answers for it.
  rec->freePoint = 4;
  rec->freeLine = 7;
  rec->freeCircle = 9;
  rec->freeCurve = 11;
  const struct {
    int32_t kind;
    int32_t slot;
  } cases[] = {{kGeoPoint, 4}, {kGeoLine, 7}, {kGeoCircle, 9}, {kGeoCurve, 11}, {6, 0},
               {kGeoSolid, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetFirstFreeGeoSlot(c.kind), c.slot) << c.kind;
  EXPECT_EQ(GetFirstFreeLineSlot(), 7);
  EXPECT_EQ(GetFirstFreeCurveSlot(), 11);

  GeoServiceHooks hooks = GetGeoServiceHooks();
  hooks.firstFreeSolidSlot = [](int16_t) { return int32_t(3); };
  SetGeoServiceHooks(hooks);
  EXPECT_EQ(GetFirstFreeSolidSlot(), 3);
}

TEST_F(EntityAccess, LineAngleAndLengthInPlan) {
  // From (1,1) to (1,-2) the line drops by 3, so its length is 3. Its angle is reported as 270,
  // not -90.
  const int32_t slot = AddLine(MakeLine(1, 1, 1, -2));  // straight down
  EXPECT_DOUBLE_EQ(GetLineAngleXY(slot, false), 270);
  EXPECT_DOUBLE_EQ(GetLineLengthXY(slot, false), 3);
  EXPECT_EQ(GetLineLengthXY(slot + 5, false), 0);  // no such slot
}

std::vector<int16_t> gInvalidated;

// The setter returns the previous item and has the old and then the new one redrawn, here 40 and
// 3. The palette state outlives the test, so the resting item 40 is put back and the invalidator
// removed.
TEST(ConstructionPalette, SettingTheItemMovesTheMark) {
  EXPECT_EQ(GetConstructionPaletteItem(), 40);  // resting
  SetConstructionPaletteInvalidator([](int16_t item) { gInvalidated.push_back(item); });
  EXPECT_EQ(SetConstructionPaletteItem(3), 40);
  EXPECT_EQ(GetConstructionPaletteItem(), 3);
  EXPECT_TRUE(IsGridSnapCommand());
  EXPECT_EQ(gInvalidated, (std::vector<int16_t>{40, 3}));
  SetConstructionPaletteItem(40);
  SetConstructionPaletteInvalidator(nullptr);
  EXPECT_FALSE(IsGridSnapCommand());
}

}  // namespace
