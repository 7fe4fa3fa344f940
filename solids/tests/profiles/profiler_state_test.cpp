// The profiler's state, modes and depth over recording display hooks, on a part with CSs of a
// test machine. The plane's depth is checked against the CS matrices by independent 4 x 4
// arithmetic (the fixture's), not through the profiler's own transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/tests/cs_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "services/log.h"
#include "services/text_files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profile_compute.h"
#include "document/undo_registry.h"
#include "solids/profiles/profiler_plugin_api.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/tests/profiles/tagged_line.h"
#include "solids/transforms/move_origin.h"
#include "geometry/machine_cs.h"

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

// The menu's texts are the first entries of the string table's texts 50, 49, 48 and 45; a text
// the table lacks keeps the program's own wording.
TEST_F(ProfilerState, TheModeMenuTakesItsTextsFromTheStringTable) {
  std::string dir = (std::filesystem::path(::testing::TempDir()) / "kvprofXXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string table = dir + "/uitext.rsc";
  const int16_t saved = CurResFile();
  const TextFileRefs refsWere = gTextFileRefs;
  createresfile(table.c_str());
  gTextFileRefs.uiText = openresfile(table.c_str(), fsRdWrPerm);
  ASSERT_GT(gTextFileRefs.uiText, 0);
  auto add = [](const std::string& text, int16_t id) {
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    addresource(h, FourCC("TEXT"), id, "");
  };
  add("Plane Cut|the section by the plane", 50);
  add("Turned|spun", 49);
  add("Shadow", 48);
  UseResFile(saved);
  SetProfilerMode(1);
  rec.mouseV = 119, rec.menuAnswer = 0;
  ShowProfilerModeMenu(true);
  EXPECT_EQ(rec.menuItems, (std::vector<std::string>{"Plane Cut", "Turned", "Shadow", "Slice Cylinder"}));
  CloseResFile(gTextFileRefs.uiText);
  gTextFileRefs = refsWere;
  UseResFile(saved);
  std::filesystem::remove_all(dir);
#ifdef KV_STRING_TABLE_FILE
  // The program's own table, as the build compiles it, names the four modes.
  gTextFileRefs.uiText = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
  ASSERT_GT(gTextFileRefs.uiText, 0);
  UseResFile(saved);
  EXPECT_EQ(ProfilerModeMenuTexts(),
            (std::vector<std::string>{"Slice Plane", "Slice Spun Body", "Slice Silhouette", "Slice Cylinder"}));
  CloseResFile(gTextFileRefs.uiText);
  gTextFileRefs = refsWere;
  UseResFile(saved);
#endif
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

namespace {

// The geometry window as the recording view hooks show it. Front view: a point of the part at
// (X, Y, Z) is the pixel (200 + 10 X, 300 - 10 Z), seen along Y; top view: (200 + 10 X,
// 300 - 10 Y), seen along Z. Points reach the hooks in the display CS, converted here by the CS
// matrices alone.
struct ViewRecorder {
  bool top = false;
  int16_t displayCS = 0;
  int32_t selectionMode = 0;
  int clears = 0, notices = 0, followOn = 0, followOff = 0;
  std::vector<Point> menus;
  int16_t hitPath = -1;
  bool hasPick = false;
  TPt3d pick{};
  std::vector<Point> mouse;  // the mouse while the button is down, the first where it went down
  size_t next = 0;
  std::vector<double> shown;
  std::vector<int32_t> undos;
  struct Drawn {
    int16_t pen;
    int32_t counter;
    int type;
  };
  std::vector<Drawn> features;
  std::vector<std::array<int16_t, 4>> lines;  // h, v, dh, dv
  int begins = 0, ends = 0;
};
ViewRecorder view;

std::array<double, 3> ToPart(const TPt3d& p) {
  return cstest::Apply(cstest::ToM4(*GetCSMatrix(view.displayCS)), {p.x, p.y, p.z});
}

ProfilerViewHooks RecordingView() {
  ProfilerViewHooks h;
  h.geoSelectionMode = [] { return view.selectionMode; };
  h.clearGeoSelection = [] { ++view.clears; };
  h.selectionChanged = [] { ++view.notices; };
  h.hitProfilePath = [](Point, int16_t* path) {
    *path = view.hitPath;
    return view.hitPath >= 0;
  };
  h.contextMenu = [](Point pt) { view.menus.push_back(pt); };
  h.setDisplayCS = [](int16_t cs) { view.displayCS = cs; };
  h.worldToScreen = [](const TPt3d& p, Point* out) {
    const auto q = ToPart(p);
    out->h = int16_t(std::lround(200 + 10 * q[0]));
    out->v = int16_t(std::lround(300 - 10 * (view.top ? q[1] : q[2])));
    return true;
  };
  h.screenToWorld = [](Point pt, double z, TPt3d* out) {
    // The view's ray through the pixel meets the plane z of the display CS.
    const double x = (pt.h - 200) / 10.0, w = (300 - pt.v) / 10.0;
    const cstest::M4 fromPart = cstest::Inverse(cstest::ToM4(*GetCSMatrix(view.displayCS)));
    auto at = [&](double s) {
      return cstest::Apply(fromPart, view.top ? std::array<double, 3>{x, w, s} : std::array<double, 3>{x, s, w});
    };
    const auto a = at(0), b = at(1);
    if (std::fabs(b[2] - a[2]) < 1e-12) {
      *out = TPt3d{a[0], a[1], a[2]};
      return false;
    }
    const double s = (z - a[2]) / (b[2] - a[2]);
    const auto p = at(s);
    *out = TPt3d{p[0], p[1], p[2]};
    return true;
  };
  h.lineUnderMouse = [](Point pt, const TPt3d& p, const TPt3d& dir, TPt3d* out) {
    // The mouse projected onto the line's image, the image taken unrounded.
    auto px = [](const TPt3d& q) {
      const auto r = ToPart(q);
      return std::array<double, 2>{200 + 10 * r[0], 300 - 10 * (view.top ? r[1] : r[2])};
    };
    const auto a = px(p), b = px(TPt3d{p.x + dir.x, p.y + dir.y, p.z + dir.z});
    const double dh = b[0] - a[0], dv = b[1] - a[1], len2 = dh * dh + dv * dv;
    if (len2 < 1e-18) return false;
    const double t = ((pt.h - a[0]) * dh + (pt.v - a[1]) * dv) / len2;
    *out = TPt3d{p.x + t * dir.x, p.y + t * dir.y, p.z + t * dir.z};
    return true;
  };
  h.pickDepthPoint = [](Point, TPt3d* out) {
    *out = view.pick;
    return view.hasPick;
  };
  h.nextMouse = [](Point* pt) {
    if (view.next >= view.mouse.size()) return false;
    *pt = view.mouse[view.next++];
    return true;
  };
  h.mouseFollow = [](bool on) { ++(on ? view.followOn : view.followOff); };
  h.showMouseDepth = [](double d) { view.shown.push_back(d); };
  h.drawFeature = [](const CFeature& f, int16_t pen, int32_t counter) {
    view.features.push_back({pen, counter, int(f.type)});
  };
  h.drawLine = [](Point from, int16_t dh, int16_t dv) { view.lines.push_back({from.h, from.v, dh, dv}); };
  h.beginDraw = [] { ++view.begins; };
  h.endDraw = [] { ++view.ends; };
  return h;
}

class ProfilerView : public ProfilerSelection {
 protected:
  void SetUp() override {
    ProfilerSelection::SetUp();
    view = ViewRecorder{};
    SetProfilerViewHooks(RecordingView());
    UndoCommandHooks u;
    u.pushUndoState = [](int32_t kind) { view.undos.push_back(kind); };
    SetUndoCommandHooks(u);
  }
  void TearDown() override {
    SetUndoCommandHooks(UndoCommandHooks{});
    SetProfilerViewHooks(ProfilerViewHooks{});
    ProfilerSelection::TearDown();
  }
  static std::vector<int32_t> Selected() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ProfilerPathCount(); ++i)
      if (IsProfilerPathSelected(i)) out.push_back(i);
    return out;
  }
};

TEST_F(ProfilerView, AClickPicksThePathUnderTheMouseAloneOrAddsItWithExtend) {
  SetProfilerMode(1);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 3);
  SetProfilerPathSelected(0, true);
  const Point pt{50, 60};
  struct Step {
    int16_t hit;
    bool extend, context;
    bool hitResult;
    std::vector<int32_t> selected;
    int clears, menus;
  };
  // A plain click selects the path alone; extend turns a path over; a context click shows the
  // menu and changes nothing; a miss keeps the selection with extend and reports no hit.
  const Step steps[] = {
      {1, false, false, true, {1}, 1, 0},    {2, true, false, true, {1, 2}, 0, 0},
      {1, true, false, true, {2}, 0, 0},     {0, false, true, true, {2}, 0, 1},
      {-1, true, false, false, {2}, 0, 0},   {-1, false, false, false, {2}, 1, 0},
  };
  for (const Step& s : steps) {
    view.hitPath = s.hit;
    const int clears = view.clears, notices = view.notices;
    const size_t menus = view.menus.size();
    EXPECT_EQ(ProfilerClickAt(pt, s.extend, s.context, false), s.hitResult) << s.hit;
    EXPECT_EQ(Selected(), s.selected) << s.hit << " extend " << s.extend;
    EXPECT_EQ(view.clears - clears, s.clears) << s.hit;
    EXPECT_EQ(int(view.menus.size() - menus), s.menus) << s.hit;
    if (s.menus) EXPECT_EQ(view.menus.back().h, 60);
    // A pick or a miss tells the selection's followers; the menu alone does not.
    EXPECT_EQ(view.notices - notices, s.context ? 0 : 1) << s.hit;
  }
  // Selection order: 2 was picked after 1 and stays; picking 0 with extend follows it.
  view.hitPath = 0;
  ProfilerClickAt(pt, true, false, false);
  EXPECT_GT(GetProfilerPath(0).sequence, GetProfilerPath(2).sequence);
  // Selection mode 4 and an inactive profiler take no click.
  view.selectionMode = 4;
  view.hitPath = 1;
  EXPECT_FALSE(ProfilerClickAt(pt, false, false, false));
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 2}));
  view.selectionMode = 0;
  SetProfilerMode(0);
  EXPECT_FALSE(ProfilerClickAt(pt, false, false, false));
}

TEST_F(ProfilerView, DraggingMovesTheDepthAlongThePlanesAxisAsTheScreenShowsIt) {
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 3);
  const int computed = gRound;
  // The CS is turned 35 degrees about X: its Z axis shows on the front view at 10 cos 35 pixels
  // a unit, so 20 pixels up are 2 / cos 35 along it; 60 pixels reach past the stock top (5),
  // and back at the start the plane is at depth 0 again.
  const double k = 2 / std::cos(35 * PI / 180);
  const Point down{250, 210};
  struct Step {
    Point at;
    double depth;
  };
  const Step steps[] = {{{230, 210}, k}, {{190, 215}, 5 - UnitTolerance()}, {{250, 211}, 0.0}};  // (v, h): only the height counts in the front view
  view.mouse = {down, down};
  for (const Step& s : steps) view.mouse.push_back(s.at);
  // Each step checked as the mouse moves, through the depth the palette is shown.
  EXPECT_TRUE(TrackProfilerDrag());
  ASSERT_EQ(view.shown.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(view.shown[i], steps[i].depth, 1e-9) << i;
  EXPECT_NEAR(PlaneDepth(), 0.0, 1e-9);
  EXPECT_EQ(view.undos, (std::vector<int32_t>{26}));
  EXPECT_EQ(view.followOff, 1);
  EXPECT_EQ(view.followOn, 1);
  EXPECT_EQ(view.begins, view.ends);
  EXPECT_EQ(gRound, computed + 1) << "recomputed once at the end";
  EXPECT_EQ(ProfilerPathCount(), 3);
  // A press that does not move changes nothing and pushes no undo state.
  view = ViewRecorder{};
  view.mouse = {down, down, down};
  EXPECT_FALSE(TrackProfilerDrag());
  EXPECT_TRUE(view.undos.empty());
  EXPECT_EQ(gRound, computed + 1);
}

// Seen from the front, a level plane lies edge-on: the depth still follows the mouse, 10 pixels
// a unit, from the depth it had at the press.
TEST_F(ProfilerView, DraggingALevelPlaneSeenEdgeOnMovesItByTheMousesHeight) {
  const int16_t level = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 0, {3, -4, 7}), 2, "Level");
  ASSERT_GT(level, 0);
  ASSERT_TRUE(SetCurCS(level, false));
  SetProfilerMode(1);
  SetProfilerDepth(-1.5);
  // The press 120 pixels below the plane's image (part Z 5.5 at v 245): the press point's
  // height does not count, only how far the mouse goes.
  view.mouse = {{365, 100}, {345, 100}, {395, 130}};
  EXPECT_TRUE(TrackProfilerDrag());
  ASSERT_EQ(view.shown.size(), 2u);
  EXPECT_NEAR(view.shown[0], 0.5, 1e-9);
  EXPECT_NEAR(view.shown[1], -4.5, 1e-9);
  EXPECT_NEAR(PlaneDepth(), -4.5, 1e-9);
}

TEST_F(ProfilerView, DraggingInTheCylinderModeGrowsTheRadiusByTheMousesDistanceFromTheAxis) {
  // A level CS at (3, -4, 7): the plane's axis is the pixel (230, 340) of the top view.
  const int16_t level = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 0, {3, -4, 7}), 2, "Level");
  ASSERT_GT(level, 0);
  ASSERT_TRUE(SetCurCS(level, false));
  SetProfilerMode(4);
  SetProfilerDepth(0);
  SetProfilerRadius(1.0);
  view.top = true;
  view.hasPick = true;
  view.pick = {1, 1, 0.5};
  // From 2 to 4 from the axis: 1 + 2 = 3; to 0.5: 3 - 3.5 = -0.5, kept as 0.5; to (1, -1):
  // -0.5 + (sqrt 2 - 0.5).
  view.mouse = {{340, 250}, {340, 270}, {340, 235}, {350, 240}};
  EXPECT_TRUE(TrackProfilerDrag());
  ASSERT_EQ(view.shown.size(), 3u);
  EXPECT_NEAR(view.shown[0], 3.0, 1e-9);
  EXPECT_NEAR(view.shown[1], 0.5, 1e-9);
  EXPECT_NEAR(view.shown[2], std::sqrt(2.0) - 1, 1e-9);
  EXPECT_NEAR(GetProfilerRadius(), std::sqrt(2.0) - 1, 1e-9);
  EXPECT_EQ(view.displayCS, ProfilerPlaneCS());
}

// A full circle (closed) and an open line of the plane, drawn in the profiler's CS.
void CircleAndLine() {
  CPath c;
  c.open(2, -1);
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({1, 0, 0});
  f.set_end({1, 0, 0});
  FeatCircle& k = f.u.std_feat.feat_type.acircle;
  k.radius = 1, k.centre[0] = 0, k.centre[1] = 0, k.centre[2] = 0, k.direction = 1;
  c.append(f);
  AddProfilerPath(1, c, 1);
  CPath l;
  l.open(2, -1);
  l.append(TaggedLine({0, 0, 0}, {2, 0, 0}, 7));
  l.append(TaggedLine({2, 0, 0}, {2, 1, 0}, 8));
  AddProfilerPath(1, l, 0);
}

TEST_F(ProfilerView, PathsAreDrawnInTheirPensWithACrossAtEachOpenEnd) {
  const int16_t level = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 0, {3, -4, 7}), 2, "Level");
  ASSERT_TRUE(SetCurCS(level, false));
  SetProfileComputation(CircleAndLine);
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 2);
  SetProfilerPathSelected(1, true);
  view.top = true;
  view.features.clear();
  DrawProfilerPaths();
  EXPECT_EQ(view.displayCS, ProfilerPlaneCS());
  ASSERT_EQ(view.features.size(), 3u);
  EXPECT_EQ(view.features[0].pen, 7);
  EXPECT_EQ(view.features[1].pen, 8);
  EXPECT_EQ(view.features[2].pen, 8);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(view.features[size_t(i)].counter, i);
  // The lines end at (2, 0) and (2, 1) of the plane, part (5, -4) and (5, -3): pixels (250, 340)
  // and (250, 330); the circle has no end.
  const std::vector<std::array<int16_t, 4>> want = {
      {247, 337, 6, 6}, {247, 343, 6, -6}, {247, 327, 6, 6}, {247, 333, 6, -6}};
  EXPECT_EQ(view.lines, want);
  EXPECT_EQ(view.begins, 1);
  EXPECT_EQ(view.ends, 1);
  // One path redrawn alone; none while the profiler is off.
  view.features.clear();
  DrawProfilerPathAt(0);
  ASSERT_EQ(view.features.size(), 1u);
  EXPECT_EQ(view.features[0].pen, 7);
  SetProfilerMode(0);
  view.features.clear();
  DrawProfilerPaths();
  DrawProfilerPathAt(0);
  EXPECT_TRUE(view.features.empty());
}

// Moving the part origin of the current CS's work piece by v puts the profiler back on in mode 1 at its depth
// plus the Z of -v expressed in the current CS (here a turned CS, worked from the two CSs'
// matrices alone).
TEST_F(ProfilerState, AMovedPartOriginPutsTheProfilerBackOnInModeOneAtTheShiftedDepth) {
  SetProfilerMode(3);
  SetProfilerDepth(-2);
  ASSERT_NEAR(GetProfilerDepth(), -2, 1e-12);
  EnsureMachineCSs();
  const int32_t wp = GetCSWorkpiece(GetCurCS());
  ASSERT_EQ(wp, 2);
  const cstest::M4 toCur = cstest::Mul(cstest::Inverse(cstest::ToM4(*GetCSMatrix(GetCurCS()))),
                                       cstest::ToM4(*GetCSMatrix(WPStdCS(wp, kStdXY))));
  const double dz = cstest::Apply(toCur, {0, 0, -5})[2] - cstest::Apply(toCur, {0, 0, 0})[2];
  ASSERT_GT(std::abs(dz), 1) << "the move reaches the profile plane";
  ASSERT_LT(std::abs(dz), 5 - 1e-3) << "the current CS is turned";
  MovePartOrigin({0, 0, 5}, wp);
  EXPECT_TRUE(ProfilerOn());
  EXPECT_EQ(ProfilerMode(), 1);
  EXPECT_NEAR(GetProfilerDepth(), -2 + dz, 1e-9);
}

}  // namespace

// A closed circle of the plane, a half circle, and a line: only the first reads as a circle,
// none as a hole; the codes of the path readers otherwise.
void CircleHalfCircleAndLine() {
  auto circle = [](const TPt3d& from, const TPt3d& to) {
    CPath c;
    c.open(2, -1);
    CFeature f;
    f.set_type(kFeatCircle);
    f.set_start(from);
    f.set_end(to);
    FeatCircle& k = f.u.std_feat.feat_type.acircle;
    k.radius = 0.5, k.centre[0] = 2, k.centre[1] = -3, k.centre[2] = 0.25, k.direction = 1;
    c.append(f);
    AddProfilerPath(1, c, 1);
  };
  circle({2.5, -3, 0.25}, {2.5, -3, 0.25});
  circle({2.5, -3, 0.25}, {1.5, -3, 0.25});
  CPath l;
  l.open(2, -1);
  l.append(TaggedLine({0, 0, 0}, {2, 0, 0}, 7));
  AddProfilerPath(1, l, 0);
}

TEST_F(ProfilerView, APathOfOneClosedCircleReadsAsACircleWithItsCentre) {
  SetProfileComputation(CircleHalfCircleAndLine);
  SetProfilerMode(1);
  SetProfilerDepth(0);
  UpdateProfiles();
  ASSERT_EQ(ProfilerPathCount(), 3);
  double centre[3] = {9, 9, 9};
  const CFeature* data = nullptr;
  ASSERT_EQ(ProfilerApiGetFeature(false, 0, centre, &data), 0);
  EXPECT_EQ(centre[0], 2);
  EXPECT_EQ(centre[1], -3);
  EXPECT_EQ(centre[2], 0.25);
  ASSERT_NE(data, nullptr);
  // The element is a packed record: its fields are read by value.
  const int32_t type = data->type;
  const double radius = data->u.std_feat.feat_type.acircle.radius;
  EXPECT_EQ(type, kFeatCircle);
  EXPECT_EQ(radius, 0.5);

  struct Case {
    const char* what;
    bool hole;
    int32_t index;
    int32_t want;
  } cases[] = {{"a half circle", false, 1, -5}, {"a line", false, 2, -5}, {"the circle as a hole", true, 0, -5},
               {"past the end", false, 3, -4},  {"before the start", false, -1, -4}};
  for (const Case& c : cases) {
    double at[3] = {7, 7, 7};
    const CFeature* d = nullptr;
    EXPECT_EQ(ProfilerApiGetFeature(c.hole, c.index, at, &d), c.want) << c.what;
    EXPECT_EQ(at[0], 7) << c.what << ": the outputs stay as they were";
    EXPECT_EQ(d, nullptr) << c.what;
  }
  EXPECT_EQ(ProfilerApiGetFeature(false, 0, nullptr, &data), -2);
  EXPECT_EQ(ProfilerApiGetFeature(false, 0, centre, nullptr), -2);
  SetProfilerMode(0);
  EXPECT_EQ(ProfilerApiGetFeature(false, 0, centre, &data), -3);
  rec.partOpen = false;
  EXPECT_EQ(ProfilerApiGetFeature(false, 0, centre, &data), -1);
}
