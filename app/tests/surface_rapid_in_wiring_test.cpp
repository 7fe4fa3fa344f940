// The surfacing dialog's rapid-in buttons as the shell wires them: a button of the main tab
// (149, 150) or of the options tab (31, 103, 104) that is off opens the rapid-in palette
// (window 231) and turns on; one that is on closes the palette.
#include <gtest/gtest.h>

#include "app/surface_dialog_wiring.h"
#include "document/op_info.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "tools/part/tool_table.h"
#include "ui/processdlg/rapid_in.h"
#include "ui/processdlg/surface_dialog.h"
#include "app/tests/program_dialog_fixture.h"

namespace {

// Deleting the window object is enough when there is one. A bare window is disposed of here, and
// its table entry is cleared so that no stale pointer stays behind. A number with neither is left
// alone, so callers may pass windows that were never opened.
void CloseByNumber(int16_t n) {
  if (CWind* object = WindowObjectOf(n)) {
    delete object;
    return;
  }
  if (WindowPtr w = GetWindowOfNumber(n)) {
    DisposeWindow(w);
    gWindowTable[n].window = nullptr;
  }
}

constexpr int16_t kWindows[] = {231, 136, 135, 134, 133, 132, 131};

class SurfaceRapidInWiring : public programdlgtest::ProgramDialogTest {
 protected:
  void SetUp() override {
    ProgramDialogTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be checked for
    // here.
    if (HasFatalFailure()) return;
    savedHooks_ = GetToolkitHooks();
    // Changing a copy replaces the one hook and keeps the others as they were.
    ToolkitHooks tk = savedHooks_;
    tk.closeWindowByNumber = CloseByNumber;
    SetToolkitHooks(tk);
    ASSERT_NE(MakeTool(1, 2, 0.25), nullptr);
    SetToolStatus(1, 2);
    WireSurfaceDialogs();
  }
  void TearDown() override {
    for (int16_t w : kWindows) CloseByNumber(w);
    SetSurfaceDialogHooks({});
    SetToolkitHooks(savedHooks_);
    SetToolStatus(1, 0);
    ProgramDialogTest::TearDown();
  }
  ToolkitHooks savedHooks_{};
};

TEST_F(SurfaceRapidInWiring, EachRapidInButtonOpensThePaletteAndClosesItWhenOn) {
  struct Case {
    int16_t window, item;
  };
  for (const Case c : {Case{kSurfMainTabWindow, 149}, Case{kSurfOptionsTabWindow, 31}}) {
    // The second case must not find the first one's dialog or palette still open.
    for (int16_t w : kWindows) CloseByNumber(w);
    trOpInfo r = Mill(4);
    r.set(OpInfoMill::kTopZ, 0.0);
    r.set(OpInfoMill::kBottomZ, -1.0);
    MakeCurrent(1, r, 1);
    OpenSurfaceProcessDialog(1, 3);
    ASSERT_NE(DialogObjectOf(c.window), nullptr) << c.window;
    // With no palette open beforehand, the one found below must come from the click.
    ASSERT_EQ(GetWindowOfNumber(kRapidInWindowNumber), nullptr);
    // Forces the button off whatever the dialog set on opening, so the first hit is the one that
    // opens.
    TKSetItemValue(c.window, c.item, 0, false);
    EventRecord e{};
    e.what = mouseDown;
    DialogObjectOf(c.window)->ItemHit(c.item, e);
    EXPECT_NE(dynamic_cast<CRapidIn*>(DialogObjectOf(kRapidInWindowNumber)), nullptr) << c.item;
    EXPECT_NE(TKGetItemValue(c.window, c.item), 0) << c.item;
    // The value is not reset in between: this hit finds the button on, as just checked, and so
    // closes the palette.
    DialogObjectOf(c.window)->ItemHit(c.item, e);
    EXPECT_EQ(GetWindowOfNumber(kRapidInWindowNumber), nullptr) << c.item;
  }
}

}  // namespace
