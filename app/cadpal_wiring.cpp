#include "app/cadpal_wiring.h"

#include "app/comm_settings_window.h"
#include "app/construction_inputs.h"
#include "app/list_dialog_openers.h"
#include "app/window_open_commands.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/select_list.h"
#include "machine/def/mach_queries.h"
#include "pathdata/constructions/palette_constructions.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"
#include "platform/dialogs.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/palette_levels.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/point_on_arc.h"
#include "ui/dialogs/hole_extract_dialog.h"

void WirePromptWindow() {
  // The constructions' palette state and the shell's tool state are one value.
  BindPaletteState(&gPaletteToolState);
  PromptWindowHooks h = GetPromptWindowHooks();
  h.isOpen = [] { return GetWindowOfNumber(kPromptWindow) != nullptr; };
  h.close = [] { CloseWindowByNumber(kPromptWindow); };
  h.showInFront = [] {
    if (WindowPtr w = GetWindowOfNumber(kPromptWindow)) {
      ShowWindow(w);
      SelectWindow(w);
    }
  };
  h.openAndSetUp = OpenPromptDialog;
  SetPromptWindowHooks(h);
  PromptSetupHooks s;
  s.plainLathe = IsPlainLathe;
  s.anySelected = [] { return !GetGeoSelectList().Empty(); };
  s.applyConstruction = DoConstruction;
  SetPromptSetupHooks(s);
  InstallToolkitConstructionInputs();
  RegisterCADPaletteLevels();
  // The solid-derived geometry level: item 11 the hole extraction dialog (window 164).
  RegisterSolidGeometryTools();
  PaletteToolHooks tools;
  tools.plainLathe = IsPlainLathe;
  // The point-on-arc dialog of the point tools (window 190).
  tools.pointOnArcDialog = OpenPointOnArcDialog;
  // The main level's workgroup settings item opens window 58 set up for the current workgroup,
  // and closes it when it is open.
  tools.mainLevelFunction = [](int32_t function) {
    if (function == 12) ToggleWGPalette();
  };
  // The construction windows the tools open: the engraving window (item 10 of the shapes) and
  // the shape offset palette (item 11) toggle; the others are made by their initialisers.
  tools.openConstructionWindow = [](int16_t window) {
    if (window == eEngravW)
      ToggleEngravWindow();
    else if (window == eShapeOffsetW)
      ToggleShapeOffsetPalette();
    else
      OpenWindowByNumber(window);
  };
  SetPaletteToolHooks(tools);
  WindowOpenerHooks openers = GetWindowOpenerHooks();
  // A prompt state entered selects the first field's text; the palette shows the items of the
  // tool kind it returns to.
  openers.selectPromptText = [] {
    if (WindowPtr w = GetWindowOfNumber(kPromptWindow); w && IsDialog(w)) SelectDialogItemText(w, 5, 0, 32767);
  };
  openers.refreshPalettes = [] {
    if (OpenCADPal()) SwitchCADSubPalette();
  };
  SetWindowOpenerHooks(openers);
}

void WireShellWindowSetups() {
  WireCommSettingsWindow();
  WirePromptWindow();
  WireListDialogOpeners();
}
