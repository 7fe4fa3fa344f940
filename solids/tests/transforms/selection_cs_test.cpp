// Carrying the selection into the current CS: re-expressed entities keep their place in the part
// and take the current CS; reassigned ones keep their stored coordinates and move with it. Each
// command is one undo step, leaves what it cannot express as it was, and keeps what it did before
// a user stop.
#include "solids/transforms/selection_cs.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "solids/tests/transforms/xform_fixture.h"

namespace {

// The turned CS of these tests: a quarter turn about Z, its origin at (5, 1, 0) of the part.
// Independently of the program's matrices, a point (x, y, z) of it lies at (5 - y, 1 + x, z).
TPt3d InPart(const TPt3d& local) { return {5 - local.y, 1 + local.x, local.z}; }

// The CS preferences of the tests; byte 3 set: coordinate systems move with geometry.
uint8_t gCSPrefs[5] = {};

class SelectionCS : public xformtest::XformTest {
 protected:
  void TearDown() override {
    CSServiceHooks hooks = GetCSServiceHooks();
    hooks.getCSPrefs = nullptr;
    SetCSServiceHooks(hooks);
    gCSPrefs[3] = 0;
    XformTest::TearDown();
  }
  void SetUp() override {
    XformTest::SetUp();
    // The tests read the current CS's stored coordinates as part coordinates.
    const trMatrix* world = GetCSMatrix(cs_);
    ASSERT_NE(world, nullptr);
    TPt3d probe{0.3, -0.7, 1.1};
    TransformPos(probe, *world);
    ExpectPt(probe, {0.3, -0.7, 1.1}, 1e-12);
    trMatrix turn;
    RotationMatrix(turn, {0, 0, 1}, 1.0, 0.0);
    TranslateMatrix(turn, {5, 1, 0});
    turned_ = NewCSFromMatrix(turn, GetCSWorkpiece(cs_), "Turned");
    ASSERT_GT(turned_, 0);
    trMatrix tilt;
    RotationMatrix(tilt, {1, 0, 0}, 1.0, 0.0);
    tilted_ = NewCSFromMatrix(tilt, GetCSWorkpiece(cs_), "Tilted");
    ASSERT_GT(tilted_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
  }
  template <class Make>
  GeoRef In(int16_t cs, Make make) {
    EXPECT_TRUE(SetCurCS(cs, false));
    const GeoRef r = make();
    EXPECT_TRUE(SetCurCS(cs_, false));
    EXPECT_EQ(GetGeoCS(r), cs);
    return r;
  }
  static TPt3d StoredStart(const GeoRef& r) {
    trLine l;
    EXPECT_TRUE(GetLineRecord(r.slot, false, l));
    return {l.start[0], l.start[1], l.start[2]};
  }
  static TPt3d StoredEnd(const GeoRef& r) {
    trLine l;
    EXPECT_TRUE(GetLineRecord(r.slot, false, l));
    return {l.end[0], l.end[1], l.end[2]};
  }
  static TPt3d StoredPoint(const GeoRef& r) {
    trPoint p;
    EXPECT_TRUE(GetPointRecord(r.slot, false, p));
    return {p.x, p.y, p.z};
  }
  int16_t turned_ = 0, tilted_ = 0;
};

TEST_F(SelectionCS, ReexpressedLineKeepsItsPlaceInThePartAndIsHeldInTheCurrentCS) {
  const TPt3d a{1, 0, 0}, b{2, 3, 0.5};
  const GeoRef line = In(turned_, [&] { return Line(a, b); });
  const GeoRef point = In(turned_, [&] { return Point(-1, 2, 4); });
  Select({line, point});
  EXPECT_EQ(ConvertSelectionToCurrentCS(), 2);
  EXPECT_EQ(GetGeoCS(line), cs_);
  EXPECT_EQ(GetGeoCS(point), cs_);
  ExpectPt(StoredStart(line), InPart(a));
  ExpectPt(StoredEnd(line), InPart(b));
  ExpectPt(StoredPoint(point), InPart({-1, 2, 4}));
  // One undo step brings the stored coordinates and the CS back.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(GetGeoCS(line), turned_);
  EXPECT_EQ(GetGeoCS(point), turned_);
  ExpectPt(StoredStart(line), a);
  ExpectPt(StoredEnd(line), b);
  ExpectPt(StoredPoint(point), {-1, 2, 4});
}

TEST_F(SelectionCS, ReassignedLineKeepsItsStoredCoordinatesAndMovesWithTheCS) {
  const TPt3d a{1, 0, 0}, b{2, 3, 0.5};
  const GeoRef line = In(turned_, [&] { return Line(a, b); });
  const int32_t box = Box("b", {0, 0, 0}, {1, 1, 1}, turned_);
  Select({line});
  SelectSolids({box});
  EXPECT_EQ(AssignSelectionToCurrentCS(), 2);
  EXPECT_EQ(GetGeoCS(line), cs_);
  EXPECT_EQ(GetSolidCS(box), cs_);
  ExpectPt(StoredStart(line), a);
  ExpectPt(StoredEnd(line), b);
  // In the part it now stands where the current CS puts those coordinates.
  ExpectPt(Start(line, cs_), a);
  ExpectPt(End(line, cs_), b);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(GetGeoCS(line), turned_);
  EXPECT_EQ(GetSolidCS(box), turned_);
  ExpectPt(Start(line, cs_), InPart(a));
}

TEST_F(SelectionCS, AnEntityThatCannotBeExpressedIsLeftAndTheWalkGoesOn) {
  // A circle of the tilted CS does not lie in a plane parallel to the current XY plane; with
  // coordinate systems moving with geometry it is not made a curve either.
  CSServiceHooks hooks = GetCSServiceHooks();
  hooks.getCSPrefs = [](uint8_t p[5]) { std::copy(gCSPrefs, gCSPrefs + 5, p); };
  SetCSServiceHooks(hooks);
  gCSPrefs[3] = 1;
  const GeoRef circle = In(tilted_, [&] { return Circle({0, 0, 0}, 1); });
  const GeoRef line = In(turned_, [&] { return Line({0, 0, 0}, {1, 0, 0}); });
  const GeoRef here = Point(7, 7);  // already in the current CS
  Select({circle, line, here});
  trCircle before;
  ASSERT_TRUE(GetCircleRecord(circle.slot, false, before));
  EXPECT_EQ(ConvertSelectionToCurrentCS(), 1);
  EXPECT_EQ(GetGeoCS(circle), tilted_);
  trCircle after;
  ASSERT_TRUE(GetCircleRecord(circle.slot, false, after));
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(GetGeoCS(line), cs_);
  ExpectPt(StoredEnd(line), InPart({1, 0, 0}));
  ExpectPt(StoredPoint(here), {7, 7, 0});
}

TEST_F(SelectionCS, WithoutCSsMovingWithGeometryATiltedCircleIsExpressedAsACurve) {
  const GeoRef circle = In(tilted_, [&] { return Circle({0, 0, 0}, 1); });
  Select({circle});
  EXPECT_EQ(ConvertSelectionToCurrentCS(), 1);
  EXPECT_FALSE(IsValidGeo(circle));
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].ref.type, kGeoCurve);
  EXPECT_EQ(GetGeoCS(entries[0].ref), cs_);
  UndoLastStep();
  EXPECT_TRUE(IsValidGeo(circle));
  EXPECT_EQ(GetGeoCS(circle), tilted_);
}

// A CS whose origin lies 100 along X of the part: a point of it at (1, 2, 3) stands at
// (101, 2, 3) of the part.
TEST_F(SelectionCS, APointOfACSAHundredAwayMovesByItWhenAssignedAndStaysWhenExpressed) {
  trMatrix shift;
  TranslateMatrix(shift, {100, 0, 0});
  const int16_t far = NewCSFromMatrix(shift, GetCSWorkpiece(cs_), "Far");
  ASSERT_GT(far, 0);
  struct Case {
    const char* name;
    int32_t (*command)();
    TPt3d stored, inPart;
  } cases[] = {
      {"assigned", AssignCurrentCSToSelection, {1, 2, 3}, {1, 2, 3}},
      {"expressed", ExpressSelectionInCurrentCS, {101, 2, 3}, {101, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetGeoSelectList().Clear(false);
    const GeoRef p = In(far, [&] { return Point(1, 2, 3); });
    Select({p});
    EXPECT_EQ(c.command(), 1);
    EXPECT_EQ(GetGeoCS(p), cs_);
    ExpectPt(StoredPoint(p), c.stored);
    TPt3d where = StoredPoint(p);
    TransformPos(where, *GetCSMatrix(cs_));
    ExpectPt(where, c.inPart);
  }
}

TEST_F(SelectionCS, AnExpressedSolidKeepsItsNumberItsPlaceAndItsSelectedFaceWithNoHistory) {
  const int32_t box = Box("b", {0, 0, 0}, {1, 2, 3}, turned_);
  ASSERT_GT(box, 0);
  const int32_t count = SolidCount();
  SolidRec before;
  ASSERT_TRUE(GetSolidRec(before, box));
  // The face at local x = 1, which stands at part y = 2.
  CBiFace picked;
  for (CBiFace f = CBiBody(GetSolidBiId(box)).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.minpnt.x > 0.5 * ModellerToFactor()) picked = f;
  }
  ASSERT_TRUE(picked.is());
  GetSolidSelectList().Add(box, picked.entity(), kSolidListFace, false);
  EXPECT_EQ(ExpressSelectionInCurrentCS(), 1);
  EXPECT_EQ(SolidCount(), count);
  EXPECT_TRUE(IsSolidLive(box));
  EXPECT_EQ(GetSolidCS(box), cs_);
  SolidRec after;
  ASSERT_TRUE(GetSolidRec(after, box));
  const int32_t kindBefore = before.opKind, kindAfter = after.opKind;
  const uint64_t bodyBefore = before.bodyId, bodyAfter = after.bodyId;
  EXPECT_EQ(kindAfter, kindBefore);
  EXPECT_NE(bodyAfter, bodyBefore);
  // In place: local (x, y, z) stands at (5 - y, 1 + x, z).
  const CBox3d b = BoxOf(box);
  ExpectPt(b.min, {3, 1, 0});
  ExpectPt(b.max, {5, 2, 3});
  EXPECT_NEAR(Volume(box), 6, 1e-9);
  // The selected face came along: one face of the solid, the one at part y = 2.
  CSolidList& list = GetSolidSelectList();
  ASSERT_EQ(list.Count(kSolidListFace), 1);
  list.ResetIterator(kSolidListFace);
  int32_t owner = 0;
  SolidListItem item;
  ASSERT_TRUE(list.NextEntity(&owner, &item));
  EXPECT_EQ(owner, box);
  const CBiBBox fb = CBiFace(UBiEntity(item.tag)).precise_bbox();
  EXPECT_NEAR(fb.minpnt.y / ModellerToFactor(), 2, 1e-9);
  EXPECT_NEAR(fb.maxpnt.y / ModellerToFactor(), 2, 1e-9);
  // One undo step brings the body and the CS back.
  UndoLastStep();
  EXPECT_EQ(GetSolidCS(box), turned_);
  EXPECT_EQ(uint64_t(GetSolidBiId(box)), bodyBefore);
}

TEST_F(SelectionCS, NothingToCarryMakesNoUndoStep) {
  const GeoRef here = Point(1, 1);
  for (auto command : {ConvertSelectionToCurrentCS, AssignSelectionToCurrentCS}) {
    GetGeoSelectList().Clear(false);
    EXPECT_EQ(command(), 0) << "nothing selected";
    Select({here});
    EXPECT_EQ(command(), 0) << "already in the current CS";
    EXPECT_FALSE(CanUndo());
  }
}

TEST_F(SelectionCS, AUserStopKeepsWhatWasDoneInTheOneUndoStep) {
  struct Case {
    const char* name;
    int32_t (*command)();
    bool storedMoves;
  };
  for (const Case& c : {Case{"re-expressed", ConvertSelectionToCurrentCS, true},
                        Case{"reassigned", AssignSelectionToCurrentCS, false}}) {
    SCOPED_TRACE(c.name);
    const GeoRef first = In(turned_, [&] { return Point(1, 0); });
    const GeoRef second = In(turned_, [&] { return Point(2, 0); });
    GetGeoSelectList().Clear(false);
    Select({first, second});
    seen_.polls = 0;
    // Both commands first poll once per selected entity while marking it for repaint; the poll
    // before the second entity asks to stop.
    seen_.stopAfterPolls = 4;
    EXPECT_EQ(c.command(), 1);
    seen_.stopAfterPolls = -1;
    EXPECT_EQ(GetGeoCS(first), cs_);
    EXPECT_EQ(GetGeoCS(second), turned_);
    ExpectPt(StoredPoint(first), c.storedMoves ? InPart({1, 0, 0}) : TPt3d{1, 0, 0});
    ASSERT_TRUE(CanUndo());
    UndoLastStep();
    EXPECT_EQ(GetGeoCS(first), turned_);
    ExpectPt(StoredPoint(first), {1, 0, 0});
  }
}

TEST_F(SelectionCS, TheReassignedCSIsShownInThePropertiesWindow) {
  static int16_t shown = -1;
  SelectionCSHooks h;
  h.showSelectionCS = [](int16_t cs) { shown = cs; };
  SetSelectionCSHooks(h);
  const GeoRef p = In(turned_, [&] { return Point(1, 0); });
  Select({p});
  AssignSelectionToCurrentCS();
  SetSelectionCSHooks({});
  EXPECT_EQ(shown, cs_);
}

}  // namespace
