// One transform step on the selection, on the test kit's modeller. Oracles: the images of points
// worked out by hand from the parameters (p + v, the turn about a centre, the reflection
// 2c - x, the scale about the origin), circle radii and arc codes by the rules of the records,
// and volumes and boxes of blocks in closed form.
#include "solids/transforms/transform_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/annotation_list.h"
#include "geometry/cs_find.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "services/plugin_registries.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_copies.h"

namespace {

using xformtest::gSeen;
using xformtest::RefText;

TranslateRecord Move(double x, double y, double z) { return WriteTranslate({x, y, z, 0}); }
// Direction 1 turns counterclockwise and 0 clockwise. The record takes the direction before the
// angle, unlike the arguments here.
RotateRecord Turn(double cx, double cy, double deg, int32_t dir = 1) { return WriteRotate({cx, cy, dir, deg, 0}); }
// The flags choose the coordinates to reflect; a coordinate of the point counts just where its
// flag is set.
MirrorRecord Mirror(bool x, bool y, bool z, TPt3d at) { return WriteMirror({x, y, z, at.x, at.y, at.z, 0}); }
ScaleWindowRecord Scale(double f, bool z) { return WriteScale({f, z, 0}); }

class TransformStep : public xformtest::XformTest {};

// ---- Geometry, kind by kind -----------------------------------------------------------------

struct StepCase {
  const char* name;
  std::function<bool()> run;
  std::function<TPt3d(TPt3d)> image;  // by hand
  // What the radius is multiplied by: 2 for the scales, 1 for transforms that keep lengths.
  double radiusFactor;
};

std::vector<StepCase> StepCases() {
  // Exact values for 90 degrees, without the rounding of a computed cosine. About (1, 1) the point
  // (2, 3) goes to (1 - 2, 1 + 1) = (-1, 2) with direction 1, and to (1 + 2, 1 - 1) = (3, 0) with
  // direction 0.
  const double c90 = 0, s90 = 1;
  return {
      {"translate", [] { return TranslateSelection(Move(1, 2, 3), true, nullptr); },
       [](TPt3d p) { return TPt3d{p.x + 1, p.y + 2, p.z + 3}; }, 1},
      {"rotate 90 about (1, 1)", [] { return RotateSelection(Turn(1, 1, 90, 1), true, nullptr); },
       [=](TPt3d p) { return TPt3d{1 + c90 * (p.x - 1) - s90 * (p.y - 1), 1 + s90 * (p.x - 1) + c90 * (p.y - 1), p.z}; }, 1},
      {"rotate with direction 0 turns the other way", [] { return RotateSelection(Turn(1, 1, 90, 0), true, nullptr); },
       [=](TPt3d p) { return TPt3d{1 + c90 * (p.x - 1) + s90 * (p.y - 1), 1 - s90 * (p.x - 1) + c90 * (p.y - 1), p.z}; }, 1},
      {"mirror in X through x = 5", [] { return MirrorSelection(Mirror(true, false, false, {5, 0, 0}), true); },
       [](TPt3d p) { return TPt3d{10 - p.x, p.y, p.z}; }, 1},
      {"mirror in X and Y through (5, -2)", [] { return MirrorSelection(Mirror(true, true, false, {5, -2, 0}), true); },
       [](TPt3d p) { return TPt3d{10 - p.x, -4 - p.y, p.z}; }, 1},
      {"scale by 2 in the plane", [] { return ScaleSelection(Scale(2, false)); },
       [](TPt3d p) { return TPt3d{2 * p.x, 2 * p.y, p.z}; }, 2},
      {"scale by 2 with Z", [] { return ScaleSelection(Scale(2, true)); },
       [](TPt3d p) { return TPt3d{2 * p.x, 2 * p.y, 2 * p.z}; }, 2},
      {"force depth", [] { return ForceDepthSelection(-0.75); },
       [](TPt3d p) { return TPt3d{p.x, p.y, -0.75}; }, 1},
  };
}

TEST_F(TransformStep, EveryKindOfEntityLandsWhereTheTransformTakesIt) {
  for (const StepCase& c : StepCases()) {
    SCOPED_TRACE(c.name);
    // Entities of earlier cases stay in the part, so the selection is emptied to keep the next
    // transform off them.
    GetGeoSelectList().Clear(false);
    const TPt3d p0{2, 3, 0.5}, a{-1, 4, 1}, b{3, 1, 1}, ctr{4, -2, 0.25};
    const GeoRef pt = Point(p0.x, p0.y, p0.z);
    const GeoRef ln = Line(a, b);
    const GeoRef ci = Circle(ctr, 1.5);
    const GeoRef still = Point(9, 9, 9);  // not selected
    Select({pt, ln, ci});
    // The single steps answer false when they ran to the end and true when a stop broke them off.
    EXPECT_FALSE(c.run());
    ExpectPt(Start(pt, cs_), c.image(p0));
    ExpectPt(Start(ln, cs_), c.image(a));
    ExpectPt(End(ln, cs_), c.image(b));
    ExpectPt(Centre(ci, cs_), c.image(ctr));
    // The start lies at angle 0, that is at the centre plus the radius in x. Its image shows that
    // the arc's angles were transformed too, which the centre and radius alone would not reveal.
    ExpectPt(Start(ci, cs_), c.image({ctr.x + 1.5, ctr.y, ctr.z}));
    EXPECT_NEAR(GetGeoRadius(ci), 1.5 * c.radiusFactor, 1e-12);
    ExpectPt(Start(still, cs_), {9, 9, 9});
  }
}

TEST_F(TransformStep, MirroringInOneAxisTurnsArcsAndSwapsTheirTangentSides) {
  // A reflection in one axis reverses the sense of turning, so dir flips between 0 and 1 and the
  // side swaps 5 with 7 and 6 with 8. Reflections in both axes amount to a half turn and leave
  // both as they were. Side 0 stays 0 even when dir flips.
  struct Case {
    bool x, y;
    uint32_t dir;
    int32_t side, wantDir, wantSide;
  } cases[] = {
      {true, false, 1, 5, 0, 7}, {false, true, 1, 6, 0, 8}, {true, false, 0, 7, 1, 5},
      {false, true, 0, 8, 1, 6}, {true, true, 1, 5, 1, 5},  {true, true, 0, 6, 0, 6},
      {true, false, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + std::to_string(c.y) + " side " + std::to_string(c.side));
    GetGeoSelectList().Clear(false);
    const GeoRef ci = Circle({1, 1, 0}, 0.5, c.dir, c.side);
    Select({ci});
    EXPECT_FALSE(MirrorSelection(Mirror(c.x, c.y, false, {0, 0, 0}), true));
    trCircle r;
    ASSERT_TRUE(GetCircleRecord(ci.slot, false, r));
    EXPECT_EQ(int32_t(r.dir), c.wantDir);
    // The record keeps the tangent side in sheetKind.
    EXPECT_EQ(r.sheetKind, c.wantSide);
  }
}

TEST_F(TransformStep, AMirroredLineKeepsTheDirectionOfItsEnds) {
  // Construction kind 1 rewrites its angle from the moved ends; another kind's stored angle is
  // mirrored as a direction.
  const GeoRef through = Line({0, 0, 0}, {1, 1, 0}, 1);
  const GeoRef plain = Line({0, 0, 0}, {2, 1, 0});
  trLine l;
  ASSERT_TRUE(GetLineRecord(plain.slot, false, l));
  // Chosen to disagree with the ends, which lie at about 26.6 degrees. Mirroring the stored 30
  // gives 180 - 30 = 150, whereas an angle worked out again from the moved ends would be about
  // 153.4.
  l.angle = 30;
  PutLineRecord(plain.slot, false, l);
  Select({through, plain});
  EXPECT_FALSE(MirrorSelection(Mirror(true, false, false, {0, 0, 0}), true));
  ASSERT_TRUE(GetLineRecord(through.slot, false, l));
  EXPECT_NEAR(l.angle, 135, 1e-9);  // from (0, 0) to (-1, 1)
  ASSERT_TRUE(GetLineRecord(plain.slot, false, l));
  EXPECT_NEAR(l.angle, 150, 1e-9);
}

TEST_F(TransformStep, ThePlainLathePartNeverMirrorsOrScalesInZ) {
  // Starting from the installed hooks changes this one and keeps the others that are already set.
  TransformHooks h = GetTransformHooks();
  h.plainLathe = [] { return true; };
  SetTransformHooks(h);
  TPt3d p{1, 2, 3};
  TransformPos(p, MirrorStepMatrix(Mirror(false, false, true, {0, 0, 5})));
  // Without the lathe rule z would become 2 * 5 - 3 = 7, as the last check of this test shows.
  ExpectPt(p, {1, 2, 3});
  TPt3d q{1, 2, 3};
  TransformPos(q, ScaleStepMatrix(Scale(3, true)));
  // The scale still acts on x and y; z stays 3, where the record's Z flag would otherwise make it
  // 9.
  ExpectPt(q, {3, 6, 3});
  // A null hook counts as not being a plain lathe.
  h.plainLathe = nullptr;
  SetTransformHooks(h);
  TPt3d r{1, 2, 3};
  TransformPos(r, MirrorStepMatrix(Mirror(false, false, true, {0, 0, 5})));
  ExpectPt(r, {1, 2, 7});
}

TEST_F(TransformStep, AStopBetweenEntitiesKeepsWhatMovedAndReportsIt) {
  const GeoRef a = Point(0, 0), b = Point(1, 0), c = Point(2, 0);
  Select({a, b, c});
  seen_.stopAfterPolls = 2;  // the first entity moves, the second poll stops
  StartStopPolls();
  // A poll comes before each entity: the first lets a move, the second stops ahead of b. True
  // reports the stop, and nothing already moved is taken back.
  EXPECT_TRUE(TranslateSelection(Move(0, 5, 0), true, nullptr));
  ExpectPt(Start(a, cs_), {0, 5, 0});
  ExpectPt(Start(b, cs_), {1, 0, 0});
  ExpectPt(Start(c, cs_), {2, 0, 0});
}

// ---- Coordinate systems ---------------------------------------------------------------------

uint8_t gPrefs[5] = {};

// Adds a second coordinate system whose plane is inclined to the current one, so that a turn about
// the current Z takes its entities out of their own plane.
class TransformStepCS : public xformtest::XformTest {
 protected:
  void SetUp() override {
    XformTest::SetUp();
    // A test may set an entry, and the array outlives the fixture, so each test begins with all
    // preferences off.
    std::fill(std::begin(gPrefs), std::end(gPrefs), uint8_t(0));
    CSServiceHooks cs = GetCSServiceHooks();
    cs.getCSPrefs = [](uint8_t p[5]) { std::copy(gPrefs, gPrefs + 5, p); };
    SetCSServiceHooks(cs);
    trMatrix tilt;
    // Inclined by 0.5 radian about X; the function takes the sine and cosine, not the angle. The
    // origin is then raised to z = 2.
    RotationMatrix(tilt, {1, 0, 0}, std::sin(0.5), std::cos(0.5));
    TranslateMatrix(tilt, {0, 0, 2});
    tilted_ = NewCSFromMatrix(tilt, GetCSWorkpiece(cs_), "Tilted");
    ASSERT_GT(tilted_, 0);
    // Transform parameters are read in the current CS, so every test has to start in cs_.
    ASSERT_TRUE(SetCurCS(cs_, false));
  }
  void TearDown() override {
    CSServiceHooks cs = GetCSServiceHooks();
    cs.getCSPrefs = nullptr;
    SetCSServiceHooks(cs);
    XformTest::TearDown();
  }
  // An entity made while the tilted CS is current lives in it.
  template <class Make>
  GeoRef InTilted(Make make) {
    EXPECT_TRUE(SetCurCS(tilted_, false));
    const GeoRef r = make();
    // Switched back before the transform under test, which would otherwise turn or move in the
    // tilted CS.
    EXPECT_TRUE(SetCurCS(cs_, false));
    EXPECT_EQ(GetGeoCS(r), tilted_);
    return r;
  }
  int16_t tilted_ = 0;
};

TEST_F(TransformStepCS, WithCSsMovingWithGeometryALineOfATiltedCSMovesWithOneImageCS) {
  gPrefs[3] = 1;
  const GeoRef l1 = InTilted([&] { return Line({0, 0, 0}, {1, 0, 0}); });
  const GeoRef l2 = InTilted([&] { return Line({0, 1, 0}, {2, 1, 0}); });
  const TPt3d a1 = Start(l1, cs_), b2 = End(l2, cs_);
  // The start in its own CS. The step is to move that CS and leave these numbers alone, which is
  // checked against the image CS below.
  const TPt3d localA = Start(l1, tilted_);
  const int16_t before = GetCSCount();
  Select({l1, l2});
  PushUndoState(17);
  EXPECT_FALSE(RotateSelection(Turn(0, 0, 90), true, nullptr));
  const int16_t image = GetGeoCS(l1);
  EXPECT_NE(image, tilted_);
  EXPECT_EQ(GetGeoCS(l2), image) << "the second line reuses the image";
  // Two lines of one CS under one transform add a single CS, not one for each line.
  EXPECT_EQ(GetCSCount(), before + 1);
  // The lines keep their local coordinates and land where the turn puts them.
  ExpectPt(Start(l1, image), localA);
  // A quarter turn about the origin of the current CS takes (x, y) to (-y, x).
  ExpectPt(Start(l1, cs_), {-a1.y, a1.x, a1.z});
  ExpectPt(End(l2, cs_), {-b2.y, b2.x, b2.z});
  const std::string name = GetCSNameString(image, true);
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(name.rfind("Tilted", 0), 0u) << name;
  EXPECT_NE(name, "Tilted");
  EXPECT_EQ(name.substr(name.size() - 2), "1)") << name;
  // Another line of the tilted CS turned the same way finds that CS by its matrix.
  GetGeoSelectList().Clear(false);
  const GeoRef l3 = InTilted([&] { return Line({0, 0, 0}, {0, 1, 0}); });
  Select({l3});
  EXPECT_FALSE(RotateSelection(Turn(0, 0, 90), true, nullptr));
  EXPECT_EQ(GetGeoCS(l3), image);
  // The count has not grown since the first turn, although this is a separate step with a new
  // selection.
  EXPECT_EQ(GetCSCount(), before + 1);
}

TEST_F(TransformStepCS, WithoutThePreferenceACircleOfATiltedCSBecomesACurve) {
  const GeoRef ci = InTilted([&] { return Circle({0, 0, 0}, 1); });
  const GeoRef flat = Circle({3, 3, 0}, 1);  // of the current CS: stays a circle
  Select({ci, flat});
  const int16_t before = GetCSCount();
  EXPECT_FALSE(RotateSelection(Turn(0, 0, 90), true, nullptr));
  EXPECT_EQ(GetCSCount(), before);
  // A circle lies in the plane of its CS. The turn about Z tips it out of the tilted plane and no
  // image CS may be made, so the circle is deleted and a curve takes its place, in the selection
  // too.
  EXPECT_FALSE(IsValidGeo(ci));
  EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoCircle), 1);
  EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoCurve), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(flat));
  ExpectPt(Centre(flat, cs_), {-3, 3, 0});
}

TEST_F(TransformStepCS, ADragInOwnCSModeMovesEachEntityAlongItsOwnCS) {
  const GeoRef tilt = InTilted([&] { return Point(1, 1, 0); });
  const GeoRef flat = Point(1, 1, 0);
  const int32_t solid = Box("block", {0, 0, 0}, {1, 1, 1});
  Select({tilt, flat});
  SelectSolids({solid});
  trMatrix move;
  TranslationMatrix(move, {0, 1, 0});
  const TPt3d tiltBefore = Start(tilt, tilted_);
  // The same matrix is applied in the CS of each entity: the tilted point gains 1 along the tilted
  // Y, the flat one along the current Y. The step has to switch the current CS on the way and then
  // restore it.
  EXPECT_FALSE(DragTranslateSelection(move, 0, true));
  EXPECT_EQ(GetCurCS(), cs_) << "the current CS is the user's again";
  ExpectPt(Start(tilt, tilted_), {tiltBefore.x, tiltBefore.y + 1, tiltBefore.z});
  ExpectPt(Start(flat, cs_), {1, 2, 0});
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  ASSERT_EQ(listed.size(), 1u);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, listed[0]));
  EXPECT_EQ(r.opKind, kOpTranslate);
  // The block moves along the Y of the current CS, from 0 to 1.
  EXPECT_NEAR(BoxOf(listed[0]).min.y, 1, 1e-9);
  // In the work piece's CS both move along its Y, and a stop still gives the CS back.
  GetSolidSelectList().ClearQuiet();
  // The drag above has already used up polls, so the limit is set relative to the count so far.
  seen_.stopAfterPolls = seen_.polls + 2;
  StartStopPolls();
  EXPECT_TRUE(DragTranslateSelection(move, -1, true));
  EXPECT_EQ(GetCurCS(), cs_);
}

// ---- Scale and shrink -----------------------------------------------------------------------

TEST_F(TransformStep, ShrinkPercentagesGiveTheirFactors) {
  // A positive percentage p gives 1 / (1 - p / 100), a negative one 1 + p / 100, so 2 gives 1 /
  // 0.98 and -2 gives 0.98. At 99.99 the factor is 10000 and still allowed; 99.996 is already
  // refused, as are 100 and more.
  struct Case {
    double p;
    bool ok;
    double f;
  } cases[] = {{2, true, 1 / 0.98}, {-2, true, 0.98}, {0, true, 1}, {99.99, true, 1 / (1 - 0.9999)},
               {99.996, false, 0}, {100, false, 0}, {150, false, 0}};
  for (const Case& c : cases) {
    double f = -1;
    EXPECT_EQ(ShrinkFactor(c.p, &f), c.ok) << c.p;
    // The tolerance grows with the factor, which reaches 10000 in this table.
    if (c.ok) EXPECT_NEAR(f, c.f, 1e-9 * c.f) << c.p;
  }
  TPt3d f;
  // Mode 0 gives no factors. Mode 1 reads the first percentage and ignores the three for the axes;
  // mode 2 does the reverse. The nines sit in the fields that must be ignored.
  EXPECT_FALSE(ShrinkFactors(WriteShrink({0, 5, 5, 5, 5}), &f));
  ASSERT_TRUE(ShrinkFactors(WriteShrink({1, 2, 9, 9, 9}), &f));
  ExpectPt(f, {1 / 0.98, 1 / 0.98, 1 / 0.98});
  ASSERT_TRUE(ShrinkFactors(WriteShrink({2, 9, 1, -2, 3}), &f));
  ExpectPt(f, {1 / 0.99, 0.98, 1 / 0.97});
  // One impossible axis refuses the whole set, though the other two are valid.
  EXPECT_FALSE(ShrinkFactors(WriteShrink({2, 0, 1, 100, 3}), &f));
}

TEST_F(TransformStep, ScalingLeavesSolidsWhileShrinkingTransformsThem) {
  const int32_t s = Box("block", {0, 0, 0}, {1, 1, 1});
  const CBiId body = GetSolidBiId(s);
  const GeoRef ci = Circle({1, 0, 0}, 0.5);
  Select({ci});
  SelectSolids({s});
  EXPECT_FALSE(ScaleSelection(Scale(2, false)));
  // The same body id shows that the solid was not even rebuilt, while the selected circle doubled
  // its radius from 0.5 to 1.
  EXPECT_EQ(GetSolidBiId(s), body);
  EXPECT_EQ(LiveSolids(), std::vector<int32_t>{s});
  EXPECT_NEAR(GetGeoRadius(ci), 1.0, 1e-12);

  // Runs on the same selection, so the circle starts from radius 1 and the cube from its original
  // size.
  EXPECT_FALSE(ShrinkSelection(WriteShrink({1, 2, 0, 0, 0}), true));
  const std::vector<int32_t> live = LiveSolids();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NE(live[0], s);
  EXPECT_EQ(GetSolidStatus(s), 3);
  const double k = 1 / 0.98;
  EXPECT_NEAR(Volume(live[0]), k * k * k, 1e-9);
  SolidRec r;
  ASSERT_TRUE(GetSolidRec(r, live[0]));
  EXPECT_EQ(r.opKind, kOpScale);
  EXPECT_NEAR(GetGeoRadius(ci), 1.0 * k, 1e-12);  // equal factors in its plane: still a circle
}

TEST_F(TransformStep, AShrinkOfUnequalPlanarFactorsTurnsCirclesIntoCurves) {
  struct Case {
    // The percentages for x and y decide: 1 and 2 would make an ellipse, which a circle record
    // cannot hold, while 3 and 3 keep it round whatever z does. Mode 1 has equal factors by its
    // nature.
    ShrinkParams p;
    bool stays;
  } cases[] = {{{2, 0, 1, 2, 0}, false}, {{2, 0, 3, 3, 1}, true}, {{1, 4, 0, 0, 0}, true}};
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    const GeoRef ci = Circle({2, 0, 0}, 1);
    Select({ci});
    EXPECT_FALSE(ShrinkSelection(WriteShrink(c.p), true));
    EXPECT_EQ(IsValidGeo(ci), c.stays);
    EXPECT_EQ(GetGeoSelectList().CountOfKind(kGeoCurve), c.stays ? 0 : 1);
  }
}

TEST_F(TransformStep, AnImpossibleShrinkChangesNothingAndCompletes) {
  const GeoRef p = Point(1, 1);
  const int32_t s = Box("block", {0, 0, 0}, {1, 1, 1});
  Select({p});
  SelectSolids({s});
  // A shrink of 100 percent has no factor. False is also the answer to a completed step, so the
  // unchanged point and solid are what tell that nothing was done.
  EXPECT_FALSE(ShrinkSelection(WriteShrink({1, 100, 0, 0, 0}), true));
  ExpectPt(Start(p, cs_), {1, 1, 0});
  EXPECT_EQ(LiveSolids(), std::vector<int32_t>{s});
}

// ---- Solids ---------------------------------------------------------------------------------

TEST_F(TransformStep, ATranslatedSolidIsReplacedByItsImageAndRecorded) {
  // The callback captures nothing and reaches the running test's record through gSeen.
  qv_AddNamedCallback("cbMachineManagerSimDirty", [] { ++gSeen->simDirty; });
  for (bool replace : {true, false}) {
    SCOPED_TRACE(replace);
    GetSolidSelectList().ClearQuiet();
    const int32_t s = Box("block", {0, 0, 0}, {1, 2, 3});
    SelectSolids({s});
    // The counter runs on through both rounds, so each round compares with its own start: one
    // notice for the step, whether or not the source is replaced.
    const int before = seen_.simDirty;
    EXPECT_FALSE(TranslateSelection(Move(1, 2, 3), replace, nullptr));
    std::vector<int32_t> listed;
    GetSolidSelectList().GetSolidsInOrder(listed);
    ASSERT_EQ(listed.size(), 1u);
    const int32_t image = listed[0];
    EXPECT_NE(image, s);
    // Without replacement the source stays live, but the selection passes to the image in both
    // cases.
    EXPECT_EQ(GetSolidStatus(s), replace ? 3 : 0);
    EXPECT_EQ(GetSolidStatus(image), 0);
    const CBox3d b = BoxOf(image);
    ExpectPt(b.min, {1, 2, 3});
    ExpectPt(b.max, {2, 4, 6});
    EXPECT_NEAR(Volume(image), 6, 1e-9);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, image));
    EXPECT_EQ(r.opKind, kOpTranslate);
    EXPECT_EQ(r.source, s);
    EXPECT_EQ(seen_.simDirty, before + 1);
  }
}

TEST_F(TransformStep, MirroredAndRotatedSolidsKeepTheirVolumeAndTakeTheImageBox) {
  struct Case {
    const char* name;
    std::function<bool()> run;
    // Maximum corner first. The block 1 x 2 x 3 reflects to x in 10 - 1 .. 10 - 0, and the quarter
    // turn sends y in 0..2 to x in -2..0.
    CBox3d want;
    int32_t kind;
  } cases[] = {
      {"mirror through x = 5", [] { return MirrorSelection(Mirror(true, false, false, {5, 0, 0}), true); },
       CBox3d{{10, 2, 3}, {9, 0, 0}}, kOpMirror},
      {"rotate 90", [] { return RotateSelection(Turn(0, 0, 90), true, nullptr); }, CBox3d{{0, 1, 3}, {-2, 0, 0}},
       kOpRotate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetSolidSelectList().ClearQuiet();
    const int32_t s = Box("block", {0, 0, 0}, {1, 2, 3});
    SelectSolids({s});
    EXPECT_FALSE(c.run());
    std::vector<int32_t> listed;
    GetSolidSelectList().GetSolidsInOrder(listed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NEAR(Volume(listed[0]), 6, 1e-9);
    const CBox3d b = BoxOf(listed[0]);
    ExpectPt(b.min, c.want.min);
    ExpectPt(b.max, c.want.max);
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, listed[0]));
    EXPECT_EQ(r.opKind, c.kind);
  }
}

TEST_F(TransformStep, SelectedFacesFollowTheSolidIntoItsImage) {
  const int32_t s = Box("block", {0, 0, 0}, {1, 1, 1});
  const CBiBody body(GetSolidBiId(s));
  ASSERT_GT(body.n_faces(), 2);
  // Just a face is listed, not the body, and that is enough for the step to take the solid along.
  GetSolidSelectList().AddWithValue(s, body.face_n(2).entity(), kSolidListFace, 4, false);
  EXPECT_FALSE(TranslateSelection(Move(0, 0, 1), true, nullptr));
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  ASSERT_EQ(listed.size(), 1u);
  const int32_t image = listed[0];
  EXPECT_NE(image, s);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
  const CBiBody moved(GetSolidBiId(image));
  // The kit's moved block keeps the order of its faces, so index 2 is the same face in both
  // bodies; the value 4 must arrive with it.
  EXPECT_EQ(GetSolidSelectList().GetValue(image, moved.face_n(2).entity()), 4);
}

// ---- Annotations and the neighbours' hooks --------------------------------------------------

TEST_F(TransformStep, TranslateMovesDimensionsAndTextsInPlaceAndTheRestLeaveThem) {
  AnnotationList* list = GetWGAnnotations(wg_);
  // The list may not be loaded yet for this workgroup, in which case it is loaded and fetched
  // again.
  if (!list) {
    LoadWGAnnotations(wg_);
    list = GetWGAnnotations(wg_);
  }
  ASSERT_NE(list, nullptr);
  uint8_t dim[kDimensionRecSize] = {};
  lecodec::PutI32(dim + dimrec::kStatus, 1);
  lecodec::PutI16(dim + dimrec::kCS, cs_);
  lecodec::PutI32(dim + dimrec::kKind, 1);
  const int32_t points[] = {dimrec::kA1, dimrec::kM1, dimrec::kA2, dimrec::kM2, dimrec::kC, dimrec::kD1, dimrec::kD2};
  // Each point gets its index in the array as x, so kC, at index 4, starts at 4.0. Seven different
  // values would expose a point that is skipped or moved twice.
  for (int i = 0; i < 7; ++i) lecodec::PutF64(dim + points[i], double(i));
  // The list counts from 0 and geometry references from 1, hence the + 1 here and the - 1 wherever
  // the list is read.
  const int32_t d = list->AddDimension(dim) + 1;
  uint8_t text[kTextRecSize] = {};
  lecodec::PutI32(text + textrec::kStatus, 2);  // in use
  lecodec::PutI16(text + textrec::kCS, cs_);
  lecodec::PutF64(text + textrec::kAnchor, 4);
  const int32_t t = list->AddText(text, "note") + 1;
  const GeoRef dr = MakeGeoRef(d, kGeoDimension), tr = MakeGeoRef(t, kGeoText);
  // Reads a fresh copy from the list on each call, so the checks see what the step stored and not
  // the local buffer.
  auto x = [&](int32_t off) {
    uint8_t rec[kDimensionRecSize];
    list->CopyDimension(d - 1, rec);
    return lecodec::GetF64(rec + off);
  };
  auto anchorX = [&] {
    uint8_t rec[kTextRecSize];
    list->CopyText(t - 1, rec);
    return lecodec::GetF64(rec + textrec::kAnchor);
  };
  GetGeoSelectList().AddEntry(dr, kNoSelectParam, 0, false);
  GetGeoSelectList().AddEntry(tr, kNoSelectParam, 0, false);
  ASSERT_TRUE(GetGeoSelectList().Contains(dr));
  EXPECT_FALSE(RotateSelection(Turn(0, 0, 90), true, nullptr));
  // The rotation completes with the dimension selected but does not touch it.
  EXPECT_EQ(x(dimrec::kC), 4.0);
  EXPECT_FALSE(TranslateSelection(Move(10, 0, 0), true, nullptr));
  // Every stored point moves by 10, so i becomes 10 + i and the dimension keeps its shape.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(x(points[i]), 10.0 + i) << i;
  EXPECT_EQ(anchorX(), 14.0);
  EXPECT_EQ(*list->TextChars(t - 1), "note");
}

TEST_F(TransformStep, NeighboursAreToldOfEachMovedEntity) {
  TransformHooks h = GetTransformHooks();
  h.refreshDimensionsOf = [](int16_t, const GeoRef& r) { gSeen->calls.push_back("dims " + RefText(r)); };
  // The code tells attributes which kind of step it was: 0 for translate, 3 for both scale and
  // shrink, 4 for force depth.
  h.transformAttributes = [](const GeoRef& r, int32_t code, const trMatrix&) {
    gSeen->calls.push_back("attr " + RefText(r) + " " + std::to_string(code));
  };
  SetTransformHooks(h);
  HoleFeatureHooks holes;
  // The flag is set when the step changes sizes, which the expected calls show as "sized".
  holes.transformEntityHoleFeature = [](const GeoRef& r, const trMatrix&, bool scale) {
    gSeen->calls.push_back("hole " + RefText(r) + (scale ? " sized" : ""));
    return false;
  };
  SetHoleFeatureHooks(holes);
  const GeoRef p = Point(1, 0), l = Line({0, 0, 0}, {1, 1, 0}), c = Circle({0, 0, 0}, 1);
  Select({p, l, c});
  // Calls come entity by entity in the order of selection: dimensions, attributes, then hole
  // features. The line, 1:1, gets no hole call in any case, and the shrink leaves out the
  // dimensions.
  struct Case {
    const char* name;
    std::function<bool()> run;
    std::vector<std::string> calls;
  } cases[] = {
      {"translate", [] { return TranslateSelection(Move(1, 0, 0), true, nullptr); },
       {"dims 0:1", "attr 0:1 0", "hole 0:1", "dims 1:1", "attr 1:1 0", "dims 2:1", "attr 2:1 0", "hole 2:1"}},
      {"scale", [] { return ScaleSelection(Scale(2, false)); },
       {"dims 0:1", "attr 0:1 3", "hole 0:1 sized", "dims 1:1", "attr 1:1 3", "dims 2:1", "attr 2:1 3",
        "hole 2:1 sized"}},
      {"shrink: no dimension refresh", [] { return ShrinkSelection(WriteShrink({1, 1, 0, 0, 0}), true); },
       {"attr 0:1 3", "hole 0:1 sized", "attr 1:1 3", "attr 2:1 3", "hole 2:1 sized"}},
      {"force depth", [] { return ForceDepthSelection(1); },
       {"dims 0:1", "attr 0:1 4", "hole 0:1", "dims 1:1", "attr 1:1 4", "dims 2:1", "attr 2:1 4", "hole 2:1"}},
  };
  // The cases follow one another on the same three entities. The references stay the same because
  // each step edits in place, and the shrink has equal factors, so the circle is not turned into a
  // curve.
  for (const auto& k : cases) {
    seen_.calls.clear();
    EXPECT_FALSE(k.run());
    EXPECT_EQ(seen_.calls, k.calls) << k.name;
  }
}

}  // namespace
