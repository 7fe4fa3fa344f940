// The profiler's state, modes and depth over recording display hooks, on a part with CSs of a
// test machine. The plane's depth is checked against the CS matrices by independent 4 x 4
// arithmetic (the fixture's), not through the profiler's own transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_plugin_api.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/tests/profiles/tagged_line.h"

namespace {

struct Recorder {
  bool partOpen = true;
  bool views = true;
  double bottom = -10, top = 5;
  int callbacksAdded = 0;
  int32_t (*callback)() = nullptr;
  int refreshes = 0, redraws = 0, computed = 0, dialogCloses = 0;
  std::vector<std::pair<int16_t, bool>> button;
  bool enabled = true;
  int16_t top16 = 100, bottom16 = 120, mouseV = 101;
  bool quick = true;
  int32_t menuAnswer = 0;
  std::vector<std::string> menuItems;
  int32_t menuChecked = -1;
};
Recorder rec;

ProfilerDisplayHooks RecordingHooks() {
  ProfilerDisplayHooks h;
  h.partOpen = [] { return rec.partOpen; };
  h.stockZRange = [](int32_t, int16_t, double* b, double* t) {
    *b = rec.bottom, *t = rec.top;
    return true;
  };
  h.addDrawCallback = [](int32_t (*proc)()) { ++rec.callbacksAdded, rec.callback = proc; };
  h.refreshGeoWindow = [] { ++rec.refreshes; };
  h.redrawGeoWindow = [] { ++rec.redraws; };
  h.anyViewShowsProfiles = [] { return rec.views; };
  h.buttonEnabled = [] { return rec.enabled; };
  h.setButton = [](int16_t pict, bool value) { rec.button.emplace_back(pict, value); };
  h.closeDepthDialog = [] { ++rec.dialogCloses; };
  h.buttonSpan = [](int16_t* t, int16_t* b, int16_t* v) { *t = rec.top16, *b = rec.bottom16, *v = rec.mouseV; };
  h.releasedInDoubleClickTime = [] { return rec.quick; };
  h.popUpMenu = [](int16_t menu, const std::vector<std::string>& items, int32_t checked) {
    EXPECT_EQ(menu, 1023);
    rec.menuItems = items;
    rec.menuChecked = checked;
    return rec.menuAnswer;
  };
  return h;
}

class ProfilerState : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    rec = Recorder{};
    ResetProfilerState();
    SetProfilerDisplayHooks(RecordingHooks());
    SetProfileComputation([] { ++rec.computed; });
    undoBefore_ = GetSolidUndoHooks();
    geoBefore_ = GetProcGeoSourceHooks();
    InstallProfiler();
    // A CS of work piece 2 turned and moved, so that depth and part Z differ.
    trMatrix m = cstest::Rot({1, 0, 0}, 35, {3, -4, 7});
    cs_ = NewCSFromMatrix(m, 2, "Tilted");
    ASSERT_GT(cs_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
  }
  void TearDown() override {
    ResetProfilerState();
    SetProfilerDisplayHooks(ProfilerDisplayHooks{});
    SetProfileComputation(nullptr);
    SetSolidProfileHooks(SolidProfileHooks{});
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetSolidUndoHooks(undoBefore_);
    SetProcGeoSourceHooks(geoBefore_);
    CSTest::TearDown();
  }
  // The plane's origin in the current CS, from the two matrices alone.
  double PlaneDepth() {
    const int16_t p = ProfilerPlaneCS();
    if (p == 0) return NAN;
    const cstest::M4 toPart = cstest::ToM4(*GetCSMatrix(p));
    const cstest::M4 fromPart = cstest::Inverse(cstest::ToM4(*GetCSMatrix(GetCurCS())));
    return cstest::Apply(cstest::Mul(fromPart, toPart), {0, 0, 0})[2];
  }
  int16_t cs_ = 0;
  SolidUndoHooks undoBefore_;
  ProcGeoSourceHooks geoBefore_;
};

TEST_F(ProfilerState, ModesOutsideOneToFourChangeNothing) {
  SetProfilerMode(3);
  rec.button.clear();
  for (int32_t m : {5, -1, 1000}) {
    SetProfilerMode(m);
    EXPECT_TRUE(ProfilerOn());
    EXPECT_EQ(ProfilerMode(), 3);
    EXPECT_TRUE(rec.button.empty());
  }
  EXPECT_EQ(qv_SetProfilerMode(5), -2);
  EXPECT_EQ(ProfilerMode(), 3);
}

TEST_F(ProfilerState, TheButtonShowsTheModeAndTheOnFlag) {
  const int16_t pictures[] = {31425, 31426, 31427, 31428};
  for (int32_t m = 1; m <= 4; ++m) {
    rec.button.clear();
    SetProfilerMode(m);
    ASSERT_EQ(rec.button.size(), 1u);
    EXPECT_EQ(rec.button[0], std::make_pair(pictures[m - 1], true));
  }
  rec.button.clear();
  SetProfilerMode(0);
  EXPECT_EQ(rec.button.back(), std::make_pair(int16_t(31428), false));
  rec.enabled = false;
  SetProfilerMode(1);
  EXPECT_EQ(rec.button.back(), std::make_pair(int16_t(31300), true));
}

TEST_F(ProfilerState, SwitchingOffKeepsTheModeAndAPlainClickBringsItBack) {
  SetProfilerMode(4);
  SetProfilerMode(0);
  EXPECT_FALSE(ProfilerOn());
  EXPECT_FALSE(IsProfilerActive());
  EXPECT_EQ(ProfilerMode(), 4);
  int32_t mode = -1;
  EXPECT_EQ(qv_GetProfilerMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  double d = 0;
  EXPECT_EQ(qv_GetProfilerDepth(&d), -3);
  EXPECT_EQ(qv_SetProfilerDepth(1.0), -2);
  // A quick click in the upper three quarters of the item.
  rec.mouseV = 114;  // 100 + 20 * 3 / 4 = 115
  ShowProfilerModeMenu(true);
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 4);
  EXPECT_EQ(GetProfilerMode(), 4);
  EXPECT_EQ(qv_GetProfilerMode(&mode), 0);
  EXPECT_EQ(mode, 4);
  ShowProfilerModeMenu(false);
  EXPECT_FALSE(ProfilerOn());
  EXPECT_EQ(rec.dialogCloses, 1);
}

TEST_F(ProfilerState, TheLowerQuarterOrALongPressOpensTheModeMenu) {
  SetProfilerMode(1);
  struct Case {
    int16_t mouseV;
    bool quick;
    int32_t answer, wantMode;
  };
  const Case cases[] = {{115, true, 3, 3}, {101, false, 2, 2}, {119, true, 0, 2}};
  for (const Case& c : cases) {
    rec.mouseV = c.mouseV, rec.quick = c.quick, rec.menuAnswer = c.answer;
    rec.menuItems.clear();
    const int32_t before = ProfilerMode();
    ShowProfilerModeMenu(true);
    EXPECT_EQ(rec.menuItems, (std::vector<std::string>{"Slice Plane", "Slice Spun Body", "Slice Silhouette",
                                                       "Slice Cylinder"}));
    EXPECT_EQ(rec.menuChecked, before);
    EXPECT_EQ(ProfilerMode(), c.wantMode);
    EXPECT_TRUE(ProfilerOn());
  }
  rec.partOpen = false;
  rec.menuItems.clear();
  ShowProfilerModeMenu(true);
  EXPECT_TRUE(rec.menuItems.empty());
}

TEST_F(ProfilerState, ThePlaneLiesAtTheDepthOfTheCurrentCSAndIsClampedToTheStock) {
  SetProfilerMode(1);
  SetProfilerDepth(2.5);
  ASSERT_NE(ProfilerPlaneCS(), 0);
  EXPECT_NEAR(PlaneDepth(), 2.5, 1e-12);
  EXPECT_NEAR(GetProfilerDepth(), 2.5, 1e-12);
  const double tol = UnitTolerance();
  struct Case {
    double asked, want;
  };
  const Case cases[] = {{9.0, 5 - tol}, {-30, -10 + tol}, {-3.25, -3.25}, {5 - tol / 2, 5 - tol}};
  for (const Case& c : cases) {
    SetProfilerDepthClamped(c.asked);
    EXPECT_NEAR(PlaneDepth(), c.want, 1e-12) << c.asked;
  }
  // Mode 2 always starts at depth 0.
  SetProfilerMode(2);
  EXPECT_NEAR(PlaneDepth(), 0, 1e-12);
  // Nothing moves while no part is open.
  rec.partOpen = false;
  SetProfilerDepthClamped(-1);
  EXPECT_NEAR(PlaneDepth(), 0, 1e-12);
  ReleaseProfilerCS();
  EXPECT_EQ(ProfilerPlaneCS(), 0);
  EXPECT_EQ(GetProfilerDepth(), 0.0);
}

// A program that ends while the profiler is on, its plane a temporary CS of the open part's
// machine, ends cleanly: the plane is not let go while the statics are being destroyed, when the
// machine-side CS table may already be gone.
TEST_F(ProfilerState, AProgramEndingWithTheProfilerOnExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child never tears the fixture down, so it ends holding the fixture's handles: its leak
  // report is not the point, a use of freed memory at exit is (and still aborts it).
  const char* before = std::getenv("ASAN_OPTIONS");
  const std::string saved = before ? before : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? std::string("detect_leaks=0") : saved + ":detect_leaks=0").c_str(), 1);
  EXPECT_EXIT(
      {
        SetProfilerMode(1);
        SetProfilerDepth(2.5);
        if (ProfilerPlaneCS() == 0 || !ProfilerOn()) std::_Exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  if (before) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
}

TEST_F(ProfilerState, AMoveWithinTheToleranceRedrawsNothing) {
  SetProfilerMode(1);
  SetProfilerDepth(1.0);
  rec.refreshes = rec.redraws = 0;
  const double tol = UnitTolerance();
  EXPECT_FALSE(MoveProfilerDepth(1.0 + 0.99 * tol, false));
  EXPECT_FALSE(MoveProfilerDepth(1.0 - tol * 0.5, false));
  EXPECT_EQ(rec.refreshes + rec.redraws, 0);
  EXPECT_NEAR(PlaneDepth(), 1.0, 1e-12);
  EXPECT_TRUE(MoveProfilerDepth(1.0 + 3 * tol, false));
  EXPECT_EQ(rec.refreshes, 1);
  EXPECT_EQ(rec.redraws, 1);
  EXPECT_NEAR(PlaneDepth(), 1.0 + 3 * tol, 1e-12);
  EXPECT_TRUE(MoveProfilerDepth(1.0 + 3 * tol, true));
  SetProfilerMode(0);
  EXPECT_FALSE(MoveProfilerDepth(2.0, true));
}

TEST_F(ProfilerState, ProfilesAreComputedOnceAtTheNextDrawing) {
  SetProfilerMode(1);
  InstallProfilerDrawCallback();
  InstallProfilerDrawCallback();
  EXPECT_EQ(rec.callbacksAdded, 1);
  EXPECT_FALSE(ProfilesUpToDate());
  EXPECT_EQ(rec.computed, 0);
  ASSERT_NE(rec.callback, nullptr);
  EXPECT_EQ(rec.callback(), 0);
  EXPECT_EQ(rec.computed, 1);
  EXPECT_TRUE(ProfilesUpToDate());
  rec.callback();
  EXPECT_EQ(rec.computed, 1);
  // Another change: stale again, still one callback.
  SetProfilerDepthAndRefresh(0.5);
  EXPECT_FALSE(ProfilesUpToDate());
  rec.callback();
  EXPECT_EQ(rec.computed, 2);
  EXPECT_EQ(rec.callbacksAdded, 1);
}

TEST_F(ProfilerState, NoViewShowingProfilesLeavesThemStale) {
  SetProfilerMode(1);
  rec.views = false;
  rec.callback();
  EXPECT_EQ(rec.computed, 0);
  EXPECT_FALSE(ProfilesUpToDate());
  rec.views = true;
  rec.callback();
  EXPECT_EQ(rec.computed, 1);
  // With no part open the callback only drops the stale flag.
  InstallProfilerDrawCallback();
  SetProfilerMode(3);
  EXPECT_FALSE(ProfilesUpToDate());
  rec.partOpen = false;
  rec.callback();
  EXPECT_EQ(rec.computed, 1);
  EXPECT_TRUE(ProfilesUpToDate());
}

TEST_F(ProfilerState, SwitchingTheCurrentCSPutsThePlaneAtItsWorkingZ) {
  SetProfilerMode(1);
  trMatrix m = cstest::Rot({0, 1, 0}, -20, {1, 2, 3});
  const int16_t other = NewCSFromMatrix(m, 2, "Other");
  ASSERT_GT(other, 0);
  SetCSProfileDepth(other, 2.0);
  ASSERT_TRUE(SetCurCS(other, false));
  EXPECT_NEAR(PlaneDepth(), 2.0, 1e-12);
  rec.top = 1.5;
  SetCSProfileDepth(cs_, 2.0);
  ASSERT_TRUE(SetCurCS(cs_, false));
  EXPECT_NEAR(PlaneDepth(), 1.5 - UnitTolerance(), 1e-12);
  // The geometry window asks the profiler for its plane.
  EXPECT_EQ(GetProfilerDisplayCS(), ProfilerPlaneCS());
}

TEST_F(ProfilerState, TheRadiusIsKeptAbsoluteAndConvertedDepthsFollowTheUnits) {
  SetProfilerRadius(-2.5);
  EXPECT_EQ(GetProfilerRadius(), 2.5);
  SetProfilerMode(1);
  rec.bottom = -1000, rec.top = 1000;
  SetProfilerDepth(2.54);
  ConvertProfilerDepthUnits(true);
  EXPECT_NEAR(PlaneDepth(), 0.1, 1e-12);
  ConvertProfilerDepthUnits(false);
  EXPECT_NEAR(PlaneDepth(), 2.54, 1e-12);
}

TEST_F(ProfilerState, SavingPutsTheProfilerAsideAndRestoringBringsItBack) {
  SetProfilerMode(3);
  SetProfilerDepth(1.25);
  SaveProfilerState();
  EXPECT_FALSE(ProfilerOn());
  RestoreProfilerState();
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 3);
  EXPECT_NEAR(PlaneDepth(), 1.25, 1e-12);
  // Off before the save: stays off.
  SetProfilerMode(0);
  SaveProfilerState();
  RestoreProfilerState();
  EXPECT_FALSE(ProfilerOn());
}

}  // namespace

namespace {

using proftest::TaggedLine;
// The computation: three squares of solid 1, the k-th cut from faces 10 k .. 10 k + 3, listed
// in an order that turns with every computation.
int gRound = 0;
void ThreeSquares() {
  for (int i = 0; i < 3; ++i) {
    const int k = (i + gRound) % 3;
    CPath p;
    p.open(2, -1);
    const double x0 = 2.0 * k;
    const TPt3d c[4] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}};
    for (int e = 0; e < 4; ++e) p.append(TaggedLine(c[e], c[(e + 1) % 4], 10 * (k + 1) + e));
    AddProfilerPath(1, p, 1);
  }
  ++gRound;
}
// The square a path is: the first face its edges were cut from.
int SquareOf(int32_t path) {
  CFeature f;
  if (!GetProfilerPath(path).path.get(0, f)) return -1;
  return int(FeatureFaceId(f) / 10) - 1;
}

template <typename T>
T At(const std::vector<uint8_t>& b, size_t off) {
  T v;
  std::memcpy(&v, b.data() + off, sizeof v);
  return v;
}

class ProfilerSelection : public ProfilerState {
 protected:
  void SetUp() override {
    ProfilerState::SetUp();
    ResetPathTables();
    ASSERT_EQ(LoadPathTables(), noErr);
    // Faces are named by their tags here.
    ProfilerPathHooks h;
    h.active = &ProfilerOn;
    h.faceIdOfTag = [](int32_t tag) { return uint64_t(tag); };
    SetProfilerPathHooks(h);
    SetProfileComputation(ThreeSquares);
    gRound = 0;
  }
  void TearDown() override {
    ClearProfilerPaths();
    ResetPathTables();
    ProfilerState::TearDown();
  }
  // The squares of the selected paths in their selection order.
  static std::vector<int> SelectedSquares() {
    std::vector<std::pair<uint32_t, int>> sel;
    for (int32_t i = 0; i < ProfilerPathCount(); ++i)
      if (IsProfilerPathSelected(i)) sel.emplace_back(GetProfilerPath(i).sequence, SquareOf(i));
    std::sort(sel.begin(), sel.end());
    std::vector<int> out;
    for (auto& s : sel) out.push_back(s.second);
    return out;
  }
};

TEST_F(ProfilerSelection, ABlockBringsBackItsCSModeDepthAndSelectionOrder) {
  SetProfilerMode(1);
  SetProfilerDepth(1.5);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 3);
  for (int square : {2, 0, 1})
    for (int32_t i = 0; i < 3; ++i)
      if (SquareOf(i) == square) SetProfilerPathSelected(i, true);
  const std::vector<uint8_t> block = WriteProfilerSelection();
  ASSERT_EQ(block.size(), 78u);
  EXPECT_EQ(At<uint8_t>(block, 0), 2);  // the spun outline's algorithm is 0
  EXPECT_EQ(At<uint8_t>(block, 1), 1);
  EXPECT_EQ(At<int16_t>(block, 4), cs_);
  EXPECT_NEAR(At<double>(block, 6), 1.5, 1e-12);

  // Elsewhere: another CS, another mode and depth; the block puts everything back.
  const int16_t other = NewCSFromMatrix(cstest::Rot({0, 1, 0}, 10, {0, 0, 1}), 2, "Other");
  ASSERT_TRUE(SetCurCS(other, false));
  SetProfilerMode(4);
  UpdateProfiles();
  ReadProfilerSelection(block.data(), block.size());
  EXPECT_EQ(GetCurCS(), cs_);
  EXPECT_EQ(ProfilerMode(), 1);
  EXPECT_NEAR(PlaneDepth(), 1.5, 1e-12);
  ASSERT_EQ(ProfilerPathCount(), 3);
  EXPECT_EQ(SelectedSquares(), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(ProfilesUpToDate());

  // The same through the undo state's hooks.
  std::vector<uint8_t> saved;
  GetSolidUndoHooks().saveProfileSelections(saved);
  // The snapshot is the process's record: a version word, then the path block, then the markers.
  const std::vector<uint8_t> paths = WriteProfilerSelection();
  ASSERT_GE(saved.size(), 4 + paths.size());
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 4, saved.begin() + 4 + long(paths.size())), paths);
  UnselectAllProfilerPaths();
  GetSolidUndoHooks().restoreProfileSelections(saved);
  EXPECT_EQ(SelectedSquares(), (std::vector<int>{2, 0, 1}));

  // A block cut short is none: the profiler goes off.
  ReadProfilerSelection(block.data(), 40);
  EXPECT_FALSE(ProfilerOn());
}

// The part's record of the selection: written by the save step while paths are selected, in
// the block's layout (the references' face ids at 18 + 12 + 20 j in selection order), and gone
// once none is; read by the open step, it puts back the CS, mode and depth at once and selects
// its paths in their order at the next drawing. With the profiler off the record is not read.
TEST_F(ProfilerSelection, ThePartsRecordBringsTheSelectionBackAtTheNextDrawing) {
  SetProfilerMode(1);
  SetProfilerDepth(1.5);
  UpdateProfiles();
  for (int square : {2, 0, 1})
    for (int32_t i = 0; i < 3; ++i)
      if (SquareOf(i) == square) SetProfilerPathSelected(i, true);
  ASSERT_TRUE(RunPartFlowStep("StoreProfilerSelection", false));
  std::vector<uint8_t> record;
  ASSERT_TRUE(GetPartCustomData(kProfilerSelectionRecord, record));
  ASSERT_EQ(record.size(), 78u);
  EXPECT_EQ(At<int16_t>(record, 4), cs_);
  EXPECT_NEAR(At<double>(record, 6), 1.5, 1e-12);
  const uint64_t faces[3] = {30, 10, 20};  // the first faces of squares 2, 0 and 1
  for (int j = 0; j < 3; ++j) EXPECT_EQ(At<uint64_t>(record, 18 + 12 + 20 * j), faces[j]) << j;

  const int16_t other = NewCSFromMatrix(cstest::Rot({0, 1, 0}, 10, {0, 0, 1}), 2, "Other");
  auto elsewhere = [&] {
    ASSERT_TRUE(SetCurCS(other, false));
    SetProfilerMode(4);
    UpdateProfiles();
    UnselectAllProfilerPaths();
  };
  elsewhere();
  SetProfilerMode(0);
  ASSERT_TRUE(RunPartFlowStep("LoadProfilerSelection", false));
  EXPECT_FALSE(ProfilerOn());
  EXPECT_EQ(GetCurCS(), other);

  elsewhere();
  ASSERT_TRUE(RunPartFlowStep("LoadProfilerSelection", false));
  EXPECT_EQ(GetCurCS(), cs_);
  EXPECT_EQ(ProfilerMode(), 1);
  EXPECT_NEAR(PlaneDepth(), 1.5, 1e-12);
  EXPECT_FALSE(ProfilesUpToDate());
  ASSERT_NE(rec.callback, nullptr);
  rec.callback();  // the next drawing
  EXPECT_TRUE(ProfilesUpToDate());
  EXPECT_EQ(SelectedSquares(), (std::vector<int>{2, 0, 1}));
  // Selected once: a later computation keeps the list's own selection.
  UnselectAllProfilerPaths();
  UpdateProfiles();
  EXPECT_TRUE(SelectedSquares().empty());

  ASSERT_TRUE(RunPartFlowStep("StoreProfilerSelection", false));
  EXPECT_FALSE(GetPartCustomData(kProfilerSelectionRecord, record));
}

std::vector<std::string> gLog;
// A record that does not hold its header and references (cut at every field, a negative count,
// a count beyond its length) selects nothing, is logged, and leaves the profiler's CS, mode and
// depth as they were.
TEST_F(ProfilerSelection, ADamagedRecordSelectsNothingAndLeavesTheProfilerAsItWas) {
  SetProfilerMode(1);
  SetProfilerDepth(1.5);
  UpdateProfiles();
  SetProfilerPathSelected(2, true);
  SetProfilerPathSelected(0, true);
  const std::vector<int> chosen = SelectedSquares();
  ASSERT_TRUE(RunPartFlowStep("StoreProfilerSelection", false));
  std::vector<uint8_t> good;
  ASSERT_TRUE(GetPartCustomData(kProfilerSelectionRecord, good));
  ASSERT_EQ(good.size(), 58u);
  auto withCount = [&](int32_t n) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + 14, &n, sizeof n);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  const Case cases[] = {
      {"empty", {}},
      {"in the state word", {good.begin(), good.begin() + 3}},
      {"in the CS", {good.begin(), good.begin() + 5}},
      {"in the depth", {good.begin(), good.begin() + 13}},
      {"in the count", {good.begin(), good.begin() + 17}},
      {"before the references", {good.begin(), good.begin() + 18}},
      {"in the first reference", {good.begin(), good.begin() + 30}},
      {"in the last face id", {good.begin(), good.end() - 1}},
      {"a negative count", withCount(-1)},
      {"a count beyond the length", withCount(3)},
  };
  const int16_t other = NewCSFromMatrix(cstest::Rot({0, 1, 0}, 10, {0, 0, 1}), 2, "Other");
  KvSetLogSink([](bool, const std::string& line) { gLog.push_back(line); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetCurCS(other, false));
    SetProfilerMode(4);
    SetProfilerRadius(2.5);
    UpdateProfiles();
    UnselectAllProfilerPaths();
    SetPartCustomData(kProfilerSelectionRecord, c.record);
    gLog.clear();
    ASSERT_TRUE(RunPartFlowStep("LoadProfilerSelection", false));
    EXPECT_TRUE(ProfilerOn());
    EXPECT_EQ(ProfilerMode(), 4);
    EXPECT_EQ(GetCurCS(), other);
    EXPECT_EQ(GetProfilerRadius(), 2.5);
    UpdateProfiles();
    EXPECT_TRUE(SelectedSquares().empty());
    EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                            [](const std::string& l) { return l.find("damaged") != std::string::npos; }),
              1);
  }
  KvSetLogSink(nullptr);
  // The same record whole selects its two paths.
  SetPartCustomData(kProfilerSelectionRecord, good);
  ASSERT_TRUE(RunPartFlowStep("LoadProfilerSelection", false));
  UpdateProfiles();
  EXPECT_EQ(SelectedSquares(), chosen);
}

// The plug-in functions over the three squares: the count, copies of the paths, the outer and
// selected flags, one path or every path selected; and their answers without a part (-1), for a
// null out pointer (-2), with the profiler off (the count 0, -3 to read, -2 to set) and for an
// index outside the list (-4 to read, -3 to select).
TEST_F(ProfilerSelection, ThePluginFunctionsReadAndSelectThePaths) {
  SetProfilerMode(1);
  UpdateProfiles();
  int32_t n = -1;
  ASSERT_EQ(qv_GetProfilerPathCount(&n), 0);
  ASSERT_EQ(n, 3);
  for (int32_t i = 0; i < 3; ++i) {
    CPath* p = nullptr;
    ASSERT_EQ(qv_GetProfilerPath(i, &p), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, &GetProfilerPath(i).path);
    ASSERT_EQ(p->count(), 4);
    CFeature f;
    ASSERT_TRUE(p->get(0, f));
    EXPECT_EQ(int(FeatureFaceId(f) / 10) - 1, SquareOf(i));
    qv_PathDelete(p);
    int32_t outer = -1, selected = -1;
    EXPECT_EQ(qv_GetProfilerPathOuter(i, &outer), 0);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(qv_GetProfilerPathSelected(i, &selected), 0);
    EXPECT_EQ(selected, 0);
  }
  ASSERT_EQ(qv_SetProfilerPathSelected(2, 1), 0);
  int32_t selected = 0;
  EXPECT_EQ(qv_GetProfilerPathSelected(2, &selected), 0);
  EXPECT_EQ(selected, 1);
  // Every path: the one selected keeps its place, the others follow in path order.
  ASSERT_EQ(qv_SetProfilerPathSelected(-1, 1), 0);
  EXPECT_EQ(SelectedSquares(), (std::vector<int>{SquareOf(2), SquareOf(0), SquareOf(1)}));
  ASSERT_EQ(qv_SetProfilerPathSelected(-1, 0), 0);
  EXPECT_TRUE(SelectedSquares().empty());

  CPath* p = reinterpret_cast<CPath*>(1);
  int32_t v = 0;
  double d = 0;
  struct Case {
    const char* what;
    int32_t got, want;
  };
  auto check = [](const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  };
  check({{"path 3", qv_GetProfilerPath(3, &p), -4},
         {"path -1", qv_GetProfilerPath(-1, &p), -4},
         {"outer of path 3", qv_GetProfilerPathOuter(3, &v), -4},
         {"selected flag of path 3", qv_GetProfilerPathSelected(3, &v), -4},
         {"select path 3", qv_SetProfilerPathSelected(3, 1), -3},
         {"null path", qv_GetProfilerPath(0, nullptr), -2},
         {"null outer flag", qv_GetProfilerPathOuter(0, nullptr), -2},
         {"null count", qv_GetProfilerPathCount(nullptr), -2},
         {"null mode", qv_GetProfilerMode(nullptr), -2},
         {"null depth", qv_GetProfilerDepth(nullptr), -2},
         {"mode 5", qv_SetProfilerMode(5), -2}});
  EXPECT_EQ(p, nullptr);
  SetProfilerMode(0);
  n = -1;
  check({{"count while off", qv_GetProfilerPathCount(&n), 0},
         {"path while off", qv_GetProfilerPath(0, &p), -3},
         {"selected flag while off", qv_GetProfilerPathSelected(0, &v), -3},
         {"select while off", qv_SetProfilerPathSelected(0, 1), -2},
         {"depth while off", qv_GetProfilerDepth(&d), -3},
         {"set depth while off", qv_SetProfilerDepth(1.0), -2}});
  EXPECT_EQ(n, 0);
  rec.partOpen = false;
  check({{"mode without a part", qv_GetProfilerMode(&v), -1},
         {"set mode without a part", qv_SetProfilerMode(1), -1},
         {"count without a part", qv_GetProfilerPathCount(&n), -1},
         {"path without a part", qv_GetProfilerPath(0, &p), -1},
         {"select without a part", qv_SetProfilerPathSelected(0, 1), -1}});
  EXPECT_FALSE(ProfilerOn());
}

TEST_F(ProfilerSelection, SavingInTheSilhouetteModeKeepsTheSelectionAcrossTheWrite) {
  SetProfilerMode(3);
  UpdateProfiles();
  SetProfilerPathSelected(1, true);
  SetProfilerPathSelected(0, true);
  const std::vector<int> before = SelectedSquares();
  ASSERT_TRUE(RunPartFlowStep("StoreProfilerSelection", false));
  EXPECT_FALSE(ProfilerOn());
  EXPECT_EQ(ProfilerPathCount(), 0);
  ASSERT_TRUE(RunPartFlowStep("RestoreProfilerSelection", false));
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 3);
  EXPECT_EQ(SelectedSquares(), before);
  // Closing the part drops the plane and the paths, not the mode.
  ASSERT_TRUE(RunPartFlowStep("StopProfiler", false));
  EXPECT_EQ(ProfilerPlaneCS(), 0);
  EXPECT_EQ(ProfilerPathCount(), 0);
  EXPECT_EQ(ProfilerMode(), 3);
}

}  // namespace
