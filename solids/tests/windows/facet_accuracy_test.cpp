// The facet accuracy slider and field of a solid window over the range of the part's units, on
// the toolkit's twelve-item test dialog (item 6 the field, item 10 the slider).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/plane_geom.h"
#include "solids/table/modeller_startup.h"
#include "solids/windows/facet_accuracy.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::kWin;

// The tests run the accuracy range, the slider and the text field against each other in both unit
// systems. The fixture builds the two items and switches the part to metric;
// SetFacetAccuracyLimits then takes the range from the units in force, so it is called after a
// unit change and before a value is converted. From there values go both ways, from slider
// position to field and from typed text to slider. Units and range live outside the fixture and
// outlast a test.
constexpr int16_t kField = 6, kSlider = 10;

// The header is copied over the start of a zeroed buffer that holds 24 bytes plus one byte per
// pixel, so 6 by 16 gives 120 bytes. That sum also goes into an int16_t and must not pass 32767.
std::vector<uint8_t> PictBytes(int16_t w, int16_t h) {
  std::vector<uint8_t> b(24 + size_t(w) * size_t(h), 0);
  Picture p{};
  p.picSize = int16_t(b.size());
  p.picFrame = Rect{0, 0, h, w};
  std::memcpy(&p.magic, "KVPC", 4);
  p.version = 1;
  p.depth = 8;
  p.width = w;
  p.height = h;
  std::memcpy(b.data(), &p, sizeof p);
  return b;
}

class FacetAccuracy : public items_test::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // Throttle margins 6 and 4 and a 10-pixel thumb: item 10 (90 wide) has a travel of 68.
    file_.Add("PICT", 542, PictBytes(6, 16));
    file_.Add("PICT", 544, PictBytes(4, 16));
    file_.Add("PICT", 538, PictBytes(10, 14));
    TKInitThrottle(true, kWin, kSlider, nullptr, 0);
    TKInitNumericEditText(true, kWin, kField, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    SetPartUnits(false);
  }
  void TearDown() override {
    // Inch units come back first and the limits are set after them, or the next test would start
    // with the metric range.
    SetPartUnits(true);
    SetFacetAccuracyLimits();
    ItemsTest::TearDown();
  }
  static double Field() { return GetItemReal(kWin, kField); }
  static double Slider() { return TKGetThrottleValue(kWin, kSlider); }
};

TEST_F(FacetAccuracy, TheLimitsFollowThePartUnits) {
  struct Case {
    bool inch;
    double low, high;
  };
  // Inch comes twice, so the way back from metric is covered too.
  for (const Case& c : {Case{true, 0.0001, 0.1}, Case{false, 0.001, 3}, Case{true, 0.0001, 0.1}}) {
    SetPartUnits(c.inch);
    EXPECT_DOUBLE_EQ(SetFacetAccuracyLimits(), c.low);
    double low = 0, high = 0;
    GetFacetSliderRange(&low, &high);
    EXPECT_DOUBLE_EQ(low, c.low);
    EXPECT_DOUBLE_EQ(high, c.high);
  }
}

TEST_F(FacetAccuracy, TheSliderAtItsMiddleGivesTheMiddleOfTheMetricRange) {
  SetFacetAccuracyLimits();
  TKSetThrottleValue(kWin, kSlider, 0.5, false);
  AccuracyFromSlider(kWin, kSlider, kField);
  // Halfway between 0.001 and 3 is 3.001 / 2 = 1.5005.
  EXPECT_DOUBLE_EQ(Field(), 1.5005);
  TKSetThrottleValue(kWin, kSlider, 0, false);
  AccuracyFromSlider(kWin, kSlider, kField);
  EXPECT_DOUBLE_EQ(Field(), 0.001);
  // A moved callback gives the position itself.
  SetFacetValueFromSlider(kWin, 1, kField);
  // The throttle still stands at 0 here, so the 3 can only come from the position passed in.
  EXPECT_DOUBLE_EQ(Field(), 3);
  SetPartUnits(true);
  SetFacetAccuracyLimits();
  SetFacetValueFromSlider(kWin, 0.5, kField);
  // 0.0001 + 0.5 * (0.1 - 0.0001) = 0.05005.
  EXPECT_DOUBLE_EQ(Field(), 0.05005);
}

TEST_F(FacetAccuracy, TypedValuesMoveTheSliderWithinTheRange) {
  SetFacetAccuracyLimits();
  struct Case {
    const char* typed;
    double field;
    double slider;  // < 0: the slider stays where it was
    bool moved;
  };
  // A value above the range or a negative one is pulled to the nearer end and the slider follows.
  // A positive value below the low end, such as 0.0005, stays as typed and the slider does not
  // move.
  const Case cases[] = {
      {"5", 3, 1, true},
      {"-2", 0.001, 0, true},
      {"0.0005", 0.0005, -1, false},
      {"1.5005", 1.5005, 0.5, true},
  };
  for (const Case& c : cases) {
    // A quarter is none of the expected positions, so a slider that fails to move shows up.
    TKSetThrottleValue(kWin, kSlider, 0.25, false);
    const double before = Slider();
    TKSetItemText(kWin, kField, c.typed);
    EXPECT_EQ(SliderFromAccuracy(kWin, kSlider, kField), c.moved) << c.typed;
    EXPECT_DOUBLE_EQ(Field(), c.field) << c.typed;
    EXPECT_NEAR(Slider(), c.slider < 0 ? before : c.slider, 1.0 / 68) << c.typed;
  }
}

TEST(SolidEdgeDisplayFlag, StartsOnAndKeepsWhatIsSet) {
  EXPECT_EQ(GetSolidEdgeDisplayFlag(), 1);
  SetSolidEdgeDisplayFlag(0);
  EXPECT_EQ(GetSolidEdgeDisplayFlag(), 0);
  // The flag outlives the test, and the first check here relies on finding it on.
  SetSolidEdgeDisplayFlag(1);
}

}  // namespace
