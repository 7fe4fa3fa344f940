// The shape offset: selected shapes offset to both sides into joined lines, arcs and offset
// curves at the offset distance; its settings record; and the whole flow from a segmented curve
// to its offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "pathdata/curvetools/segment_commands.h"
#include "pathdata/curvetools/shape_offset.h"
#include "pathdata/curvetools/shape_offset_palette.h"
#include "pathdata/tests/curve_fixture.h"
#include "pathdata/tests/curvetools/curvetools_fixture.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

using curvetooltest::CurveToolTest;
using curvetooltest::gEditUndoPushes;

constexpr double kPi = 3.14159265358979323846;

// Adds a settings resource file to the curve tool fixture. The settings are kept in the file whose
// number is in refnums.defaultRefNum, so it has to be open before a test loads or stores them.
class ShapeOffset : public CurveToolTest {
 protected:
  void SetUp() override {
    CurveToolTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure is looked for
    // here before dir_ is used.
    if (HasFatalFailure()) return;
    const std::string file = dir_ + "sysdef.rsc";
    createresfile(file.c_str());
    refnums.defaultRefNum = openresfile(file.c_str());
    ASSERT_GT(refnums.defaultRefNum, 0);
  }
  void TearDown() override {
    // The number is global and outlives the test, so it is reset before the base fixture tears
    // down.
    refnums.defaultRefNum = -1;
    CurveToolTest::TearDown();
  }
  // Slots count from 1, and the result is in ascending slot order with deleted entities left out.
  // Since depends on that order.
  std::vector<GeoRef> Live(int32_t type) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (IsValidGeo(r)) out.push_back(r);
    }
    return out;
  }
  // Returns what follows the first valid entities, as many as the given count. These are the new
  // ones only while the older entities keep the lower slots and none of them has been deleted. The
  // min turns a list that has shrunk into an empty result instead of an iterator past the end.
  std::vector<GeoRef> Since(int32_t type, size_t before) {
    std::vector<GeoRef> all = Live(type);
    return std::vector<GeoRef>(all.begin() + long(std::min(before, all.size())), all.end());
  }
  // A closed chain of joined lines through the corners.
  std::vector<GeoRef> ClosedPolygon(const std::vector<TPt3d>& corners) {
    std::vector<double> pos;
    for (const TPt3d& c : corners) pos.insert(pos.end(), {c.x, c.y, c.z});
    // The first corner is repeated to close the chain, so four corners go in as five points. The
    // result is every live line in the part, which equals the polygon only if there were no lines
    // before.
    pos.insert(pos.end(), {corners[0].x, corners[0].y, corners[0].z});
    EXPECT_TRUE(AddPolylineToWG(pos.data(), int32_t(corners.size() + 1), 0, 0));
    return Live(kGeoLine);
  }
  // Distance in XY from p to the boundary of the axis-aligned rectangle.
  static double RectDistance(const TPt3d& p, double x0, double y0, double x1, double y1) {
    // dx and dy are the overshoot beyond the nearest side, 0 between the sides. For the rectangle
    // 0,0 to 4,2 the point (4.5, 2.5) gives hypot(0.5, 0.5) = 0.707; the point (1, 0.5) has no
    // overshoot and takes the smallest of the gaps 1, 3, 0.5 and 1.5. The result is positive on
    // both sides, so it does not tell inside from outside.
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
  }
};

TEST_F(ShapeOffset, ARectangleGivesAnInnerAndAnOuterChain) {
  struct Case {
    int32_t option;
    size_t lines, arcs, points;
  };
  // A closed chain has as many points as entities. Option 1 gives 4 inner and 4 outer lines, so 8
  // points; option 0 adds an arc at each outer corner, so 4 + 4 + 4 = 12.
  const Case cases[] = {{1, 8, 0, 8}, {0, 8, 4, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Both cases run in one part, and the counts 4 and 0 passed to Since below hold only if the
    // geometry of the previous case is gone.
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle})
      for (const GeoRef& r : Live(t)) MarkGeoDeleted(r);
    GetGeoSelectList().Clear(false);
    const std::vector<GeoRef> rect = ClosedPolygon({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
    ASSERT_EQ(rect.size(), 4u);
    const size_t points0 = Live(kGeoPoint).size();
    // One of the four lines is selected; the expected counts are reached only if the offset
    // follows the joints round the whole chain.
    Select(rect[0]);
    OffsetSelectedShapes(0.5, 0.001, c.option);
    const std::vector<GeoRef> lines = Since(kGeoLine, 4), arcs = Since(kGeoCircle, 0);
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(arcs.size(), c.arcs);
    EXPECT_EQ(Since(kGeoPoint, points0).size(), c.points);
    std::vector<GeoRef> all(lines);
    all.insert(all.end(), arcs.begin(), arcs.end());
    ExpectJoinedThroughPoints(all);
    int inside = 0, outside = 0;
    for (const GeoRef& e : all) {
      // Lines run at the distance; sharp outer corners lie on the diagonal, arcs touch the
      // lines at the distance.
      if (e.type == kGeoLine)
        EXPECT_NEAR(std::fabs(RectDistance((Start(e) + End(e)) * 0.5, 0, 0, 4, 2)), 0.5, 1e-6);
      for (const TPt3d& p : {Start(e), End(e)}) {
        // 0.6 lies between the two distances an end can have, 0.5 in general and 0.5 * sqrt(2) =
        // 0.707 at a sharp outer corner, so it picks the value to compare with.
        const double d = std::fabs(RectDistance(p, 0, 0, 4, 2));
        if (c.option == 1 && d > 0.6) EXPECT_NEAR(d, 0.5 * std::sqrt(2.0), 1e-6);
        else EXPECT_NEAR(d, 0.5, 1e-6);
      }
      // The start of an entity decides which chain it belongs to. The inner chain has 4 lines in
      // both cases, which leaves 8 - 4 = 4 or 12 - 4 = 8 entities outside.
      const TPt3d m = Start(e);
      if (m.x > 0 && m.x < 4 && m.y > 0 && m.y < 2) ++inside;
      else ++outside;
    }
    EXPECT_EQ(inside, 4);
    EXPECT_EQ(outside, int(c.lines + c.arcs) - 4);
  }
}

TEST_F(ShapeOffset, AnOpenCurveGivesOneOffsetCurvePerSide) {
  const Geom::Spline arch = curvetest::Make(
      3, {{0, 3}, {1, 3}}, {{0, 0, 0, 1}, {2, 3, 0, 1}, {4, 3, 0, 1}, {6, 0, 0, 1}});
  const GeoRef c = Curve(arch);
  // The joints are set up from both sides: the points are made with the curve as their partner,
  // and the curve names its start point as connection 1 and its end point as connection 2.
  const GeoRef a = JoinedPoint({0, 0, 0}, c, c), b = JoinedPoint({6, 0, 0}, c, c);
  SetGeoConnect(c, a, 1);
  SetGeoConnect(c, b, 2);
  SetGeoConnected(c, true);
  Select(c);
  OffsetSelectedShapes(0.5, 0.001, 0);
  // The source is the first curve, hence the 1, and its two end points are skipped in the same way
  // below. Two open offset curves bring a start and an end point each, which makes 4.
  const std::vector<GeoRef> curves = Since(kGeoCurve, 1);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_TRUE(Since(kGeoLine, 0).empty());
  EXPECT_EQ(Since(kGeoPoint, 2).size(), 4u);
  ExpectJoinedThroughPoints(curves);
  std::vector<TPt3d> src;
  // The distance is found by brute force against dense samples. The nearest sample can be slightly
  // farther than the nearest point of the curve, so the limit below adds 0.00005 to the offset
  // tolerance of 0.001.
  for (int i = 0; i <= 20000; ++i) src.push_back(arch.eval(i / 20000.0));
  for (const GeoRef& k : curves) {
    Geom::Spline s;
    ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, s));
    for (int i = 0; i <= 100; ++i) {
      const TPt3d p = s.eval(i / 100.0);
      double best = 1e300;
      for (const TPt3d& q : src) best = std::min(best, (p - q).length());
      EXPECT_NEAR(best, 0.5, 0.00105) << i;
    }
  }
}

TEST_F(ShapeOffset, AClosedCurveGivesAClosedOffsetCurvePerSide) {
  std::vector<TPt3d> pts;
  for (int i = 0; i <= 8; ++i) {
    // i % 8 makes the last point exactly equal to the first. The angle 2 * kPi itself would give a
    // sine slightly off zero, and the loop would not close exactly.
    const double a = 2 * kPi * (i % 8) / 8;
    pts.push_back({3 * std::cos(a), 3 * std::sin(a), 0});
  }
  Geom::Spline circle;
  ASSERT_TRUE(InterpolateWithMethod(int32_t(pts.size()), pts.data(), true, kParamChord, circle));
  circle.set_closed(true);
  const GeoRef c = Curve(circle);
  Select(c);
  OffsetSelectedShapes(0.5, 0.001, 0);
  const std::vector<GeoRef> curves = Since(kGeoCurve, 1);
  ASSERT_EQ(curves.size(), 2u);
  std::vector<double> radii;
  for (const GeoRef& k : curves) {
    Geom::Spline s;
    ASSERT_TRUE(LoadCurveSpline(wg_, k.slot, s));
    EXPECT_TRUE(s.closed());
    EXPECT_LT((s.sp() - s.ep()).length(), 1e-9);
    // lo and hi bound the distance from the origin, the centre of the source points; their mean
    // stands for the radius of the offset.
    double lo = 1e300, hi = 0;
    for (int i = 0; i <= 200; ++i) {
      const TPt3d p = s.eval(i / 200.0);
      lo = std::min(lo, std::hypot(p.x, p.y));
      hi = std::max(hi, std::hypot(p.x, p.y));
    }
    radii.push_back((lo + hi) / 2);
    EXPECT_LT(hi - lo, 0.05);  // the interpolated source is not quite round itself
    // A closed curve has a single point that serves as both its start and its end.
    const GeoRef p = GetGeoConnect(k, 1);
    ASSERT_EQ(p.type, kGeoPoint);
    EXPECT_TRUE(GetGeoConnect(k, 2) == p);
  }
  // Sorting makes the check independent of which side was made first: the radii are then 3 - 0.5
  // and 3 + 0.5.
  std::sort(radii.begin(), radii.end());
  EXPECT_NEAR(radii[0], 2.5, 0.03);
  EXPECT_NEAR(radii[1], 3.5, 0.03);
}

TEST_F(ShapeOffset, SettingsOfAnotherSizeAreReplacedByTheDefaults) {
  struct Case {
    bool inches;
    ResType type;
    double distance, tolerance;
  };
  // The part's units choose the resource type and with it the defaults, so inch and metric
  // settings are separate records.
  const Case cases[] = {{true, FourCC("EngV"), 0.5, 0.001}, {false, FourCC("MetV"), 12.5, 0.02}};
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    // The record takes 17 bytes, two 8-byte doubles and an option byte, so 12 bytes cannot be one.
    Handle bad = NewHandleClear(12);
    AddDefaultRes(bad, c.type, kShapeOffsetSettingsId, "ShapeOffset.Met");
    const ShapeOffsetSettings s = LoadShapeOffsetSettings();
    EXPECT_DOUBLE_EQ(s.distance, c.distance);
    EXPECT_DOUBLE_EQ(s.tolerance, c.tolerance);
    EXPECT_EQ(s.option, 0);
    // Loading also writes: the file holds a record of the full size before anything is stored
    // explicitly.
    EXPECT_EQ(GetResSizeInFile(refnums.defaultRefNum, c.type, kShapeOffsetSettingsId),
              Size(kShapeOffsetSettingsSize));
    // What is stored comes back.
    StoreShapeOffsetSettings({0.25, 0.0005, 1});
    const ShapeOffsetSettings back = LoadShapeOffsetSettings();
    EXPECT_DOUBLE_EQ(back.distance, 0.25);
    EXPECT_DOUBLE_EQ(back.tolerance, 0.0005);
    EXPECT_EQ(back.option, 1);
  }
  uint8_t bytes[kShapeOffsetSettingsSize];
  EncodeShapeOffsetSettings({1.5, 0.01, 1}, bytes);
  ShapeOffsetSettings d;
  // 16 bytes hold both doubles but not the option at byte 16, so the decoder refuses them.
  EXPECT_FALSE(DecodeShapeOffsetSettings(bytes, 16, d));
  ASSERT_TRUE(DecodeShapeOffsetSettings(bytes, 17, d));
  EXPECT_DOUBLE_EQ(d.distance, 1.5);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[7], 0x3f);  // little-endian: the sign and exponent byte last
}

TEST_F(ShapeOffset, ASegmentedClosedCurveIsOffsetToBothSides) {
  // An ellipse-like closed curve segmented into lines and arcs, then offset by the window.
  std::vector<TPt3d> pts;
  for (int i = 0; i <= 12; ++i) {
    const double a = 2 * kPi * (i % 12) / 12;
    pts.push_back({4 * std::cos(a), 2.5 * std::sin(a), 0});
  }
  Geom::Spline s;
  ASSERT_TRUE(InterpolateWithMethod(int32_t(pts.size()), pts.data(), true, kParamChord, s));
  s.set_closed(true);
  const GeoRef c = Curve(s);
  Select(c);
  SegmentCurvesToLinesArcs(0.001);
  // Counted after the segmentation, so that Since later skips the segments and their points and
  // returns only the offsets.
  const size_t lines0 = Live(kGeoLine).size(), arcs0 = Live(kGeoCircle).size();
  const size_t points0 = Live(kGeoPoint).size();
  ASSERT_GT(lines0 + arcs0, 3u);
  EXPECT_EQ(gEditUndoPushes, 1);
  // Static, so the hook can write it without a capture. The assignment below resets it if the test
  // runs again in the same process.
  static int switchedOn = 0;
  switchedOn = 0;
  CurveToolHooks hooks;
  // Every display item is reported as off, so the command has a reason to switch the points on.
  hooks.displayBarItemOn = [](int) { return false; };
  hooks.setDisplayBarItem = [](int item, bool on) {
    if (on) switchedOn = item;
  };
  SetCurveToolHooks(hooks);
  // One call stores the settings, pushes one undo state and offsets the shapes. The test selects
  // nothing after segmenting, so this works on the selection as the segmentation left it.
  ShapeOffsetDialogOK({0.25, 0.001, 0});
  SetCurveToolHooks({});
  EXPECT_EQ(switchedOn, 5);  // the points are shown
  EXPECT_EQ(gEditUndoPushes, 2);
  const std::vector<GeoRef> lines = Since(kGeoLine, lines0), arcs = Since(kGeoCircle, arcs0);
  std::vector<GeoRef> all(lines);
  all.insert(all.end(), arcs.begin(), arcs.end());
  // The bound is one entity per segment and side, less two.
  ASSERT_GE(all.size(), 2 * (lines0 + arcs0) - 2);
  ExpectJoinedThroughPoints(all);
  // Two closed chains: one junction point per entity.
  EXPECT_EQ(Since(kGeoPoint, points0).size(), all.size());
  for (const GeoRef& p : Since(kGeoPoint, points0)) {
    // Connection 1 of a junction point is the entity that ends there and connection 2 the one that
    // starts there, so each chain runs in one direction throughout.
    const GeoRef a = GetGeoConnect(p, 1), b = GetGeoConnect(p, 2);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(GetGeoConnect(a, 2) == p);
    EXPECT_TRUE(GetGeoConnect(b, 1) == p);
  }
  // Every new end lies 0.25 from the segmented chain (within its own tolerance of the curve).
  // The samples sorted by x: only those within 0.3 in x of an end can be nearer than 0.3, and a
  // nearest one farther than that fails the check either way.
  std::vector<TPt3d> src;
  for (int i = 0; i <= 40000; ++i) src.push_back(s.eval(i / 40000.0));
  std::sort(src.begin(), src.end(), [](const TPt3d& a, const TPt3d& b) { return a.x < b.x; });
  // Start points are enough, since in a closed chain the end of one entity is the start of the
  // next.
  for (const GeoRef& e : all) {
    const TPt3d p = Start(e);
    double best = 1e300;
    auto q = std::lower_bound(src.begin(), src.end(), p.x - 0.3, [](const TPt3d& a, double x) { return a.x < x; });
    for (; q != src.end() && q->x <= p.x + 0.3; ++q) best = std::min(best, (p - *q).length());
    // The samples lie on the spline while the offset was made from its segments, so the limit is
    // wider than the 0.001 given to either step.
    EXPECT_NEAR(best, 0.25, 0.0015);
  }
  const ShapeOffsetSettings stored = LoadShapeOffsetSettings();
  EXPECT_DOUBLE_EQ(stored.distance, 0.25);
}

// A headless window 103: the items' values and what the palette did to the window.
struct FakePalette {
  std::map<int16_t, double> reals;
  std::map<int16_t, bool> checks;
  std::map<int16_t, int32_t> kinds;
  int16_t made = 0, shown = 0, selected = 0, dlog = 0;
};
// The hooks are passed only window and item numbers and capture nothing, so the state they share
// with the tests is global. The palette fixture clears it before each test.
FakePalette gPalette;

ShapeOffsetPaletteHooks FakePaletteHooks() {
  ShapeOffsetPaletteHooks h;
  h.newDlogWindow = [](int16_t dlog, int16_t w) {
    gPalette.dlog = dlog;
    gPalette.made = w;
    return true;
  };
  h.setupItem = [](int16_t, int16_t item, int32_t kind) { gPalette.kinds[item] = kind; };
  // Indexing the map adds a missing item as 0, so even a read leaves an entry. An empty reals
  // therefore means that no value was read or written.
  h.itemReal = [](int16_t, int16_t item) { return gPalette.reals[item]; };
  h.setItemReal = [](int16_t, int16_t item, double v) { gPalette.reals[item] = v; };
  h.itemOn = [](int16_t, int16_t item) { return gPalette.checks[item]; };
  h.setItemOn = [](int16_t, int16_t item, bool on) { gPalette.checks[item] = on; };
  h.selectItemText = [](int16_t, int16_t item) { gPalette.selected = item; };
  h.showWindow = [](int16_t w) { gPalette.shown = w; };
  return h;
}

// Runs the palette against the fake window. The hooks go in after the base fixture has opened the
// resource file and come out before it is torn down.
class ShapeOffsetPalette : public ShapeOffset {
 protected:
  void SetUp() override {
    ShapeOffset::SetUp();
    gPalette = {};
    SetShapeOffsetPaletteHooks(FakePaletteHooks());
  }
  void TearDown() override {
    SetShapeOffsetPaletteHooks({});
    ShapeOffset::TearDown();
  }
  // The stored record's bytes, decoded here rather than by the settings reader.
  static ShapeOffsetSettings StoredBytes() {
    // This is the inch record, so it shows what the palette stored only while the part is in
    // inches.
    Handle h = GetDefaultRes(FourCC("EngV"), kShapeOffsetSettingsId);
    EXPECT_TRUE(h != nullptr && *h != nullptr);
    ShapeOffsetSettings s{};
    // ASSERT cannot be used in a function that returns a value, so the explicit return keeps a
    // null handle from being read.
    if (h == nullptr || *h == nullptr) return s;
    EXPECT_EQ(GetHandleSize(h), 17);
    // The bytes are copied straight into the doubles, which fits the little-endian record only on
    // a little-endian host.
    std::memcpy(&s.distance, *h, 8);
    std::memcpy(&s.tolerance, *h + 8, 8);
    // The cast keeps a byte of 0x80 or more from becoming a negative option where char is signed.
    s.option = uint8_t((*h)[16]);
    return s;
  }
};

TEST_F(ShapeOffsetPalette, OpensFilledFromTheStoredSettings) {
  StoreShapeOffsetSettings({1.5, 0.004, 1});
  OpenShapeOffsetPalette();
  EXPECT_EQ(gPalette.dlog, 62);
  EXPECT_EQ(gPalette.made, 103);
  EXPECT_EQ(gPalette.shown, 103);
  EXPECT_EQ(gPalette.selected, 2);
  // Item 2 holds the distance, item 5 the tolerance and item 8 the option.
  EXPECT_DOUBLE_EQ(gPalette.reals[2], 1.5);
  EXPECT_DOUBLE_EQ(gPalette.reals[5], 0.004);
  EXPECT_TRUE(gPalette.checks[8]);
  const std::map<int16_t, int32_t> kinds = {{1, kItemButton}, {2, kItemNumber}, {4, kItemStatic},
                                            {5, kItemNumber}, {7, kItemStatic}, {8, kItemCheck}};
  // Comparing the whole maps also catches an item that was set up unexpectedly.
  EXPECT_EQ(gPalette.kinds, kinds);
  // A window that cannot be made is neither filled nor shown.
  gPalette = {};
  ShapeOffsetPaletteHooks h = FakePaletteHooks();
  h.newDlogWindow = [](int16_t, int16_t) { return false; };
  SetShapeOffsetPaletteHooks(h);
  OpenShapeOffsetPalette();
  EXPECT_EQ(gPalette.shown, 0);
  EXPECT_TRUE(gPalette.reals.empty());
}

TEST_F(ShapeOffsetPalette, TypedValuesAreStoredWithoutApplying) {
  StoreShapeOffsetSettings({0.5, 0.001, 0});
  OpenShapeOffsetPalette();
  // Writing the map plays the typing; the value is stored when the hit on the item is reported.
  gPalette.reals[2] = 0.75;
  ShapeOffsetItemHit(2);
  gPalette.reals[5] = 0.003;
  ShapeOffsetItemHit(5);
  ShapeOffsetItemHit(8);  // the check flips on
  // The fake window does not change its own check, so the flip comes from the hit handler, through
  // setItemOn.
  EXPECT_TRUE(gPalette.checks[8]);
  ShapeOffsetSettings s = StoredBytes();
  EXPECT_DOUBLE_EQ(s.distance, 0.75);
  EXPECT_DOUBLE_EQ(s.tolerance, 0.003);
  EXPECT_EQ(s.option, 1);
  ShapeOffsetItemHit(8);  // and off again
  EXPECT_FALSE(gPalette.checks[8]);
  EXPECT_EQ(StoredBytes().option, 0);
  EXPECT_EQ(gEditUndoPushes, 0);  // nothing was applied
  // The palette closed: the next opening shows the typed values.
  gPalette = {};
  OpenShapeOffsetPalette();
  EXPECT_DOUBLE_EQ(gPalette.reals[2], 0.75);
  EXPECT_DOUBLE_EQ(gPalette.reals[5], 0.003);
}

TEST_F(ShapeOffsetPalette, ApplyOffsetsTheSelectionByTheTypedDistance) {
  for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle})
    for (const GeoRef& r : Live(t)) MarkGeoDeleted(r);
  GetGeoSelectList().Clear(false);
  OpenShapeOffsetPalette();
  // Nothing selected: no geometry, but the undo state is recorded.
  gPalette.reals[2] = 0.3;
  // Item 1 is the button that applies the offset.
  ShapeOffsetItemHit(1);
  EXPECT_EQ(gEditUndoPushes, 1);
  EXPECT_TRUE(Live(kGeoLine).empty());
  EXPECT_TRUE(Live(kGeoCircle).empty());
  const std::vector<GeoRef> rect = ClosedPolygon({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
  ASSERT_EQ(rect.size(), 4u);
  Select(rect[0]);
  gPalette.reals[2] = 0.25;  // typed, not entered: apply reads it
  gPalette.reals[5] = 0.001;
  ShapeOffsetItemHit(1);
  EXPECT_EQ(gEditUndoPushes, 2);
  // Applying stores the values too: no hit on item 2 had reported the 0.25.
  EXPECT_DOUBLE_EQ(StoredBytes().distance, 0.25);
  const std::vector<GeoRef> lines = Since(kGeoLine, 4);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(Since(kGeoCircle, 0).size(), 4u);  // option off: round outer corners
  for (const GeoRef& e : lines)
    EXPECT_NEAR(std::fabs(RectDistance((Start(e) + End(e)) * 0.5, 0, 0, 4, 2)), 0.25, 1e-6);
}

}  // namespace
