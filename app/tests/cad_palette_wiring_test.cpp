// The CAD palette as the shell reaches it: the actions palette's item 2 hook makes it with its
// sub-palette images in the shell's palette ports, its sub-palette is the shell's palette tool
// kind, and the window table's redraw step repaints a sub-palette's image.
#include "app/cad_palette_wiring.h"

#include <gtest/gtest.h>

#include "app/actions_palette.h"
#include "app/offscreen_ports.h"
#include "app/tests/program_palette_files.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/wizards/wiz_manager.h"

namespace {

class CADPaletteWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    ASSERT_NO_FATAL_FAILURE(files_.Open());
    savedActions_ = GetActionsPaletteHooks();
    savedTable_ = GetWindowTableHooks();
    savedOpen_ = GetWindowOpenCommandHooks();
    gPaletteToolKind = 12;
    WireCADPalette();
    CADPalHooks pal = GetCADPalHooks();
    pal.selection = [] { return CADPalSelection{true, true, 0, 0}; };
    SetCADPalHooks(pal);
  }
  void TearDown() override {
    delete WindowObjectOf(kCADPalWindow);
    DisposeCADPalImages();
    SetCADPalHooks(CADPalHooks{});
    BindCurrentCADSubPalette(nullptr);
    SetActionsPaletteHooks(savedActions_);
    SetWindowTableHooks(savedTable_);
    SetWindowOpenCommandHooks(savedOpen_);
    ClearWindowTable();
    QDShutdown();
    files_.Close();
    refnums = saved_;
    gPaletteToolKind = 12;
  }
  RefNums saved_;
  apptest::ProgramPaletteFiles files_;
  ActionsPaletteHooks savedActions_;
  WindowTableHooks savedTable_;
  WindowOpenCommandHooks savedOpen_;
};

TEST_F(CADPaletteWiring, ItemTwoMakesThePaletteWithItsImages) {
  ASSERT_NE(GetActionsPaletteHooks().showCADPalette, nullptr);
  GetActionsPaletteHooks().showCADPalette();
  CCADPal* palette = OpenCADPal();
  ASSERT_NE(palette, nullptr);
  ASSERT_NE(GetWindowOfNumber(kCADPalWindow), nullptr);
  EXPECT_TRUE(GetWindowOfNumber(kCADPalWindow)->visible);
  for (int image : {4, 5, 6, 7, 8, 51, 117}) ASSERT_NE(gPaletteOffscreenPorts[image].port, nullptr) << image;
  // The main set's image: item 9's letter in the main set's blue.
  const DecodedPNG main = kvimage::FromPort(reinterpret_cast<GrafPtr>(gPaletteOffscreenPorts[4].port));
  EXPECT_EQ(kvimage::PixelAt(main, 61, 62), 0x0040A0u);
  // Shown again, the same palette.
  GetWindowOpenCommandHooks().makeCadPalette();
  EXPECT_EQ(OpenCADPal(), palette);
}

TEST_F(CADPaletteWiring, TheSubPaletteIsTheShellsToolKind) {
  GetActionsPaletteHooks().showCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  gPaletteToolKind = 1;
  EXPECT_EQ(CurrentCADSubPalette(), 1);
  SwitchCADSubPalette();
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 18, 0), 29629);
  SetCurrentCADSubPalette(4);
  EXPECT_EQ(gPaletteToolKind, 4);
  // The tear-down redraw paints the sub-palette's image again after it was wiped.
  CGrafPtr sub4 = gPaletteOffscreenPorts[8].port;
  ASSERT_NE(sub4, nullptr);
  GrafPtr keep = nullptr;
  GetPort(&keep);
  SetPort(reinterpret_cast<GrafPtr>(sub4));
  const Rect all = sub4->portRect;
  PaintRect(&all);
  SetPort(keep);
  ASSERT_NE(GetWindowTableHooks().redrawCadPalette, nullptr);
  GetWindowTableHooks().redrawCadPalette(4);
  const DecodedPNG img = kvimage::FromPort(reinterpret_cast<GrafPtr>(sub4));
  EXPECT_EQ(kvimage::PixelAt(img, 1, 1), kvimage::PixelAt(img, 40, 0)) << "the background is back";
  EXPECT_NE(kvimage::PixelAt(img, 40, 0), 0u);
}

int WindowsInList() {
  int n = 0;
  for (WindowPtr w = LMGetWindowList(); w; w = w->nextWindow) ++n;
  return n;
}

// Start-up makes the images and opens the playback dialog for a moment; the flag the images
// keep goes with them, so a later palette makes them again.
TEST_F(CADPaletteWiring, PreloadMakesTheImagesAndLeavesNoWindowAndDisposingLetsThemBeMadeAgain) {
  const int before = WindowsInList();
  ASSERT_TRUE(PreloadDlog23());
  EXPECT_EQ(WindowsInList(), before) << "the playback dialog is closed again";
  EXPECT_EQ(GetWindowOfNumber(17), nullptr);
  Rect bounds{};
  ASSERT_TRUE(ReadStoredBounds(FourCC("DLOG"), kCADPalDlog, &bounds));
  for (int image : {4, 5, 6, 7, 8, 51, 117}) {
    CGrafPtr port = gPaletteOffscreenPorts[image].port;
    ASSERT_NE(port, nullptr) << image;
    EXPECT_EQ(port->portRect.right - port->portRect.left, bounds.right - bounds.left) << image;
    EXPECT_EQ(port->portRect.bottom - port->portRect.top, bounds.bottom - bounds.top) << image;
  }
  DisposeOffscreenPorts();
  for (int image : {4, 5, 6, 7, 8, 51, 117}) EXPECT_EQ(gPaletteOffscreenPorts[image].port, nullptr) << image;
  DisposeOffscreenPorts();  // nothing made: nothing to do
  GetActionsPaletteHooks().showCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  for (int image : {4, 5, 6, 7, 8, 51, 117}) EXPECT_NE(gPaletteOffscreenPorts[image].port, nullptr) << image;
}

}  // namespace

// Item 18 of the points takes the wizards' picture while either wizard is open, and its own again
// once both are closed.
TEST_F(CADPaletteWiring, TheWizardsOpenStateReachesThePalette) {
  const auto open = GetCADPalHooks().wizardOpen;
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open());
  for (const int32_t wizard : {kHoleWizard, kStockWizard}) {
    CreateWizard(wizard, 2);
    EXPECT_TRUE(open()) << wizard;
    DisposeWizard(wizard);
    EXPECT_FALSE(open()) << wizard;
  }
}
