// The point-on-arc dialog made from the program's resources: angle, X and Y offsets kept in step
// on the circle (checked against x = r cos a, y = r sin a and x^2 + y^2 = r^2), the sign radios,
// the beep of an offset beyond the radius, and the point created at the centre plus the offsets.
#include "ui/dialogs/point_on_arc.h"

#include <cmath>
#include <cstdlib>

#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

constexpr int16_t W = kPointOnArcWindow;
constexpr double kPi = 3.14159265358979323846;

class PointOnArc : public SmallDialogsTest {
 protected:
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(W)) {
      delete d;
      SetSlot(W, nullptr, nullptr);
    }
    SmallDialogsTest::TearDown();
  }
  // The user types a value into an item: its text, then a key event.
  static void Type(int16_t item, const char* text) {
    TKSetItemText(W, item, text);
    CDlog* d = DialogObjectOf(W);
    ASSERT_NE(d, nullptr);
    EventRecord e{};
    e.what = keyDown;
    e.message = uint32_t(text[std::strlen(text) - 1]);
    d->ItemHit(item, e);
  }
  static double Value(int16_t item) { return std::atof(Text(W, item).c_str()); }
  // The highest point slot in use.
  static int32_t LastPoint() {
    const WGRec* r = GetWGRec(GetCurWG());
    trPoint p{};
    for (int32_t i = r ? r->pointCount : 0; i > 0; --i)
      if (GetPointRecord(i, false, p) && p.status != 1) return i;
    return 0;
  }
};

TEST_F(PointOnArc, OpensWithTheDefaultAngleAndRadius) {
  OpenPointOnArcDialog();
  auto* d = dynamic_cast<PTonArc*>(DialogObjectOf(W));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDefaultItem(), 1);
  EXPECT_EQ(Text(W, 3), "0.70711");
  EXPECT_EQ(Text(W, 5), "0.70711");
  EXPECT_EQ(Text(W, 7), "45");
  EXPECT_EQ(Text(W, 9), "1");
  EXPECT_TRUE(TKIsItemVisible(W, 27));
  EXPECT_TRUE(TKIsItemVisible(W, 28));
  EXPECT_NE(TKGetItemValue(W, 27), 0);
  EXPECT_FALSE(TKIsItemVisible(W, 25));
  EXPECT_FALSE(TKIsItemVisible(W, 26));
}

TEST_F(PointOnArc, TypedValuesAgainstTheCircle) {
  struct Case {
    const char* what;
    int16_t radio;  // clicked first (0: none)
    int16_t item;
    const char* typed;
    double x, y, angle;
    bool beep;
  };
  const double s = std::sqrt(0.75);
  const Case cases[] = {
      {"angle 30", 0, 7, "30", std::cos(kPi / 6), 0.5, 30, false},
      {"angle 200", 0, 7, "200", std::cos(200 * kPi / 180), std::sin(200 * kPi / 180), 200, false},
      {"X beyond the radius", 0, 3, "2", 1, 0, 0, true},
      {"X 0", 0, 3, "0", 0, 1, 90, false},
      {"X 0 below", 28, 3, "0", 0, -1, 270, false},
      {"X -0.5 below", 28, 3, "-0.5", -0.5, -s, 240, false},
      {"X -0.5 above", 0, 3, "-0.5", -0.5, s, 120, false},
      {"Y 0.5", 0, 5, "0.5", s, 0.5, 30, false},
      {"Y -0.5 left", 26, 5, "-0.5", -s, -0.5, 210, false},
      {"Y beyond the radius", 0, 5, "-3", 0, -1, 270, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPointOnArcDialog();
    // The previous case's angle is the stored default: start each from 45 degrees.
    Type(7, "45");
    if (c.radio == 26) Type(5, "0.1");  // shows the X-sign group
    if (c.radio) Hit(W, c.radio);
    const int32_t beeps = GetSysBeepCount();
    Type(c.item, c.typed);
    EXPECT_EQ(GetSysBeepCount() > beeps, c.beep);
    EXPECT_NEAR(Value(3), c.x, 1e-5);
    EXPECT_NEAR(Value(5), c.y, 1e-5);
    EXPECT_NEAR(Value(7), c.angle, 1e-4);
    const double x = Value(3), y = Value(5);
    EXPECT_NEAR(x * x + y * y, 1.0, 1e-4);
    delete DialogObjectOf(W);
    SetSlot(W, nullptr, nullptr);
  }
}

TEST_F(PointOnArc, SignRadiosFlipTheComputedOffset) {
  OpenPointOnArcDialog();
  Type(3, "0.6");  // Y = 0.8, angle 53.13
  Hit(W, 28);
  EXPECT_NEAR(Value(5), -0.8, 1e-5);
  EXPECT_NEAR(Value(3), 0.6, 1e-5);
  EXPECT_NEAR(Value(7), 360 - std::atan2(0.8, 0.6) * 180 / kPi, 1e-4);
  Type(5, "-0.8");  // the X-sign group comes, set from X's sign
  EXPECT_TRUE(TKIsItemVisible(W, 25));
  EXPECT_NE(TKGetItemValue(W, 25), 0);
  Hit(W, 26);
  EXPECT_NEAR(Value(3), -0.6, 1e-5);
  EXPECT_NEAR(Value(7), 180 + std::atan2(0.8, 0.6) * 180 / kPi, 1e-4);
  // A mouse click in X only swaps the groups: nothing is recomputed.
  Hit(W, 3);
  EXPECT_FALSE(TKIsItemVisible(W, 25));
  EXPECT_TRUE(TKIsItemVisible(W, 27));
  EXPECT_NEAR(Value(3), -0.6, 1e-5);
}

TEST_F(PointOnArc, TabIsIgnored) {
  OpenPointOnArcDialog();
  TKSetItemText(W, 3, "0");
  EventRecord e{};
  e.what = keyDown;
  e.message = 9;
  DialogObjectOf(W)->ItemHit(3, e);
  EXPECT_EQ(Text(W, 7), "45");
}

TEST_F(PointOnArc, CreateAddsThePointAtTheCentrePlusTheOffsets) {
  OpenPointOnArcDialog();
  Type(11, "1");
  Type(13, "-2");
  Type(15, "0.5");
  Type(9, "2");
  Type(7, "30");
  const int32_t before = LastPoint();
  gUndoKinds.clear();
  Hit(W, 1);
  ASSERT_EQ(LastPoint(), before + 1);
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{10});
  trPoint p{};
  ASSERT_TRUE(GetPointRecord(LastPoint(), false, p));
  EXPECT_NEAR(p.x, 1 + 2 * std::cos(kPi / 6), 1e-5);
  EXPECT_NEAR(p.y, -2 + 1, 1e-5);
  EXPECT_NEAR(p.z, 0.5, 1e-12);
  // The angle, radius and centre are kept; the next dialog starts from them.
  delete DialogObjectOf(W);
  SetSlot(W, nullptr, nullptr);
  OpenPointOnArcDialog();
  EXPECT_EQ(Text(W, 7), "30");
  EXPECT_EQ(Text(W, 9), "2");
  EXPECT_EQ(Text(W, 11), "1");
  EXPECT_EQ(Text(W, 13), "-2");
  EXPECT_NEAR(Value(3), std::sqrt(3.0), 1e-5);
}

}  // namespace
