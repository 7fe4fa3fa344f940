// The lathe process opener: the defaults sections it loads and stores for each kind and mode
// (read and written through a recording store), the process it makes current, the contour
// module and the utility dialog it asks for, the refusals, a plug-in that shows its own dialog.
#include "app/lathe_process_dialog.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/cam_palette.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/redo_all.h"
#include "app/window_table.h"
#include "display/geowindow/display_services.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/machine_def_seam.h"
#include "platform/os.h"
#include "services/custom_op_registries.h"
#include "services/run_mode.h"
#include "ui/processdlg/proc_popups.h"

namespace {

// Runs OpenLatheProcessDialog against hooks that record into these globals, then compares the
// records with what each kind, mode and previous kind should cause. The fixture installs the hooks
// and empties the records before a test and takes the hooks back afterwards, because hooks,
// process list and current process are state shared by the whole program. A test makes a process,
// opens it, and reads the records, the current process or the message box log. The vectors keep
// call order, so comparing them checks sequence as well as content.
std::vector<int16_t> gLoaded, gSaved;
std::vector<std::pair<int32_t, int32_t>> gModule;  // module, action
int gRebuilds = 0;
// The utility hooks read these at call time, so a test can change the answer between two openings
// without installing hooks again.
bool gUtilityAvailable = false, gUtilityHasDevices = false;
std::vector<int16_t> gUtilityOpened;

class LatheOpener : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gLoaded.clear();
    gSaved.clear();
    gModule.clear();
    gUtilityOpened.clear();
    gRebuilds = 0;
    gUtilityAvailable = gUtilityHasDevices = false;
    // The recording functions capture nothing and give the same result for every section, so the
    // opener's next step does not hang on stored defaults.
    LatheDefaultsAccess access;
    access.load = [](trOpInfo&, int16_t section) {
      gLoaded.push_back(section);
      return int32_t(0);
    };
    access.save = [](const trOpInfo&, int16_t section) {
      gSaved.push_back(section);
      return int32_t(1);
    };
    SetLatheDefaultsAccess(access);
    LatheDialogHooks dialogs;
    dialogs.callDlogModule = [](int32_t module, int32_t action, int16_t, int32_t) {
      gModule.emplace_back(module, action);
      return true;
    };
    SetLatheDialogHooks(dialogs);
    ProcMarkerHooks markers;
    markers.rebuildUtilMarkers = [] { ++gRebuilds; };
    SetProcMarkerHooks(markers);
    LatheUtilityHooks utility;
    utility.available = [] { return gUtilityAvailable; };
    utility.open = [](int16_t p) {
      gUtilityOpened.push_back(p);
      return gUtilityHasDevices;
    };
    SetLatheUtilityHooks(utility);
    MachineDefHooks m;
    m.isLathePart = [] { return true; };
    SetMachineDefHooks(m);
    // Several tests count message boxes, so silence is switched off and the log starts empty; the
    // earlier setting is kept for TearDown.
    savedSilentAlerts_ = qvi_GetSilent();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
  }
  // Runs after every test, including those that opened no window or resource file. Hence the
  // guards: program_ at -1 and savedApp_ at -2 mean that UseProgramDialogs changed nothing.
  void TearDown() override {
    for (int16_t w : {kLatheRoughWindow, kLatheThreadWindow, kLatheDrillWindow}) {
      UnregisterWindowItemHandler(w);
      DisposeTabOrder(w);
      TKCloseDialog(w);
      if (gWindowTable[w].itemRecords) DisposeHandle(gWindowTable[w].itemRecords);
      // The window table outlives the test; a handle left here would be disposed a second time by
      // the next TearDown.
      gWindowTable[w].itemRecords = nullptr;
    }
    if (program_ > 0) CloseResFile(program_);
    program_ = -1;
    if (savedApp_ != -2) refnums.appRefNum = savedApp_;
    QDShutdown();
    qvi_SetSilent(savedSilentAlerts_);
    OSKClearMessageBoxLog();
    SetMachineDefHooks(MachineDefHooks{});
    SetLatheDefaultsAccess(LatheDefaultsAccess{});
    SetLatheDialogHooks(LatheDialogHooks{});
    SetProcMarkerHooks(ProcMarkerHooks{});
    SetLatheUtilityHooks(LatheUtilityHooks{});
    SetLatheDialogProcess(-1);
    CustomOpEventCallbacks::ClearAll();
    SetCurrentProcess(0);
    CreationTest::TearDown();
  }
  // Status 2 lets an opening through; the refusal cases pass 1 instead.
  static void Process(int16_t n, int32_t kind, int32_t status = 2) {
    MakeLatheProcess(n, kind, false);
    SetProcessStatus(n, status);
  }
  // The program's own resource file as the application file, where the dialogs are.
  void UseProgramDialogs() {
    // Stored before the file is opened, so TearDown restores the old number even when the
    // assertion below ends this helper early.
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
  }
  int32_t savedSilentAlerts_ = 0;
  int16_t program_ = -1, savedApp_ = -2;
};

TEST_F(LatheOpener, DefaultsSectionsByKindAndMode) {
  struct Case {
    int32_t kind;
    int16_t mode, previous;
    std::vector<int16_t> loaded, saved;
    int rebuilds;
  };
  // Mode 0 loads the kind's own section, followed by 11 for kinds 0 and 1. Modes 1 and 3 load
  // nothing and store 14, again for those two kinds only. Mode 2 loads when the previous kind
  // differs: {0, 2, 3} expects 7 then 11, while {0, 2, 0} expects nothing. The markers are rebuilt
  // only on a change between kinds 0 and 1, so {0, 2, 1} expects one rebuild and {2, 2, 1} none.
  const Case cases[] = {
      {0, 0, 5, {7, 11}, {}, 0},  {0, 1, 0, {}, {14}, 0},    {0, 3, 0, {}, {14}, 0},
      {0, 2, 1, {7, 11}, {}, 1},  {0, 2, 3, {7, 11}, {}, 0}, {0, 2, 0, {}, {}, 0},
      {1, 0, 5, {8, 11}, {}, 0},  {1, 1, 1, {}, {14}, 0},    {1, 3, 1, {}, {14}, 0},
      {1, 2, 0, {8, 11}, {}, 1},  {1, 2, 2, {8, 11}, {}, 0},
      {2, 0, 5, {9}, {}, 0},      {2, 1, 2, {}, {}, 0},      {2, 2, 1, {9}, {}, 0},  {2, 3, 2, {}, {}, 0},
      {3, 0, 5, {10}, {}, 0},     {3, 2, 2, {10}, {}, 0},    {3, 3, 3, {}, {}, 0},
      {4, 0, 5, {26}, {}, 0},     {4, 2, 3, {26}, {}, 0},    {4, 1, 4, {}, {}, 0},
  };
  for (const Case& c : cases) {
    Process(3, c.kind);
    // Cleared after the process is made, so that only calls from the opening itself are compared.
    gLoaded.clear();
    gSaved.clear();
    gRebuilds = 0;
    // With no process current beforehand, the 3 expected below must come from the opener.
    SetCurrentProcess(0);
    OpenLatheProcessDialog(3, c.mode, c.previous);
    EXPECT_EQ(gLoaded, c.loaded) << "kind " << c.kind << " mode " << c.mode << " previous " << c.previous;
    EXPECT_EQ(gSaved, c.saved) << "kind " << c.kind << " mode " << c.mode;
    EXPECT_EQ(gRebuilds, c.rebuilds) << "kind " << c.kind << " mode " << c.mode << " previous " << c.previous;
    EXPECT_EQ(GetCurrentProcess(), 3);
  }
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(LatheOpener, ANewThreadProcessClearsItsChainFlag) {
  Process(2, 2);
  trOpInfo info = ProcessOpInfo(2);
  // The flag is changed in a local copy and takes effect only once SetProcessOpInfo writes the
  // record back.
  info.bytes[426] = 1;
  SetProcessOpInfo(2, info);
  OpenLatheProcessDialog(2, 3, 2);
  EXPECT_EQ(ProcessOpInfo(2).bytes[426], 1);  // as it stands
  OpenLatheProcessDialog(2, 0, 5);
  EXPECT_EQ(ProcessOpInfo(2).bytes[426], 0);
}

TEST_F(LatheOpener, TheContourKindOpensTheContourModule) {
  Process(4, 0);
  OpenLatheProcessDialog(4, 3, 0);
  EXPECT_EQ(gModule, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
  EXPECT_EQ(LatheDialogProcess(), 4);
}

TEST_F(LatheOpener, TheUtilityKindOpensTheMachinesUtilityDialogWhenThereIsOne) {
  Process(5, 4);
  OpenLatheProcessDialog(5, 3, 4);  // none: nothing opens, nothing is alerted
  EXPECT_TRUE(gUtilityOpened.empty());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The two flags give three outcomes: no utility dialog, one with devices, and one without. The
  // log is never cleared in between, so the single alert at the end belongs to the third opening.
  gUtilityAvailable = true;
  gUtilityHasDevices = true;
  OpenLatheProcessDialog(5, 3, 4);
  EXPECT_EQ(gUtilityOpened, (std::vector<int16_t>{5}));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  gUtilityHasDevices = false;  // a machine without devices: the dialog closes with its alert
  OpenLatheProcessDialog(5, 3, 4);
  EXPECT_EQ(gUtilityOpened, (std::vector<int16_t>{5, 5}));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

TEST_F(LatheOpener, AProcessThatIsNotSelectedOpensNothing) {
  Process(6, 1, 1);
  // Process 8 serves as a marker: a refused opening must leave the current process alone. Mode 3
  // on kind 1 would otherwise store section 14, which is why an empty gSaved proves the refusal.
  SetCurrentProcess(8);
  OpenLatheProcessDialog(6, 3, 1);
  OpenLatheProcessDialog(40, 3, 1);  // no such process
  EXPECT_TRUE(gSaved.empty());
  EXPECT_TRUE(gLoaded.empty());
  EXPECT_EQ(GetCurrentProcess(), 8);
}

TEST_F(LatheOpener, AFailedRepairLeavesNoCurrentProcess) {
  MachineDefHooks m;
  m.isLathePart = [] { return false; };  // a lathe process on a mill part cannot be repaired
  SetMachineDefHooks(m);
  Process(7, 1);
  // Mode 0 on kind 1 would load 8 and 11 if the opener went on. Unlike a refusal, which keeps the
  // current process, a failed repair resets it to 0 and shows one alert.
  OpenLatheProcessDialog(7, 0, 5);
  EXPECT_EQ(GetCurrentProcess(), 0);
  EXPECT_TRUE(gLoaded.empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

// Every opening that gets past the checks ends by showing the material items again (when a
// custom material database is installed), also when a plug-in shows its own dialog; a refused
// or unrepaired process does not.
int gMaterialRefreshes = 0;
// Read by the hook when it is called, so each case can set it after the hooks are in place.
bool gMaterialsInstalled = true;
TEST_F(LatheOpener, AnOpeningEndsByRefreshingTheMaterialDisplay) {
  const WindowTableHooks saved = GetWindowTableHooks();
  // Starts from the installed hooks so that only two of them change. The fixture does not reset
  // this set, so the test puts the saved one back itself.
  WindowTableHooks h = saved;
  h.customMaterialInstalled = [] { return gMaterialsInstalled; };
  h.refreshMaterialDisplay = [] { ++gMaterialRefreshes; };
  SetWindowTableHooks(h);
  struct Case {
    const char* what;
    int32_t status;
    bool lathePart, installed, plugin;
    int refreshes;
  };
  const Case cases[] = {{"opened", 2, true, true, false, 1},
                        {"a plug-in's own dialog", 2, true, true, true, 1},
                        {"no custom database", 2, true, false, false, 0},
                        {"not selected", 1, true, true, false, 0},
                        {"repair failed", 2, false, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the plug-in registered by an earlier case, which would otherwise still be there for
    // the cases after it.
    CustomOpEventCallbacks::ClearAll();
    Process(4, 0, c.status);
    if (c.plugin) {
      trOpInfo info = ProcessOpInfo(4);
      info.setCustomName("Knurl");
      SetProcessOpInfo(4, info);
      ASSERT_TRUE(CustomOpEventCallbacks::Register("Knurl", 7, [](int32_t, int64_t) { return int32_t(1); }));
    }
    MachineDefHooks m;
    // The unary plus turns each lambda into a plain function pointer, giving both branches of the
    // conditional one common type.
    m.isLathePart = c.lathePart ? +[] { return true; } : +[] { return false; };
    SetMachineDefHooks(m);
    gMaterialsInstalled = c.installed;
    gMaterialRefreshes = 0;
    OpenLatheProcessDialog(4, 3, 0);
    EXPECT_EQ(gMaterialRefreshes, c.refreshes);
  }
  SetWindowTableHooks(saved);
}

// The callback's result decides who shows the dialog. With 1 the plug-in has handled it: the
// contour module is not asked, yet the process still becomes current. With 0 the opener carries on
// and asks for module 0, action 2.
TEST_F(LatheOpener, APluginShowsItsOwnDialog) {
  Process(2, 0);
  trOpInfo info = ProcessOpInfo(2);
  info.setCustomName("Knurl");
  SetProcessOpInfo(2, info);
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Knurl", 7, [](int32_t, int64_t) { return int32_t(1); }));
  OpenLatheProcessDialog(2, 3, 0);
  EXPECT_TRUE(gModule.empty());
  EXPECT_EQ(GetCurrentProcess(), 2);
  // The first callback has to go before another is registered under the same name.
  CustomOpEventCallbacks::ClearAll();
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Knurl", 7, [](int32_t, int64_t) { return int32_t(0); }));
  OpenLatheProcessDialog(2, 3, 0);
  EXPECT_EQ(gModule, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
}

TEST_F(LatheOpener, TheRoughingThreadingAndDrillingDialogsOpenInTheirWindowsAtOneSavedPlace) {
  UseProgramDialogs();
  // Starts with no remembered places, so the position read after the first opening was set by that
  // opening. A horizontal value of -1 marks a slot not yet placed.
  ResetDlogPosSlots();
  Process(3, 1);
  OpenLatheProcessDialog(3, 3, 1);
  WindowPtr rough = GetWindowOfNumber(kLatheRoughWindow);
  ASSERT_NE(rough, nullptr);
  EXPECT_EQ(LatheDialogProcess(), 3);
  // The first one opened marks the place the others go to.
  const Point placed = GetDlogPos(1);
  EXPECT_NE(placed.h, -1);
  EXPECT_EQ(GetDlogPos(0).h, -1);  // the mill dialog's place is its own
  Process(4, 2);
  OpenLatheProcessDialog(4, 3, 2);
  EXPECT_NE(GetWindowOfNumber(kLatheThreadWindow), nullptr);
  Process(5, 3);
  OpenLatheProcessDialog(5, 3, 3);
  EXPECT_NE(GetWindowOfNumber(kLatheDrillWindow), nullptr);
  EXPECT_EQ(LatheDialogProcess(), 5);
  EXPECT_EQ(GetDlogPos(1).h, placed.h);
  EXPECT_EQ(GetDlogPos(1).v, placed.v);
}

TEST_F(LatheOpener, ItIsTheOpenerOfLatheProcesses) {
  // Emptying the lathe opener first shows that InstallLatheProcessDialogs sets it; the recorded
  // contour module request then proves that OpenProcessDialog reached it.
  SetProcessDialogOpener(true, nullptr);
  InstallLatheProcessDialogs();
  Process(3, 0);
  OpenProcessDialog(3, 3, 0);
  EXPECT_EQ(gModule, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
  // The opener is not among the things TearDown resets, so it is removed here.
  SetProcessDialogOpener(true, nullptr);
}

}  // namespace
