// The first-part Z getter: its levels while generating and in replay, its limits, the split of a
// level that keeps failing, and the getters made from it. Oracle: the levels, retries and return
// codes worked out by hand from the process's range, its step and cut tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "geometry/tarray.h"
#include "toolpaths/duz3/tess_set.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/solidsupport/z_steppers.h"

namespace {

constexpr double kCutTol = 0.001;  // the nudge step

class FirstPartGetter : public ::testing::Test {
 protected:
  void SetUp() override { InitProcessList(); }
  void TearDown() override {
    DisposeProcessList();
    DisposeProcessGroups();
    SetAdaptiveLevelSource(nullptr);
  }
  // Process 1, a mill contour from top (less the stock on top) to floor in steps of at most step.
  static void Process(double top, double floor, double step, double stockOnTop = 0, int32_t adaptive = 0) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(1);
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, kCutTol);
    info.set(OpInfoField<double>{410}, top);
    info.set(OpInfoField<double>{402}, floor);
    info.set(OpInfoField<double>{3185}, step);
    info.set(OpInfoCut::kZStock, stockOnTop);
    info.set(OpInfoField<int32_t>{3432}, adaptive);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, info);
  }
  static std::vector<double> Zs(C1stPartZGetter& g) {
    std::vector<double> out;
    double z = 0;
    for (int32_t r = g.First(z); r == 0 && out.size() < 100; r = g.Next(z)) out.push_back(z);
    return out;
  }
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

TEST_F(FirstPartGetter, GeneratesTheStepperLevelsWithTheirStrategiesThenReplaysThem) {
  // Top 0.5 less 0.5 of stock; a flat level at -0.4 with a twin too close to it, one above the
  // top; stop at flats.
  Process(0.5, -1, 0.3, 0.5);
  const double pt = UnitTolerance();
  C1stPartZGetter g(1, nullptr, 0, {0.7, -0.4, -0.4 - 0.1 * pt}, true, false);
  ExpectNear(g.FlatLevels(), {0.7, -0.4});
  EXPECT_EQ(g.NudgeStep(), kCutTol);
  EXPECT_TRUE(g.Generating());
  // Flat levels start a step up.
  const std::vector<double> want = {-0.2, -0.4 + kCutTol, -0.7, -1 + kCutTol};
  ExpectNear(Zs(g), want);
  EXPECT_FALSE(g.Generating());
  const auto& lv = g.Levels();
  ASSERT_EQ(lv.size(), 4u);
  const bool flat[] = {false, true, false, true};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lv[i]->IsFlat(), flat[i]) << i;
  EXPECT_NEAR(lv[1]->NominalZ(), -0.4, 1e-12);
  // Replayed twice, the same.
  ExpectNear(Zs(g), want);
  ExpectNear(Zs(g), want);
}

TEST_F(FirstPartGetter, TheFirstLevelIsTakenEvenForAnEmptyRange) {
  Process(-2, -2, 0.3);
  C1stPartZGetter g(1, nullptr, 0, {}, false, false);
  double z = 0;
  ASSERT_EQ(g.First(z), 0);
  EXPECT_NEAR(z, -2 + kCutTol, 1e-12);  // the bottom: a flat level
  EXPECT_EQ(g.Next(z), 1);
  EXPECT_EQ(g.Levels().size(), 1u);
}

TEST_F(FirstPartGetter, TheLimitsLookOneLevelAheadOnACloneWhileGenerating) {
  Process(0, -1, 0.3);
  const double pt = UnitTolerance();
  C1stPartZGetter g(1, nullptr, 0, {}, false, false);
  double z = 0;
  ASSERT_EQ(g.First(z), 0);
  EXPECT_EQ(g.UpperLimit(), kZLevelNoNeighbour);
  EXPECT_NEAR(g.LowerLimit(), -0.5 + pt, 1e-12);
  EXPECT_EQ(g.Stepper().CurrentZ(), -0.25);  // not moved by the look-ahead
  ASSERT_EQ(g.Next(z), 0);
  EXPECT_NEAR(g.UpperLimit(), -0.25 - pt, 1e-12);
  // Levels made while generating get four attempts: three retries, then no split.
  int retries = 0;
  while (g.Retry(z) == 0) ++retries;
  EXPECT_EQ(retries, 3);
  EXPECT_EQ(g.Levels().size(), 2u);
  while (g.Next(z) == 0) {
  }
  // After generation the last level has no neighbour below, the first none above.
  ASSERT_EQ(g.First(z), 0);
  ASSERT_EQ(g.Next(z), 0);
  ASSERT_EQ(g.Next(z), 0);
  ASSERT_EQ(g.Next(z), 0);
  EXPECT_EQ(g.LowerLimit(), -kZLevelNoNeighbour);
  EXPECT_EQ(g.Next(z), 1);
}

// The kernel's use of a getter: per pass First, then per level slices until one is taken,
// retrying while refused; the trace records every answer.
struct Event {
  char call;  // 'F'irst, 'N'ext, 'R'etry
  int32_t code;
  double z;
};
std::vector<Event> RunPass(ZGetter& g, const std::function<bool(double)>& refuses) {
  std::vector<Event> trace;
  double z = 0;
  int32_t r = g.First(z);
  trace.push_back({'F', r, z});
  while (r == 0 && trace.size() < 100) {
    while (refuses(z)) {
      r = g.Retry(z);
      trace.push_back({'R', r, z});
      if (r != 0) return trace;
    }
    r = g.Next(z);
    trace.push_back({'N', r, r == 0 ? z : 0});
  }
  return trace;
}

void ExpectTrace(const std::vector<Event>& got, const std::vector<Event>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].call, want[i].call) << i;
    EXPECT_EQ(got[i].code, want[i].code) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-9) << i;
  }
}

TEST_F(FirstPartGetter, AScriptedSlicerSeesTheRetriesTheSplitAndTheEnd) {
  Process(0, -3, 1);
  C1stPartZGetter g(1, nullptr, 0, {}, false, false);
  auto band = [](double lo, double hi) { return [lo, hi](double z) { return z >= lo && z <= hi; }; };
  // Pass 1, generating: the level at -2 is refused once and moves a step down; the bottom is
  // flat and starts a step up.
  ExpectTrace(RunPass(g, band(-2.0005, -1.9995)), {{'F', 0, -1},
                                                   {'N', 0, -2},
                                                   {'R', 0, -2.001},
                                                   {'N', 0, -2.999},
                                                   {'N', 1, 0}});
  // Pass 2, replay: -2 goes on at 3 and 5 steps down and is then split. c = -1 (the level above),
  // h = -2.999 (the bottom's Z, above its nominal), t = (c - h) / 3.
  const double t = 1.999 / 3;
  ExpectTrace(RunPass(g, band(-2.006, -1.999)), {{'F', 0, -1},
                                                 {'N', 0, -2.001},
                                                 {'R', 0, -2.003},
                                                 {'R', 0, -2.005},
                                                 {'R', 0, -1 - t},
                                                 {'N', 0, -2.999 + t},
                                                 {'N', 0, -2.999},
                                                 {'N', 1, 0}});
  ASSERT_EQ(g.Levels().size(), 4u);
  EXPECT_EQ(g.Levels()[1]->IsInserted(), 1);
  EXPECT_EQ(g.Levels()[2]->IsInserted(), 1);
  // Pass 3: the inserted level refused at every Z it reaches: five retries (1, 3, 5, 7, 9 steps
  // down), then 2, for an inserted level is not split again.
  const double s = -1 - t;
  ExpectTrace(RunPass(g, band(s - 0.0095, s + 0.0005)), {{'F', 0, -1},
                                                         {'N', 0, s},
                                                         {'R', 0, s - 0.001},
                                                         {'R', 0, s - 0.003},
                                                         {'R', 0, s - 0.005},
                                                         {'R', 0, s - 0.007},
                                                         {'R', 0, s - 0.009},
                                                         {'R', 2, s - 0.009}});
  EXPECT_EQ(g.Levels().size(), 4u);

  // The later parts and the stock replay the nominal levels, whatever the retries reached.
  const std::vector<double> nominal = {-1, -1 - t, -2.999 + t, -3};
  CSubseqPartZGetter next(g);
  std::vector<double> zs;
  GetLevelZs(next, zs);
  ExpectNear(zs, nominal);
  std::vector<bool> flags;
  GetLevelFlags(next, flags);
  EXPECT_EQ(flags, (std::vector<bool>{false, false, false, true}));
  ExpectTrace(RunPass(next, [](double) { return false; }), {{'F', 0, -1},
                                                            {'N', 0, -1 - t},
                                                            {'N', 0, -2.999 + t},
                                                            {'N', 0, -3 + kCutTol},
                                                            {'N', 1, 0}});
  GetLevelZs(g, zs);
  ExpectNear(zs, nominal);
  CNonPartZGetter stock(zs, kCutTol);
  ExpectTrace(RunPass(stock, [](double) { return false; }), {{'F', 0, -1},
                                                             {'N', 0, -1 - t},
                                                             {'N', 0, -2.999 + t},
                                                             {'N', 0, -3},
                                                             {'N', 1, 0}});
}

void ThreeLevels(double, double, double, const std::shared_ptr<CTessInfo>&, double, ZLevelList& list) {
  for (double z : {-1.0, -2.0, -3.0}) {
    const ZLevel l{z, 0, 0};
    TArrayAppend(list, 1, &l);
  }
}

// A level that keeps failing in replay is split only when it is a down level between two others
// of the first part: never the first or the last, a flat level or one still being generated.
TEST_F(FirstPartGetter, NoSplitForTheFirstOrLastLevelAFlatLevelOrWhileGenerating) {
  struct Case {
    const char* name;
    std::vector<double> flats;
    bool stopAtFlats, merged, adaptive, replay;
    int level;  // the level refused at every Z
  } cases[] = {
      {"the first level", {}, false, false, false, true, 0},
      {"a flat level", {-2}, true, false, false, true, 1},
      {"while generating", {}, false, false, false, false, 1},
      // A merged list of the variable stepper leaves the bottom a down level.
      {"the last level", {-5}, false, true, true, true, 2},
  };
  SetAdaptiveLevelSource(&ThreeLevels);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process(0, -3, 1, 0, c.adaptive ? 1 : 0);
    auto tess = std::make_shared<CTessInfo>();
    tess->nodes.push_back(nullptr);
    C1stPartZGetter g(1, c.adaptive ? tess : nullptr, 0, c.flats, c.stopAtFlats, c.merged);
    if (c.replay) Zs(g);
    ASSERT_EQ(g.Levels().size(), c.replay ? 3u : 0u);
    double z = 0;
    int32_t r = g.First(z);
    for (int i = 0; i < c.level && r == 0; ++i) r = g.Next(z);
    ASSERT_EQ(r, 0);
    int guard = 0;
    while ((r = g.Retry(z)) == 0 && ++guard < 10) {
    }
    EXPECT_EQ(r, 2);
    EXPECT_LT(guard, 10);
    EXPECT_EQ(g.Levels().size(), 3u - (c.replay ? 0 : 3 - size_t(c.level) - 1));
  }
}

}  // namespace
