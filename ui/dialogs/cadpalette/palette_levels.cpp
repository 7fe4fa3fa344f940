/*
 * Handles the CAD palette's main and solid-derived levels and registers the handlers of all the
 * levels it knows. A main-level hit is first turned into a function number, which then selects a
 * sub-palette, a construction prompt, a separate window or a function run elsewhere. The
 * spreadsheet switch has no flag of its own: its state is the value of the palette item, which
 * SetGeoPaletteMode and ReleaseSpreadWalkerItem change and then have redrawn.
 */
#include "ui/dialogs/cadpalette/palette_levels.h"

#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/construction_windows.h"
#include "solids/dialogs/edge_geometry_dialog.h"
#include "solids/profiles/outline_dialog.h"
#include "geometry/constructions/construction_io.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/spreadsheet/sheet_window.h"

namespace {

constexpr int16_t kSpreadWalkerWindow = 7;
constexpr int16_t kVariableListWindow = 86;
constexpr int16_t kFormulaListWindow = 87;
constexpr int32_t kFilletToolKind = 3;
constexpr int32_t kDerivedToolKind = 9;

SolidFeatureToolHooks gSolidHooks;

// A closed palette counts as switched off, since the state lives in its item.
bool SpreadWalkerItemOn() { return OpenCADPal() && TKGetItemValue(kCADPalWindow, kSpreadWalkerItem) != 0; }

// The switch's state shown: the other items follow it, and so does the main set's image the rest
// of the interface draws from.
void RefreshAfterSpreadWalkerItem() {
  CCADPal* palette = OpenCADPal();
  if (!palette) return;
  UpdateCADPalEnabling();
  // The main set's image is redrawn only while that set is the current one.
  if (CurrentCADSubPalette() == kCADMainSet) DrawCADSubPaletteImage(palette, kCADMainSet);
}

}  // namespace

int32_t CADMainItemFunction(int16_t item) {
  switch (item) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 6;
    case 5: return 7;
    case 6: return 4;
    case 7: return 8;
    case 8: return 5;
    case 9: return 9;
    case 19: return 12;
    case 20: return 11;
    default: return kNoPaletteFunction;
  }
}

void HandleCADPaletteItem(int16_t item) {
  const int32_t f = CADMainItemFunction(item);
  if (f == 0 || f == 1 || f == 2) {
    // Points, lines, circles: the tool kind is the function; with nothing fitting selected the
    // kind's sub-palette shows its tools.
    SetCurrentCADSubPalette(f);
    if (!StartConstructionPrompt(f)) SwitchCADSubPalette();
  } else if (f == 6 || f == 8) {
    SetCurrentCADSubPalette(f == 6 ? kShapeTools : kSolidFeatureTools);
    SwitchCADSubPalette();
  } else if (f == 4 || f == 7) {
    // Only the tool kind is set here, without SwitchCADSubPalette. Item 2 of either window makes
    // the main set current again through PaletteToMainLevel.
    SetCurrentCADSubPalette(f == 4 ? kFilletToolKind : kDerivedToolKind);
    OpenConstructionWindow(f == 4 ? kFilletWindow : kConnectPointsWindow);
  } else if (f == 9) {
    SetGeoPaletteMode(item);
  } else if (f == 5 || f == 11 || f == 12) {
    // Functions 11 and 12 need their item enabled, so a hit on a disabled item 19 ends here;
    // function 5 goes through without that test.
    if ((f == 11 || f == 12) && !TKIsItemEnabled(kCADPalWindow, item)) return;
    RunMainLevelFunction(f);
  }
}

void SetSolidFeatureToolHooks(const SolidFeatureToolHooks& hooks) { gSolidHooks = hooks; }

void HandleSolidFeatureTools(int16_t item) {
  if (!TKIsItemEnabled(kCADPalWindow, item)) return;
  switch (item) {
    case 3:
      if (gSolidHooks.solidEdgeCommand) gSolidHooks.solidEdgeCommand();
      return;
    case 10:
    case 11:
    case 13: {
      // Without the hole extraction dialog its switch stays off.
      if (item == 11 && !gSolidHooks.holeExtractDialog) return;
      // The item is toggled before its value is read, so the dialogs receive the new state: an
      // item that was off calls its dialog with true.
      TKTogglePictItem(kCADPalWindow, item);
      const bool on = TKGetItemValue(kCADPalWindow, item) != 0;
      if (item == 10) ToggleEdgesToGeometryDialog(on);
      if (item == 11 && gSolidHooks.holeExtractDialog) gSolidHooks.holeExtractDialog(on);
      if (item == 13) OutlinePaletteButton(on);
      return;
    }
    case 18:
      ResetPaletteState(true);
      return;
    default:
      return;
  }
}

void SetGeoPaletteMode(int16_t item) {
  if (item != kSpreadWalkerItem || !OpenCADPal() || !TKIsItemEnabled(kCADPalWindow, item)) return;
  const bool on = !SpreadWalkerItemOn();
  // The switch is set before any window opens or closes. If closing the sheet leads to
  // ReleaseSpreadWalkerItem, that finds the item off and returns at once.
  TKSetItemValue(kCADPalWindow, item, on ? 1 : 0, true);
  if (on) {
    // A sheet that cannot open leaves the switch off rather than every other item disabled.
    if (!OpenSpreadWalker()) {
      TKSetItemValue(kCADPalWindow, item, 0, true);
      SysBeep(8);
    }
  } else if (auto close = GetToolkitHooks().closeWindowByNumber) {
    for (int16_t n : {kSpreadWalkerWindow, kVariableListWindow, kFormulaListWindow})
      if (GetWindowOfNumber(n)) close(n);
  }
  // Reached whether the sheet opened, failed to open or was closed, because the item has been
  // changed in each case.
  RefreshAfterSpreadWalkerItem();
}

// Only the switch is put back; no window is closed here. A switch that is already off causes no
// redraw.
void ReleaseSpreadWalkerItem() {
  if (!SpreadWalkerItemOn()) return;
  TKSetItemValue(kCADPalWindow, kSpreadWalkerItem, 0, true);
  RefreshAfterSpreadWalkerItem();
}

void RegisterCADPaletteLevels() {
  RegisterCADPalToolHandler(kCADMainSet, HandleCADPaletteItem);
  RegisterCADPalToolHandler(kPointTools, HandlePointTools);
  RegisterCADPalToolHandler(kLineTools, HandleLineTools);
  RegisterCADPalToolHandler(kCircleTools, HandleCircleTools);
  RegisterCADPalToolHandler(kChainTools, HandleChainTools);
  RegisterCADPalToolHandler(kShapeTools, HandleShapeTools);
  RegisterCADPalToolHandler(kSolidFeatureTools, HandleSolidFeatureTools);
}
