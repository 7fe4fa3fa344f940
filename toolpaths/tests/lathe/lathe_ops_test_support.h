#pragma once
// A lathe part for the operation-creation tests: the part of the hole tests (operation table,
// process list, geometry) with real tools, millimetre units, a stock box, a selected profile
// handed out as the process list's geometry, the bar stored as work piece 1's outline, and
// recorders in place of the roughing, threading, drilling and utility generators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/process_geometry.h"
#include "document/operations.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"
#include "services/usage_stats.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/lathe/lathe_ops.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace lathetest {

// What the generators that stand in for the real ones were asked.
struct GeneratorCalls {
  struct Rough {
    int16_t tool;
    int32_t side;
    int32_t shapes;  // of the material region
    uint8_t turnLevels;
  };
  std::vector<Rough> rough;
  std::vector<int16_t> thread;    // tools
  std::vector<double> drill;      // first clearance value of the record handed over
  std::vector<int16_t> customDrill;  // operations
  std::vector<int16_t> utility;   // processes asked for their operations
  // A rough generator that writes this move into the first output (none when empty).
  std::vector<CFeature> roughMoves;
  int32_t utilityFlows = 2;       // operations per utility process
  int16_t stopAfterItems = -1;    // the creation is stopped once this many items ran
};
inline GeneratorCalls& Calls() {
  static GeneratorCalls c;
  return c;
}

inline void NoteItem() {
  if (Calls().stopAfterItems > 0 && --Calls().stopAfterItems == 0) SetOpCreationAborted(true);
}
inline void RecordRough(CPathRgn& material, CPathRgn&, int16_t tool, int32_t side, trOpInfo* info,
                        std::vector<CPath>& outputs) {
  Calls().rough.push_back({tool, side, material.shape_count(), info->get(OpInfoLathe::kTurnLevels)});
  for (const CFeature& f : Calls().roughMoves) outputs.front().append(f);
  NoteItem();
}
inline void RecordThread(int16_t tool, const trOpInfo&, CPath&, CPath&) {
  Calls().thread.push_back(tool);
  NoteItem();
}
inline void RecordDrill(const trOpInfo& info, CPath&) {
  Calls().drill.push_back(info.get(OpInfoCommon::kClearance0));
  NoteItem();
}
inline void RecordCustomDrill(int16_t op, int32_t, CPath&) {
  Calls().customDrill.push_back(op);
  NoteItem();
}
// One operation per named flow, made as any new operation of the process.
inline void RecordUtilityOps(int16_t p, std::vector<int16_t>& ops) {
  Calls().utility.push_back(p);
  ops.clear();
  for (int32_t i = 0; i < Calls().utilityFlows; ++i) {
    const int16_t op = NewOpFromProcess(p, CProcGeoID{});
    if (op > 0) ops.push_back(op);
  }
}

// The selected geometry: one open chain with the tool on side `side`.
class ProfileProcGeo : public CProcGeo {
 public:
  ProfileProcGeo(std::vector<CFeature> moves, int32_t side) : moves_(std::move(moves)), side_(side) {}
  int32_t GetCount() const override { return moves_.empty() ? 0 : 1; }
  int32_t GetSide(int32_t) override { return side_; }
  CPath& GetPath(int32_t, CPath& path) override {
    for (const CFeature& f : moves_) path.append(f);
    return path;
  }

 private:
  std::vector<CFeature> moves_;
  int32_t side_;
};
inline std::vector<CFeature>& Profile() {
  static std::vector<CFeature> p;
  return p;
}
inline int32_t& ProfileSide() {
  static int32_t s = 1;
  return s;
}
inline void ProfileGeometry(int16_t, ProcGeoPtr& primary, ProcGeoPtr& secondary) {
  primary = std::make_shared<ProfileProcGeo>(Profile(), ProfileSide());
  secondary = std::make_shared<CProcGeo>();
}

inline std::vector<std::string>& UsageRows() {
  static std::vector<std::string> rows;
  return rows;
}
inline void RecordUsage(int16_t category, const char* name, const char* value) {
  if (category == 2 && std::string(name) == "CreateOps") UsageRows().push_back(value);
}
inline int32_t UsageCallbacks(const char* name, void** proc) {
  const std::string n = name;
  if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(+[](int32_t*) {});
  else if (n == "QVUserStats") *proc = reinterpret_cast<void*>(&RecordUsage);
  else return -1;
  return 0;
}

// The work piece's stock box: x -60 to 5, radius up to 15.
inline bool StockBox(int32_t, int16_t, CBox3d& box) {
  box.min = TPt3d{-60, -15, -15};
  box.max = TPt3d{5, 15, 15};
  return true;
}

// The test diamond made the size the end-to-end parts are turned with: a 0.25 inscribed circle
// and nose radius `nose`.
inline QVTools::QV_80DiamondCLT* SmallInsert(int32_t tool, double nose) {
  auto* insert = static_cast<QVTools::QV_80DiamondCLT*>(QVTools::GetTool(tool));
  insert->SetInscribedCircle(0.25);
  insert->SetTipRad(nose);
  return insert;
}

class LatheOpsTest : public holetest::HolePartTest {
 protected:
  static constexpr int16_t kInsert = 10;
  static constexpr int16_t kDrill = 20;

  void SetUp() override {
    HolePartTest::SetUp();
    if (HasFatalFailure()) return;
    // Tests swap tool answers (a grooving kind, say) in the operation services; later fixtures
    // must find them as they were.
    savedOpServices_ = GetOpServiceHooks();
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, false);
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    savedAccuracy_ = xAccuracy;
    xAccuracy = 0.0001;
    savedPoll_ = gPollAbort;
    gPollAbort = 0;
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t tool) { return int32_t(QVTools::GetToolClass(tool)); };
    SetStepperServices(steps);
    PlaceTestInsert(kInsert);
    tooltest::Place<QVTools::QV_Drill>(kDrill);

    Calls() = GeneratorCalls{};
    LatheOpGenerators g;
    g.rough = &RecordRough;
    g.thread = &RecordThread;
    g.drill = &RecordDrill;
    g.customDrill = &RecordCustomDrill;
    g.makeUtilityOps = &RecordUtilityOps;
    SetLatheOpGenerators(g);
    ClearOpCreators();
    InstallLatheOpCreator();
    FinishRegionHooks finish;
    finish.wpStockBox = &StockBox;
    SetFinishRegionHooks(finish);
    Profile() = SteppedProfile();
    ProfileSide() = 1;
    savedBuilder_ = SetProcessGeometryBuilder(&ProfileGeometry);

    UsageRows().clear();
    setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
    UsageStatsHooks usage;
    usage.getNamedCallback = &UsageCallbacks;
    SetUsageStatsHooks(usage);
    ResetUsageStatistics();
    InitUsageStatistics();
  }
  void TearDown() override {
    ResetUsageStatistics();
    SetUsageStatsHooks(UsageStatsHooks{});
    unsetenv("QV_RECORD_DONT_SEND_AUS");
    SetProcessGeometryBuilder(savedBuilder_);
    SetFinishRegionHooks(FinishRegionHooks{});
    ClearOpCreators();
    SetLatheOpGenerators(DefaultLatheOpGenerators());
    CustomOpEventCallbacks::ClearAll();
    Calls() = GeneratorCalls{};
    SetStepperServices(savedSteps_);
    gPollAbort = savedPoll_;
    xAccuracy = savedAccuracy_;
    OSKClearMessageBoxLog();
    tooltest::EndToolEnv();
    SetOpServiceHooks(savedOpServices_);
    HolePartTest::TearDown();
  }

  // A shaft of radius 8 from the face at x 0 to x -20, a shoulder up to radius 12 and on to
  // x -40, as the lathe frame has it (x the spindle axis, y the radius).
  static std::vector<CFeature> SteppedProfile() {
    return {L({0, 8, 0}, {-20, 8, 0}), L({-20, 8, 0}, {-20, 12, 0}),
            L({-20, 12, 0}, {-40, 12, 0})};
  }

  // A lathe record of kind `kind`: outside turning, clearance 20.
  static trOpInfo LatheInfo(int32_t kind) {
    trOpInfo info{};
    info.setMachineType(1);
    info.setKind(kind);
    info.set(OpInfoCommon::kInsideOutside, int32_t(0));
    info.set(OpInfoCommon::kClearance0, 20.0);
    info.set(OpInfoCommon::kClearance1, 20.0);
    info.set(OpInfoCommon::kTolerance, 0.01);
    return info;
  }

  // The insert held as a 95-degree turning holder holds it for a turning record with the tool
  // above the part: its body keeps clear behind the nose, which alone meets the profile. Call it
  // once the machine is in place, since the machine decides which way the record cuts.
  static void HoldInsertForTurning(int32_t tool = kInsert) {
    trOpInfo above = LatheInfo(0);
    above.set(OpInfoCommon::kToolSide, uint8_t(1));
    HoldAsTurningHolder(tool, IsOpCutXPlusAgreed(above, tool));
  }

  // The bar (x -60 to 5, radius 15) stored as work piece 1's initial outline.
  static void StoreBar() {
    CPathRgn bar(1, 0);
    AddRect(bar, -60, 0, 5, 15);
    ASSERT_TRUE(StoreRegion(bar, 5, WPStockOutlineIndex(1), 1));
  }

  static std::vector<int16_t> Run(bool utilityOnly = false) {
    std::vector<int16_t> result{999};
    CreateLatheOps(result, utilityOnly);
    return result;
  }

  StepperServices savedSteps_;
  OpServiceHooks savedOpServices_;
  ProcessGeometryBuilder savedBuilder_ = nullptr;
  double savedAccuracy_ = 0;
  int savedPoll_ = 0;
};

}  // namespace lathetest
