// One contour pass wrapped into toolpath features: the markers around the entry and exit, the
// compensation code, and the repetition of the pass at each depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolpaths/contour/contour_passes.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

// Holds an open path for one scope. A failed ASSERT returns from the test early, and the
// destructor still closes the path then.
struct Temp {
  CPath p;
  Temp() { p.open(2, -1); }
  ~Temp() { p.close(); }
};

// CTOOL codes as themselves, motion as minus its type.
std::vector<int32_t> Tokens(CPath& path) {
  std::vector<int32_t> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    // An entry that cannot be read is skipped, so the token list may be shorter than the path's
    // count.
    if (!path.get(i, f)) continue;
    // Markers are taken as their codes and moves as negated types, so one list of numbers checks
    // both the kinds of feature and their order. A feature that is neither leaves no token.
    if (f.type == kFeatCTool) out.push_back(int32_t(f.u.ctool.code));
    else if (IsMove(f)) out.push_back(-f.type);
  }
  return out;
}

void AddLine(CPath& p, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  p.append(f);
}

// The closed square 0..10 at z, counter-clockwise from the middle of its bottom side.
void Square(CPath& p, double z) {
  AddLine(p, {5, 0, z}, {10, 0, z});
  AddLine(p, {10, 0, z}, {10, 10, z});
  AddLine(p, {10, 10, z}, {0, 10, z});
  AddLine(p, {0, 10, z}, {0, 0, z});
  AddLine(p, {0, 0, z}, {5, 0, z});
}

// The lead settings that the hook hands out. A test changes them before it calls the writer.
LeadSettings gLeads;

class ContourPasses : public ContourPartTest {
 protected:
  void SetUp() override {
    ContourPartTest::SetUp();
    // The settings outlive a test, so they are reset here; otherwise the radii of one test would
    // add arcs to the next one's entry or exit.
    gLeads = LeadSettings{};
    // The hook copies gLeads at each call, not at installation, so values set after SetUp still
    // reach the code under test.
    PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
      out = gLeads;
      return true;
    };
  }
};

TEST_F(ContourPasses, TheExitPutsCompensationOffBetweenItsFeaturesByWhichAreFilled) {
  struct C {
    std::string name;
    double radius, line, extension;
    std::vector<int32_t> want;
  };
  // The arc comes from the radius, the first line from the line length and the last from the
  // extension. Compensation goes off before the last line, or after the arc when there is no line.
  // With all three zero even the exit marks are gone and only the code remains.
  const std::vector<C> cases = {
      {"lead, line and extension", 2, 3, 4,
       {StartExitMark, -kFeatCircle, -kFeatLine, CRCOffCT, -kFeatLine, EndExitMark}},
      {"lead and line", 2, 3, 0, {StartExitMark, -kFeatCircle, CRCOffCT, -kFeatLine, EndExitMark}},
      {"lead only", 2, 0, 0, {StartExitMark, -kFeatCircle, CRCOffCT, EndExitMark}},
      {"none", 0, 0, 0, {CRCOffCT}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    gLeads.exit.radius = c.radius;
    gLeads.exit.line = c.line;
    gLeads.exit.extension = c.extension;
    trOpInfo info = ContourInfo();
    Temp pass, out;
    Square(pass.p, -1);
    WriteContourExit(info, 0, pass.p, out.p, nullptr);
    EXPECT_EQ(Tokens(out.p), c.want);
  }
}

TEST_F(ContourPasses, TheEntryFeedPairNeedsAnAscendingLimitPairAndAReversedPassCompensatesTheOtherWay) {
  gLeads.entry.radius = 2;
  struct C {
    std::string name;
    bool ascending, reversed;
    std::vector<int32_t> want;
  };
  const std::vector<C> cases = {
      {"ascending", true, false, {StartEntryCT, StartEntryMark, CRCOnCT, -kFeatCircle, EndEntryMark, EndEntryCT}},
      {"not ascending", false, false, {StartEntryMark, CRCOnCT, -kFeatCircle, EndEntryMark}},
      {"reversed", true, true, {StartEntryCT, StartEntryMark, CRCRevCT, -kFeatCircle, EndEntryMark, EndEntryCT}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = ContourInfo();
    // The pair is 0 then 1 when ascending and 2 then 1 when not. Only 0 < 1 brings the outer
    // StartEntryCT and EndEntryCT; the inner marks and the arc stay in both cases.
    info.set(OpInfoCommon::kLimitPairFirst, c.ascending ? 0.0 : 2.0);
    info.set(OpInfoCommon::kLimitPairSecond, 1.0);
    Temp pass, out;
    Square(pass.p, -1);
    WriteContourEntry(1, info, 3, 0, pass.p, out.p, nullptr, c.reversed);
    EXPECT_EQ(Tokens(out.p), c.want);
  }
}

TEST_F(ContourPasses, OnTheChainTheEntryIsOnlyTheMarkerPair) {
  // Both radii are set, so the missing arcs below come from the argument 2, which is 0 in the
  // tests above, and not from empty lead settings.
  gLeads.entry.radius = 2;
  gLeads.exit.radius = 2;
  trOpInfo info = ContourInfo();
  Temp pass, out;
  Square(pass.p, -1);
  WriteContourEntry(1, info, 3, 2, pass.p, out.p, nullptr, false);
  // The exit is appended to the path that already holds the entry: the first two tokens expected
  // below are the entry's and CRCOffCT is the exit's.
  WriteContourExit(info, 2, pass.p, out.p, nullptr);
  EXPECT_EQ(Tokens(out.p), (std::vector<int32_t>{EndEntryCT, CRCOnCT, CRCOffCT}));
}

TEST_F(ContourPasses, ZigZagPassesCutTheSecondLevelBackOnTheOtherSide) {
  trOpInfo info = ContourInfo();
  Temp pass;
  AddLine(pass.p, {0, 0, -1}, {10, 0, -1});
  AddLine(pass.p, {10, 0, -1}, {10, 5, -1});
  int32_t side = 0;
  bool reversed = false;
  EXPECT_TRUE(BuildZigZagDepthPasses(1, info, 3, side, pass.p, reversed, false, 2, false, 1.0, 0.0));
  EXPECT_EQ(side, 1);
  EXPECT_TRUE(reversed);
  // The second level: the compensation marker turns, then the pass runs back at Z -2.
  std::vector<CFeature> level2;
  bool second = false;
  CFeature f;
  for (int32_t i = 0; i < pass.p.count(); ++i) {
    pass.p.get(i, f);
    if (f.type == kFeatCTool && f.u.ctool.code == CRCRevCT) second = true;
    // Both ends must lie at -2, which leaves out a move down from -1 to -2. The flag stays set
    // once the reversed code is met, so everything after it is looked at.
    if (second && f.type == kFeatLine && std::fabs(f.start().z + 2) < 1e-9 && std::fabs(f.end().z + 2) < 1e-9)
      level2.push_back(f);
  }
  ASSERT_EQ(level2.size(), 2u);
  EXPECT_NEAR(level2[0].start().y, 5, 1e-9);  // from (10, 5) down, then back to (0, 0)
  EXPECT_NEAR(level2[1].end().x, 0, 1e-9);
}

TEST_F(ContourPasses, RampedClosedOneWayPassesDescendThenSpringThenCutTheFinalLevel) {
  trOpInfo info = ContourInfo();
  info.set(OC::kSpringPasses, int16_t(2));
  Temp pass;
  Square(pass.p, -1);
  int32_t side = 0;
  bool reversed = false;
  EXPECT_EQ(BuildRampedDepthPasses(1, info, 3, side, pass.p, reversed, true, 2, true, false, 1.0, 0.0), 2);
  EXPECT_EQ(info.get(OC::kSpringExpanded), 1);
  EXPECT_EQ(info.get(OC::kSpringPasses), 2);
  // The descent: from 0 down to -2 without a break, then two spring passes and the final pass
  // flat at -2.
  std::vector<int32_t> codes;
  double z = 0;
  int flatAfter = 0;
  CFeature f;
  for (int32_t i = 0; i < pass.p.count(); ++i) {
    pass.p.get(i, f);
    if (f.type == kFeatCTool) {
      codes.push_back(f.u.ctool.code);
      continue;
    }
    // No code met yet means the descent. Each move must start at the height where the last one
    // ended, the first at 0, and may run level but not climb.
    if (codes.empty()) {
      EXPECT_NEAR(f.start().z, z, 1e-9);
      EXPECT_LE(f.end().z, f.start().z + 1e-12);
      z = f.end().z;
    } else {
      EXPECT_NEAR(f.start().z, -2, 1e-9);
      EXPECT_NEAR(f.end().z, -2, 1e-9);
      ++flatAfter;
    }
  }
  EXPECT_NEAR(z, -2, 1e-9);
  // The final pass has no markers of its own, so the codes show just the two spring passes.
  EXPECT_EQ(codes, (std::vector<int32_t>{SpringStartCT, SpringEndCT, SpringStartCT, SpringEndCT}));
  // The square starts in the middle of a side and so has five lines: two spring passes and the
  // final one give 15 flat moves.
  EXPECT_EQ(flatAfter, 3 * 5);
}

}  // namespace
