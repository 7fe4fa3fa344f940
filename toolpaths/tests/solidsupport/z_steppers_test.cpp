// Z-level steppers in both modes, with and without flat levels. Oracle: the levels and flags
// worked out by hand from the range, the maximum step and the flat levels (even steps of each
// segment, the segment ends flagged; in a merged list the flat levels put between the levels).
#include <gtest/gtest.h>

#include <vector>

#include "geometry/plane_geom.h"
#include "geometry/tarray.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/z_steppers.h"

namespace {

struct Level {
  double z;
  bool flat;
};

// Every level of a stepper as the getter reads them: the first after the reset, then one per
// Next until the stepper is done.
std::vector<Level> Walk(CZStepper& s) {
  std::vector<Level> out{{s.CurrentZ(), s.IsFlatLevel()}};
  while (!s.IsDone() && out.size() < 100) {
    s.Next();
    out.push_back({s.CurrentZ(), s.IsFlatLevel()});
  }
  return out;
}

void ExpectLevels(const std::vector<Level>& got, const std::vector<Level>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].z, want[i].z, 1e-12) << i;
    EXPECT_EQ(got[i].flat, want[i].flat) << i;
  }
}

constexpr double kMargin = 0.001;

TEST(ZSteppers, TheConstantStepperStepsEvenlyAndFlagsTheEndsOfItsSegments) {
  const double pt = UnitTolerance();
  struct Case {
    const char* name;
    std::vector<double> flats;
    bool stopAtFlats, merged;
    std::vector<Level> want;
  } cases[] = {
      {"no flat level", {}, false, false, {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      {"stop at a flat level", {-0.4}, true, false, {{-0.2, false}, {-0.4, true}, {-0.7, false}, {-1, true}}},
      {"a flat level between the steps", {-0.4}, false, false,
       {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      {"a flat level on a step", {-0.5}, false, false, {{-0.25, false}, {-0.5, true}, {-0.75, false}, {-1, true}}},
      {"a flat level a little off a step", {-0.5 - 0.5 * pt}, false, false,
       {{-0.25, false}, {-0.5, true}, {-0.75, false}, {-1, true}}},
      // Just below the top and below the bottom: neither ends a segment.
      {"flat levels at the top and below the bottom", {-0.5 * pt, -1.5}, true, false,
       {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      {"merged: a flat level between the steps", {-0.4}, false, true,
       {{-0.25, false}, {-0.4, true}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      {"merged: a flat level on a step", {-0.5}, true, true,
       {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      {"merged: flat levels at the top and below the bottom", {-0.5 * pt, -1.5}, true, true,
       {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
      // A merged list needs flat levels; without them the stepper steps incrementally.
      {"merged without flat levels", {}, true, true, {{-0.25, false}, {-0.5, false}, {-0.75, false}, {-1, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConstZStepper s(0, -1, 0.3, kMargin, &c.flats, c.stopAtFlats, c.merged);
    ExpectLevels(Walk(s), c.want);
    EXPECT_TRUE(s.IsDone());
  }
}

TEST(ZSteppers, AMergedListKeepsBothBytesOfTheMergedLevels) {
  const std::vector<double> between = {-0.4}, on = {-0.5};
  CConstZStepper a(0, -1, 0.3, kMargin, &between, false, true);
  const ZLevelList& la = a.Levels();
  ASSERT_EQ(la.count, 5);
  EXPECT_EQ(la[1].z, -0.4);
  EXPECT_EQ(la[1].flat, 1);
  EXPECT_EQ(la[1].lifted, 1);
  EXPECT_EQ(la[2].lifted, 0);
  EXPECT_EQ(la[4].flat, 1);  // the bottom, forced

  CConstZStepper b(0, -1, 0.3, kMargin, &on, false, true);
  const ZLevelList& lb = b.Levels();
  ASSERT_EQ(lb.count, 4);
  EXPECT_EQ(lb[1].z, -0.5);  // the flat level's own Z
  EXPECT_EQ(lb[1].flat, 0);
  EXPECT_EQ(lb[1].lifted, 1);
}

TEST(ZSteppers, AnEmptyRangeGivesOneLevelAtTheBottom) {
  const std::vector<double> none;
  CConstZStepper s(-2, -2, 0.3, kMargin, &none, false, false);
  EXPECT_EQ(s.CurrentZ(), -2);
  EXPECT_TRUE(s.IsFlatLevel());
  EXPECT_TRUE(s.IsDone());
}

// The scripted adaptive source: for the range from..to, levels a tenth and a half of the way
// down, then to itself. It logs the ranges it was asked for.
std::vector<std::pair<double, double>> gAsked;
void ScriptedLevels(double from, double to, double, const std::shared_ptr<CTessInfo>&, double, ZLevelList& list) {
  gAsked.emplace_back(from, to);
  const double d = from - to;
  for (double z : {from - 0.1 * d, from - 0.5 * d, to}) {
    const ZLevel l{z, 0, 0};
    TArrayAppend(list, 1, &l);
  }
}

class VarStepper : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SetAdaptiveLevelSource(&ScriptedLevels);
    gAsked.clear();
  }
  void TearDown() override { SetAdaptiveLevelSource(saved_); }
  AdaptiveLevelSource saved_ = nullptr;
};

TEST_F(VarStepper, TheVariableStepperTakesItsLevelsFromTheSourcePerSegmentOrAtOnce) {
  using Range = std::pair<double, double>;
  struct Case {
    const char* name;
    std::vector<double> flats;
    bool stopAtFlats, merged;
    std::vector<Range> asked;
    std::vector<Level> want;
  } cases[] = {
      {"one segment", {}, false, false, {{0, -1}}, {{-0.1, false}, {-0.5, false}, {-1, true}}},
      {"stop at a flat level", {-0.4}, true, false, {{0, -0.4}, {-0.4, -1}},
       {{-0.04, false}, {-0.2, false}, {-0.4, true}, {-0.46, false}, {-0.7, false}, {-1, true}}},
      {"a flat level on a level", {-0.5}, false, false, {{0, -1}}, {{-0.1, false}, {-0.5, true}, {-1, true}}},
      // The whole range at once, the flat level put in; the bottom is not forced flat.
      {"merged", {-0.4}, true, true, {{0, -1}}, {{-0.1, false}, {-0.4, true}, {-0.5, false}, {-1, false}}},
  };
  const auto tess = std::make_shared<CTessInfo>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gAsked.clear();
    CVarZStepper s(0, -1, 0.6, kMargin, &c.flats, c.stopAtFlats, c.merged, tess, 0.5);
    ExpectLevels(Walk(s), c.want);
    ASSERT_EQ(gAsked.size(), c.asked.size());
    for (size_t i = 0; i < c.asked.size(); ++i) {
      EXPECT_NEAR(gAsked[i].first, c.asked[i].first, 1e-12) << i;
      EXPECT_NEAR(gAsked[i].second, c.asked[i].second, 1e-12) << i;
    }
  }
}

// A clone looks ahead without moving its original; it keeps the tessellations alive.
TEST_F(VarStepper, ACloneMovesOnItsOwnAndHoldsTheTessellations) {
  const std::vector<double> flats = {-0.4};
  auto tess = std::make_shared<CTessInfo>();
  CVarZStepper var(0, -1, 0.6, kMargin, &flats, true, false, tess, 0.5);
  CConstZStepper fixed(0, -1, 0.3, kMargin, &flats, true, false);
  for (CZStepper* s : {static_cast<CZStepper*>(&var), static_cast<CZStepper*>(&fixed)}) {
    s->Next();  // into the second level
    const double here = s->CurrentZ();
    const long refs = tess.use_count();
    std::shared_ptr<CZStepper> c = s->Clone();
    if (s == &var) EXPECT_EQ(tess.use_count(), refs + 1);
    const std::vector<Level> ahead = Walk(*c);
    EXPECT_EQ(s->CurrentZ(), here);
    // The original goes on exactly as its clone did.
    ExpectLevels(Walk(*s), ahead);
    c.reset();
    EXPECT_EQ(tess.use_count(), refs);
  }
}

}  // namespace
