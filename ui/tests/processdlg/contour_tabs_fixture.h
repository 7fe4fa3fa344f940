/*
 * Builds a headless setting in which a contour process dialog can be opened, driven and read back.
 * SetUp saves the shared resource references, toolkit hooks and silent flag, then puts the test's
 * own in place; TearDown restores them. A test takes a record from Contour, hands it to
 * OpenDialog, which stores it as process 1 and opens the windows, then acts through Type or Hit
 * and compares Now with what it expects. Requests the dialog makes of the shell are only recorded
 * in the global vectors, which SetUp empties for each test.
 */
#pragma once
// The contour process dialog made headless from the program's dialogs 123, 121, 122 and 158 over
// one current contour process of an inch part: tool 1 a ball mill and tool 2 a flat end mill,
// both of radius 0.25, the process defaults in a scratch file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"
#include "ui/processdlg/contour_dialog.h"

namespace contourtest {

// The offset is in bytes, and T fixes the width read or written there, so both must match the
// record's layout: the doubles at 402 and 410 lie exactly 8 apart.
template <class T>
OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}

// The machine hook reads this at each call, so a test can set it after SetUp, before it opens the
// dialog.
inline bool gRotary = false;
inline std::vector<int16_t> gOpened;  // the windows the dialog asked the shell to open
inline std::vector<int16_t> gZooms;

// Deletes the window's object if it has one, else disposes the bare window. A number with neither
// is left alone, so callers may list windows that were never opened.
inline void CloseByNumber(int16_t n) {
  if (CWind* object = WindowObjectOf(n)) {
    delete object;
    return;
  }
  if (WindowPtr w = GetWindowOfNumber(n)) {
    DisposeWindow(w);
    // Without this the table would keep a pointer to the disposed window.
    gWindowTable[n].window = nullptr;
  }
}

class ContourTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    tooltest::BeginToolEnv();
    QVTools::RegisterToolKinds();
    InstallToolTableServices();
    tooltest::SetPart(true, true);
    SetPartUnits(true);
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(0), "", nullptr), 0);
    QVTools::GetMillTool(1)->SetRad(0.25);
    // A corner radius equal to the tool radius rounds the whole tip into a ball; tool 2, created
    // with the same type, is flat because its corner radius is 0.
    QVTools::GetMillTool(1)->SetCornerRad(0.25);
    ASSERT_EQ(QVTools::CreateMarskTool(2, QVTools::ToolType(0), "", nullptr), 0);
    QVTools::GetMillTool(2)->SetRad(0.25);
    QVTools::GetMillTool(2)->SetCornerRad(0);
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    defaults_ = std::make_unique<ScratchResFile>("contour_dialog_defaults.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    savedHooks_ = GetToolkitHooks();
    // Starts from the installed hooks, so just the close hook differs.
    ToolkitHooks tk = savedHooks_;
    tk.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(tk);
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    gRotary = false;
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return gRotary; };
    SetMachineDefHooks(m);
    gOpened.clear();
    gZooms.clear();
    ContourDialogHooks h;
    h.openWindow = [](int16_t w, bool) { gOpened.push_back(w); };
    h.zoomFromPaletteItem = [](int16_t item) { gZooms.push_back(item); };
    SetContourDialogHooks(h);
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
  }
  void TearDown() override {
    // Windows go first, while the hooks, process list and resource files they were opened with are
    // still in place.
    CloseAll();
    ReleaseWGTable();  // a test may have loaded the part's workgroups
    ClearWindowTable();
    SetContourDialogHooks({});
    SetToolkitHooks(savedHooks_);
    SetCurrentProcess(0);
    DisposeProcessList();
    SetMachineDefHooks(MachineDefHooks{});
    qvi_SetSilent(silent_);
    CloseResFile(program_);
    CloseResFile(language_);
    // Comes before the scratch file is released, so that refnums does not go on naming it.
    refnums = saved_;
    defaults_.reset();
    tooltest::EndToolEnv();
    QDShutdown();
  }
  // The frame, window 131, is closed last, after the tabs.
  static void CloseAll() {
    for (int16_t w : {61, 62, 373, 90, 94, 132, 133, 134, 135, 136, 369, 131}) CloseByNumber(w);
  }
  // A contour record: Z top 0, Z bottom -1, a maximum step of 0.25 in 4 cuts, absolute heights.
  static trOpInfo Contour() {
    trOpInfo r;
    std::memset(r.bytes, 0, sizeof r.bytes);
    r.setMachineType(0);
    r.setKind(1);
    r.set(F<double>(410), 0.0);
    r.set(F<double>(402), -1.0);
    // The steps and the count agree with the heights: from 0 down to -1 is 1, and 1 / 0.25 = 4
    // cuts. A bottom of -2 would need 8.
    r.set(F<double>(3185), 0.25);
    r.set(F<double>(3177), 0.25);
    r.set(F<int16_t>(3201), int16_t(4));
    r.set(F<uint8_t>(3563), uint8_t(1));
    return r;
  }
  // Slot 1 is created only while its status is 0, so a repeated call reuses it and replaces its
  // tool and record.
  static void MakeCurrent(const trOpInfo& r, int16_t tool) {
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, tool);
    SetProcessOpInfo(1, r);
    SetCurrentProcess(1);
  }
  // The whole dialog opened for the record.
  static void OpenDialog(const trOpInfo& r, int16_t tool = 1) {
    CloseAll();
    MakeCurrent(r, tool);
    OpenContourProcessDialog(1, 3);
    ASSERT_NE(GetWindowOfNumber(131), nullptr) << "dialog 123 as window 131";
    ASSERT_NE(DialogObjectOf(132), nullptr) << "the main tab";
  }
  // Returned by value, so a record taken before an action can be compared with one taken after it.
  static trOpInfo Now() { return ProcessOpInfo(1); }
  // Setting the item alone changes just what is shown; StoreItem commits it. The window must have
  // an open dialog object.
  static void Type(int16_t window, int16_t item, double v) {
    SetItemReal(window, item, v);
    DialogObjectOf(window)->StoreItem(item);
  }
  // A hit as the dialog dispatch makes it: the hit, then the commit of the same item.
  static void Hit(int16_t window, int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    DialogObjectOf(window)->ItemHit(item, e);
    // The object is looked up again here, so the hit must leave its window open.
    DialogObjectOf(window)->StoreItem(item);
  }
  static bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }
  static bool Enabled(int16_t window, int16_t item) { return TKIsItemEnabled(window, item); }
  static double Real(int16_t window, int16_t item) { return GetItemReal(window, item); }
  static std::string Text(int16_t window, int16_t item) {
    char t[256] = {};
    TKGetItemTextN(window, item, t, int32_t(sizeof t));
    return t;
  }
  static std::string ListText(int16_t list, int16_t index) {
    char t[256] = {};
    getlocalresstr(t, list, index);
    return t;
  }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  std::unique_ptr<ScratchResFile> defaults_;
  ToolkitHooks savedHooks_{};
};

}  // namespace contourtest
