// The document-control and operation data dialogs' notices through the internal interface: what
// the program does after each kind of change, and the forwarding to the dialogs' modules.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/modules.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/lists/doc_control.h"

namespace {

// Every recording hook and data callback appends here, and the tests compare the whole list. A
// step that is missing, extra or out of order therefore fails a test.
std::vector<std::string> gRan;
bool gDataDialogOpen = false;

void Note(const std::string& what) { gRan.push_back(what); }

// Every step records itself; nothing of the program runs.
InternalInterfaceHooks Recording() {
  InternalInterfaceHooks h;
  // The last argument is left unnamed and out of the record, so a change in what is passed there
  // shows in no test here.
  h.callDlogModule = [](int32_t dialog, int32_t action, int32_t a, int32_t) {
    Note("dialog " + std::to_string(dialog) + " action " + std::to_string(action) + " " + std::to_string(a));
    return true;
  };
  h.isOpDataDlgOpen = [] { return gDataDialogOpen; };
  h.selectOpForDataDialog = [](int32_t op, int32_t flag) {
    Note("select " + std::to_string(op) + " " + std::to_string(flag));
  };
  h.triggerClearanceRecalc = [](int32_t force) { Note("clearances " + std::to_string(force)); };
  h.clearDisplayCacheElements = [] { Note("toolpath cache"); };
  h.clearSavedProgItrState = [] { Note("iterator state"); };
  h.clearDisplayCache = [] { Note("whole cache"); };
  h.refreshGeoWindow = [] { Note("repaint"); };
  h.markRenderOutOfDate = [] { Note("render stale"); };
  h.rescaleStockForDiameterDisplay = [] { Note("stock rescaled"); };
  h.resetWPStockPaths = [](int32_t wp) { Note("stock paths " + std::to_string(wp)); };
  h.resetAllWPStockPaths = [] { Note("all stock paths"); };
  h.fitViewOfEmptyPart = [] { Note("fit empty part"); };
  h.updateAxisLabels = [] { Note("axis labels"); };
  // The program's own notice, so that the registered callbacks show in the record.
  h.callDocControlDataCallbacks = CallZURDataCallbacks;
  return h;
}

void DataList0() { Note("data list 0"); }
void DataList1() { Note("data list 1"); }

// The registries and hooks are shared by the whole program, so both are set before each test and
// put back after it. A callback is registered on row 0 and on row 1, each with its own text, so
// the record shows which row was notified. No expected list holds "data list 1", so a notice sent
// to row 1 would fail.
class DocControlUpdates : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPluginRegistries();
    gRan.clear();
    gDataDialogOpen = false;
    SetInternalInterfaceHooks(Recording());
    ASSERT_EQ(qv_AddZURDataCB(0, DataList0), 0);
    ASSERT_EQ(qv_AddZURDataCB(1, DataList1), 0);
  }
  void TearDown() override {
    SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
    ResetPluginRegistries();
  }
};

using Steps = std::vector<std::string>;

// The second argument is 3 throughout and shows up again as "stock paths 3" for kinds 6, 7 and 14,
// which proves it is passed on as the work piece number. Kinds with no steps of their own, -1 and
// 1 << 20 among them, are not refused: they return 0 and still give the notice.
TEST_F(DocControlUpdates, EachKindOfChangeRefreshesItsOwnPartsAndEndsWithTheDataNotice) {
  struct Case {
    int32_t kind;
    Steps steps;
  };
  const std::string last = "data list 0";
  // Kinds 0 and 1 both recalculate clearances but differ in the force flag, 1 against 0. Kind 8
  // repaints before it drops the toolpath cache, and the list comparison holds it to that order.
  const Case cases[] = {
      {0, {"clearances 1", "dialog 0 action 4 0", "dialog 1 action 4 0", last}},
      {1, {"clearances 0", last}},
      {2, {"toolpath cache", "iterator state", last}},
      {15, {"toolpath cache", "iterator state", last}},
      {16, {"toolpath cache", "iterator state", last}},
      {3, {"whole cache", "repaint", "render stale", last}},
      {4, {"whole cache", "repaint", "render stale", last}},
      {5, {"stock rescaled", "all stock paths", "repaint", "fit empty part", "axis labels", last}},
      {6, {"stock paths 3", "repaint", "fit empty part", last}},
      {7, {"stock paths 3", "repaint", "render stale", last}},
      {8, {"repaint", "toolpath cache", "iterator state", "clearances 0", "render stale", last}},
      {14, {"stock paths 3", "repaint", last}},
      {9, {last}},
      {10, {last}},
      {11, {last}},
      {12, {last}},
      {13, {last}},
      {17, {last}},
      {-1, {last}},
      {1 << 20, {last}},
  };
  for (const Case& c : cases) {
    gRan.clear();
    EXPECT_EQ(qvi_UpdateOnZURChange(c.kind, 3), 0) << c.kind;
    EXPECT_EQ(gRan, c.steps) << "kind " << c.kind;
  }
}

TEST_F(DocControlUpdates, WithoutTheShellsBridgeTheRefreshStillEndsWithTheNotice) {
  InternalInterfaceHooks h = Recording();
  // With the bridge in place kind 0 also records two dialog steps between the clearances and the
  // notice. Here just those two drop out, and the status stays 0.
  h.callDlogModule = nullptr;
  SetInternalInterfaceHooks(h);
  EXPECT_EQ(qvi_UpdateOnZURChange(0, 0), 0);
  EXPECT_EQ(gRan, (Steps{"clearances 1", "data list 0"}));
}

// The dialog module is called first and the operation selected after it, with flag 1. While the
// dialog is closed the answer is -1 and neither step runs.
TEST_F(DocControlUpdates, TheOperationDataDialogIsRefreshedOnlyWhileOpen) {
  EXPECT_EQ(qvi_UpdateOpDataDlg(12), -1);
  EXPECT_TRUE(gRan.empty()) << "a closed dialog was touched";
  gDataDialogOpen = true;
  EXPECT_EQ(qvi_UpdateOpDataDlg(12), 0);
  EXPECT_EQ(gRan, (Steps{"dialog 1 action 2 12", "select 12 1"}));
  // The dialog still counts as open here, so the number alone causes the refusal. 16001 is one
  // past the highest operation number, 16000.
  for (int32_t op : {0, -3, 16001}) {
    gRan.clear();
    EXPECT_EQ(qvi_UpdateOpDataDlg(op), -1) << op;
    EXPECT_TRUE(gRan.empty()) << op;
  }
  // gDataDialogOpen is still true, but the default hooks do not read it, so the answer is -1
  // again.
  SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
  EXPECT_EQ(qvi_UpdateOpDataDlg(12), -1) << "no dialog bridge: the dialog is not open";
}

intptr_t gTab[4];
int gTabCalls = 0;
void CreateTab(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  ++gTabCalls;
  gTab[0] = a, gTab[1] = b, gTab[2] = c, gTab[3] = d;
}
// Starts at -1, a value that ShowTooling cannot store from an unsigned byte.
int32_t gShown = -1;
int gShowCalls = 0;
void ShowTooling(uint8_t show) {
  ++gShowCalls;
  gShown = show;
}

// The callbacks are looked up by name when a forwarder is called, so the same call answers -1
// before registration and 0 after it. The address of a local and -4 are sent to show that a
// full-width pointer and a negative value arrive unchanged.
TEST_F(DocControlUpdates, TheTabsAreForwardedToTheirNamedCallbacksOnlyOnceRegistered) {
  int local = 0;
  EXPECT_EQ(qvi_AddUnmanagedTabToZUR(1, 2, intptr_t(&local), -4), -1);
  EXPECT_EQ(qvi_ShowHideIntermediateToolingTab(1), -1);
  EXPECT_EQ(gTabCalls + gShowCalls, 0);
  // A name that differs in case is another name.
  ASSERT_EQ(qv_AddNamedCallback("cbcreateunmanagedtab", reinterpret_cast<NamedCallbackProc>(CreateTab)), 0);
  EXPECT_EQ(qvi_AddUnmanagedTabToZUR(1, 2, 3, 4), -1);
  EXPECT_EQ(gTabCalls, 0);

  ASSERT_EQ(qv_AddNamedCallback("cbCreateUnmanagedTab", reinterpret_cast<NamedCallbackProc>(CreateTab)), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbZURShowHideIntermediateToolingTab", reinterpret_cast<NamedCallbackProc>(ShowTooling)), 0);
  EXPECT_EQ(qvi_AddUnmanagedTabToZUR(1, 2, intptr_t(&local), -4), 0);
  EXPECT_EQ(gTabCalls, 1);
  EXPECT_EQ(gTab[0], 1);
  EXPECT_EQ(gTab[1], 2);
  EXPECT_EQ(gTab[2], intptr_t(&local));
  EXPECT_EQ(gTab[3], -4);
  // The callback takes one byte, so only the low eight bits arrive: 0x102 is 258, and 258 - 256
  // leaves 2. The value is not turned into 0 or 1 on the way.
  const struct {
    int32_t show, byte;
  } shows[] = {{1, 1}, {0, 0}, {0x102, 2}};
  for (const auto& s : shows) {
    EXPECT_EQ(qvi_ShowHideIntermediateToolingTab(s.show), 0);
    EXPECT_EQ(gShown, s.byte) << s.show;
  }
  EXPECT_EQ(gShowCalls, 3);
  EXPECT_TRUE(gRan.empty()) << "the forwarders refreshed something";
}

TEST_F(DocControlUpdates, TheCallbackSwitchReachesTheDocumentControlModuleWhenItIsLoaded) {
  // The first check needs the program to hold no module, so a wrapper left behind by another test
  // stops this one here.
  ASSERT_EQ(GetRTPModule(), nullptr);
  EXPECT_EQ(qvi_SuppressZURCallbacks(1), 0) << "no module loaded";

  auto* wrapper = new CRTPModule(LoadModule(KV_TEST_DOCCONTROL));
  ASSERT_NE(wrapper->Module(), nullptr) << LastModuleError();
  SetRTPModule(wrapper);
  // The status is 0 with or without a module, so it cannot prove that anything was forwarded. The
  // test module's two probes do, giving the last byte received and the number of calls.
  const auto last = ModuleEntry<int (*)()>(wrapper->Module(), "ProbeLastSuppress");
  const auto calls = ModuleEntry<int (*)()>(wrapper->Module(), "ProbeSuppressCalls");
  ASSERT_TRUE(last && calls);
  // Again one byte arrives: 0x101 is 257 and leaves 1, and -1 has all its low bits set and gives
  // 255.
  const struct {
    int32_t flag, byte;
  } cases[] = {{1, 1}, {0, 0}, {0x101, 1}, {-1, 255}};
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(qvi_SuppressZURCallbacks(c.flag), 0);
    EXPECT_EQ(last(), c.byte) << c.flag;
    EXPECT_EQ(calls(), ++n);
  }
  // The program's pointer is cleared before the wrapper is deleted, so that it never points to a
  // freed object.
  SetRTPModule(nullptr);
  delete wrapper;

  // A module without the entry: nothing is called and the answer is the same.
  auto* other = new CRTPModule(LoadModule(KV_TEST_FORMDESIGNER));
  ASSERT_NE(other->Module(), nullptr);
  SetRTPModule(other);
  EXPECT_EQ(qvi_SuppressZURCallbacks(1), 0);
  SetRTPModule(nullptr);
  delete other;
  EXPECT_TRUE(gRan.empty());
}

// The answer the toolkit's diameterDisplay hook gives during the steps below.
bool gDiameters = false;

// Work pieces 1 and 3 of a machine of our own (none numbered 2): the stock maximum on axis 0 of
// each doubles when the display shows diameters and halves when it shows radii; the other axes
// and the minima stay.
TEST(DiameterDisplayStock, EveryWorkPiecesStockOnAxisZeroFollowsTheDisplay) {
  const MachineDefHooks savedMachine = GetMachineDefHooks();
  const ToolkitHooks savedToolkit = GetToolkitHooks();
  SetMachineDefHooks(MachineDefHooks{});
  InstallMachineTableServices();
  CMachDef d;
  d.add_axis(CAxisDef("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0}));
  // The gap in the numbering matters: a pass that counted from 1 to the number of work pieces, 2,
  // would miss work piece 3.
  d.add_component(CWPDef(1));
  d.add_component(CWPDef(3));
  SetCurrentMachineDef(d);
  ASSERT_TRUE(SetWPStockMax(1, 0, 2.5));
  ASSERT_TRUE(SetWPStockMax(3, 0, 7.0));
  ASSERT_TRUE(SetWPStockMax(3, 2, 4.0));
  ASSERT_TRUE(SetWPStockMin(3, 0, -1.0));
  ToolkitHooks toolkit = savedToolkit;
  toolkit.diameterDisplay = [] { return gDiameters; };
  SetToolkitHooks(toolkit);

  struct Step {
    bool diameters;
    double wp1, wp3;
  };
  // Each step starts from the stock the one before it left. Work piece 1 goes from 2.5 to 5.0,
  // back to 2.5, then to 1.25: a second call with radii halves again, because the present value is
  // scaled without regard to the previous display.
  const Step steps[] = {{true, 5.0, 14.0}, {false, 2.5, 7.0}, {false, 1.25, 3.5}};
  for (const Step& s : steps) {
    gDiameters = s.diameters;
    // Only the program's rescaling runs: the stored paths and the window are not this test's.
    InternalInterfaceHooks only;
    only.rescaleStockForDiameterDisplay = DefaultInternalInterfaceHooks().rescaleStockForDiameterDisplay;
    SetInternalInterfaceHooks(only);
    EXPECT_EQ(qvi_UpdateOnZURChange(5, 0), 0);
    EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), s.wp1) << (s.diameters ? "diameters" : "radii");
    EXPECT_DOUBLE_EQ(GetWPStockMax(3, 0), s.wp3) << (s.diameters ? "diameters" : "radii");
    // These two are controls: the maximum on axis 2 and the minimum on axis 0 must keep their
    // first values through all the steps.
    EXPECT_DOUBLE_EQ(GetWPStockMax(3, 2), 4.0);
    EXPECT_DOUBLE_EQ(GetWPStockMin(3, 0), -1.0);
  }
  // Without the toolkit's answer the display shows radii.
  toolkit.diameterDisplay = nullptr;
  SetToolkitHooks(toolkit);
  // Called directly this time, it halves the 1.25 left by the last step to 0.625.
  RescaleWPStockForDiameterDisplay();
  EXPECT_DOUBLE_EQ(GetWPStockMax(1, 0), 0.625);

  // The hooks and the current machine belong to the whole program, so they are put back for the
  // tests that follow.
  SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
  SetToolkitHooks(savedToolkit);
  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(savedMachine);
}

}  // namespace
