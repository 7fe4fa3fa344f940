// Spindle speeds and feeds of the current process: the surface-speed formula in both unit
// systems, the feed per flute with its rounding, the tap rule and the material database's
// entries that convert through them.
#include "tools/material/speeds_feeds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "services/material_db_callbacks.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A tap of kind 10 (or a rigid tap, 17) with its thread value.
template <int32_t kType>
class TestTap : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(kType); }
  void CreateProfile(CPath&) override {}
  double GetPitch() const override { return pitch; }
  double GetTPI() const override { return tpi; }
  double pitch = 0, tpi = 0;
};

class SpeedsFeedsTest : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    // A group left open by an earlier test would keep the process list from being made anew.
    SetCurrentGroupId(0);
    InitProcessList();
    InstallToolInfoServices();
  }
  void TearDown() override {
    SetCurrentProcess(0);
    DisposeProcessList();
    // The next test's process list is made afresh, as the first one's was.
    SetCurrentGroupId(0);
    SetOpServiceHooks(OpServiceHooks{});
    SetSpeedFeedConversion(nullptr);
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    ToolPartTest::TearDown();
  }
  // Process 1 of the machine and kind on tool n, made current.
  static void CurrentProcessOn(int16_t tool, int32_t machine = 0, int32_t kind = 2) {
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, tool);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
  }
  // An end mill of that diameter (in its own units, those of the part) and flutes at tool 3.
  static QV_MillTool* EndMill(double diameter, int32_t flutes, bool inch) {
    FlatEndMill* t = Place<FlatEndMill>(3);
    t->SetUnits(inch ? kToolInch : kToolMM);
    t->SetRad(diameter / 2);
    t->SetNumFlutes(flutes);
    return t;
  }
};

TEST(SpindleSpeedFormula, TurnsASurfaceSpeedIntoWholeRpmAtADiameter) {
  struct Case {
    double v, d;
    bool inch;
  };
  for (const Case c : {Case{600, 0.5, true}, Case{250, 0.125, true}, Case{100, 10, false}, Case{35, 3, false}}) {
    SCOPED_TRACE(c.v);
    // rpm = (12 in/ft or 1000 mm/m) * v / circumference, to the nearest turn.
    const double exact = (c.inch ? 12.0 : 1000.0) * c.v / (kPi * c.d);
    EXPECT_EQ(SpindleSpeedAtDiameter(c.v, c.d, c.inch), std::round(exact));
  }
  EXPECT_EQ(SpindleSpeedAtDiameter(600, 0.5, true), 4584);  // 4583.66
  // No diameter to speak of, or a negative surface speed: no spindle speed.
  EXPECT_EQ(SpindleSpeedAtDiameter(600, 0, true), 0);
  EXPECT_EQ(SpindleSpeedAtDiameter(600, 5e-7, true), 0);
  EXPECT_EQ(SpindleSpeedAtDiameter(600, -1, true), 0);
  EXPECT_EQ(SpindleSpeedAtDiameter(-600, 0.5, true), 0);
}

TEST_F(SpeedsFeedsTest, TheSpindleSpeedOfAMillProcessIsTakenAtItsToolsDiameter) {
  EndMill(0.5, 4, true);
  CurrentProcessOn(3);
  EXPECT_EQ(CalcSpindleSpeed(600), 4584);
  EXPECT_EQ(CalcSpindleSpeedAlerting(600), 4584);
  EXPECT_EQ(CalcSpindleSpeed(-600), 0);

  SetPart(true, false);
  EndMill(10, 3, false);
  EXPECT_EQ(CalcSpindleSpeed(100), std::round(1000 * 100 / (kPi * 10)));  // 3183
}

TEST_F(SpeedsFeedsTest, AProcessWithoutAToolGetsNoSpindleSpeed) {
  CurrentProcessOn(7);  // no tool 7
  EXPECT_EQ(CalcSpindleSpeed(600), 0);
  EXPECT_EQ(CalcSpindleSpeedAlerting(600), 0);
}

TEST_F(SpeedsFeedsTest, ALatheRoughProcessTurnsAtTheSurfaceSpeedItself) {
  EndMill(0.5, 4, true);
  CurrentProcessOn(3, 1, 1);
  EXPECT_EQ(CalcSpindleSpeed(600), 600);
  // Without its dialog open a thread or drill process has no diameter either.
  CurrentProcessOn(3, 1, 2);
  EXPECT_EQ(CalcSpindleSpeed(350), 350);
  CurrentProcessOn(3, 1, 3);
  EXPECT_EQ(CalcSpindleSpeed(350), 350);
}

TEST_F(SpeedsFeedsTest, MillFeedsAreSpeedTimesChipLoadTimesFlutesRoundedToThePartsStep) {
  struct Case {
    bool inch;
    int32_t flutes;
    double rpm, chip;
    bool perFlute;
    double feed;
  };
  const Case cases[] = {
      {false, 3, 4000, 0.05, true, 600},    // metric, per flute
      {true, 4, 4584, 0.002, true, 36.67},  // 36.672 to the hundredth
      {true, 4, 4584, 0.002, false, 9.17},  // 9.168 without the flutes
      {false, 2, 3183, 0.04, true, 255},    // 254.64 to the millimetre
      {false, 2, 3183, 0.04, false, 127},   // 127.32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rpm << " " << c.chip << " " << c.flutes);
    SetPart(true, c.inch);
    EndMill(c.inch ? 0.5 : 10, c.flutes, c.inch);
    CurrentProcessOn(3);
    bool computed = false;
    EXPECT_NEAR(CalcFeedRate(c.rpm, c.chip, c.perFlute, &computed), c.feed, 1e-9);
    EXPECT_TRUE(computed);
  }
}

TEST_F(SpeedsFeedsTest, ATapFeedsOneThreadPerTurnUnrounded) {
  SetPart(true, false);
  auto* rigid = Place<TestTap<17>>(3);
  rigid->pitch = 1.5;
  CurrentProcessOn(3);
  EXPECT_DOUBLE_EQ(CalcFeedRate(500, 0.05, true), 750);
  rigid->pitch = 1.25;
  EXPECT_DOUBLE_EQ(CalcFeedRate(333, 0.05, true), 416.25);  // no rounding to the millimetre

  SetPart(true, true);
  auto* tap = Place<TestTap<10>>(4);
  tap->tpi = 13;
  CurrentProcessOn(4);
  EXPECT_DOUBLE_EQ(CalcFeedRate(500, 0.002, true), 500.0 / 13);  // 38.4615..., not 38.46
}

TEST_F(SpeedsFeedsTest, ATapWithoutAPositiveThreadValueHasNoFeed) {
  for (double tpi : {0.0, -8.0}) {
    SCOPED_TRACE(tpi);
    SetPart(true, true);
    auto* tap = Place<TestTap<10>>(3);
    tap->tpi = tpi;
    CurrentProcessOn(3);
    bool computed = true;
    const double feed = CalcFeedRate(500, 0.002, true, &computed);
    EXPECT_FALSE(computed);
    EXPECT_TRUE(std::isfinite(feed));
    // The database entry leaves the value it was given.
    double value = 0.002;
    EXPECT_FALSE(MaterialDBFeed(&value, 1));
    EXPECT_EQ(value, 0.002);
  }
}

TEST_F(SpeedsFeedsTest, ALatheProcessFeedsItsChipLoadPerRevolution) {
  EndMill(0.5, 4, true);
  CurrentProcessOn(3, 1, 1);
  EXPECT_EQ(CalcFeedRate(1200, 0.0123, true), 0.0123);
  EXPECT_EQ(CalcFeedRate(1200, 0.0123, false), 0.0123);
}

TEST_F(SpeedsFeedsTest, TheDatabaseEntriesConvertThroughTheCurrentProcess) {
  EndMill(0.5, 4, true);
  CurrentProcessOn(3);
  InstallDefaultMaterialCallbacks();
  InstallSpeedFeedConversion();
  double value = 600;
  CallMaterialDBCallback(1, &value, 0);
  EXPECT_EQ(value, 4584);
  // The advanced 3-D engine's request 0 is the same conversion.
  double speed = 600, feed = 7;
  ASSERT_TRUE(CuttingDataForEngine(0, &speed, &feed));
  EXPECT_EQ(speed, 4584);
  EXPECT_EQ(feed, 7);
}

}  // namespace
}  // namespace tooltest
