/*
 * Checks how world points become screen pixels and back, through matrices built from the global
 * view record and the selected display CS. The matrices are kept in a six-entry cache, so the
 * tests write to CurrentView(), clear the cache and then project points to see the effect. Display
 * transforms and drawing matrices shift what a CS shows, and the tests read them through the same
 * projection. Further tests cover clamping to the window's port and the saving and restoring of
 * the view as a part resource. View, cache, transforms and machine hooks are shared global state,
 * so fixtures and tests put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "display/geowindow/geo_ports.h"
#include "display/view/last_view.h"
#include "display/view/view_control.h"
#include "platform/toolbox_util.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/tests/geo_fixture.h"
#include "platform/memory.h"

namespace {

// The angle is in degrees, and RotationMatrix takes the sine before the cosine.
trMatrix Rotation(const TPt3d& axis, double degrees) {
  trMatrix m;
  RotationMatrix(m, axis, std::sin(degrees * M_PI / 180), std::cos(degrees * M_PI / 180));
  return m;
}

class ViewMatricesTest : public ::testing::Test {
 protected:
  // The cache is cleared after the view and the transforms are reset, so no matrix built from an
  // earlier test's state can be found again.
  void SetUp() override {
    GetDefaultViewRecord(&CurrentView());
    SetCSDisplayTransform(-1, nullptr);
    ClearViewMatrixCache();
    SetDisplayCS(ViewWorldCS(), false);
  }
  // Clearing the cache last also drops entries that carry the numbers of the temporary CSs just
  // removed.
  void TearDown() override {
    for (int16_t cs : temps_) RemoveTempCS(cs);
    SetCSDisplayTransform(-1, nullptr);
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
  }
  // The number is remembered so that TearDown can remove the CS, even when an assertion ends the
  // test early.
  int16_t Temp(const trMatrix& m) {
    const int16_t cs = AddTempCS(m, 1);
    temps_.push_back(cs);
    return cs;
  }
  std::vector<int16_t> temps_;
};

TEST_F(ViewMatricesTest, DefaultMillViewPlacesWorldPointsByZoomFlipAndPan) {
  ViewRecord v;
  GetDefaultViewRecord(&v);
  EXPECT_EQ(v.kind, 2);
  EXPECT_DOUBLE_EQ(v.zoom, 8.0);
  EXPECT_TRUE(EqualMatrix(v.orientation, trMatrix{}));
  // The third point gives 8 * -2 + 288 = 272 and -8 * 0.5 + 240 = 236; its z of 7 has no effect
  // when looking straight down.
  struct Case {
    TPt3d world;
    int16_t h, v;
  } cases[] = {{{0, 0, 0}, 288, 240}, {{1, 1, 0}, 296, 232}, {{-2, 0.5, 7}, 272, 236}};
  for (const Case& k : cases) {
    TPt3d p = k.world;
    // Starts as true so that the check below proves the call writes the flag.
    bool clamped = true;
    const Point pt = UnpackPoint(WorldToScreenPt(&p, &clamped));
    EXPECT_FALSE(clamped);
    // Outside formula: screen = (8 x + 288, -8 y + 240).
    EXPECT_EQ(pt.h, k.h);
    EXPECT_EQ(pt.v, k.v);
    // The call also replaces p by its unrounded screen position, so the expected value is worked
    // out from k.world.
    EXPECT_DOUBLE_EQ(p.x, 8 * k.world.x + 288);
  }
  EXPECT_TRUE(IsViewUnrotated());
  EXPECT_DOUBLE_EQ(GetViewTilt(), 1.0);
}

TEST_F(ViewMatricesTest, ALatheWorkPieceIsShownInItsZXPlane) {
  MachineDefHooks hooks;
  hooks.isLatheWP = [](int32_t) { return true; };
  SetMachineDefHooks(hooks);
  // SetUp ran before the hook was in place, so the machine CSs, the default view and the cache are
  // all renewed here, in that order.
  MarkMachineCSsStale();
  GetDefaultViewRecord(&CurrentView());
  ClearViewMatrixCache();
  EXPECT_EQ(DefaultDisplayCS(1), WPStdCS(1, kStdZX));
  SetDisplayCS(DefaultDisplayCS(1), false);
  EXPECT_TRUE(IsViewUnrotated());
  // The spindle (base Z) runs to the right, base X upward.
  SetDisplayCS(ViewWorldCS(), false);
  // One unit of Z gives h = 288 + 8 = 296, and one unit of X gives v = 240 - 8 = 232.
  struct Case {
    TPt3d base;
    int16_t h, v;
  } cases[] = {{{0, 0, 0}, 288, 240}, {{0, 0, 1}, 296, 240}, {{1, 0, 0}, 288, 232}};
  for (const Case& k : cases) {
    TPt3d p = k.base;
    const Point pt = UnpackPoint(WorldToScreenPt(&p, nullptr));
    EXPECT_EQ(pt.h, k.h) << k.base.x << "," << k.base.z;
    EXPECT_EQ(pt.v, k.v) << k.base.x << "," << k.base.z;
  }
  // The hooks outlive the test, so the default set goes back and the CSs made for a lathe are
  // marked stale again.
  SetMachineDefHooks(MachineDefHooks{});
  MarkMachineCSsStale();
}

TEST_F(ViewMatricesTest, Pt3dToQDPointRoundsHalfAwayFromZeroAndClampsWithReport) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before the range check: 32766.5 becomes 32767 and -32768.4 becomes -32768, both
  // still 16-bit values and so not reported. A NaN coordinate gives 0.
  struct Case {
    TPt3d p;
    int16_t h, v;
    bool clamped;
  } cases[] = {
      {{32766.4, -32768.4, 0}, 32766, -32768, false},
      {{32766.5, -0.5, 0}, 32767, -1, false},
      {{40000, nan, 0}, 32767, 0, true},
      {{-40000, 2.5, 0}, -32768, 3, true},
      {{0.49, -0.49, 0}, 0, 0, false},
      {{INFINITY, 1, 0}, 0, 1, true},
  };
  for (const Case& k : cases) {
    Point pt;
    EXPECT_EQ(Pt3dToQDPoint(&k.p, &pt), k.clamped) << k.p.x << "," << k.p.y;
    EXPECT_EQ(pt.h, k.h);
    EXPECT_EQ(pt.v, k.v);
  }
}

TEST_F(ViewMatricesTest, TheSeventhDisplayCSEvictsTheEntryAfterTheCurrentOne) {
  std::vector<int16_t> cs;
  // Seven different angles, 10 to 70 degrees, for a cache of six entries.
  for (int i = 0; i < 7; ++i) cs.push_back(Temp(Rotation({0, 0, 1}, 10.0 * (i + 1))));
  for (int i = 0; i < 6; ++i) {
    SetDisplayCS(cs[size_t(i)], false);
    // Asking for the matrix after each selection fills the entries in order, so cs[i] ends up in
    // entry i.
    CurrentViewMatrix();
  }
  // Back to the third: it becomes current; the seventh then takes the fourth entry, while the
  // oldest (the first) stays.
  SetDisplayCS(cs[2], false);
  CurrentViewMatrix();
  EXPECT_EQ(CurrentViewMatrixCacheIndex(), 2);
  SetDisplayCS(cs[6], false);
  CurrentViewMatrix();
  EXPECT_EQ(CurrentViewMatrixCacheIndex(), 3);
  EXPECT_EQ(ViewMatrixCacheEntryCS(3), cs[6]);
  EXPECT_EQ(ViewMatrixCacheEntryCS(0), cs[0]);
  // The CS that held entry 3 is gone from the whole cache, not moved to another entry.
  for (int i = 0; i < 6; ++i) EXPECT_NE(ViewMatrixCacheEntryCS(i), cs[3]);
}

TEST_F(ViewMatricesTest, ModellerFlagAndDisplayTransformAreKeysOfTheCache) {
  const int16_t base = ViewWorldCS();
  SetDisplayCS(base, false);
  // Copied by value, because the matrix behind the returned pointer may change with later
  // selections.
  const trMatrix plain = *CurrentViewMatrix();
  SetDisplayCS(base, true);
  const trMatrix modeller = *CurrentViewMatrix();
  int used = 0;
  for (int i = 0; i < 6; ++i) used += ViewMatrixCacheEntryCS(i) == base;
  EXPECT_EQ(used, 2);
  // Without a part the modeller scale is 1: the same matrix in two entries.
  EXPECT_TRUE(EqualMatrix(plain, modeller));

  // Display transforms belong to part CSs (a negative number empties the map); CS 1 without a
  // part is the world itself.
  const int16_t part = 1;
  SetDisplayCS(part, false);
  const trMatrix before = *CurrentViewMatrix();
  trMatrix move;
  TranslationMatrix(move, {1, 0, 0});
  // The answer tells whether a display transform applies: -1 without one, 0 once it is set.
  EXPECT_EQ(SetDisplayCS(part, false), -1);
  SetCSDisplayTransform(part, &move);
  EXPECT_EQ(SetDisplayCS(part, false), 0);
  // Drawn as moved by +1 in x means the view shows the model moved back: origin at x - 8.
  TPt3d o{0, 0, 0};
  WorldToView(&o);
  EXPECT_DOUBLE_EQ(o.x, 288.0 - 8.0);
  trMatrix other;
  TranslationMatrix(other, {0, 2, 0});
  SetCSDisplayTransform(part, &other);
  // The second transform replaces the first and does not add to it: x is back at 288, and the
  // origin drawn at y = -2 lands at -8 * -2 + 240 = 256.
  SetDisplayCS(part, false);
  TPt3d o2{0, 0, 0};
  WorldToView(&o2);
  EXPECT_DOUBLE_EQ(o2.x, 288.0);
  EXPECT_DOUBLE_EQ(o2.y, 240.0 + 16.0);
  trMatrix out;
  EXPECT_EQ(GetCSDisplayTransform(part, &out), 0);
  SetCSDisplayTransform(-1, nullptr);
  EXPECT_EQ(GetCSDisplayTransform(part, &out), -1);
  SetDisplayCS(part, false);
  EXPECT_TRUE(EqualMatrix(*CurrentViewMatrix(), before));
}

TEST_F(ViewMatricesTest, ChangingTheViewNeedsAClearedCache) {
  TPt3d p{1, 0, 0};
  WorldToView(&p);
  // Writing to the record does not touch the cache: q still gets 8 * 1 + 288 = 296, and the new
  // zoom shows only after the clear, as 100 * 1 + 288 = 388.
  CurrentView().zoom = 100;
  TPt3d q{1, 0, 0};
  WorldToView(&q);
  EXPECT_DOUBLE_EQ(q.x, p.x);  // the cached matrix
  ClearViewMatrixCache();
  TPt3d r{1, 0, 0};
  WorldToView(&r);
  EXPECT_DOUBLE_EQ(r.x, 388.0);
  InvalidateViewMatrixCS(ViewWorldCS());
  for (int i = 0; i < 6; ++i) EXPECT_NE(ViewMatrixCacheEntryCS(i), ViewWorldCS());
}

TEST_F(ViewMatricesTest, ScreenToWorldInUnrotatedAndTurnedViews) {
  TPt3d w;
  // Point lists v before h. Undoing the default view gives x = (296 - 288) / 8 = 1 and y = (232 -
  // 240) / -8 = 1, while z is the depth passed in.
  ASSERT_TRUE(ScreenToWorld(PackPoint(Point{232, 296}), 3.5, &w));
  EXPECT_DOUBLE_EQ(w.x, 1.0);
  EXPECT_DOUBLE_EQ(w.y, 1.0);
  EXPECT_DOUBLE_EQ(w.z, 3.5);

  // A view turned 30 degrees about X: the point found lies at the depth and projects back onto
  // the pixel.
  CurrentView().orientation = Rotation({1, 0, 0}, 30);
  ClearViewMatrixCache();
  EXPECT_FALSE(IsViewUnrotated());
  // The tilt is the squared cosine of the angle, here 0.75, so it falls from 1 looking straight
  // down to 0 edge-on.
  EXPECT_NEAR(GetViewTilt(), std::pow(std::cos(M_PI / 6), 2), 1e-12);
  ASSERT_TRUE(ScreenToWorld(PackPoint(Point{200, 300}), -2.0, &w));
  EXPECT_DOUBLE_EQ(w.z, -2.0);
  TPt3d back = w;
  WorldToView(&back);
  EXPECT_NEAR(back.x, 300.0, 1e-9);
  EXPECT_NEAR(back.y, 200.0, 1e-9);

  // Edge-on: the line of sight is parallel to the XY plane.
  CurrentView().orientation = Rotation({1, 0, 0}, 90);
  ClearViewMatrixCache();
  // In double arithmetic the cosine of 90 degrees is about 6e-17 and not 0, hence the tolerance.
  EXPECT_NEAR(GetViewTilt(), 0.0, 1e-12);
  EXPECT_FALSE(ScreenToWorld(PackPoint(Point{200, 300}), 0.0, &w));
}

TEST_F(ViewMatricesTest, ScreenRectsClampToTheGrownPortOnlyWhenAsked) {
  InitGraf();
  Rect r{0, 0, 480, 640};
  CGrafPtr off = NewOffscreenPort(&r, 32);
  ASSERT_NE(off, nullptr);
  // A zeroed record with just its portRect set stands for the window; a Rect lists top, left,
  // bottom, right, so the port is 640 wide and 480 high.
  WindowRecord fake{};
  fake.portRect = r;
  SetGeoWindowPorts(&fake, off);
  CBox3d huge;
  huge.min = {-1e4, -1e4, 0};
  huge.max = {1e4, 1e4, 0};
  Rect out;
  BoxToScreenRect(&huge, &out, ViewWorldCS(), false);
  // The box would reach from -79712 to 80288 in h; it is cut to the port grown by one pixel on
  // each side.
  EXPECT_EQ(out.left, -1);
  EXPECT_EQ(out.top, -1);
  EXPECT_EQ(out.right, 641);
  EXPECT_EQ(out.bottom, 481);
  CBox3d screen;
  BoxToScreenBox(&huge, &screen);
  // Here the port plays no part, and the edges stop at the limits of a 16-bit coordinate.
  ScreenBoxToRect(&screen, &out, false);
  EXPECT_EQ(out.left, -32768);
  EXPECT_EQ(out.right, 32767);
  // A box: floor of the minimum and ceiling of the maximum.
  CBox3d small;
  // x from 288.08 to 296 gives 288 and 296. The y flip swaps the ends: world y 2 gives the top,
  // 224, and 0.01 gives 239.92, rounded up to the bottom, 240.
  small.min = {0.01, 0.01, 0};
  small.max = {1.0, 2.0, 0};
  BoxToScreenRect(&small, &out, ViewWorldCS(), false);
  EXPECT_EQ(out.left, 288);
  EXPECT_EQ(out.right, 296);
  EXPECT_EQ(out.top, 224);
  EXPECT_EQ(out.bottom, 240);
  bool fully = false;
  Rect sect;
  EXPECT_TRUE(IsRectVisible(&out, nullptr, nullptr, &sect, &fully));
  EXPECT_TRUE(fully);
  // Crosses the port's lower right corner at (640, 480), so it is visible but not fully.
  Rect off1{470, 630, 500, 700};
  EXPECT_TRUE(IsRectVisible(&off1, nullptr, nullptr, &sect, &fully));
  EXPECT_FALSE(fully);
  Rect gone{500, 700, 510, 710};
  EXPECT_FALSE(IsRectVisible(&gone, nullptr, nullptr, nullptr, nullptr));
  bool inside = false;
  EXPECT_TRUE(BoxOverlapsRect(&small, nullptr, nullptr, nullptr, &inside, ViewWorldCS()));
  EXPECT_TRUE(inside);
  // The registered ports still refer to the local window record and to the offscreen port, so they
  // are unset before the port is disposed of.
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeOffscreenPort(off);
  QDShutdown();
}

class LastViewTest : public geotest::GeoTest {
 protected:
  // The view is reset first, while the base fixture's state still exists.
  void TearDown() override {
    GetDefaultViewRecord(&CurrentView());
    ClearViewMatrixCache();
    geotest::GeoTest::TearDown();
  }
};

TEST_F(LastViewTest, SavedViewComesBackAndBadRecordsKeepTheView) {
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = 100;
  CurrentView().panX = 120;
  CurrentView().panY = 380;
  SaveLastView();
  // With the default view back in place, the values checked below can only come from the saved
  // record.
  GetDefaultViewRecord(&CurrentView());
  ASSERT_TRUE(RestoreLastView());
  EXPECT_DOUBLE_EQ(CurrentView().zoom, 100);
  EXPECT_DOUBLE_EQ(CurrentView().panY, 380);

  // A valid record has 126 bytes: one more makes the 127-byte case.
  std::string good(kViewRecordSize, '\0');
  EncodeViewRecord(CurrentView(), reinterpret_cast<uint8_t*>(good.data()));
  // A record of the wrong size or with a non-finite matrix is no view: the view stays. A record
  // of an unusable view gives the history's current view and a beep.
  struct Case {
    const char* what;
    std::string bytes;
    bool historyView;
  } bad[] = {
      {"100 bytes", good.substr(0, 100), false},
      {"127 bytes", good + "x", false},
      {"matrix NaN", good, false},
      {"zoom 0", good, true},
      {"zoom NaN", good, true},
      {"pan infinite", good, true},
      {"pan 1e20", good, true},
  };
  const double zero = 0, nan = std::nan(""), inf = INFINITY, huge = 1e20;
  // The matrix starts at byte 2, the zoom at 102 and the two pan values at 110 and 118. The
  // offsets are not multiples of 8, so the doubles are copied bytewise.
  std::memcpy(bad[2].bytes.data() + 2, &nan, 8);
  std::memcpy(bad[3].bytes.data() + 102, &zero, 8);
  std::memcpy(bad[4].bytes.data() + 102, &nan, 8);
  std::memcpy(bad[5].bytes.data() + 118, &inf, 8);
  std::memcpy(bad[6].bytes.data() + 110, &huge, 8);
  ViewRecord inHistory;
  GetDefaultViewRecord(&inHistory);
  // Zoom 21 marks the history's view and 33, set in the loop, the current one, so the zoom
  // afterwards tells which view was kept.
  inHistory.zoom = 21;
  CurrentViewHistory().Push(inHistory);
  for (const Case& k : bad) {
    PutPartRes("view", 0, k.bytes);
    GetDefaultViewRecord(&CurrentView());
    CurrentView().zoom = 33;
    const int32_t beeps = GetSysBeepCount();
    // The answer is false even when the history's view is taken over.
    EXPECT_FALSE(RestoreLastView(true)) << k.what;
    EXPECT_DOUBLE_EQ(CurrentView().zoom, k.historyView ? 21 : 33) << k.what;
    EXPECT_EQ(GetSysBeepCount() - beeps, k.historyView ? 1 : 0) << k.what;
    // The resource stays as it was.
    Handle h = GetDocRes(FourCC("view"), 0, true);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(size_t(GetHandleSize(h)), k.bytes.size());
    EXPECT_EQ(std::memcmp(*h, k.bytes.data(), k.bytes.size()), 0) << k.what;
  }
}

}  // namespace

// The drawing matrices are the display transforms in force at once; the CS-drawing flag switches
// them off without emptying the table.
TEST_F(ViewMatricesTest, DrawingMatricesTakeEffectAtOnceAndTheFlagHoldsThemOff) {
  const int16_t part = 1;
  SetDisplayCS(part, false);
  // Projects the origin anew at each call without selecting the CS again, so it shows what is in
  // force at that moment.
  auto originX = [] {
    TPt3d o{0, 0, 0};
    WorldToView(&o);
    return o.x;
  };
  ASSERT_DOUBLE_EQ(originX(), 288.0);
  trMatrix move;
  TranslationMatrix(move, {1, 0, 0});
  ASSERT_EQ(SetCSDrawMatrix(part, &move), 0);
  EXPECT_DOUBLE_EQ(originX(), 288.0 - 8.0) << "no second SetDisplayCS needed";
  EXPECT_EQ(SetCSDrawMatrix(part, nullptr), 0);
  EXPECT_DOUBLE_EQ(originX(), 288.0 - 8.0) << "a null matrix changes nothing";

  struct Case {
    bool flag;
    double x;
    int32_t select;  // what SetDisplayCS answers for the CS
  } const cases[] = {{false, 288.0, -1}, {true, 280.0, 0}, {false, 288.0, -1}};
  // With the flag off, SetDisplayCS answers as if the CS had no transform, yet the table lookup
  // still succeeds.
  for (const Case& c : cases) {
    SetCSDrawingFlag(c.flag);
    EXPECT_EQ(GetCSDrawingFlag(), c.flag);
    EXPECT_DOUBLE_EQ(originX(), c.x) << c.flag;
    EXPECT_EQ(SetDisplayCS(part, false), c.select) << c.flag;
    trMatrix kept;
    EXPECT_EQ(GetCSDisplayTransform(part, &kept), 0) << "the table keeps the matrix";
  }
  // The last case left the flag off. Switching it on brings the kept matrix back, 288 - 8 = 280,
  // without setting it again.
  EXPECT_FALSE(SetCSDrawingFlag(true));
  EXPECT_DOUBLE_EQ(originX(), 280.0);
  // Another CS's matrix leaves this one alone; a negative CS clears them all at once.
  trMatrix other;
  TranslationMatrix(other, {0, 5, 0});
  SetCSDrawMatrix(part + 1, &other);
  EXPECT_DOUBLE_EQ(originX(), 280.0);
  // A null matrix clears here because the CS is negative; with the CS's own number it changed
  // nothing above.
  ASSERT_EQ(SetCSDrawMatrix(-1, nullptr), 0);
  EXPECT_DOUBLE_EQ(originX(), 288.0);
  trMatrix none;
  EXPECT_EQ(GetCSDisplayTransform(part + 1, &none), -1);
}
