// Pattern shift roughing: the profile repeated with a fixed shift per pass, the last pass on the
// profile, linked through the approach point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_setters.h"
#include "tools/frames/tool_frames.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/tests/lathe/rough_test_support.h"

namespace {
using roughtest::Edge;

class PatternShiftTest : public roughtest::RoughTest {
 protected:
  void SetUp() override {
    RoughTest::SetUp();
    info_.set(OpInfoField<int32_t>{483}, 2);
    info_.set(OpInfoField<double>{777}, 0.1);  // shift X
    info_.set(OpInfoField<double>{769}, 0.05);  // shift Y
    info_.set(OpInfoField<int16_t>{809}, int16_t(3));
    info_.set(OpInfoField<double>{793}, 1.0);  // start position
    info_.set(OpInfoField<double>{801}, 3.0);
    // Profile: (0,1) to (-1,1) then up the shoulder to (-1,1.5); the rest is stock side.
    roughtest::AddBoundary(region_, TPt3d{0, 1, 0},
                           {{{-1, 1, 0}, false}, {{-1, 1.5, 0}, false}, {{0, 1.5, 0}, true},
                            {{0, 1, 0}, true}});
    saved_ = GetToolPlacementHooks();
  }
  void TearDown() override {
    SetToolPlacementHooks(saved_);
    RoughTest::TearDown();
  }
  std::vector<std::string> Run() {
    std::vector<CPath> out(1);
    EXPECT_TRUE(out[0].open(2, -1));
    CalcLatheRough(region_, region_, int16_t(tool_), 0, &info_, out);
    std::vector<std::string> d = roughtest::Describe(out[0]);
    out[0].close();
    return d;
  }
  CPathRgn region_;
  ToolPlacementHooks saved_;
};

// One pass of the profile moved by (dx, dy), entered from h with a fed link.
std::vector<std::string> Pass(double dx, double dy, const std::string& h, bool reversed = false) {
  using roughtest::Fmt;
  const std::string p0 = Fmt(0 + dx) + "," + Fmt(1 + dy), p1 = Fmt(-1 + dx) + "," + Fmt(1 + dy),
                    p2 = Fmt(-1 + dx) + "," + Fmt(1.5 + dy);
  if (reversed)
    return {"[", "L " + h + ">" + p2, "]", "S", "L " + p2 + ">" + p1, "L " + p1 + ">" + p0, "E"};
  return {"[", "L " + h + ">" + p0, "]", "S", "L " + p0 + ">" + p1, "L " + p1 + ">" + p2, "E"};
}

TEST_F(PatternShiftTest, PassesApproachFromAShiftingOrFixedPoint) {
  struct Case {
    const char* name;
    bool fixed;
    std::vector<std::string> h;  // approach point of each pass
  };
  const std::vector<Case> cases = {{"moving start", false, {"0.8,2.9", "0.9,2.95", "1,3"}},
                                   {"fixed start", true, {"1,3", "1,3", "1,3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info_.set(OpInfoField<uint8_t>{768}, uint8_t(c.fixed));
    std::vector<std::string> want;
    const double d[3][2] = {{-0.2, -0.1}, {-0.1, -0.05}, {0, 0}};
    std::string at;
    for (int i = 0; i < 3; ++i) {
      if (i > 0) want.push_back("R " + at + ">" + c.h[size_t(i)]);
      const auto p = Pass(d[i][0], d[i][1], c.h[size_t(i)]);
      want.insert(want.end(), p.begin(), p.end());
      at = roughtest::Fmt(-1 + d[i][0]) + "," + roughtest::Fmt(1.5 + d[i][1]);
    }
    want.push_back("R " + at + ">" + c.h[2]);
    EXPECT_EQ(Run(), want);
  }
}

TEST_F(PatternShiftTest, AlternationRapidLinksAndToolOffset) {
  info_.set(OpInfoField<int32_t>{439}, 2);    // alternate
  info_.set(OpInfoField<uint8_t>{520}, uint8_t(1));    // rapid links
  info_.set(OpInfoField<int16_t>{809}, int16_t(2));
  info_.set(OpInfoField<uint8_t>{768}, uint8_t(1));
  ToolPlacementHooks hooks = saved_;
  hooks.latheOffsetVector = [](int32_t, int32_t) { return TPt3d{0.5, 0.25, 0}; };
  SetToolPlacementHooks(hooks);
  const std::vector<std::string> d = Run();
  // The approach point is the start position less the tool's offset vector, whose Y is negated
  // for a tool whose cut side matches the operation's; the second pass runs backwards.
  ASSERT_TRUE(IsOpCutXPlusAgreed(info_, tool_));
  const std::vector<std::string> want = {
      "R 0.5,3.25>-0.1,0.95", "S", "L -0.1,0.95>-1.1,0.95", "L -1.1,0.95>-1.1,1.45", "E",
      "R -1.1,1.45>0.5,3.25", "R 0.5,3.25>-1,1.5",    "S", "L -1,1.5>-1,1", "L -1,1>0,1", "E",
      "R 0,1>0.5,3.25"};
  EXPECT_EQ(d, want);
}

TEST_F(PatternShiftTest, NoPassesOrNoProfileWriteNothing) {
  info_.set(OpInfoField<int16_t>{809}, int16_t(0));
  EXPECT_TRUE(Run().empty());
  info_.set(OpInfoField<int16_t>{809}, int16_t(2));
  region_.reset(0, 0);
  roughtest::AddBoundary(region_, TPt3d{0, 1, 0},
                         {{{-1, 1, 0}, true}, {{-1, 1.5, 0}, true}, {{0, 1, 0}, true}});
  EXPECT_TRUE(Run().empty());
}

}  // namespace
