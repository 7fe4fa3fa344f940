// One run of the comparison measured and compared: the Duz3 levels against the operation's own
// toolpath, the run report and parameter line, path measuring and offsetting, the loop counts of
// a level group and the engine's stopwatches.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "document/opcreate/debug_keywords.h"
#include "document/opcreate/debug_switches.h"
#include "document/operations.h"
#include "services/plugin_registries.h"
#include "toolpaths/contour/comparison_files.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/nckernel/timing.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/contour/comparison_test_support.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;
using namespace comparisontest;

namespace {

// Fixture for the parts of a comparison called directly, on an operation whose path the test
// writes itself. The keywords are global, so they are cleared before and after each test.
class ComparisonSupport : public SolidContourTest {
 protected:
  void SetUp() override {
    SolidContourTest::SetUp();
    GetContourDebugKeywords() = ContourDebugKeywords{};
  }
  void TearDown() override {
    GetContourDebugKeywords() = ContourDebugKeywords{};
    // A callback left behind would make later runs write their report to this test's path.
    qv_RemoveNamedCallback("MRK:Duz3 test filename");
    SolidContourTest::TearDown();
  }
  // Turns on one keyword without a marker file or a keyword in the part's name.
  static void Keyword(int32_t n) { GetContourDebugKeywords().keywords[n] = 1; }
};

// Keeps the order of the parts, which becomes the order of the toolpath.
std::vector<CFeature> Concat(std::initializer_list<std::vector<CFeature>> parts) {
  std::vector<CFeature> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(ComparisonSupport, LevelsAreComparedWithTheOperationsToolpath) {
  struct Case {
    const char* name;
    std::vector<CFeature> path;
    NC_LoopGroups groups;
    bool equal;
    // Loops measured on the operation's path, summed over the levels that were compared.
    int32_t baseLoops;
  };
  const auto sq = [](double s, double z) { return SquareFeatures(0, 0, s, z); };
  // Lengths first: a side of 9 gives 36 against 40, exactly 10% of the Duz3 length apart; a side
  // of 8.9 gives 35.6, which is 11%. Then Z: a path 1e-6 off its level is missed when there is a
  // single level, so its base count is 0, but found when a second level 1 away widens the
  // tolerance to 0.25. A path holds no net flag, so a net cannot differ from it.
  const std::vector<Case> cases = {
      {"the same loops", Concat({sq(10, -1), sq(10, -2)}), {Group(-1, 0, {sq(10, -1)}), Group(-2, 0, {sq(10, -2)})}, true, 2},
      {"a length exactly 10% apart is the same", Concat({sq(9, -1), sq(10, -2)}),
       {Group(-1, 0, {sq(10, -1)}), Group(-2, 0, {sq(10, -2)})}, true, 2},
      {"a length 11% apart differs", Concat({sq(8.9, -1), sq(10, -2)}),
       {Group(-1, 0, {sq(10, -1)}), Group(-2, 0, {sq(10, -2)})}, false, 2},
      {"another loop count differs", Concat({sq(10, -1), sq(10, -2)}),
       {Group(-1, 0, {sq(10, -1), SquareFeatures(20, 0, 5, -1)}), Group(-2, 0, {sq(10, -2)})}, false, 2},
      {"a net level alone is no difference against a measured path", Concat({sq(10, -1), sq(10, -2)}),
       {Group(-1, 1, {sq(10, -1)}), Group(-2, 1, {sq(10, -2)})}, true, 2},
      {"levels after the last with loops are neither compared nor counted", Concat({sq(10, -1), sq(10, -3)}),
       {Group(-1, 0, {sq(10, -1)}), Group(-2, 0, {}), Group(-3, 0, {})}, true, 1},
      {"with no loops anywhere every level is compared", sq(10, -2), {Group(-1, 0, {}), Group(-2, 0, {})}, false, 1},
      {"one level compares Z within 1e-8", sq(10, -1 + 1e-6), {Group(-1, 0, {sq(10, -1)})}, false, 0},
      {"two levels compare Z within a quarter of their distance", Concat({sq(10, -1 + 1e-6), sq(10, -2)}),
       {Group(-1, 0, {sq(10, -1)}), Group(-2, 0, {sq(10, -2)})}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t op = MakeOp(SolidInfo());
    WriteOpPath(op, c.path);
    // Started at -1, so that an expected 0 proves the value was written.
    int32_t bl = -1, bf = -1, dl = -1, df = -1, nets = -1;
    double blen = -1, dlen = -1;
    std::ostringstream log;
    EXPECT_EQ(AnalyseContourRun(3, c.groups, op, bl, bf, blen, dl, df, dlen, nets, nullptr, &log), c.equal);
    EXPECT_EQ(bl, c.baseLoops);
    // The log gets text exactly when the levels differ.
    EXPECT_EQ(log.str().empty(), c.equal);
    KillOp(op);
  }
}

TEST_F(ComparisonSupport, DumpWritesOneLinePerLevelAndTheLogTheDifference) {
  Keyword(ContourKeyword::kDump);
  const int16_t op = MakeOp(SolidInfo());
  WriteOpPath(op, Concat({SquareFeatures(0, 0, 10, -1), SquareFeatures(0, 0, 10, -2)}));
  const NC_LoopGroups groups = {Group(-1, 1, {SquareFeatures(0, 0, 10, -1)}),
                                  Group(-2, 0, {SquareFeatures(0, 0, 10, -2), SquareFeatures(20, 0, 5, -2)})};
  std::ostringstream result, log;
  // The expected text has five decimals because the streams are set up here, as the caller of the
  // analysis has to do.
  for (std::ostringstream* s : {&result, &log}) {
    s->setf(std::ios::fixed, std::ios::floatfield);
    s->precision(5);
  }
  int32_t bl = 0, bf = 0, dl = 0, df = 0, nets = 0;
  double blen = 0, dlen = 0;
  EXPECT_FALSE(AnalyseContourRun(2, groups, op, bl, bf, blen, dl, df, dlen, nets, &result, &log));
  // The first level is a net and still SAME, as the baseline is a measured path. The second has 40
  // + 20 = 60 against 40, and a second loop.
  EXPECT_EQ(result.str(),
            " DUZ3 RUN# 2 Z -1.00000 nloop 1 nfeat 4 len 40.00000  NET       SAME  \n"
            " DUZ3 RUN# 2 Z -2.00000 nloop 2 nfeat 8 len 60.00000  NO_NET    **DIFFERENT**  \n");
  // Level -1 agrees and so leaves no trace in the log, while the dump above lists both levels.
  EXPECT_EQ(log.str(),
            " DIFFERENCE AT RUN NUMBER 2  Z -2.00000\n\n"
            "       GEN_BASE   num_loops 1  num_features 4     length 40.00000\n"
            "       DUZ3       num_loops 2  num_features 8     length 60.00000\n\n");
  // Totals over both levels: 2 loops and 40 + 40 = 80 on the path, 3 loops and 40 + 60 = 100 from
  // Duz3. The differing level is counted like the other.
  EXPECT_EQ(bl, 2);
  EXPECT_EQ(bf, 8);
  EXPECT_DOUBLE_EQ(blen, 80);
  EXPECT_EQ(dl, 3);
  EXPECT_EQ(df, 12);
  EXPECT_DOUBLE_EQ(dlen, 100);
  EXPECT_EQ(nets, 1);
  // The dump lines read back as the stored records of that run.
  std::istringstream in(result.str());
  // Writer and reader have to keep one layout, since a stored dump can later serve as the
  // baseline.
  int32_t loops = 0, features = 0;
  double length = 0;
  bool net = false;
  ASSERT_TRUE(ReadDuz3ResultRecord(in, 2, -1, 0.25, loops, features, length, net));
  EXPECT_TRUE(net);
  EXPECT_EQ(features, 4);
}

TEST_F(ComparisonSupport, AStoredMasterIsTheBaselineWithDuz3) {
  ScratchWorld world;
  world.OpenPart("plate_duz3.ekvx");
  // Set by hand: the part's name contains the word, but the keywords are not loaded from it here.
  Keyword(ContourKeyword::kDuz3);
  { std::ofstream(world.dir() / "PLATE_DUZ3_MASTER.txt") << " DUZ3 RUN# 1 Z -1.0 nloop 1 nfeat 4 len 40.0  NET  SAME\n"; }
  const int16_t op = MakeOp(SolidInfo());  // no toolpath at all: the path is not measured
  int32_t bl = 0, bf = 0, dl = 0, df = 0, nets = 0;
  double blen = 0, dlen = 0;
  // The stored level is a net: the same loops without a net differ.
  EXPECT_FALSE(AnalyseContourRun(1, {Group(-1, 0, {SquareFeatures(0, 0, 10, -1)})}, op, bl, bf, blen, dl, df, dlen,
                                 nets, nullptr, nullptr));
  EXPECT_TRUE(AnalyseContourRun(1, {Group(-1, 1, {SquareFeatures(0, 0, 10, -1)})}, op, bl, bf, blen, dl, df, dlen,
                                nets, nullptr, nullptr));
  // The path is empty, so these 4 features can only come from the stored record.
  EXPECT_EQ(bf, 4);
}

TEST_F(ComparisonSupport, MeasuringCountsTheLoopsOfThePathAtZ) {
  const int16_t op = MakeOp(SolidInfo());
  // A line with this corner value is left out of the measurement, though it lies at the measured
  // Z.
  CFeature tangent = LineF({50, 0, -1}, {60, 0, -1});
  tangent.u.std_feat.corner = 2;
  // At -1 the two squares count, 8 lines and 40 + 20 = 60. The marked line would add 10, and the
  // ramp down to -2 does not lie at one Z; the last square is at -2.
  WriteOpPath(op, Concat({{Marker(NextShapeJmpStart)}, SquareFeatures(0, 0, 10, -1), {Marker(EndJump)},
                          SquareFeatures(20, 0, 5, -1), {tangent, LineF({20, 0, -1}, {20, 0, -2})},
                          SquareFeatures(0, 0, 10, -2)}));
  int32_t loops = 0, features = 0;
  double length = 0;
  MeasureOpPathAtZ(op, -1, 0.01, loops, features, length);
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(features, 8);
  EXPECT_DOUBLE_EQ(length, 60);
  // Operation 0 sets the results to zero, so the 2, 8 and 60 from the call above must not remain.
  MeasureOpPathAtZ(0, -1, 0.01, loops, features, length);
  EXPECT_EQ(loops + features, 0);
  EXPECT_EQ(length, 0);
  // The marked line is left out here as well: 8 lines of the squares plus the ramp.
  EXPECT_EQ(HighlightOpPathAtZ(op, -1, 0.01), 9);  // the ramp starts at -1 too
}

TEST_F(ComparisonSupport, TheRunReportGoesWhereTheTestCallbackSays) {
  ScratchWorld world;
  world.OpenPart("bracket.ekvx");
  const fs::path report = world.dir() / "report.txt";
  { std::ofstream(report) << "previous\n"; }
  const int16_t op = MakeOp(SolidInfo());
  const NC_LoopGroups groups = {Group(-1, 1, {SquareFeatures(0, 0, 10, -1)}),
                                  Group(-2, 0, {SquareFeatures(0, 0, 10, -2), SquareFeatures(20, 0, 5, -2)})};
  // Without the callback there is no file name: nothing is written and the previous report stays.
  EXPECT_FALSE(WriteContourRunReport(groups, 1.5, op));
  EXPECT_EQ(Text(report), "previous\n");

  // Static, because the lambda below has to become a plain function pointer and therefore cannot
  // capture.
  static std::string target;
  target = report.string();
  auto fill = [](const char* name, char* buffer) {
    EXPECT_STREQ(name, "MRK:Duz3 test filename");
    std::snprintf(buffer, kDuz3TestFilenameSize, "%s", target.c_str());
  };
  // The lambda is first converted to its own function pointer type, as a reinterpret_cast cannot
  // take the lambda itself.
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test filename",
                                reinterpret_cast<NamedCallbackProc>(+static_cast<void (*)(const char*, char*)>(fill))),
            0);
  ToolRadius() = 1.5;
  EXPECT_TRUE(WriteContourRunReport(groups, 1.5, op));
  EXPECT_EQ(Text(world.dir() / "report.txt.bak"), "previous\n");
  const std::vector<std::string> lines = Lines(report);
  const std::vector<std::string> expected = {
      "PART: BRACKET", "", "TOOL #3:", "    Type        = FLAT", "    Radius      = 1.5", "    Corner Rad  = 0", "",
      "OP INFO:", "    Z Top       = 0", "    Z Bottom    = -10", "    Z Step      = 1"};
  // Eleven head lines are compared as a block and six totals from the end; at least two lines
  // between them are not checked.
  ASSERT_GE(lines.size(), expected.size() + 8);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(expected.size())), expected);
  // Sums over both groups: 1 + 2 loops, 40 + 40 + 20 of length, 3 * 4 features. One of the two
  // groups is a net.
  EXPECT_EQ(lines[lines.size() - 6], "LOOPS:        3");
  EXPECT_EQ(lines[lines.size() - 5], "LENGTH:       100");
  EXPECT_EQ(lines[lines.size() - 4], "FEATURES:     12");
  EXPECT_EQ(lines[lines.size() - 3], "TIME (SECS):  1.5");
  EXPECT_EQ(lines[lines.size() - 2], "SLICES:       2");
  EXPECT_EQ(lines[lines.size() - 1], "NETS:         1");

  // Called twice to show that a line is appended each time. No header was written before, so the
  // file holds just these two lines.
  AppendContourRunParams(op);
  AppendContourRunParams(op);
  const std::vector<std::string> params = Lines(world.dir() / "bracket.prm");
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0].rfind("RADIUS 1.5 CORNER 0 TOL ", 0), 0u) << params[0];
  EXPECT_NE(params[0].find(" ZSTEP 1"), std::string::npos) << params[0];
}

TEST_F(ComparisonSupport, ANegativeOffsetRewritesTheShapesOfAValidToolpath) {
  InstallRegionEngineHooks();
  const int16_t op = MakeOp(SolidInfo());
  WriteOpPath(op, SquareFeatures(0, 0, 10, -1));
  // Both calls return 0, so the return value does not tell whether the path was rewritten. With
  // status 1 the four lines stay; with status 2 the shape is offset and gets new markers around
  // it.
  SetOpStatus(op, 1);
  EXPECT_EQ(OffsetOpPathShapes(op, -1), 0);
  EXPECT_EQ(Tokens(OpPath(op)).size(), 4u);  // not a valid toolpath: left alone
  SetOpStatus(op, 2);
  EXPECT_EQ(OffsetOpPathShapes(op, -1), 0);
  const std::vector<CFeature> path = OpPath(op);
  const std::vector<int32_t> codes = Codes(path);
  EXPECT_EQ(codes, (std::vector<int32_t>{EndEntryCT, NextShapeJmpStart, EndJump, RetractJmpStart, EndJump}));
  // One pair of limits serves x and y, because the square spans 0 to 10 in both.
  double lo = 1e9, hi = -1e9;
  for (const CFeature& f : path)
    if (f.type == kFeatLine) {
      lo = std::min({lo, f.start().x, f.start().y});
      hi = std::max({hi, f.start().x, f.start().y});
    }
  // One unit away from the square on every side.
  EXPECT_NEAR(std::fabs(lo), 1, 1e-6);
  // Either side is accepted: outside, -1 to 11 gives 12; inside, 1 to 9 gives 8.
  EXPECT_NEAR(hi - lo, 10 + 2 * (lo < 0 ? 1 : -1), 1e-6);
  // The region hooks are shared by the whole process and the fixture does not clear them, so the
  // test does.
  RegionEngineHooks::Get().offsetRegion = nullptr;
  RegionEngineHooks::Get().cleanLoopPath = nullptr;
}

// The middle loop is flagged as removed; counted in, it would give 8 features and length 60. The
// empty loop is still live but adds nothing to either sum.
TEST(ComparisonGroups, RemovedLoopsAreLeftOutOfTheCounts) {
  const auto g = Group(0, 0, {SquareFeatures(0, 0, 10, 0), SquareFeatures(0, 0, 5, 0), {}}, {false, true, false});
  EXPECT_EQ(NC_LGroup_LiveCount(g.get()), 2);  // the last one live, without features
  EXPECT_EQ(NC_LGroup_FeatureCount(g.get()), 4);
  EXPECT_DOUBLE_EQ(NC_LGroup_Length(g.get()), 40);
  const NC_LoopGroup fresh;
  const double z = fresh.z;
  EXPECT_EQ(z, -9999999.0);
}

TEST(EngineStopwatches, TheyCountOnlyInDebugModeAndReportTheirTable) {
  DebugSwitches& sw = GetDebugSwitches();
  // The switch is global, so its value is put back once the counting is done.
  const uint8_t saved = sw.found;
  ResetProfileCounters();
  sw.found = 0;
  StartProfileCounter(3);
  StopProfileCounter(3);
  EXPECT_EQ(int32_t{ProfileCounter(3)->count}, 0);
  sw.found = 1;
  StartProfileCounter(3);
  StartProfileCounter(3);
  StopProfileCounter(3);
  // Two starts and one stop give 2: the count goes up at the start, not at the stop.
  EXPECT_EQ(int32_t{ProfileCounter(3)->count}, 2);
  { NC_ScopedTimer t(36); }
  EXPECT_EQ(int32_t{ProfileCounter(36)->count}, 1);
  sw.found = saved;

  ProfileCounter(3)->totalTicks = 0;  // the times of so short a stage are not the point here
  ProfileCounter(36)->totalTicks = 0;
  ProfileCounter(5)->percent = 7;  // a total below a millisecond leaves the percents alone
  std::ostringstream out;
  WriteProfileReport(&out);
  const double percent = ProfileCounter(5)->percent;
  EXPECT_EQ(percent, 7);
  const std::string text = out.str();
  // Starting from position 0, this pins the title and the first row with its spacing.
  EXPECT_EQ(text.rfind("\n      ORIGIN                 TIME      PERCENT            COUNT \n"
                       "     --------               ------    ---------          -------\n\n"
                       "     DUZ3 TOTAL TIME            0           0                   0\n\n",
                       0),
            0u)
      << text;
  EXPECT_EQ(CountOf(text, "     ORDER PATH   "), 1);
  EXPECT_EQ(CountOf(text, "     OrderPath   "), 1);
  EXPECT_EQ(CountOf(text, "     OP_CLEAN UP   "), 1);
  // Counter 36, which the scoped timer started once; its time is 0 because the ticks were cleared
  // above.
  EXPECT_EQ(CountOf(text, "     SafetyNet                  0           0                   1\n"), 1);
  // The head has four line breaks: one before the title, one after it, and two after the dashes.
  EXPECT_EQ(CountOf(text, "\n"), 4 + 52 + 14);  // head, 52 rows, an empty line after each of 14 groups
  // Leaves the shared counters at zero for the tests that follow.
  ResetProfileCounters();
  EXPECT_EQ(GetProfileSeconds(36), 0);
  EXPECT_EQ(int32_t{ProfileCounter(36)->count}, 0);
}

}  // namespace
