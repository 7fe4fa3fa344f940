/*
 * Turns item hits on the point, line, circle, chain and shape levels into prompts, dialogs or
 * level changes. Each handler maps the item to a function number that has meaning only within its
 * own level. The first three levels then look for a row in kTools: a row becomes a prompt record
 * and opens the prompt window, and without one the function is treated as a command. The chain and
 * shape levels test that the item is enabled and act directly. Work done elsewhere goes through
 * gHooks, where each pointer may be unset.
 */
#include "ui/dialogs/cadpalette/palette_tools.h"

#include "geometry/axis_labels.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "pathdata/shapeops/chain_operations.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "toolkit/items/dlog_items.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cam_profile.h"
#include "ui/dialogs/ellipse_dialog.h"
#include "ui/dialogs/gear_dialog.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

#include <string>

namespace {

PaletteToolHooks gHooks;

// One entry: its field ('G', 'N' or 'C'), its label (1 to 9 a text of list 3; -1, -2, -3 the axis
// letters X, Y, Z), whether the label switch is active, and whether a plain lathe part leaves
// it out (the Z entries).
struct EntrySpec {
  char field;
  int16_t label;
  bool active;
  bool notOnPlainLathe;
};
// Level and function together find a row; state is the number handed on to OpenPromptWindow. It
// follows no formula: point function 5 has state 39, while line function 0 has 16.
struct ToolSpec {
  int32_t level, function, state;
  EntrySpec entries[4];
  uint8_t extraFields, altLayout;
};

// A field of 0 marks an unused slot. PaletteToolPrompt skips it, which leaves that entry as
// EmptyPromptRecord made it.
constexpr EntrySpec kNone{0, 0, false, false};
constexpr EntrySpec G(int16_t t, bool act = false) { return EntrySpec{'G', t, act, false}; }
constexpr EntrySpec N(int16_t t) { return EntrySpec{'N', t, false, false}; }
constexpr EntrySpec C(int16_t t) { return EntrySpec{'C', t, false, false}; }
constexpr EntrySpec CZ() { return EntrySpec{'C', -3, false, true}; }

// The search stops at the first match, so each pair of level and function may appear only once.
// Functions without a row, such as 2, 3 and 6 of the point level, are left to the handler.
constexpr ToolSpec kTools[] = {
    {kPointTools, 0, 0, {C(-1), C(-2), CZ(), G(1)}, 0, 0},
    {kPointTools, 1, 1, {G(1, true), C(4), C(5), kNone}, 0, 0},
    {kPointTools, 4, 2, {G(3), kNone, kNone, kNone}, 0, 0},
    {kPointTools, 5, 39, {G(9), kNone, kNone, kNone}, 0, 0},
    {kPointTools, 7, 3, {C(-1), C(-2), CZ(), kNone}, 1, 0},
    {kLineTools, 0, 16, {G(1, true), G(1, true), kNone, kNone}, 0, 0},
    {kLineTools, 1, 10, {G(1, true), C(5), kNone, kNone}, 0, 0},
    {kLineTools, 2, 11, {G(3), C(5), kNone, kNone}, 0, 0},
    {kLineTools, 3, 12, {G(2), N(4), kNone, kNone}, 0, 0},
    {kLineTools, 4, 13, {G(1, true), G(2), kNone, kNone}, 0, 0},
    {kLineTools, 5, 14, {C(-1), CZ(), kNone, kNone}, 0, 1},
    {kLineTools, 6, 15, {C(-1), C(-2), CZ(), kNone}, 1, 0},
    {kCircleTools, 0, 20, {G(7, true), N(6), kNone, kNone}, 0, 0},
    {kCircleTools, 1, 21, {G(7, true), G(1, true), kNone, kNone}, 0, 0},
    {kCircleTools, 2, 24, {G(1, true), G(1, true), N(6), kNone}, 0, 0},
    {kCircleTools, 3, 23, {G(9, true), G(9, true), G(9, true), kNone}, 0, 0},
};

std::string LabelText(int16_t label) {
  // Negative labels become axis indices through -label - 1, so -1 gives 0 and -3 gives 2. Positive
  // ones are used directly as the string's index in the list.
  Str255 text{};
  if (label < 0)
    GetAxisLabelStr(text, GetCurCS(), -label - 1, false, nullptr, nullptr);
  else
    GetIndString(text, kPromptLabelList, label);
  // A Str255 keeps its length in byte 0 and its characters from byte 1 on, and the zeroed buffer
  // reads as an empty string if nothing is written to it.
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Without the hook the part does not count as a plain lathe part, so the Z entries stay shown.
bool PlainLathe() { return gHooks.plainLathe && gHooks.plainLathe(); }

void MainFunction(int32_t f) {
  if (gHooks.mainLevelFunction) gHooks.mainLevelFunction(f);
}

// The prompt of a construction function, or false.
bool OpenToolPrompt(int32_t level, int32_t function) {
  int32_t state = 0;
  PromptRecord rec;
  // False means that nothing was opened and the caller still has to deal with the function.
  if (!PaletteToolPrompt(level, function, PlainLathe(), &state, &rec)) return false;
  OpenPromptWindow(state, rec);
  return true;
}

// The functions the line and circle levels share after their constructions.
void CommonFunction(int32_t f) {
  // Functions 9 and 10 lead to the main level's 11 and 12. Item 20 thus becomes 9 and then 11, the
  // same function CADMainItemFunction gives it on the main level.
  if (f == 8) ResetPaletteState(true);
  if (f == 9) MainFunction(11);
  if (f == 10) MainFunction(12);
}

}  // namespace

void SetPaletteToolHooks(const PaletteToolHooks& hooks) { gHooks = hooks; }

void RunMainLevelFunction(int32_t function) { MainFunction(function); }

int32_t PaletteToolFunction(int32_t level, int16_t item) {
  if (item >= 1 && item <= 8) return item - 1;
  // Item 9 resets on the line and circle levels, where it shares function 8 with item 18. On the
  // point level it falls through to 13, which HandlePointTools also answers with a reset.
  if (item == 18 || (item == 9 && level != kPointTools)) return 8;
  if (item == 19) return 10;
  if (item == 20) return 9;
  return 13;
}

// The record and the state are written only when a row matches; on false both keep what the caller
// put in them.
bool PaletteToolPrompt(int32_t level, int32_t function, bool plainLathe, int32_t* state, PromptRecord* rec) {
  for (const ToolSpec& t : kTools) {
    if (t.level != level || t.function != function) continue;
    *rec = EmptyPromptRecord();
    for (int i = 0; i < 4; ++i) {
      const EntrySpec& e = t.entries[i];
      if (e.field == 0) continue;
      const int32_t kind = e.field == 'G' ? kPromptFieldGeo : kPromptFieldNumber;
      const int32_t format = e.field == 'G' ? kPromptFormatGeo : e.field == 'N' ? kPromptFormatNumber
                                                                                : kPromptFormatCoordinate;
      SetPromptEntry(rec->entries[i], kind, format, LabelText(e.label), e.active);
      // The entry is hidden but keeps its slot, so later ones do not move up. For point function 0
      // on a plain lathe part, entry 2 is hidden and the geometry entry remains at index 3.
      if (e.notOnPlainLathe && plainLathe) rec->entries[i].shown = 0;
    }
    rec->extraFields = t.extraFields;
    rec->altLayout = t.altLayout;
    *state = t.state;
    return true;
  }
  return false;
}

void HandlePointTools(int16_t item) {
  const int32_t f = PaletteToolFunction(kPointTools, item);
  // The table comes first: functions 0, 1, 4, 5 and 7 have rows and end here, and the switch sees
  // only the rest.
  if (OpenToolPrompt(kPointTools, f)) return;
  switch (f) {
    case 2: if (gHooks.openConstructionWindow) gHooks.openConstructionWindow(27); break;
    case 3: if (gHooks.openConstructionWindow) gHooks.openConstructionWindow(28); break;
    case 6: if (gHooks.pointOnArcDialog) gHooks.pointOnArcDialog(); break;
    // The hole wizard's page 2 takes function 8 over when it is open; otherwise both reset.
    case 8:
    case 13: ResetPaletteState(true); break;
    case 9: MainFunction(11); break;
    case 10: MainFunction(12); break;
    default: break;
  }
}

void HandleLineTools(int16_t item) {
  const int32_t f = PaletteToolFunction(kLineTools, item);
  if (!OpenToolPrompt(kLineTools, f)) CommonFunction(f);
}

void HandleCircleTools(int16_t item) {
  const int32_t f = PaletteToolFunction(kCircleTools, item);
  if (!OpenToolPrompt(kCircleTools, f)) CommonFunction(f);
}

int32_t ChainToolFunction(int16_t item) {
  if (item >= 10 && item <= 15) return item - 10;
  if (item == 18) return 6;
  if (item == 19) return 7;
  if (item == 20) return 8;
  // 15 stands for no function, and HandleChainTools has no branch for it.
  return 15;
}

void HandleChainTools(int16_t item) {
  if (!TKIsItemEnabled(kCADPalWindow, item)) return;
  const int32_t f = ChainToolFunction(item);
  if (f >= 0 && f <= 5) {
    bool option = false;
    // The hook, when set, replaces the look at the keyboard entirely; the key map is read only
    // without it.
    if (gHooks.optionKeyDown) {
      option = gHooks.optionKeyDown();
    } else {
      KeyMap keys;
      GetKeys(keys);
      option = ModifierKeyDown(keys, 4);
    }
    // The flag is inverted, so the operation gets true when the option key is up.
    RunChainOperation(f, !option);
  } else if (f == 6) {
    SetCurrentCADSubPalette(kShapeTools);
    SwitchCADSubPalette();
  } else if (f == 7) {
    MainFunction(12);
  } else if (f == 8) {
    MainFunction(11);
  }
}

int32_t ShapeToolFunction(int16_t item) {
  if (item >= 10 && item <= 16) return item - 10;
  if (item == 5) return 7;
  if (item == 17) return 13;
  if (item == 18) return 8;
  if (item == 19) return 10;
  if (item == 20) return 9;
  return 14;
}

void HandleShapeTools(int16_t item) {
  if (!TKIsItemEnabled(kCADPalWindow, item)) return;
  const int32_t f = ShapeToolFunction(item);
  if (f >= 0 && f <= 6) {
    // The picture is toggled before the switch runs, so the ellipse case reads the new state.
    TKTogglePictItem(kCADPalWindow, item);
    switch (f) {
      case 0: if (gHooks.openConstructionWindow) gHooks.openConstructionWindow(96); break;
      case 1: if (gHooks.openConstructionWindow) gHooks.openConstructionWindow(103); break;
      case 2:
      case 3: {
        const int16_t window = f == 2 ? 97 : 98;
        // Whether to open or close is decided by the window's presence, not by the item's value.
        if (GetWindowOfNumber(window))
          TKCloseDialog(window);
        else if (gHooks.openConstructionWindow)
          gHooks.openConstructionWindow(window);
        break;
      }
      case 6:
        if (GetWindowOfNumber(kCamWindow))
          TKCloseDialog(kCamWindow);
        else
          OpenCamDialog();
        break;
      case 4: ToggleEllipseDialog(TKGetItemValue(kCADPalWindow, item) != 0); break;
      case 5: ToggleGearDialog(); break;
      default: break;
    }
    if (CCADPal* palette = OpenCADPal()) DrawCADSubPaletteImage(palette, kShapeTools);
    // The image has just been redrawn; invalidating the whole window makes the next update event
    // bring it to the screen.
    if (WindowPtr w = GetWindowOfNumber(kCADPalWindow)) InvalWindowRect(w, &w->portRect);
  } else if (f == 13) {
    SetCurrentCADSubPalette(kChainTools);
    SwitchCADSubPalette();
  } else if (f == 8) {
    ResetPaletteState(true);
  } else if (f == 9) {
    MainFunction(11);
  } else if (f == 10) {
    MainFunction(12);
  }
}

void ReleasePaletteTool(int32_t function) {
  // Functions 0 to 6 belong to items of the shape level only, so while another level is current
  // the same item numbers must not be touched.
  if (function < 0 || function > 6 || CurrentCADSubPalette() != kShapeTools) return;
  // This is the reverse of ShapeToolFunction: function 4 is item 14.
  const int16_t item = int16_t(10 + function);
  // An item that is already off needs no redraw. Only the button is released here; no dialog is
  // closed.
  if (!GetWindowOfNumber(kCADPalWindow) || !TKGetItemValue(kCADPalWindow, item)) return;
  TKSetItemValue(kCADPalWindow, item, 0, true);
  if (CCADPal* palette = OpenCADPal()) DrawCADSubPaletteImage(palette, kShapeTools);
}
