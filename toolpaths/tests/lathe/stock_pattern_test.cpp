// Pattern shift roughing from the remaining stock: the pass count from the boxes, and passes
// clipped to the stock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_setters.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/pattern_shift.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {

CBox3d Box(double x0, double y0, double x1, double y1) {
  CBox3d b;
  b.min = TPt3d{x0, y0, 0};
  b.max = TPt3d{x1, y1, 0};
  return b;
}

TEST(StockPatternPassCount, ShiftReachesFromTheStockToTheProfile) {
  struct Case {
    const char* name;
    CBox3d profile, stock;
    double sx, sy;
    int32_t want;
  };
  const std::vector<Case> cases = {
      // The profile's maximum X lies 1.05 beyond the stock's minimum X.
      {"X only", Box(-1, 0, 1.05, 1), Box(0, 0, 2, 2), 0.1, 0, 11},
      {"exact multiple", Box(-1, 0, 1.0, 1), Box(0, 0, 2, 2), 0.1, 0, 10},
      {"negative shift", Box(-1, 0, 1, 1), Box(-3, 0, -0.5, 2), -0.1, 0, 5},
      {"the smaller axis", Box(-1, 0, 1.05, 1), Box(0, 0.5, 2, 2), 0.1, 0.1, 5},
      {"profile clear of the stock", Box(-1, 0, -0.5, 1), Box(0, 0, 2, 2), 0.1, 0, 0},
      {"no shift", Box(-1, 0, 1, 1), Box(0, 0, 2, 2), 0, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StockPatternPassCount(c.profile, c.stock, c.sx, c.sy, 0.00005), c.want);
  }
}

class StockPatternTest : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    info_.set(OpInfoField<int32_t>{483}, 2);
    info_.set(OpInfoField<uint8_t>{522}, uint8_t(1));  // from the remaining stock
    info_.set(OpInfoField<double>{769}, 0.0);
  }
  std::vector<std::string> Run(CPathRgn& cut) {
    std::vector<CPath> out(1);
    EXPECT_TRUE(out[0].open(2, -1));
    CalcLatheRough(cut, cut, int16_t(tool_), 0, &info_, out);
    std::vector<std::string> d = roughtest::Describe(out[0]);
    out[0].close();
    return d;
  }
};

TEST_F(StockPatternTest, WithoutShiftOrStockNothingIsWritten) {
  CPathRgn cut;
  roughtest::AddBoundary(cut, TPt3d{-1, 1, 0},
                         {{{0, 1, 0}, false}, {{0, 1.35, 0}, true}, {{-1, 1.35, 0}, true},
                          {{-1, 1, 0}, true}});
  info_.set(OpInfoField<double>{777}, 0.0);
  EXPECT_TRUE(Run(cut).empty());
  info_.set(OpInfoField<double>{777}, 0.1);
  EXPECT_TRUE(Run(cut).empty());  // the fixture's part has no remaining stock
}

TEST_F(StockPatternTest, PassesAreClippedToTheRemainingStock) {
  CPathRgn cut;
  roughtest::AddBoundary(cut, TPt3d{-1, 1, 0},
                         {{{0, 1, 0}, false}, {{0, 1.35, 0}, true}, {{-1, 1.35, 0}, true},
                          {{-1, 1, 0}, true}});
  // Stock from y = 0.9 to 1.25 over the whole profile; shifting down by 0.1 per pass, the first
  // pass lies at 1.2.
  LatheStockState::Remaining& r = scope_.state().remaining;
  r.rgn.reset(1, 0);
  roughtest::AddBoundary(r.rgn, TPt3d{-2, 0.9, 0},
                         {{{2, 0.9, 0}, true}, {{2, 1.25, 0}, true}, {{-2, 1.25, 0}, true},
                          {{-2, 0.9, 0}, true}});
  r.valid = true;
  r.tool = tool_;
  r.flip = run_.match = IsOpCutXPlusAgreed(info_, tool_);
  r.distance = 0;
  info_.set(OpInfoField<double>{777}, 0.0);
  info_.set(OpInfoField<double>{769}, -0.1);
  const std::vector<std::string> d = Run(cut);
  std::vector<std::string> strokes;
  for (size_t i = 0; i + 2 < d.size(); ++i) {
    if (d[i] == "S" && d[i + 2] == "E") strokes.push_back(d[i + 1]);
  }
  // Three passes down to the profile; each is the part of the shifted profile inside the stock.
  EXPECT_EQ(strokes, (std::vector<std::string>{"L -1,1.2>0,1.2", "L -1,1.1>0,1.1", "L -1,1>0,1"}));
}

}  // namespace
