// Carrying the selection into the current CS: re-expressed entities keep their place in the part
// and take the current CS; reassigned ones keep their stored coordinates and move with it. Each
// command is one undo step, leaves what it cannot express as it was, and keeps what it did before
// a user stop.
#include "solids/transforms/selection_cs.h"

#include <cmath>
#include <cstring>

#include "solids/tests/transforms/xform_fixture.h"

namespace {

// The turned CS of these tests: a quarter turn about Z, its origin at (5, 1, 0) of the part.
// Independently of the program's matrices, a point (x, y, z) of it lies at (5 - y, 1 + x, z).
TPt3d InPart(const TPt3d& local) { return {5 - local.y, 1 + local.x, local.z}; }

class SelectionCS : public xformtest::XformTest {
 protected:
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
  // A circle of the tilted CS does not lie in a plane parallel to the current XY plane.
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
    seen_.stopAfterPolls = 2;  // the poll before the second entity asks to stop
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
