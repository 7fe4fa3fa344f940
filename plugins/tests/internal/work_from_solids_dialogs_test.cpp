// The work-from-solids preference set by a module reaches the process dialog that is open, made
// from the program's own dialogs: switching it off gives the current process its own tolerances
// at once, and the items that only work while the process takes the program's tolerances follow
// without the dialog being opened again (the surfacing main tab's items 123 to 125, the contour
// solids tab's tolerance radios 62 to 64).
#include "ui/tests/processdlg/contour_tabs_fixture.h"

#include "document/op_services.h"
#include "document/part_io.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "plugins/internal/part_utilities_hooks.h"
#include "plugins/internal/qvi_exports.h"
#include "ui/dialogs/process_options.h"
#include "ui/processdlg/process_tab_refresh.h"
#include "ui/processdlg/surface_dialog.h"

namespace {

using contourtest::F;

constexpr int16_t kContourSolidsTab = 134;

// The preference as a module hands it over: 36 packed bytes, the mode as a 32-bit integer and
// four values.
#pragma pack(push, 1)
struct ModulePref {
  int32_t mode;
  double values[4];
};
#pragma pack(pop)
static_assert(sizeof(ModulePref) == 36);

// The export a module finds by its name.
using SetPrefProc = int32_t (*)(const ModulePref*);
SetPrefProc FindSetPref() {
  size_t n = 0;
  const QvExport* rows = QviExports(&n);
  for (size_t i = 0; i < n; ++i)
    if (std::string(rows[i].name) == "qvi_SetWorkFromSolidsPref") return reinterpret_cast<SetPrefProc>(rows[i].address);
  return nullptr;
}

class WorkFromSolidsDialogs : public contourtest::ContourTabsTest {
 protected:
  void SetUp() override {
    // The tool set-up below replaces the part record and installs the tool table's services;
    // the tests after these ones find them as they were.
    part_ = rPart;
    ops_ = GetOpServiceHooks();
    steppers_ = GetStepperServices();
    pathGeometry_ = GetPathGeometryHooks();
    ContourTabsTest::SetUp();
    rPart.open = 1;
    refnums.docRefNum = refnums.defaultRefNum;  // a part open in the scratch file
    ResetPartUtilities();
    // The program's preference starts on, as a new part-information record has it.
    PartUtilityHooks part;
    part.defaultPartInfo = [](trPartInfo* out, bool) { out->toleranceFlag = 1; };
    SetPartUtilityHooks(part);
    // As the program wires them: the dialogs read the preference the module sets, and the
    // option dialogs' refresh reaches the open tabs.
    ProcessOptionHooks options;
    options.workFromSolidsPref = WorkFromSolidsPrefOn;
    SetProcessOptionHooks(options);
    InstallProcessTabRefresh();
  }
  void TearDown() override {
    CloseAll();
    SetSurfaceDialogHooks({});
    SetProcessOptionHooks({});
    SetPartUtilityHooks({});
    ResetPartUtilities();
    ContourTabsTest::TearDown();
    rPart = part_;
    SetOpServiceHooks(ops_);
    SetStepperServices(steppers_);
    SetPathGeometryHooks(pathGeometry_);
  }
  static void SetMode(int32_t mode) {
    const SetPrefProc set = FindSetPref();
    ASSERT_NE(set, nullptr) << "qvi_SetWorkFromSolidsPref is exported";
    ModulePref p{};
    p.mode = mode;
    ASSERT_EQ(set(&p), 0);
  }
  static bool AllEnabled(int16_t window, std::initializer_list<int16_t> items, bool on) {
    bool all = true;
    for (int16_t i : items) {
      EXPECT_EQ(Enabled(window, i), on) << "window " << window << " item " << i;
      all = all && Enabled(window, i) == on;
    }
    return all;
  }
  trPart part_{};
  OpServiceHooks ops_{};
  StepperServices steppers_{};
  PathGeometryHooks pathGeometry_{};
};

TEST_F(WorkFromSolidsDialogs, SwitchingThePreferenceOffDisablesTheSurfaceMainTabsToleranceItemsAtOnce) {
  // A lace surfacing from 0 to -1 in one level, a step-over of 0.1.
  trOpInfo r;
  std::memset(r.bytes, 0, sizeof r.bytes);
  r.setMachineType(0);
  r.setKind(4);
  r.set(F<double>(410), 0.0);
  r.set(F<double>(402), -1.0);
  r.set(F<double>(3244), 1.0);
  r.set(F<double>(465), 0.1);
  r.set(F<uint8_t>(3175), uint8_t(0));  // the process takes the program's tolerances
  CloseAll();
  MakeCurrent(r, 1);
  OpenSurfaceProcessDialog(1, 3);
  ASSERT_NE(SurfaceMainTab(), nullptr) << "DLOG 117";
  ASSERT_EQ(Now().get(F<uint8_t>(3175)), 0) << "opened with the preference on";
  ASSERT_TRUE(AllEnabled(kSurfMainTabWindow, {123, 124, 125}, true));
  SetMode(0);
  EXPECT_EQ(Now().get(F<uint8_t>(3175)), 1);
  trOpInfo d{};
  ASSERT_EQ(LoadProcessDefaults(d, 17), 0);
  EXPECT_EQ(d.get(F<uint8_t>(3175)), 1) << "saved as the surfacing defaults";
  AllEnabled(kSurfMainTabWindow, {123, 124, 125}, false);
  // Back on: the process keeps its own tolerances, and the items stay as they are.
  SetMode(1);
  EXPECT_EQ(Now().get(F<uint8_t>(3175)), 1);
  AllEnabled(kSurfMainTabWindow, {123, 124, 125}, false);
}

TEST_F(WorkFromSolidsDialogs, SwitchingThePreferenceOffDisablesTheContourSolidsTabsToleranceRadiosAtOnce) {
  trOpInfo r = Contour();
  ASSERT_EQ(r.get(F<uint8_t>(3524)), 0);
  OpenDialog(r);
  ASSERT_NE(DialogObjectOf(kContourSolidsTab), nullptr) << "the solids tab";
  ASSERT_EQ(Now().get(F<uint8_t>(3524)), 0) << "opened with the preference on";
  ASSERT_TRUE(AllEnabled(kContourSolidsTab, {62, 63, 64}, true));
  SetMode(0);
  EXPECT_EQ(Now().get(F<uint8_t>(3524)), 1);
  trOpInfo d{};
  ASSERT_EQ(LoadProcessDefaults(d, 1), 0);
  EXPECT_EQ(d.get(F<uint8_t>(3524)), 1) << "saved as the contour defaults";
  AllEnabled(kContourSolidsTab, {62, 63, 64}, false);
}

}  // namespace
