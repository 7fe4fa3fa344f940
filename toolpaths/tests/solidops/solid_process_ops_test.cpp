// The creation of solid-based processes: the surfacing checks and their messages, what a
// surfacing builder's answer leaves behind, drill processes that drill entry points, plug-in
// processes, geometry groups and a stop request. The four surfacing builders are replaced by a
// routine that makes the operation with a one-line toolpath and answers the code a case asks.
#include "toolpaths/solidops/solid_process_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/feature_groups.h"
#include "document/processes.h"
#include "document/op_tile_list_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/os.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "document/op_info_setters.h"
#include "platform/tests/scratch_res_file.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

constexpr int16_t kMillTool = 3;
constexpr int16_t kLatheTool = 9;

double gToolRadius = 0.25;
double gCornerRadius = 0.0;
int16_t gBuilderCode = 0;
std::vector<int32_t> gBuilderMethods;  // the method of every builder call
std::vector<int16_t> gBuilderProcesses;
bool gStopAfterBuild = false;
std::vector<std::pair<int32_t, int32_t>> gEvents;  // (event, process) of the plug-in callbacks
std::vector<int16_t> gTileRefreshes;                // the process tiles redrawn, 0 the whole list

int16_t Build(int32_t method, int16_t process, int16_t& op) {
  gBuilderMethods.push_back(method);
  gBuilderProcesses.push_back(process);
  op = NewOpFromProcess(process, CProcGeoID{});
  if (op > 0) {
    SetDialogOp(op);  // the operation dialog shows the new operation
    CPath path;
    if (path.open_ex(0, GetOpDataIndex(op), false, 1, 0)) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start({0, 0, 0});
      f.set_end({1, 0, 0});
      path.append(f);
      path.commit();
      path.close();
    }
  }
  if (gStopAfterBuild) SetOpCreationAborted(true);
  return gBuilderCode;
}
int16_t Build0(const trOpInfo&, int16_t p, int16_t& op) { return Build(0, p, op); }
int16_t Build1(const trOpInfo&, int16_t p, int16_t& op) { return Build(1, p, op); }
int16_t Build2(const trOpInfo&, int16_t p, int16_t& op) { return Build(2, p, op); }
int16_t BuildBlend(int16_t op) {
  SetDialogOp(op);
  gBuilderMethods.push_back(3);
  gBuilderProcesses.push_back(-op);
  return gBuilderCode;
}

bool gCoreLoaded = true;

// The messages as a string list of their own, each item saying its number, so that a box tells
// which item it showed.
std::string ItemText(int16_t item) { return "surfacing message " + std::to_string(item); }
std::vector<uint8_t> MessageList() {
  constexpr int kItems = 33;
  std::vector<uint8_t> bytes{0, uint8_t(kItems)};
  for (int16_t i = 1; i <= kItems; ++i) {
    const std::string t = ItemText(i);
    bytes.push_back(uint8_t(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  return bytes;
}

class SolidProcessOps : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
    gToolRadius = 0.25;
    gCornerRadius = 0.0;
    gBuilderCode = 0;
    gBuilderMethods.clear();
    gBuilderProcesses.clear();
    gStopAfterBuild = false;
    gEvents.clear();
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t) { return gToolRadius; };
    hooks.getMTlCornerRad = [](int32_t) { return gCornerRadius; };
    gTileRefreshes.clear();
    hooks.refreshProcessTile = [](int16_t n) { gTileRefreshes.push_back(n); };
    hooks.callEventCallbacks = [](int32_t event, int32_t a, int32_t, int32_t*) {
      gEvents.push_back({event, a});
      return false;
    };
    SetOpServiceHooks(hooks);
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t tool) { return tool == kMillTool ? int32_t(0) : int32_t(1); };
    SetStepperServices(steps);
    gCoreLoaded = true;
    savedInfoHooks_ = GetInfoSetterHooks();
    InfoSetterHooks info = savedInfoHooks_;
    info.toolpathCoreLoaded = [] { return gCoreLoaded; };
    SetInfoSetterHooks(info);
    messages_ = std::make_unique<ScratchResFile>();
    messages_->Add("STR#", 146, MessageList());
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = messages_->Ref();
    SurfaceOpBuilders b;
    b.method0 = Build0;
    b.method1 = Build1;
    b.method2 = Build2;
    b.blendFace = BuildBlend;
    savedBuilders_ = SetSurfaceOpBuilders(b);
    CustomOpEventCallbacks::ClearAll();
    // The tool-size check adds the geometry accuracy, which tests before may have left at another
    // part's value: the inch part's, as these cases are written for.
    savedAccuracy_ = xAccuracy;
    xAccuracy = 0.00005;
  }
  void TearDown() override {
    xAccuracy = savedAccuracy_;
    CustomOpEventCallbacks::ClearAll();
    SetSurfaceOpBuilders(savedBuilders_);
    refnums.lumStrRefNum = savedLanguage_;
    messages_.reset();
    SetInfoSetterHooks(savedInfoHooks_);
    SetStepperServices(savedSteps_);
    SetFeatureGroupHooks({});
    OSKClearMessageBoxLog();
    HolePartTest::TearDown();
  }

  // A surfacing record of the method with its own cut tolerance 0.01, the depth range -1 to 0,
  // a depth step of 0.1 and a step-over of 0.2.
  static trOpInfo Surface(int32_t method) {
    trOpInfo info = MillInfo(4);
    info.set(OpInfoField<int32_t>{425}, method);
    info.set(OpInfoSurface::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoSurface::kOwnTolerance, 0.01);
    info.set(OpInfoField<double>{402}, -1.0);
    info.set(OpInfoField<double>{410}, 0.0);
    info.set(OpInfoField<double>{3244}, 0.1);
    info.set(OpInfoField<double>{465}, 0.2);
    return info;
  }
  static trOpInfo DrillWithEntries() {
    trOpInfo info = MillInfo(0);
    info.set(OpInfoField<uint8_t>{3279}, uint8_t(1));
    info.set(OpInfoField<uint8_t>{3280}, uint8_t(1));
    info.set(OpInfoField<double>{3281}, 25.0);
    return info;
  }
  static std::vector<int16_t> LiveOps() {
    std::vector<int16_t> out;
    for (int16_t op = 1; op <= 200; ++op)
      if (GetOpStatus(op) != 0) out.push_back(op);
    return out;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& r : OSKMessageBoxLog()) out.push_back(r.text);
    return out;
  }
  StepperServices savedSteps_;
  SurfaceOpBuilders savedBuilders_;
  InfoSetterHooks savedInfoHooks_;
  std::unique_ptr<ScratchResFile> messages_;
  int16_t savedLanguage_ = -1;
  double savedAccuracy_ = 0;
};

// The checks in their order, each failure with its message and no operation; a step-over below
// the cut tolerance is raised and stored without one.
TEST_F(SolidProcessOps, TheSurfacingChecksReportTheFirstFailureInOrder) {
  struct Case {
    const char* name;
    int32_t method;
    int32_t choice;     // +3344
    double value;       // +3352
    double stepOver;    // +465
    double low, high;   // +402, +410
    double depthStep;   // +3244
    double radius, corner;
    int16_t tool;
    int16_t item;       // of list 146; 0 passes
    double storedStepOver;
  } cases[] = {
      // tol + corner 0.06 above 0.05; the range is upside down too, but this check comes first
      {"method 2 allowance", 2, 1, 0.05, 0.2, 0, -1, 0.1, 0.25, 0.05, kMillTool, 21, 0.2},
      {"method 2 without the choice", 2, 0, 0.05, 0.001, -1, 0, 0, 0.25, 0.05, kMillTool, 0, 0.001},
      {"method 2 within the value", 2, 1, 0.07, 0.2, -1, 0, 0, 0.25, 0.05, kMillTool, 0, 0.2},
      {"step-over raised", 0, 0, 0, 0.001, -1, 0, 0.1, 0.25, 0, kMillTool, 0, 0.01},
      {"step-over raised before a failure", 1, 0, 0, 0.001, 0, 0, 0.1, 0.25, 0, kMillTool, 22, 0.01},
      {"range empty", 1, 0, 0, 0.2, 0, 0, 0.1, 0.25, 0, kMillTool, 22, 0.2},
      {"range within the tolerance", 1, 0, 0, 0.2, -4e-5, 0, 0.1, 0.25, 0, kMillTool, 22, 0.2},
      {"range just wide enough", 1, 0, 0, 0.2, -6e-5, 0, 0.1, 0.25, 0, kMillTool, 0, 0.2},
      {"no depth step", 0, 0, 0, 0.2, -1, 0, 4e-5, 0.25, 0, kMillTool, 23, 0.2},
      {"no depth step, method 1", 1, 0, 0, 0.2, -1, 0, 0, 0.25, 0, kMillTool, 0, 0.2},
      {"tool too small", 1, 0, 0, 0.2, -1, 0, 0.1, 0.01 + 4e-5, 0, kMillTool, 20, 0.2},
      {"tool just large enough", 1, 0, 0, 0.2, -1, 0, 0.1, 0.01 + 6e-5, 0, kMillTool, 0, 0.2},
      {"lathe tool", 3, 0, 0, 0.2, -1, 0, 0.1, 0.25, 0, kLatheTool, 20, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSKClearMessageBoxLog();
    trOpInfo info = Surface(c.method);
    info.set(OpInfoField<int32_t>{3344}, c.choice);
    info.set(OpInfoField<double>{3352}, c.value);
    info.set(OpInfoField<double>{465}, c.stepOver);
    info.set(OpInfoField<double>{402}, c.low);
    info.set(OpInfoField<double>{410}, c.high);
    info.set(OpInfoField<double>{3244}, c.depthStep);
    gToolRadius = c.radius;
    gCornerRadius = c.corner;
    MakeProcess(1, info, c.tool);
    EXPECT_EQ(CheckSurfaceProcess(1), c.item == 0);
    if (c.item == 0) {
      EXPECT_TRUE(Boxes().empty());
    } else {
      EXPECT_EQ(Boxes(), std::vector<std::string>{ItemText(c.item)});
    }
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(OpInfoField<double>{465}), c.storedStepOver);
  }
}

// What a builder's answer leaves: 0 the operation with its path, -5265 the operation with
// status 1 and no toolpath, any other code nothing but its message. Method 3 runs the blend-face
// road over an operation made here; a damaged method makes nothing and says nothing.
TEST_F(SolidProcessOps, ABuildersAnswerDecidesWhatStays) {
  struct Case {
    int32_t method;
    int16_t code;
    bool kept;
    int32_t status;
    bool path;
    int16_t item;  // the message, 0 none
  } cases[] = {
      {0, 0, true, 2, true, 0},       {1, 0, true, 2, true, 0},   {2, 0, true, 2, true, 0},
      {0, -5265, true, 1, false, 0},  {2, -5265, true, 1, false, 0},
      {0, -5255, false, 0, false, 5}, {1, -5259, false, 0, false, 8},
      {3, 0, true, 2, false, 0},      {3, -5262, false, 0, false, 9},
      {7, 0, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " code " << c.code);
    for (int16_t op : LiveOps()) KillOp(op);
    OSKClearMessageBoxLog();
    gBuilderMethods.clear();
    gBuilderCode = c.code;
    MakeProcess(1, Surface(c.method));
    constexpr int16_t kShownBefore = 99;
    SetDialogOp(kShownBefore);
    const int16_t op = CreateSurfaceOp(1);
    EXPECT_EQ(op != 0, c.kept);
    // A deleted operation's number does not stay in the operation dialog; with no builder
    // called nothing changed there.
    const bool built = c.method <= 3;
    EXPECT_EQ(GetDialogOp(), c.kept ? op : built ? int16_t(0) : kShownBefore);
    EXPECT_EQ(LiveOps().size(), c.kept ? 1u : 0u);
    if (c.method <= 3) EXPECT_EQ(gBuilderMethods, std::vector<int32_t>{c.method});
    else EXPECT_TRUE(gBuilderMethods.empty());
    if (c.kept) {
      EXPECT_EQ(GetOpStatus(op), c.status);
      EXPECT_EQ(!OpPath(op, 0).empty(), c.path);
    }
    if (c.item == 0) EXPECT_TRUE(Boxes().empty());
    else EXPECT_EQ(Boxes(), std::vector<std::string>{ItemText(c.item)});
  }
}

// A made surfacing path is lifted by the record's bottom allowance along the CS's Z; one below
// the geometric tolerance leaves it where the builder put it.
TEST_F(SolidProcessOps, TheBottomAllowanceLiftsAMadeSurfacingPath) {
  const struct {
    double stock, z;
  } cases[] = {{0.0, 0.0}, {0.5, 0.5}, {0.00001, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stock);
    for (int16_t op : LiveOps()) KillOp(op);
    trOpInfo info = Surface(0);
    info.set(OpInfoSurface::kZStock, c.stock);
    MakeProcess(1, info);
    const int16_t op = CreateSurfaceOp(1);
    ASSERT_GT(op, 0);
    const std::vector<CFeature> path = OpPath(op, 0);
    ASSERT_FALSE(path.empty());
    bool line = false;
    for (const CFeature& f : path) {
      if (f.type != kFeatLine) continue;
      line = true;
      EXPECT_NEAR(f.start().z, c.z, 1e-12);
      EXPECT_NEAR(f.end().z, c.z, 1e-12);
      EXPECT_NEAR(f.end().x - f.start().x, 1.0, 1e-12);
    }
    EXPECT_TRUE(line);
  }
}

// The plain list's operations are announced after the whole process list is drawn again, but
// only in the outermost creation run; a nested run leaves the list to the outer one.
TEST_F(SolidProcessOps, APlainListRedrawsTheProcessListOnlyInTheOutermostRun) {
  const struct {
    int16_t depth;
    size_t redraws;
  } cases[] = {{1, 1}, {2, 0}, {0, 0}};
  OpListInsertionMark& mark = GetOpListInsertionMark();
  const int16_t saved = mark.depth;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    for (int16_t op : LiveOps()) KillOp(op);
    MakeProcess(1, Surface(0));
    mark.depth = c.depth;
    gTileRefreshes.clear();
    std::vector<int16_t> out;
    CreateSolidProcessOps(out);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(std::count(gTileRefreshes.begin(), gTileRefreshes.end(), int16_t(0)), std::ptrdiff_t(c.redraws));
  }
  mark.depth = saved;
}

// Without the surfacing module nothing is asked of the builders and nothing is shown, even for a
// process that would fail its checks.
TEST_F(SolidProcessOps, WithoutTheSurfacingModuleNothingIsMadeOrShown) {
  gCoreLoaded = false;
  trOpInfo info = Surface(0);
  info.set(OpInfoField<double>{402}, 1.0);  // upside down
  MakeProcess(1, info);
  EXPECT_EQ(CreateSurfaceOp(1), 0);
  std::vector<int16_t> out{5};
  CreateSolidProcessOps(out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(gBuilderMethods.empty());
  EXPECT_TRUE(LiveOps().empty());
  EXPECT_TRUE(Boxes().empty());
}

// A plain list: a drill with both entry-point flags makes two operations that, finding no entry
// point, keep status 1 and no paths; a failing surfacing process leaves nothing; a plug-in
// process answering 1 makes exactly one operation and hears event 37, one answering 2 none.
TEST_F(SolidProcessOps, APlainListMakesEachKindAndReportsOnlyItsFailures) {
  static std::vector<std::pair<int32_t, int32_t>> custom;
  custom.clear();
  CustomOpEventCallbacks::Register("OneOp", 8, [](int32_t a, int64_t) {
    custom.push_back({8, a});
    return int32_t(1);
  });
  CustomOpEventCallbacks::Register("OneOp", 37, [](int32_t a, int64_t) {
    custom.push_back({37, a});
    return int32_t(0);
  });
  CustomOpEventCallbacks::Register("OwnOps", 8, [](int32_t a, int64_t) {
    custom.push_back({8, a});
    return int32_t(2);
  });
  MakeProcess(1, DrillWithEntries());
  trOpInfo bad = Surface(1);
  bad.set(OpInfoField<double>{410}, -2.0);  // upside down
  MakeProcess(2, bad);
  trOpInfo one = MillInfo(1);
  one.setCustomName("OneOp");
  MakeProcess(3, one);
  trOpInfo own = MillInfo(1);
  own.setCustomName("OwnOps");
  MakeProcess(4, own);
  MakeProcess(5, Surface(0));

  std::vector<int16_t> out;
  CreateSolidProcessOps(out);
  ASSERT_EQ(out.size(), 4u);  // two drills, the plug-in's one, the surfacing one
  EXPECT_EQ(GetOpProcessItem(out[0]), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(out[1]), GetProcessItem(1));
  EXPECT_EQ(GetOpProcessItem(out[2]), GetProcessItem(3));
  EXPECT_EQ(GetOpProcessItem(out[3]), GetProcessItem(5));
  for (int16_t op : {out[0], out[1]}) {
    EXPECT_EQ(GetOpStatus(op), 1);
    for (int32_t kind : {0, 3, 14}) EXPECT_TRUE(OpPath(op, kind).empty()) << kind;
  }
  EXPECT_EQ(GetOpStatus(out[3]), 2);
  EXPECT_EQ(gBuilderProcesses, std::vector<int16_t>{5});
  EXPECT_EQ(Boxes(), std::vector<std::string>{ItemText(22)});
  EXPECT_EQ(custom, (std::vector<std::pair<int32_t, int32_t>>{{8, 3}, {37, 3}, {8, 4}}));
  // Every process hears event 8 before its creation, in order.
  std::vector<int32_t> heard;
  for (auto [e, p] : gEvents)
    if (e == 8) heard.push_back(p);
  EXPECT_EQ(heard, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // The new operations are announced once each (event 9).
  std::vector<int32_t> announced;
  for (auto [e, a] : gEvents)
    if (e == 9) announced.push_back(a);
  EXPECT_EQ(announced.size(), out.size());
}

// Nothing selected: nothing made, the output emptied. A drill alone with entry-point flags is
// made once, in the plain list.
TEST_F(SolidProcessOps, NoSelectionMakesNothingAndADrillAloneIsMadeOnce) {
  std::vector<int16_t> out{3, 4};
  CreateSolidProcessOps(out);
  EXPECT_TRUE(out.empty());
  MakeProcess(1, DrillWithEntries());
  CreateSolidProcessOps(out);
  EXPECT_EQ(out.size(), 2u);
}

// A stop request during the first process keeps its operation and makes no other.
TEST_F(SolidProcessOps, AStopAfterTheFirstProcessEndsTheRun) {
  MakeProcess(1, Surface(0));
  MakeProcess(2, Surface(1));
  MakeProcess(3, DrillWithEntries());
  gStopAfterBuild = true;
  std::vector<int16_t> out;
  CreateSolidProcessOps(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(gBuilderProcesses, std::vector<int16_t>{1});
  EXPECT_EQ(LiveOps(), out);
}

// Two geometry groups: the surfacing process bound to a feature attribute is made once per group
// with the group's value written into it, the drill that drills entry points (and does not work
// from solids itself) once per group and once more in the plain list; the selection is the one
// before the run afterwards.
TEST_F(SolidProcessOps, EachGeometryGroupMakesItsProcessesAndTheDrillsAgain) {
  static std::vector<UserAttrFeature> features;
  auto real = [](const std::string& name, double v) {
    UserAttr a;
    a.name = name;
    a.type = 4;
    a.value.resize(8);
    std::memcpy(a.value.data(), &v, 8);
    return a;
  };
  features.clear();
  for (auto [id, v] : {std::pair{1, 0.5}, std::pair{2, 0.75}}) {
    UserAttrFeature f;
    f.id = id;
    f.attrs = {real("a", v)};
    features.push_back(f);
  }
  FeatureGroupHooks h;
  h.selectedFeatures = [](std::vector<UserAttrFeature>* out) { *out = features; };
  h.globalAttrs = [](std::vector<UserAttr>* out) {
    UserAttr g;
    g.name = "a";
    g.wideName = u"a";
    *out = {g};
  };
  SetFeatureGroupHooks(h);
  static std::vector<double> bound;  // +49 of the surfacing record at each build
  bound.clear();
  SurfaceOpBuilders b;
  b.method0 = [](const trOpInfo& info, int16_t p, int16_t& op) {
    bound.push_back(info.get(OpInfoField<double>{49}));
    return Build(0, p, op);
  };
  SetSurfaceOpBuilders(b);
  trOpInfo surface = Surface(0);
  OpInfoMill::SetBindingSource(surface, 1, 3);
  OpInfoMill::SetBindingName(surface, 1, u"a");
  MakeProcess(1, surface);
  // One entry-point flag: one operation a time. The drill binds the attribute too, since a
  // process of the group list that binds none leaves the selection without groups.
  trOpInfo drill = MillInfo(0);
  drill.set(OpInfoField<uint8_t>{3279}, uint8_t(1));
  OpInfoMill::SetBindingSource(drill, 1, 3);
  OpInfoMill::SetBindingName(drill, 1, u"a");
  MakeProcess(2, drill);
  Select(Point({1, 2, 0}));
  const int32_t selected = GetGeoSelectList().Count();

  std::vector<int16_t> out;
  CreateSolidProcessOps(out);
  // Per group the surfacing operation and the drill's; then the plain list's drill.
  ASSERT_EQ(out.size(), 5u);
  const int16_t surfaceItem = GetProcessItem(1), drillItem = GetProcessItem(2);
  const int16_t want[] = {surfaceItem, drillItem, surfaceItem, drillItem, drillItem};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(GetOpProcessItem(out[i]), want[i]) << i;
  EXPECT_EQ(bound, (std::vector<double>{0.5, 0.75}));
  EXPECT_EQ(GetGeoSelectList().Count(), selected);
}

}  // namespace
