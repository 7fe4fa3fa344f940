// Digitiser calibration: the transform solved from three point pairs (each reference point
// mapped onto its typed coordinates, collinear device points refused exactly), and the dialog
// made headless from the program's resources, fed by a fake tablet of the test's own.
#include "ui/dialogs/digit_calib.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_slots.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::SmallDialogsTest;

// Tests the calibration solver on its own records, then the dialog as a tablet would feed it:
// choose digitiser input, capture a point, type its coordinates, three times over. Pairs builds
// the solver's records from rows of device x, device y, part x and part y, and marks them
// complete, so it needs exactly three rows. The transform is worked out only when the dialog
// closes, so tests read IsCalibrated and DigitiserToPart after Close. The last good transform
// lives outside the dialog and survives failed attempts, which several tests check by converting
// (500, 500) again.
CalibrationRecord Pairs(std::initializer_list<std::array<double, 4>> pts) {
  CalibrationRecord r;
  int i = 0;
  for (const auto& p : pts) {
    r.points[i].deviceX = int32_t(p[0]);
    r.points[i].deviceY = int32_t(p[1]);
    r.points[i].x = p[2];
    r.points[i].y = p[3];
    ++i;
  }
  r.captured = 3;
  return r;
}

TEST(CalibrationSolve, EachReferencePointMapsOntoItsTypedCoordinates) {
  // In the second record 200 device units along X move y by 4, and 300 along Y move x by -6. That
  // is 0.02 per unit with the axes swapped and one sign turned.
  const CalibrationRecord cases[] = {
      Pairs({{0, 0, 0, 0}, {1000, 0, 10, 0}, {0, 1000, 0, 10}}),
      // Turned by 90 degrees, scaled and moved.
      Pairs({{100, 200, 5, -3}, {300, 200, 5, 1}, {100, 500, -1, -3}}),
      // Far out on a large tablet.
      Pairs({{2000000000, -2000000000, 1, 2}, {-2000000000, 2000000000, 3, 4}, {2000000000, 2000000000, 5, 7}}),
  };
  for (const CalibrationRecord& r : cases) {
    CalibrationTransform t;
    ASSERT_TRUE(SolveCalibration(r, t));
    for (const CalibrationPoint& p : r.points) {
      // The products with the device coordinates grow with those coordinates, and rounding grows
      // with them. The allowance is 1e-9 at (0, 0) and about 1e-6 at (1000, 0).
      const double scale = 1e-9 * (1 + std::abs(double(p.deviceX)) + std::abs(double(p.deviceY)));
      EXPECT_NEAR(t.a * p.deviceX + t.b * p.deviceY + t.c, p.x, scale);
      EXPECT_NEAR(t.d * p.deviceX + t.e * p.deviceY + t.f, p.y, scale);
    }
  }
  CalibrationTransform t;
  ASSERT_TRUE(SolveCalibration(cases[0], t));
  // A point that was not a reference: at 0.01 per device unit, (500, 500) must land on (5, 5).
  EXPECT_NEAR(t.a * 500 + t.b * 500 + t.c, 5, 1e-12);
  EXPECT_NEAR(t.d * 500 + t.e * 500 + t.f, 5, 1e-12);
}

// Far out, the products in the determinant reach about 4e18. That is more than a double can hold
// to the unit, though it fits a 64-bit integer.
TEST(CalibrationSolve, CollinearDevicePointsAreRefusedExactly) {
  const CalibrationRecord onALine[] = {
      Pairs({{0, 0, 0, 0}, {1000, 0, 10, 0}, {2000, 0, 0, 10}}),
      Pairs({{5, 5, 0, 0}, {5, 5, 1, 0}, {7, 9, 0, 1}}),  // two points at one spot
      // Exactly on one line, far out: a floating-point determinant is not reliably 0 here.
      Pairs({{0, 0, 0, 0}, {2000000000, 1999999999, 1, 0}, {-2000000000, -1999999999, 0, 1}}),
  };
  for (const CalibrationRecord& r : onALine) {
    CalibrationTransform t;
    // A marker value, to show that a refusal leaves the caller's transform as it was.
    t.c = 42;
    EXPECT_FALSE(SolveCalibration(r, t));
    EXPECT_EQ(t.c, 42);  // untouched
  }
  // One unit off the line is a triangle.
  CalibrationTransform t;
  // Taken from the first point, the determinant is 2e18 - 1.999999999e18 = 1e9, small beside its
  // terms but not zero.
  EXPECT_TRUE(SolveCalibration(Pairs({{0, 0, 0, 0}, {2000000000, 1999999999, 1, 0}, {1000000000, 1000000000, 0, 1}}), t));
}

// The fake tablet: present, its input switch recorded, the entry Z given.
std::vector<int32_t> gSwitches;

// Gives each test a tablet that is present and has valid extents, and records each switching of
// its input in gSwitches.
class DigitCalib : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    gSwitches.clear();
    TabletHooks h;
    h.present = [] { return true; };
    h.enableTablet = [](int32_t on) { gSwitches.push_back(on); };
    h.entryZ = [] { return 2.5; };
    SetTabletHooks(h);
    ResetTabletExtents();
    // Both ranges must be non-empty, because IsCalibrated turns false when the extents are not
    // set.
    SetTabletExtents(0, 20000, 0, 15000);
  }
  void TearDown() override {
    // If a test leaves the dialog open, going back to the mouse ends digitiser mode and drops the
    // captured points before the dialog is closed.
    if (DialogObjectOf(kDigitCalibWindow)) Hit(kDigitCalibWindow, kCalibMouse);
    Close();
    SetTabletHooks({});
    ResetTabletExtents();
    SmallDialogsTest::TearDown();
  }
  static void Close() {
    if (CDlog* d = DialogObjectOf(kDigitCalibWindow)) {
      // The slot is emptied before the delete, so the window number no longer leads to an object
      // that is being destroyed.
      SetSlot(kDigitCalibWindow, nullptr, nullptr);
      delete d;
    }
  }
  static void Type(int16_t item, double v) {
    SetItemRealValue(kDigitCalibWindow, item, v);
    // The hit stands for the event that an edit by hand would send; setting the value alone does
    // not tell the dialog.
    Hit(kDigitCalibWindow, item);
  }
  static bool Enabled(int16_t item) { return TKIsItemEnabled(kDigitCalibWindow, item); }
  // Opened, digitiser input chosen, the three points captured and typed.
  void CalibrateUnitSquare() {
    // Maps (0, 0), (1000, 0) and (0, 1000) to (0, 0), (10, 0) and (0, 10), which is 0.01 per
    // device unit. The dialog stays open, so the caller must close it to have the transform
    // solved.
    OpenDigitCalib();
    ASSERT_NE(DialogObjectOf(kDigitCalibWindow), nullptr);
    Hit(kDigitCalibWindow, kCalibDigitiser);
    CalibrationCapture(0, 0);
    Type(3, 0), Type(6, 0);
    CalibrationCapture(1000, 0);
    Type(10, 10), Type(13, 0);
    CalibrationCapture(0, 1000);
    Type(17, 0), Type(20, 10);
  }
};

TEST_F(DigitCalib, ThreeCapturedPointsCalibrateTheTabletOnClosing) {
  OpenDigitCalib();
  ASSERT_NE(DialogObjectOf(kDigitCalibWindow), nullptr);
  EXPECT_EQ(Text(kDigitCalibWindow, 22), std::string(40, '-'));
  EXPECT_FALSE(Enabled(1));
  EXPECT_FALSE(Enabled(22));
  Hit(kDigitCalibWindow, kCalibDigitiser);
  EXPECT_EQ(gSwitches, (std::vector<int32_t>{1}));
  EXPECT_TRUE(DigitiserMode());
  EXPECT_TRUE(Enabled(1));
  EXPECT_TRUE(Enabled(22));
  // The lines open one after another: the items of the second point stay disabled until the first
  // has been captured.
  EXPECT_FALSE(Enabled(8));

  CalibrationReadout(12, 34);
  EXPECT_EQ(Text(kDigitCalibWindow, 22), "12 x 34");
  CalibrationCapture(0, 0);
  EXPECT_EQ(Text(kDigitCalibWindow, 22), "0 x 0");
  for (int16_t item : {2, 3, 5, 6, 8, 23}) EXPECT_TRUE(Enabled(item)) << item;
  EXPECT_FALSE(Enabled(9));
  EXPECT_FALSE(Enabled(24));
  CalibrationReadout(7, 8);  // the next readout goes to point 2's line
  EXPECT_EQ(Text(kDigitCalibWindow, 23), "7 x 8");
  EXPECT_EQ(Text(kDigitCalibWindow, 22), "0 x 0");
  // One captured point is not enough, so this close must not calibrate.
  Close();
  EXPECT_FALSE(IsCalibrated());

  CalibrateUnitSquare();
  CalibrationCapture(400, 400);  // a fourth press is not taken
  EXPECT_EQ(GetCalibrationRecord().captured, 3);
  EXPECT_FALSE(IsCalibrated());  // the dialog is still open
  Close();
  ASSERT_TRUE(IsCalibrated());
  // 500 device units at 0.01 give 5 on each axis; the z comes from the tablet's entry Z, not from
  // the solved transform.
  const TPt3d p = DigitiserToPart(500, 500);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
  EXPECT_EQ(p.z, 2.5);
  // Extents the tablet has not set make it uncalibrated again.
  SetTabletExtents(0, 0, 0, 15000);
  EXPECT_FALSE(IsCalibrated());
}

TEST_F(DigitCalib, ClosingAfterTwoPointsKeepsTheOldTransform) {
  CalibrateUnitSquare();
  Close();
  ASSERT_TRUE(IsCalibrated());
  OpenDigitCalib();
  Hit(kDigitCalibWindow, kCalibDigitiser);
  CalibrationCapture(0, 0);
  // Had these values been used, (500, 500) would no longer convert to (5, 5).
  Type(3, 100);
  CalibrationCapture(10, 0);
  Type(10, 200);
  Close();
  // The tablet no longer counts as calibrated, yet DigitiserToPart goes on converting with the
  // earlier transform.
  EXPECT_FALSE(IsCalibrated());
  const TPt3d p = DigitiserToPart(500, 500);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
}

TEST_F(DigitCalib, MouseAndBackRestartsAtPointOne) {
  OpenDigitCalib();
  Hit(kDigitCalibWindow, kCalibDigitiser);
  CalibrationCapture(1, 2);
  CalibrationCapture(3, 4);
  Hit(kDigitCalibWindow, kCalibMouse);
  EXPECT_FALSE(DigitiserMode());
  EXPECT_EQ(Text(kDigitCalibWindow, 22), std::string(40, '-'));
  EXPECT_FALSE(Enabled(1));
  Hit(kDigitCalibWindow, kCalibDigitiser);
  EXPECT_EQ(gSwitches, (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(GetCalibrationRecord().captured, 0);
  CalibrationCapture(9, 9);
  EXPECT_EQ(Text(kDigitCalibWindow, 22), "9 x 9");
  // The second line had shown a captured point before the switch to the mouse, so the dashes prove
  // it was cleared as well.
  EXPECT_EQ(Text(kDigitCalibWindow, 23), std::string(40, '-'));
  EXPECT_EQ(GetCalibrationRecord().captured, 1);
}

TEST_F(DigitCalib, CollinearPointsKeepTheOldTransformAndSaySo) {
  CalibrateUnitSquare();
  Close();
  ASSERT_TRUE(IsCalibrated());
  // Clears the log so that the count below covers only what this attempt raises.
  OSKClearMessageBoxLog();
  OpenDigitCalib();
  Hit(kDigitCalibWindow, kCalibDigitiser);
  CalibrationCapture(0, 0);
  CalibrationCapture(1000, 1000);
  CalibrationCapture(3000, 3000);
  Type(17, 50);
  Close();
  EXPECT_FALSE(IsCalibrated());
  // The refused points are discarded, not kept for another attempt.
  EXPECT_EQ(GetCalibrationRecord().captured, 0);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("one line"), std::string::npos) << OSKMessageBoxLog()[0].text;
  const TPt3d p = DigitiserToPart(500, 500);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
}

}  // namespace
