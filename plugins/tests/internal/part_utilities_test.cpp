// Lengths as text, coordinate comparison, path tests on loops of our own, the automatic CS and
// the work-from-solids preference as a module reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/tests/test_dialog.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/part_io.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/loop_test_support.h"
#include "platform/quickdraw.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/part_utilities_hooks.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/pocket/region_offset.h"
#include "ui/dialogs/process_options.h"

namespace {

using looptest::Line;
using looptest::Poly;
using looptest::Square;

// The tolerance follows the part's units. In inches a gap of 0.00004 is equal and 0.0001 is not;
// in millimetres 0.001 is equal and 0.002 is not.
TEST(PartUtilities, CoordinatesEqualWithinTheLengthTolerance) {
  const double saved = xAccuracy;
  struct Case {
    bool inches;
    double a, b;
    bool equal;
  } const cases[] = {
      {true, 1.0, 1.00004, true},  {true, 1.0, 1.0001, false}, {true, 1.0, 0.99996, true},
      {true, -2.0, -2.0, true},    {false, 1.0, 1.001, true},  {false, 1.0, 1.002, false},
  };
  for (const Case& c : cases) {
    SetPartUnits(c.inches);
    EXPECT_EQ(qvi_EqualCoord(c.a, c.b), c.equal) << c.inches << " " << c.a << " " << c.b;
  }
  SetPartUnits(true);
  // Put back after the units call, so that setting the units cannot overwrite the restored
  // accuracy.
  xAccuracy = saved;
  // The program's fixed tolerances, whatever the units.
  double linear = 0, angular = 0;
  ASSERT_EQ(qvi_GetLinAngTol(&linear, &angular), 0);
  EXPECT_EQ(linear, 5e-05);
  EXPECT_EQ(angular, 2.6e-07);
  // A null pointer for one of the two values is passed over and not refused, so a caller may ask
  // for the angle alone.
  EXPECT_EQ(qvi_GetLinAngTol(nullptr, &angular), 0);
}

TEST(PartUtilities, PrecisionStrings) {
  const int16_t saved = GetRealPrecision();
  // Trailing zeros and a bare point are dropped, so 2.0 gives 2 and 1.5 stays 1.5. A value that
  // rounds to nothing loses its sign as well: -0.0000001 at five places gives 0, not -0. At four
  // places 0.00005 rounds up to 0.0001.
  struct Case {
    int16_t decimals;
    double value;
    const char* text;
  } const cases[] = {
      {5, -0.0000001, "0"}, {5, 1.5, "1.5"},  {5, 2.0, "2"},      {5, -3.25, "-3.25"},
      {3, 0.12345, "0.123"}, {5, 10.0, "10"}, {4, 0.00005, "0.0001"}, {5, 0.0, "0"},
  };
  for (const Case& c : cases) {
    SetRealPrecision(c.decimals);
    char out[256];
    // The filling leaves no zero byte in the buffer, so a missing terminator would make the text
    // comparison fail.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(qvi_PrecisionString(out, c.value, 1), out);
    EXPECT_STREQ(out, c.text) << c.value;
    // Without the flag: the length-prefixed text.
    char counted[256];
    qvi_PrecisionString(counted, c.value, 0);
    // The first byte is the length and the text follows it. The cast to an unsigned byte keeps a
    // length above 127 from turning negative, and the text is cut by that length because no
    // terminator is assumed.
    EXPECT_EQ(std::string(counted + 1, size_t(uint8_t(counted[0]))), c.text) << c.value;
  }
  SetRealPrecision(saved);
  EXPECT_EQ(qvi_PrecisionString(nullptr, 1.0, 1), nullptr);
}

// Paths built by Path() belong to the fixture, which closes and deletes them in TearDown. Paths
// made by the library are released by the test itself with qv_PathDelete and must not be added to
// the list, or they would be deleted twice.
class PathTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = xAccuracy;
    // A fixed accuracy keeps the geometry tests independent of the units an earlier test left
    // behind.
    xAccuracy = 0.001;
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    for (CPath* p : paths_) {
      p->close();
      delete p;
    }
    xAccuracy = saved_;
  }
  CPath* Path(const std::vector<CFeature>& elements) {
    auto* p = new CPath;
    // Listed before it is opened, so that TearDown releases it even when a later step fails.
    paths_.push_back(p);
    EXPECT_TRUE(p->open(2, -1));
    for (const CFeature& f : elements) p->append(f);
    return p;
  }
  static std::vector<TPt3d> Points(CPath* p) {
    std::vector<TPt3d> out;
    CFeature f;
    // Start points are enough for a closed loop, as each element ends where the next one starts.
    for (int32_t i = 0; i < p->count(); ++i)
      if (p->get(i, f)) out.push_back(f.start());
    return out;
  }
  std::vector<CPath*> paths_;
  double saved_ = 0;
};

TEST_F(PathTests, ContainmentOfLoops) {
  CPath* big = Path(Square(0, 0, 10));
  CPath* small = Path(Square(2, 2, 3));
  CPath* crossing = Path(Square(5, 5, 10));
  CPath* apart = Path(Square(20, 20, 2));
  // The same square as the small one but run the other way round, to show that direction does not
  // affect containment.
  CPath* turnedSmall = Path(Square(2, 2, 3, false));
  struct Case {
    const char* what;
    CPath *inner, *outer;
    uint8_t inside;
  } const cases[] = {
      {"small in big", small, big, 1},          {"big in small", big, small, 0},
      {"crossing squares", crossing, big, 0},   {"crossing, the other way", big, crossing, 0},
      {"apart", apart, big, 0},                 {"clockwise small in big", turnedSmall, big, 1},
  };
  for (const Case& c : cases) {
    uint8_t out = 9;
    // The return value only says that the question could be answered. The answer itself is in out,
    // so "not inside" is still a return of 0.
    EXPECT_EQ(qvi_IsPathInsidePath(c.inner, c.outer, &out), 0) << c.what;
    EXPECT_EQ(out, c.inside) << c.what;
  }
  uint8_t out = 9;
  EXPECT_EQ(qvi_IsPathInsidePath(nullptr, big, &out), -1);
  EXPECT_EQ(qvi_IsPathInsidePath(small, big, nullptr), -1);
  // Neither refusal touched the answer.
  EXPECT_EQ(out, 9);
}

// The path handed in is never changed; a loop that crosses itself answers 1.
TEST_F(PathTests, SelfIntersectionsOfLoops) {
  // A figure eight: two squares meeting where the loop crosses itself at (10, 5).
  CPath* eight = Path(Poly({{0, 0, 0}, {20, 10, 0}, {20, 0, 0}, {0, 10, 0}}));
  CPath* square = Path(Square(0, 0, 10));
  // The ear goes up from (5, 10), across to (7, 12) and down to (7, 8). On the way down it crosses
  // the edge from (10, 10) to (5, 10) at (7, 10), so this loop meets itself once.
  CPath* eared = Path(Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 12, 0}, {7, 12, 0}, {7, 8, 0}, {0, 8, 0}}));
  struct Case {
    const char* what;
    CPath* path;
    int32_t result;
  } const cases[] = {{"figure eight", eight, 1}, {"square", square, 0}, {"eared loop", eared, 1}};
  for (const Case& c : cases) {
    // The points are copied before the call and later compared for exact equality, since even a
    // tiny adjustment would mean that the caller's path had been edited.
    const std::vector<TPt3d> before = Points(c.path);
    const int32_t count = c.path->count();
    EXPECT_EQ(qvi_CleanPathSelfSect(c.path), c.result) << c.what;
    EXPECT_EQ(c.path->count(), count) << c.what;
    const std::vector<TPt3d> after = Points(c.path);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x) << c.what << " " << i;
      EXPECT_EQ(after[i].y, before[i].y) << c.what << " " << i;
    }
  }
  // A null path answers 0, the same as a loop without crossings, so this call does not report a
  // bad argument.
  EXPECT_EQ(qvi_CleanPathSelfSect(nullptr), 0);
  CPath* empty = Path({});
  EXPECT_EQ(qvi_CleanPathSelfSect(empty), 0);
}

// The callback is a plain function that carries no data of its own, so what it receives is kept in
// globals. The -1 is a value the flag cannot take.
int32_t gAutoFlag = -1;
intptr_t gAutoValues[3] = {};
int32_t AutoCS(uint8_t flag, intptr_t a, intptr_t b, intptr_t c) {
  gAutoFlag = flag;
  gAutoValues[0] = a;
  gAutoValues[1] = b;
  gAutoValues[2] = c;
  // 7 is unlike the -1 given when no callback is registered, so it shows that the callback's own
  // result is passed back.
  return 7;
}

TEST(PartUtilities, AutoCSGoesToTheModulesCallback) {
  ResetPluginRegistries();
  EXPECT_EQ(qvi_AutoCS(1, 2, 3, 4), -1) << "before a module registers it";
  // The registry keeps one general function type, so the compiler cannot check the signature
  // behind this cast. AutoCS has to keep the parameters that qvi_AutoCS calls it with.
  qv_AddNamedCallback("cbAutoCS", reinterpret_cast<qv_named_callback_proc>(&AutoCS));
  EXPECT_EQ(qvi_AutoCS(5, 2, 3, 4), 7);
  // 5 went in as the flag and the callback received 1, while the other values pass through
  // unchanged.
  EXPECT_EQ(gAutoFlag, 1) << "the flag as 0 or 1";
  EXPECT_EQ(gAutoValues[0], 2);
  EXPECT_EQ(gAutoValues[2], 4);
  EXPECT_EQ(qvi_AutoCS(0, 0, 0, 0), 7);
  EXPECT_EQ(gAutoFlag, 0);
  // Clears the registration so that later tests do not call into this one's function.
  ResetPluginRegistries();
  int32_t cs = -1;
  ASSERT_EQ(qvi_GetSliceCS(&cs), 0);
  EXPECT_EQ(cs, 0) << "no profiler";
  EXPECT_EQ(qvi_GetSliceCS(nullptr), -1);
}

// ---- The work-from-solids preference ----------------------------------------------------------

int gRefreshes = 0;

// The fixture replaces the part information and the dialog refresh with small stand-alone hooks,
// so that the tests control the defaults and can count the refreshes. The window system is started
// here because some tests open dialogs, and the reference numbers, the open marker and the hooks
// are put back afterwards.
class WorkFromSolidsTest : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    InitGraf();
    InitWindows();
    // The copy has to be taken before the next line redirects the defaults, or TearDown would
    // restore the redirected value.
    saved_ = refnums;
    refnums.defaultRefNum = refnums.docRefNum;  // the process defaults go to the part's file
    partWasOpen_ = rPart.open;
    rPart.open = 1;
    ResetPartUtilities();
    gRefreshes = 0;
    PartUtilityHooks part;
    part.defaultPartInfo = [](trPartInfo* out, bool reload) {
      // The switch is 1 on a normal load and 0 on a reload, so a test can tell from the mode which
      // of the two took place.
      out->toleranceFlag = reload ? 0 : 1;
      // The fifth value is far from the others, so it would stand out if it were taken for one of
      // the preference's four.
      const double t[5] = {0.01, 0.02, 0.03, 0.04, 9};
      std::memcpy(out->tolerance, t, sizeof t);
    };
    SetPartUtilityHooks(part);
    ProcessOptionHooks options;
    options.refreshProcessTabs = [] { ++gRefreshes; };
    SetProcessOptionHooks(options);
  }
  void TearDown() override {
    // Dialogs still open, for instance after a failed check, are closed while the window system is
    // still running.
    for (int16_t w : {int16_t(131), kAdvTolWindow})
      if (GetWindowOfNumber(w)) TKCloseDialog(w);
    SetProcessOptionHooks({});
    SetPartUtilityHooks({});
    ResetPartUtilities();
    refnums = saved_;
    rPart.open = partWasOpen_;
    QDShutdown();
    CreationTest::TearDown();
  }
  // Process 1 of the kind, current, its own work-from-solids switch off.
  static void CurrentProcess(int32_t kind) {
    trOpInfo info = Info(0, kind);
    WorkFromSolidsLayout layout{};
    // The place of the switch depends on the kind, so it is looked up. A kind without a switch has
    // no such place, and its record is left as it is.
    if (WorkFromSolidsLayoutOf(kind, &layout)) info.set(OpInfoField<uint8_t>{layout.useOwn}, uint8_t(0));
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, 1);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
  }
  static uint8_t OwnSwitch(const trOpInfo& info, int32_t kind) {
    WorkFromSolidsLayout layout{};
    // 0 means either that the switch is off or that the kind has none; callers that care have to
    // know the kind.
    return WorkFromSolidsLayoutOf(kind, &layout) ? info.get(OpInfoField<uint8_t>{layout.useOwn}) : 0;
  }
  static QviWorkFromSolidsPref Pref(int32_t mode) {
    QviWorkFromSolidsPref p{};
    p.mode = mode;
    // Only the first and last of the four values are set, which is enough to show a copy that
    // starts or stops in the wrong place.
    p.values[0] = 0.5;
    p.values[3] = 0.75;
    return p;
  }
  RefNums saved_;
  decltype(rPart.open) partWasOpen_ = 0;
};

TEST_F(WorkFromSolidsTest, DefaultsComeFromThePartInformation) {
  QviWorkFromSolidsPref p{};
  ASSERT_EQ(qvi_GetWorkFromSolidsPref(&p), 0);
  // The plus sign hands over a copy of the field. EXPECT_EQ takes its arguments by reference,
  // which is not possible for a field of a packed record.
  EXPECT_EQ(+p.mode, 1);
  EXPECT_EQ(+p.values[0], 0.01);
  EXPECT_EQ(+p.values[3], 0.04) << "the four values after the switch; the fifth is not the preference's";
  EXPECT_TRUE(WorkFromSolidsPrefOn());
  // 0x102 is 258, and its low byte is 2, which is what is read back below.
  const QviWorkFromSolidsPref mine = Pref(0x102);
  ASSERT_EQ(qvi_SetWorkFromSolidsPref(&mine), 0);
  ASSERT_EQ(qvi_GetWorkFromSolidsPref(&p), 0);
  EXPECT_EQ(+p.mode, 2) << "kept as one byte";
  EXPECT_EQ(+p.values[0], 0.5);
  EXPECT_EQ(+p.values[3], 0.75);
  // Loading from the units asks for a reload, which replaces the preference set above: the hook
  // then gives a switch of 0.
  ASSERT_EQ(qvi_LoadWorkFromSolidFromUnits(), 0);
  ASSERT_EQ(qvi_GetWorkFromSolidsPref(&p), 0);
  EXPECT_EQ(+p.mode, 0);
  EXPECT_FALSE(WorkFromSolidsPrefOn());
  EXPECT_EQ(qvi_GetWorkFromSolidsPref(nullptr), -1);
  EXPECT_EQ(qvi_SetWorkFromSolidsPref(nullptr), -1);
}

// Every preference set through the interface goes to the defaults' keeper, the mode as the one
// byte the preference holds, even when the mode stays the same.
TEST_F(WorkFromSolidsTest, EverySetPreferenceIsHandedToTheDefaults) {
  static std::vector<std::pair<int, double>> stored;
  // The list is static so that the hook can reach it without a capture, and it has to be emptied
  // in case the test is run more than once in a process.
  stored.clear();
  // Starts from the hooks already installed, so that the default part information given by SetUp
  // stays in place.
  PartUtilityHooks part = GetPartUtilityHooks();
  part.storeWorkFromSolids = [](uint8_t mode, const double values[4]) {
    stored.push_back({mode, values[3]});
  };
  SetPartUtilityHooks(part);
  const QviWorkFromSolidsPref first = Pref(0x102), again = Pref(2);
  ASSERT_EQ(qvi_SetWorkFromSolidsPref(&first), 0);
  ASSERT_EQ(qvi_SetWorkFromSolidsPref(&again), 0);
  ASSERT_EQ(qvi_SetWorkFromSolidsPref(nullptr), -1);
  // Two equal entries: 0x102 is cut to 2 before it is handed on, the second call is stored
  // although nothing changed, and the refused null adds no entry.
  const std::vector<std::pair<int, double>> expected = {{2, 0.75}, {2, 0.75}};
  EXPECT_EQ(stored, expected);
}

// With the process dialog open, switching the preference off gives a process of kind 1 its own
// tolerances, stored and saved as the kind's defaults; other kinds without a switch are left.
TEST_F(WorkFromSolidsTest, SwitchingOffReachesTheOpenProcessDialog) {
  // Kinds 1, 2 and 4 have a switch and get it turned on. Kind 1 without the dialog keeps it off,
  // and kind 3 has none, so its result is 0 even with the dialog open.
  struct Case {
    int32_t kind;
    bool dialogOpen;
    uint8_t own;  // the process's switch afterwards
  } const cases[] = {{1, true, 1}, {2, true, 1}, {4, true, 1}, {1, false, 0}, {3, true, 0}};
  for (const Case& c : cases) {
    // The preference has to be on at the start of each case, because it is the change from on to
    // off that reaches the dialog.
    ResetPartUtilities();  // on, from the defaults
    CurrentProcess(c.kind);
    if (c.dialogOpen) ASSERT_NE(kvtest::OpenTestDialog(131, kvtest::TestItems(2)), nullptr);
    gRefreshes = 0;
    const QviWorkFromSolidsPref off = Pref(0);
    ASSERT_EQ(qvi_SetWorkFromSolidsPref(&off), 0);
    const trOpInfo info = ProcessOpInfo(1);
    EXPECT_EQ(OwnSwitch(info, c.kind), c.own) << c.kind << " " << c.dialogOpen;
    // The refresh depends on the dialog alone: kind 3 causes one although its own record has no
    // switch to change.
    EXPECT_EQ(gRefreshes, c.dialogOpen ? 1 : 0) << c.kind;
    if (c.own) {
      trOpInfo defaults{};
      // The defaults of kind 4 are kept under number 17, while kinds 1 and 2 use their own number.
      ASSERT_EQ(LoadProcessDefaults(defaults, int16_t(c.kind == 4 ? 17 : c.kind)), 0) << c.kind;
      EXPECT_EQ(OwnSwitch(defaults, c.kind), 1) << c.kind;
    }
    // The same mode again changes nothing more.
    gRefreshes = 0;
    ASSERT_EQ(qvi_SetWorkFromSolidsPref(&off), 0);
    EXPECT_EQ(gRefreshes, 0);
    // Closed after each case, since the case with no dialog would otherwise find the one left by
    // the case before it.
    if (GetWindowOfNumber(131)) TKCloseDialog(131);
  }
}

}  // namespace

namespace {

// The bore's moves all lie on or inside the circle the tool's centre may reach (hole radius less
// the allowance and the tool radius) and between the top and the bottom.
TEST_F(PathTests, FiveAxisBorePathKeepsInsideTheHole) {
  SetPartUnits(true);
  const int32_t integers[4] = {1, 15, 1, 0};
  //                    top  bottom allow step  eqZ  pitch angle pre  preAllow
  const double reals[9] = {0.0, -0.5, 0.01, 0.05, 0.0, 0.1, 0.0, 0.0, 0.0};
  void* out = nullptr;
  ASSERT_EQ(qvi_Create5AxisBorePath(0.125, 0.5, 0, integers, reals, &out), 0);
  ASSERT_NE(out, nullptr);
  CPath* path = static_cast<CPath*>(out);
  ASSERT_GT(path->count(), 2);
  // 0.5 less 0.01 less 0.125 is 0.365. The first two arguments of the call are therefore radii,
  // not diameters.
  const double reach = 0.5 - 0.01 - 0.125;
  // The starting values lie outside the hole's range of -0.5 to 0, each on the far side, so the
  // first point read replaces both.
  double farthest = 0, lowest = 1, highest = -1;
  CFeature f;
  for (int32_t i = 0; i < path->count(); ++i) {
    if (!path->get(i, f)) continue;
    for (const TPt3d& p : {f.start(), f.end()}) {
      farthest = std::max(farthest, std::hypot(p.x, p.y));
      lowest = std::min(lowest, p.z);
      highest = std::max(highest, p.z);
    }
  }
  // Checked from both sides: the path must not go beyond the circle, but it must also reach it, or
  // the hole would come out too small.
  EXPECT_NEAR(farthest, reach, 1e-6);
  EXPECT_GE(lowest, -0.5 - 1e-9);
  EXPECT_LE(highest, 0.0 + 1e-9);
  EXPECT_LT(lowest, -0.4) << "the helix goes down the hole";
  // The caller owns the path it was given and releases it through the interface.
  qv_PathDelete(path);

  // The generator's refusals come back as they are; another record layout makes no path.
  struct Case {
    const char* what;
    double tool, hole;
    int32_t layout;
    int32_t status;
  } const cases[] = {{"tool larger than the hole", 0.6, 0.5, 1, -30}, {"another layout", 0.125, 0.5, 2, -1}};
  for (const Case& c : cases) {
    int32_t ints[4] = {c.layout, 15, 1, 0};
    void* p = nullptr;
    EXPECT_EQ(qvi_Create5AxisBorePath(c.tool, c.hole, 0, ints, reals, &p), c.status) << c.what;
    // Only the refusal of the layout is held to leave the pointer null. After a refusal by the
    // generator there may be a path, so a pointer that is not null is released below.
    if (c.layout != 1) EXPECT_EQ(p, nullptr) << c.what;
    if (p) qv_PathDelete(static_cast<CPath*>(p));
  }
  // Top and bottom are both 0, so there is no depth to cut. The other values are those that worked
  // above, which leaves the depth as the only cause of -22.
  double flat[9] = {0.0, 0.0, 0.01, 0.05, 0.0, 0.1, 0.0, 0.0, 0.0};
  void* p = nullptr;
  EXPECT_EQ(qvi_Create5AxisBorePath(0.125, 0.5, 0, integers, flat, &p), -22) << "no depth";
  if (p) qv_PathDelete(static_cast<CPath*>(p));
  EXPECT_EQ(qvi_Create5AxisBorePath(0.125, 0.5, 0, nullptr, reals, &p), -1);
  EXPECT_EQ(qvi_Create5AxisBorePath(0.125, 0.5, 0, integers, reals, nullptr), -1);
}

}  // namespace
