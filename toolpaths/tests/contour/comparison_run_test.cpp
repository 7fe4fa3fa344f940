// The contour engine comparison run end to end, with the debug marker in a scratch program
// folder, a Duz3 driver stub that hands back the level groups a test gives it and a face-section
// stub that returns the regions a test gives it: the run matrix with the test callbacks, one
// compared run, and the re-check of a run a result file marks as different.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "document/opcreate/debug_keywords.h"
#include "document/opcreate/proc_geo_sources.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/os.h"
#include "services/plugin_registries.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/contour/solid_route.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/contour/comparison_test_support.h"
#include "toolpaths/tests/contour/solid_contour_support.h"

using namespace solidtest;
using namespace comparisontest;

namespace {

// The stubs' answers: the Duz3 driver's level groups (its loops also become the part regions of
// set 0), and the face sections' islands at every level.
struct Stubs {
  // Assigned to the caller's groups on each StubDuz3 call, so one set-up answers all 48
  // computations of the matrix.
  NC_LoopGroups groups;
  // One level record per entry, in this order. Each level gets the same islands, so a difference
  // between the engines has to come from groups.
  std::vector<double> gen2Levels;
  std::vector<std::vector<CFeature>> gen2Islands;  // at z 0, moved to each level
  // Counted on entry to the stubs, which shows the engine that was chosen and whether a run was
  // computed once or twice.
  int duz3Calls = 0, gen2Calls = 0;
};
// Global because StubDuz3 and StubGen2 are plain functions that get no pointer to the test. SetUp
// starts it empty, and the tests that loop over cases empty it again for each case.
Stubs gStubs;

// Hands back the same levels in three forms: the groups themselves, their Z values in levels, and
// regions in set 0 if the caller has one. They come from one list, so they cannot disagree.
int16_t StubDuz3(int16_t, ContourRegionSets& sets, std::vector<double>& levels, std::vector<bool>&,
                 NC_LoopGroups& groups, bool) {
  ++gStubs.duz3Calls;
  groups = gStubs.groups;
  for (const auto& g : gStubs.groups) {
    const double z = g->z;
    levels.push_back(z);
    std::vector<std::vector<CFeature>> loops;
    for (int32_t i = 0; i < g->count; ++i) loops.push_back(FeaturesOfLoop(g->loops[i]));
    // A group without loops has already added its Z to levels but gets no region; a null set 0 is
    // skipped.
    if (sets[0] && !loops.empty()) AddRegion(sets[0], z, loops);
  }
  return 0;
}

// The levels come from gen2Levels and not from the groups, which lets a test make the two engines
// disagree at a chosen Z.
int16_t StubGen2(int16_t, LevelRecordList& records, int32_t, ContourRegionSets& sets, bool, bool) {
  ++gStubs.gen2Calls;
  for (double z : gStubs.gen2Levels) {
    LevelRecord r{z, 0};
    // Inserting at count() appends, so the records keep the order of gen2Levels.
    records.Insert(records.count(), 1, &r);
    std::vector<std::vector<CFeature>> at;
    for (const auto& s : gStubs.gen2Islands) at.push_back(AtZ(s, z));
    if (sets[0] && !at.empty()) AddRegion(sets[0], z, at);
  }
  return 0;
}

// Needed for the _DoAll.txt table, which is named after the part in capitals, while the .prm file
// keeps the part's own spelling.
std::string Upper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
  // the cast.
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The tool as the run changes it.
int32_t gKind = 1;
// The hooks set in SetUp read and write this and gKind whatever tool number they are given, so a
// run sees the tool it set last. The radius lives in ToolRadius().
double gCorner = 0;

int gInitCalls = 0;
// Expected once for a whole matrix, not once per run: gInitCalls stays 1 over 24 runs.
void TestInit(const char* name) {
  EXPECT_STREQ(name, "MRK:Duz3 test init");
  ++gInitCalls;
}
// Must be set before the run starts, as TestFilename copies it out when the run asks for the
// report's name. It lies in the scratch folder, so each test or case sets its own.
std::string gReportPath;
void TestFilename(const char*, char* buffer) { std::snprintf(buffer, kDuz3TestFilenameSize, "%s", gReportPath.c_str()); }

// Fixture in which both engines are stubs and the tool is a few globals. A test decides what each
// engine finds, runs the real contour generator, and then looks at the files, the operations and
// the tool that are left.
class ComparisonRun : public SolidEngineTest {
 protected:
  // The base set-up goes first, so that the stubs and tool functions installed here are the last
  // ones written.
  void SetUp() override {
    SolidEngineTest::SetUp();
    gStubs = Stubs{};
    gKind = 1;
    gCorner = 0;
    gInitCalls = 0;
    GetContourEngineHooks().runDuz3 = StubDuz3;
    GetContourEngineHooks().faceSectionLevels = StubGen2;
    // Works on a copy of the current hooks and replaces just the tool functions; the other
    // services stay as they were.
    OpServiceHooks tools = GetOpServiceHooks();
    tools.getToolKind = [](int32_t) { return gKind; };
    tools.getMTlCornerRad = [](int32_t) { return gCorner; };
    tools.setMTlType = [](int32_t, int32_t kind) { gKind = kind; };
    tools.setMTlRad = [](int32_t, double r) { ToolRadius() = r; };
    tools.setMTlCornerRad = [](int32_t, double c) { gCorner = c; };
    SetOpServiceHooks(tools);
    // The tests check the exact number of boxes in the log, so boxes from an earlier test must not
    // be in it.
    OSKClearMessageBoxLog();
  }
  // Undoes what a test may have changed for the whole process: the silent mode (some tests turn it
  // off), the named callbacks and the keywords. Left in place, they would steer the next test's
  // runs.
  void TearDown() override {
    qvi_SetSilent(1);
    qv_RemoveNamedCallback("MRK:Duz3 test init");
    qv_RemoveNamedCallback("MRK:Duz3 test filename");
    GetContourDebugKeywords() = ContourDebugKeywords{};
    SolidEngineTest::TearDown();
  }

  // The part opened at name in a world with the debug marker, the keywords read from its path,
  // and the contour generator run for process 1.
  std::vector<int16_t> Run(ScratchWorld& world, const std::string& name) {
    { std::ofstream(world.dir() / kContourDebugFile); }
    // The order matters. The marker file is already written and closed, the part has to be open
    // before its path can be read for keywords, and the keywords have to be loaded before the
    // process is generated. The check on active reports a test that would otherwise run without
    // debug mode.
    world.OpenPart(name);
    LoadContourDebugKeywords();
    EXPECT_EQ(GetContourDebugKeywords().active, 1);
    MakeProcess(1, SolidInfo());
    // Receives the operations that remain: empty after a compared run, one entry after a plain
    // run.
    std::vector<int16_t> slots;
    CreateContourOpsForProcess(1, false, false, slots, nullptr);
    return slots;
  }
};

// Three levels with one square each; the Duz3 driver finds a second loop at the middle one.
void ThreeLevelsOneExtraLoop() {
  // Each 10-unit square has 4 lines and length 40. The extra 4-unit square at -2 makes that level
  // 2 loops, 8 features and length 40 + 16 = 56, against 1, 4 and 40 from the face sections. The
  // Duz3 totals are 4 loops and 16 features over 3 slices, numbers the tests below look for.
  gStubs.gen2Levels = {-1, -2, -3};
  gStubs.gen2Islands = {SquareFeatures(0, 0, 10, 0)};
  gStubs.groups = {Group(-1, 0, {SquareFeatures(0, 0, 10, -1)}),
                   Group(-2, 0, {SquareFeatures(0, 0, 10, -2), SquareFeatures(30, 0, 4, -2)}),
                   Group(-3, 0, {SquareFeatures(0, 0, 10, -3)})};
}

// The keywords are part of the file name given to Run, so renaming the part changes what is run.
TEST_F(ComparisonRun, TheMatrixRunsEveryKindSizeStepAndToleranceWithTheTestCallbacks) {
  ScratchWorld world;
  const fs::path reports = world.ReportFolder();
  gReportPath = (world.dir() / "run_report.txt").string();
  // Both callbacks have to be registered before Run, because the run looks for them while it
  // works.
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test init", reinterpret_cast<NamedCallbackProc>(TestInit)), 0);
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test filename", reinterpret_cast<NamedCallbackProc>(TestFilename)), 0);
  ThreeLevelsOneExtraLoop();
  // Set before the run because the full-size bull tool takes its corner radius from here; SetUp
  // leaves it at 0.
  gCorner = 0.25;
  const std::vector<int16_t> slots = Run(world, "Plate_COMPAREALL_TOOL2_PARAM.ekvx");

  // 2 tolerances x 2 Z steps x 2 sizes x 3 kinds, each computed twice (the test init chooses the
  // Duz3 engine for both computations).
  EXPECT_EQ(gInitCalls, 1);
  EXPECT_EQ(gStubs.duz3Calls, 48);
  EXPECT_EQ(gStubs.gen2Calls, 0);
  EXPECT_TRUE(slots.empty());  // a compared run's operation is deleted at the end
  EXPECT_TRUE(ExistingOps().empty());

  const std::vector<std::string> params = Lines(world.dir() / "Plate_COMPAREALL_TOOL2_PARAM.prm");
  // Three header lines and one line per run; the index below relies on exactly this count.
  ASSERT_EQ(params.size(), 3u + 24u);
  EXPECT_EQ(params[0].rfind("OPERATION ", 0), 0u);
  EXPECT_EQ(params[1], "OLD ZRECALC OFF");
  EXPECT_EQ(params[2], "TESTS:");
  // Kinds, sizes, Z steps and tolerances nest in that order, the tolerance innermost. The sizes
  // start at a tenth of the tool's radius (1).
  const double radii[2] = {0.1, 1.0};
  // The cut goes from 0 down to -10 and is split into 24 or 49 slices: 10 / 24 = 0.41667 and 10 /
  // 49 = 0.20408.
  const double zsteps[2] = {10.0 / 24, 10.0 / 49};
  for (int k = 0; k < 3; ++k)
    for (int s = 0; s < 2; ++s)
      for (int j = 0; j < 2; ++j)
        for (int t = 0; t < 2; ++t) {
          // Turns the four loop counters into a line number after the header. For k = 2, s = 1, j
          // = 0, t = 1 it is 3 + ((2 * 2 + 1) * 2 + 0) * 2 + 1 = 24; the largest is 26, the last
          // of the 27 lines.
          const size_t i = 3 + size_t(((k * 2 + s) * 2 + j) * 2 + t);
          SCOPED_TRACE(params[i]);
          std::istringstream line(params[i]);
          std::string w[4];
          double radius = 0, corner = 0, tol = 0, zstep = 0;
          // Labels and numbers alternate on the line, so the four labels can be joined and checked
          // in one go.
          line >> w[0] >> radius >> w[1] >> corner >> w[2] >> tol >> w[3] >> zstep;
          EXPECT_EQ(w[0] + w[1] + w[2] + w[3], "RADIUSCORNERTOLZSTEP");
          EXPECT_NEAR(radius, radii[s], 1e-9);
          // The first kind has a corner equal to its radius, as a ball does, the second has none,
          // and the third is the bull: 0.01 at the small size, the tool's own 0.25 at full size.
          const double expectedCorner = k == 0 ? radii[s] : k == 1 ? 0.0 : (s == 0 ? 0.01 : 0.25);
          EXPECT_NEAR(corner, expectedCorner, 1e-9);
          // Just the first tolerance of each pair is pinned; the second may be any value.
          if (t == 0) {
            EXPECT_NEAR(tol, 0.0001, 1e-12);
          }
          // 10 / 24 has no finite decimal form, so its text is compared more loosely than the
          // radii are.
          EXPECT_NEAR(zstep, zsteps[j], 1e-5);
        }

  // The last run's report, the one before it kept.
  const std::vector<std::string> report = Lines(world.dir() / "run_report.txt");
  // Eleven lines of head and six of totals are the least a report can have. The totals are
  // addressed from the end, so that the number of lines between them and the head does not matter.
  ASSERT_GE(report.size(), 17u);
  EXPECT_EQ(report[0], "PART: PLATE_COMPAREALL_TOOL2_PARAM");
  EXPECT_EQ(report[3], "    Type        = BULL");
  // The bull at full size is the last combination of the matrix, so its tool is the one still in
  // the report.
  EXPECT_EQ(report[4], "    Radius      = 1");
  EXPECT_EQ(report[5], "    Corner Rad  = 0.25");
  EXPECT_EQ(report[report.size() - 6], "LOOPS:        4");
  EXPECT_EQ(report[report.size() - 2], "SLICES:       3");
  EXPECT_TRUE(fs::exists(world.dir() / "run_report.txt.bak"));

  // Without assembly and analysis the result and log files hold their headers and the summary.
  for (const char* file : {"PLATE_COMPAREALL_TOOL2_PARAM_GEN2.txt", "PLATE_COMPAREALL_TOOL2_PARAM_LOG.txt"}) {
    SCOPED_TRACE(file);
    const std::string text = Text(reports / file);
    // rfind with position 0 can match at the very start only, so this asks that the file begins
    // with the header.
    EXPECT_EQ(text.rfind("\n" + std::string(84, '*') + "\n\n\n PART NAME: PLATE_COMPAREALL_TOOL2_PARAM    ", 0), 0u);
    EXPECT_EQ(CountOf(text, "***************** SUMMARY ******************** "), 1);
    EXPECT_EQ(CountOf(text, " TOTAL RUNS 24 DIFFERENT 0"), 1);
    EXPECT_EQ(CountOf(text, " DUZ3 RUN# "), 0);
    EXPECT_EQ(CountOf(text, "DIFFERENCE"), 0);
    EXPECT_EQ(CountOf(text, " NUMBER OF TOOL SIZES 2\n NUMBER OF STEP SIZES 2\n NUMBER OF TOLERANCES 2\n"), 1);
    // The table lists diameters: twice the radius of 0.1, followed by the bull's corner at that
    // size.
    EXPECT_EQ(CountOf(text, "                        0.20000                0.01000\n"), 1);  // the first size
    EXPECT_EQ(CountOf(text, "                        49                   0.20408\n"), 1);
  }
}

// The radius, corner radius, tolerance and Z step of every parameter line.
struct ParamLine {
  // In the order of the numbers on the line, which ParamLines relies on when it reads them.
  double radius, corner, tol, zstep;
};
std::vector<ParamLine> ParamLines(const fs::path& file) {
  std::vector<ParamLine> out;
  for (const std::string& l : Lines(file)) {
    // Skips the header lines, so files with and without a header can be read.
    if (l.rfind("RADIUS ", 0) != 0) continue;
    std::istringstream in(l);
    std::string w;
    // Starts at zero, so a line that ends early leaves the remaining numbers at 0 and not
    // undefined.
    ParamLine p{};
    in >> w >> p.radius >> w >> p.corner >> w >> p.tol >> w >> p.zstep;
    out.push_back(p);
  }
  return out;
}

// Each case differs from the first in its units or keywords, with the same 2-unit tool, so a
// change in the number of runs or the radii comes from that alone.
TEST_F(ComparisonRun, TheMatrixFollowsItsKeywordsAndStartsAtATenthOfTheToolInBothUnits) {
  struct Case {
    const char* name;
    const char* part;
    bool metric;
    int runs;
    // The first kind covers sizes times Z steps times tolerances: 2 * 2 * 2 = 8 lines, 4 with a
    // single size, and 4 with a single Z step. Three kinds make 24 or 12 runs.
    std::vector<double> radii;  // of the first kind, in order
    // Given in part units: 0.0001 inch is 0.0001 * 25.4 = 0.00254 mm.
    double firstTol;
    bool doAll;
  };
  const Case cases[] = {
      {"an inch part", "a_COMPAREALL_PARAM.ekvx", false, 24, {0.2, 0.2, 0.2, 0.2, 2, 2, 2, 2}, 0.0001, false},
      {"a metric part also starts at a tenth", "b_COMPAREALL_PARAM.ekvx", true, 24, {0.2, 0.2, 0.2, 0.2, 2, 2, 2, 2},
       0.00254, false},
      {"TOOL0 is ignored", "c_COMPAREALL_TOOL0_PARAM.ekvx", false, 24, {0.2, 0.2, 0.2, 0.2, 2, 2, 2, 2}, 0.0001, false},
      {"TOOL1 runs the tool's own size", "d_COMPAREALL_TOOL1_PARAM.ekvx", false, 12, {2, 2, 2, 2}, 0.0001, false},
      {"COMPAREALL directly followed by DOALL: one Z step, from 0.01 inch", "e_COMPAREALLDOALL_PARAM.ekvx", false, 12,
       {0.01, 0.01, 2, 2}, 0.0001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchWorld world;
    world.ReportFolder();
    // The counts are checked per case, and the previous run has left its last size and kind in the
    // tool, so stubs and tool start afresh here.
    gStubs = Stubs{};
    ThreeLevelsOneExtraLoop();
    ToolRadius() = 2;
    gKind = 1;
    gCorner = 0;
    SetPartUnits(!c.metric);
    ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test init", reinterpret_cast<NamedCallbackProc>(TestInit)), 0);
    gReportPath = (world.dir() / "report.txt").string();
    ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test filename", reinterpret_cast<NamedCallbackProc>(TestFilename)), 0);
    const std::string part = c.part;
    Run(world, part);
    // Back to inches before the first ASSERT below, which could leave the test with metric units
    // still set.
    SetPartUnits(true);
    // Cuts the five characters of ".ekvx".
    const std::vector<ParamLine> lines = ParamLines(world.dir() / (part.substr(0, part.size() - 5) + ".prm"));
    ASSERT_EQ(lines.size(), size_t(c.runs));
    for (size_t i = 0; i < c.radii.size(); ++i) EXPECT_NEAR(lines[i].radius, c.radii[i], 1e-9) << i;
    EXPECT_NEAR(lines[0].tol, c.firstTol, 1e-12);
    if (c.doAll) {
      // Each run slices from a top raised by (run - 1) / runs of the initial Z step (1), with the
      // same ten slices.
      EXPECT_EQ(gStubs.duz3Calls, c.runs);
      // The cut is 10 deep and i is the run number less one: the first run has a step of 10 / 10 =
      // 1, the twelfth (10 + 11 / 12) / 10 = 1.09167.
      for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i].zstep, (10 + double(i) / c.runs) / 10, 1e-5) << i;
      const std::string table = Text(world.dir() / (Upper(part.substr(0, part.size() - 5)) + "_DoAll.txt"));
      EXPECT_EQ(CountOf(table, "    ToolType "), c.runs) << table;
      EXPECT_EQ(CountOf(table, " SUMMARY:    PART NAME: "), 1);
      EXPECT_EQ(CountOf(table, "  Number of Runs         12\n"), 1) << table;
    } else {
      // Outside DOALL each run is computed twice, both times by the Duz3 stub, because the test
      // init callback is registered.
      EXPECT_EQ(gStubs.duz3Calls, 2 * c.runs);
      EXPECT_NEAR(lines[0].zstep, 10.0 / 24, 1e-5);
    }
    // Removed inside the loop, since the next case registers both names again and expects that to
    // succeed.
    qv_RemoveNamedCallback("MRK:Duz3 test init");
    qv_RemoveNamedCallback("MRK:Duz3 test filename");
  }
}

// The name has a timing keyword but none that asks for a comparison, so the operation is ordinary
// output and has to survive with its toolpath.
TEST_F(ComparisonRun, APlainRunKeepsItsFinishedOperationAndASilentOneEndsAfterItsFirstPass) {
  ScratchWorld world;
  const fs::path reports = world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  const std::vector<int16_t> slots = Run(world, "plain_TIME.ekvx");
  EXPECT_EQ(gStubs.gen2Calls, 1);  // the record does not choose the Duz3 engine
  ASSERT_EQ(slots.size(), 1u);
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_FALSE(OpPath(ops[0]).empty());
  // Silent: the run ends at the question after its first pass, before any summary or timing.
  const std::string result = Text(reports / "PLAIN_TIME_GEN2.txt");
  EXPECT_EQ(CountOf(result, " PART NAME: PLAIN_TIME"), 1);
  EXPECT_EQ(CountOf(result, "SUMMARY"), 0);
  EXPECT_FALSE(fs::exists(world.dir() / "time_PLAIN_TIME.txt"));
}

TEST_F(ComparisonRun, TheTimingFileHoldsTheRunAndTheEngineTable) {
  ScratchWorld world;
  world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  Run(world, "timed_COMPARE_TIME.ekvx");
  const std::string timing = Text(world.dir() / "time_TIMED_COMPARE_TIME.txt");
  EXPECT_EQ(timing.rfind("\n" + std::string(84, '*') + "\n\n\n PART NAME: TIMED_COMPARE_TIME    ", 0), 0u) << timing;
  EXPECT_EQ(CountOf(timing, " ToolType   FLAT Diameter   2.00000 Corner Rad 0.00000 Z Top\t   0.00000"), 1) << timing;
  // The Duz3 totals over the three levels: 1 + 2 + 1 loops of 4 lines each.
  EXPECT_EQ(CountOf(timing, " number loops    4\n number features 16\n"), 1) << timing;
  EXPECT_EQ(CountOf(timing, "     DUZ3 TOTAL TIME   "), 1);
  EXPECT_EQ(CountOf(timing, "     SafetyNet         "), 1);
}

TEST_F(ComparisonRun, WithDuz3OnlyTheDuz3RunIsComputedAndComparedWithTheMasterFile) {
  ScratchWorld world;
  const fs::path reports = world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  {
    // Agrees with the stub at -1 and -2. At -3 the loops, features and length agree too, but the
    // record says NET where the stub's group has none, and that alone must mark the level as
    // different. The inner block closes the file before the run reads it.
    std::ofstream master(world.dir() / "X_COMPARE_DUZ3_DUMP_MASTER.txt");
    master << " DUZ3 RUN# 1 Z -1.00000 nloop 1 nfeat 4 len 40.00000  NO_NET    SAME  \n"
           << " DUZ3 RUN# 1 Z -2.00000 nloop 2 nfeat 8 len 56.00000  NO_NET    SAME  \n"
           << " DUZ3 RUN# 1 Z -3.00000 nloop 1 nfeat 4 len 40.00000  NET    SAME  \n";
  }
  Run(world, "x_COMPARE_DUZ3_DUMP.ekvx");
  // The stored records take the place of the second engine, so one computation is enough.
  EXPECT_EQ(gStubs.duz3Calls, 1);
  EXPECT_EQ(gStubs.gen2Calls, 0);
  const std::string result = Text(reports / "X_COMPARE_DUZ3_DUMP_DUZ3.txt");
  EXPECT_EQ(CountOf(result, "  SAME  \n"), 2) << result;
  EXPECT_EQ(CountOf(result, " DUZ3 RUN# 1 Z -3.00000 nloop 1 nfeat 4 len 40.00000  NO_NET    **DIFFERENT**  \n"), 1)
      << result;
  EXPECT_EQ(CountOf(result, "  comparing DUZ3 to DUZ3 file "), 1);
  EXPECT_EQ(CountOf(result, " TOTAL RUNS 1 DIFFERENT 1"), 1);
}

TEST_F(ComparisonRun, ADepthBelowHalfTheZStepStillGivesOneSlice) {
  ScratchWorld world;
  world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test init", reinterpret_cast<NamedCallbackProc>(TestInit)), 0);
  gReportPath = (world.dir() / "report.txt").string();
  ASSERT_EQ(qv_AddNamedCallback("MRK:Duz3 test filename", reinterpret_cast<NamedCallbackProc>(TestFilename)), 0);
  { std::ofstream(world.dir() / kContourDebugFile); }
  world.OpenPart("shallow_ZRECALC_PARAM.ekvx");
  LoadContourDebugKeywords();
  // Run's steps are written out here because Run always uses the default depth of 10. A depth of
  // 0.4 with a step of 1 would round to 0 slices; held at one slice, the step becomes the depth
  // itself, 0.4.
  trOpInfo info = SolidInfo();
  info.set(OC::kZBottom, -0.4);  // the cut depth is 1
  MakeProcess(1, info);
  std::vector<int16_t> slots;
  CreateContourOpsForProcess(1, false, false, slots, nullptr);
  const std::vector<ParamLine> lines = ParamLines(world.dir() / "shallow_ZRECALC_PARAM.prm");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].zstep, 0.4, 1e-9);
}

TEST_F(ComparisonRun, CancellingTheNumberOfRunsEndsBeforeAnyRun) {
  ScratchWorld world;
  const fs::path reports = world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  // A question is put to the user only when silent mode is off, and its answer has to be queued
  // before the run asks. TearDown turns silent mode on again.
  qvi_SetSilent(0);
  OSKQueueMessageBoxAnswer(kIDCANCEL);
  const std::vector<int16_t> slots = Run(world, "plate_COMPAREALL.ekvx");
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(" NUMBER OF RUNS   24  "), std::string::npos);
  EXPECT_EQ(gStubs.duz3Calls, 0);
  EXPECT_TRUE(slots.empty());
  EXPECT_TRUE(ExistingOps().empty());
  const std::string result = Text(reports / "PLATE_COMPAREALL_GEN2.txt");
  // The header is written before the question, so a cancelled run leaves a result file with a
  // header and no summary.
  EXPECT_EQ(CountOf(result, " PART NAME: PLATE_COMPAREALL"), 1);
  EXPECT_EQ(CountOf(result, "SUMMARY"), 0);
}

TEST_F(ComparisonRun, AComparedRunWritesItsLevelsItsBlockAndItsDifference) {
  ScratchWorld world;
  const fs::path reports = world.ReportFolder();
  ThreeLevelsOneExtraLoop();
  const std::vector<int16_t> slots = Run(world, "bracket_COMPARE_DUMP_REPORT.ekvx");
  // Without the test init callback each engine computes the run once, and the two results are
  // compared.
  EXPECT_EQ(gStubs.duz3Calls, 1);
  EXPECT_EQ(gStubs.gen2Calls, 1);
  EXPECT_TRUE(ExistingOps().empty());

  const std::string result = Text(reports / "BRACKET_COMPARE_DUMP_REPORT_GEN2.txt");
  EXPECT_EQ(CountOf(result, " DUZ3 RUN# 1 Z "), 3) << result;
  EXPECT_EQ(CountOf(result, " DUZ3 RUN# 1 Z -1.00000 nloop 1 nfeat 4 len 40.00000  NO_NET    SAME  \n"), 1) << result;
  EXPECT_EQ(CountOf(result, " DUZ3 RUN# 1 Z -2.00000 nloop 2 nfeat 8 len 56.00000  NO_NET    **DIFFERENT**  \n"), 1)
      << result;
  const std::string block = " ToolType   FLAT Diameter   2.00000 Corner Rad 0.00000 Z Top\t    0.00000 Z Bottom   -10.00000";
  EXPECT_EQ(CountOf(result, block), 1) << result;
  EXPECT_EQ(CountOf(result, " TOTAL RUNS 1 DIFFERENT 1"), 1);

  const std::string log = Text(reports / "BRACKET_COMPARE_DUMP_REPORT_LOG.txt");
  EXPECT_EQ(CountOf(log, " DIFFERENCE AT RUN NUMBER 1  Z -2.00000\n\n"), 1) << log;
  EXPECT_EQ(CountOf(log, "       GEN_BASE   num_loops 1"), 1) << log;
  EXPECT_EQ(CountOf(log, "       DUZ3       num_loops 2  num_features 8     length 56.00000\n"), 1) << log;
  EXPECT_EQ(CountOf(log, block), 1) << log;
  EXPECT_EQ(CountOf(log, " TOTAL RUNS 1 DIFFERENT 1"), 1);

  // A second run appends to the log and starts the result file again.
  gStubs.duz3Calls = 0;
  // Generates the same process again without Run, which would open the part and make the process
  // anew. The count was set back to 0, so 1 means this pass alone.
  std::vector<int16_t> again;
  CreateContourOpsForProcess(1, false, false, again, nullptr);
  EXPECT_EQ(gStubs.duz3Calls, 1);
  EXPECT_EQ(CountOf(Text(reports / "BRACKET_COMPARE_DUMP_REPORT_GEN2.txt"), " PART NAME: "), 1);
  EXPECT_EQ(CountOf(Text(reports / "BRACKET_COMPARE_DUMP_REPORT_LOG.txt"), " PART NAME: "), 2);
}

// The input file plays the result of an earlier comparison: level records, one of them marked,
// then the block with the run's tool and steps. The re-check takes the tool from that block,
// computes both engines again and asks whether to save the parameters.
TEST_F(ComparisonRun, TheRecheckComputesTheDifferentRunsAgainAndKeepsThoseThatStillDiffer) {
  struct Case {
    const char* name;
    const char* kind;
    bool silent;
    int32_t expectedKind;
    double expectedCorner;
    bool blockWritten;
  };
  const Case cases[] = {
      {"a bull block asked and saved", "BULL", false, 1, 0.2, true},
      {"a flat block loses its corner; silent runs save nothing", "FLAT", true, 1, 0.0, false},
      {"a ball block", "BALL", false, 2, 0.2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchWorld world;
    gStubs = Stubs{};
    ThreeLevelsOneExtraLoop();
    gStubs.groups.resize(2);  // the Duz3 levels stop at -2
    // The ball case, or any later one, would otherwise start from the kind the case before it left
    // behind.
    gKind = 1;
    qvi_SetSilent(c.silent ? 1 : 0);
    OSKClearMessageBoxLog();
    OSKQueueMessageBoxAnswer(kIDOK);
    {
      std::ofstream in(world.dir() / "COMPAREAUTO_GEN2_GEN2.txt");
      in << " DUZ3 RUN# 1 Z -1.00000 nloop 1 nfeat 4 len 40.00000  NO_NET    SAME  \n"
         << " DUZ3 RUN# 1 Z -2.00000 nloop 2 nfeat 8 len 56.00000  NO_NET    **DIFFERENT**  \n"
         << " ToolType   " << c.kind
         << " Diameter   1.60000 Corner Rad 0.20000 Z Top\t    0.00000 Z Bottom   -3.00000 Z Step     0.50000"
            " Tolerance  0.00100\n\n **************************************************************** \n\n\n";
    }
    const std::vector<int16_t> slots = Run(world, "compareauto_GEN2.ekvx");
    EXPECT_EQ(gStubs.duz3Calls, 1);
    EXPECT_EQ(gStubs.gen2Calls, 1);
    // Bull and flat are both kind 1 and differ in the corner radius alone, so a flat block's 0.2
    // has to be dropped or the tool would count as a bull.
    EXPECT_EQ(gKind, c.expectedKind);
    // The block gives a diameter: 1.6 / 2 = 0.8.
    EXPECT_DOUBLE_EQ(ToolRadius(), 0.8);
    EXPECT_DOUBLE_EQ(gCorner, c.expectedCorner);
    // The run operation stays, with the block's Z step and tolerance.
    const std::vector<int16_t> ops = ExistingOps();
    ASSERT_EQ(ops.size(), 1u);
    trOpInfo info;
    GetOpInfo(&info, ops[0]);
    EXPECT_DOUBLE_EQ(info.get(OC::kCutDepth), 0.5);
    EXPECT_DOUBLE_EQ(GetOpInfoTolerance(info), 0.001);

    const std::string bad = Text(world.dir() / "COMPAREAUTO_GEN2_BAD.txt");
    EXPECT_EQ(bad.rfind("\n\n PART NAME COMPAREAUTO_GEN2    ", 0), 0u) << bad;
    // Step and tolerance are those read from the input, but Z Bottom is the operation's own -10
    // and not the -3 of the input block.
    const std::string block = std::string(" ToolType   ") + c.kind +
                              " Diameter   1.60000 Corner Rad " + (c.expectedCorner > 0 ? "0.20000" : "0.00000") +
                              " Z Top\t   0.00000 Z Bottom   -10.00000 Z Step     0.50000 Tolerance  0.00100\n\n";
    EXPECT_EQ(CountOf(bad, block), c.blockWritten ? 1 : 0) << bad;
    EXPECT_EQ(OSKMessageBoxLog().size(), c.silent ? 0u : 1u);
    if (!OSKMessageBoxLog().empty()) {
      EXPECT_NE(OSKMessageBoxLog()[0].text.find("DO YOU WANT TO SAVE PARAMETERS?"), std::string::npos);
    }
    // ExistingOps must hold exactly one operation in the next case too.
    KillOp(ops[0]);
  }
}

}  // namespace
