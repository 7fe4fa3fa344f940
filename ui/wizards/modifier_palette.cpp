/*
 * Runs a small toolbar window of four toggles and answers which of them are on. The toggle states
 * live in the dialog items and the palette object is looked up by window number on each call, so
 * no copy of either is kept here. Opening constructs the dialog, which docks itself, builds its
 * items and records that it is open; closing by command records 0 before the window goes. Start-up
 * reads that record to decide whether to open the palette again.
 */
#include "ui/wizards/modifier_palette.h"

#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

#include <string>
#include <vector>

namespace {

ModifierPaletteHooks gHooks;

constexpr int16_t kToggles = 4;

// Null when the window has no dialog object or one of another class, so callers must test the
// result.
CModBTs* Palette() {
  return dynamic_cast<CModBTs*>(DialogObjectOf(kModifierPaletteWindow));
}

std::string TableText(int16_t id) {
  const std::vector<std::string> texts = LoadStringList(id, false);
  return texts.empty() ? std::string() : texts.front();
}

void CheckMenu(bool on) {
  if (gHooks.checkMenuCommand) gHooks.checkMenuCommand(kModifierPaletteMenu, kModifierPaletteCommand, on);
}

// The texts of items 2 and 3: the dialog preference that makes command the first selection key
// also swaps their labels, while item 2 stays the command toggle and item 3 the option toggle.
int16_t TextOfItem(int16_t item) {
  const bool swapped = GetDlogPrefsByte(0) != 0;
  switch (item) {
    case 1: return kModifierShiftText;
    case 2: return swapped ? kModifierOptionText : kModifierCommandText;
    case 3: return swapped ? kModifierCommandText : kModifierOptionText;
    default: return 0;
  }
}

// The array counts from 0 and the items from 1: on[0] is the state of item 1, on[3] that of item
// 4.
void BuildItems(const bool on[kToggles]) {
  // The system font at 9 points unless the prompt file says otherwise.
  FontRec font{0, 9};
  GetFontRes(&font, kModifierCaptionFont);
  for (int16_t item = 1; item <= 3; ++item) {
    TKInitTextPictCOCO(true, on[item - 1], kModifierPaletteWindow, item, nullptr, 5, 0);
    if (DlogItemRec* r = TKItemRec(kModifierPaletteWindow, item)) {
      r->data.textPictCOCO.style.font = font.font;
      r->data.textPictCOCO.style.size = font.size;
    }
    TKSetItemTitle(kModifierPaletteWindow, item, TableText(TextOfItem(item)).c_str());
  }
  TKInitPictureCOCO(true, on[3], kModifierPaletteWindow, 4, 5, true);
}

Rect BoxOf(RgnHandle rgn) { return rgn && *rgn ? (**rgn).rgnBBox : Rect{}; }

}  // namespace

void SetModifierPaletteHooks(const ModifierPaletteHooks& hooks) { gHooks = hooks; }

// State 1 is the pressed face: item 2 gives 19060, or 19160 pressed; item 4 gives 19061, or 19161
// pressed.
int16_t ModifierItemPicture(int16_t item, int16_t state) {
  int16_t id = 0;
  if (item >= 1 && item <= 3) id = kModifierTextPicture;
  else if (item == 4) id = kModifierControlPicture;
  else return 0;
  return state == 1 ? int16_t(id + 100) : id;
}

CModBTs::CModBTs() : CDlog(kModifierPaletteDialog, kModifierPaletteWindow, false) {
  // Without a window the menu command stays unchecked and no open state is stored.
  if (!window) return;
  ZMKXSetToolbarMode(window, true);
  if (defaults) defaults->ForceEngV();
  CheckMenu(true);
  DockModifierPalette();
  BuildModifierPaletteItems();
  if (defaults) {
    int32_t open = 1;
    defaults->Load(&open, sizeof open);  // makes the record on the first run
  }
  SaveModifierPaletteState(1);
}

// Does not store 0: a palette that goes away without CloseModifierPalette keeps its 1 and opens
// again at the next start.
CModBTs::~CModBTs() { CheckMenu(false); }

void CModBTs::ItemHit(int16_t item, EventRecord&) {
  if (item >= 1 && item <= 3) TKToggleTextPictItem(kModifierPaletteWindow, item);
  else if (item == 4) TKTogglePictItem(kModifierPaletteWindow, item);
}

int16_t CModBTs::GetItemPictID(int16_t item, int16_t variant) {
  const int16_t id = ModifierItemPicture(item, variant == 1 ? 1 : 0);
  return id == 0 ? int16_t(-1) : id;
}

// Having the window is not enough; its dialog must also be a CModBTs.
bool IsModifierPaletteOpen() { return GetWindowOfNumber(kModifierPaletteWindow) && Palette() != nullptr; }

bool GetModifierToggle(int16_t item) {
  if (!IsModifierPaletteOpen() || item < 1 || item > kToggles) return false;
  return TKGetItemValue(kModifierPaletteWindow, item) != 0;
}

void SaveModifierPaletteState(int32_t value) {
  CModBTs* p = Palette();
  if (!p || !p->Defaults()) return;
  p->Defaults()->Save(&value, sizeof value);
}

bool ModShiftOn() { return GetModifierToggle(1); }
bool ModCmdOn() { return GetModifierToggle(2); }
bool ModOptionOn() { return GetModifierToggle(3); }
bool ModControlOn() { return GetModifierToggle(4); }

void DockModifierPalette() {
  WindowPtr palette = GetWindowOfNumber(kModifierPaletteWindow);
  WindowPtr trash = GetWindowOfNumber(kTrashPaletteWindow);
  if (!palette || !trash || !trash->contRgn || !*trash->contRgn || !palette->contRgn || !*palette->contRgn)
    return;
  const Rect origin = BoxOf(trash->contRgn);
  // Without a frame region the content box stands in for the frame, here and for the palette
  // below.
  const Rect trashFrame = trash->strucRgn && *trash->strucRgn ? BoxOf(trash->strucRgn) : origin;
  const Rect content = BoxOf(palette->contRgn);
  const Rect frame = palette->strucRgn && *palette->strucRgn ? BoxOf(palette->strucRgn) : content;
  // The frame's borders round the content stay as they are: the content moves with the frame.
  const int16_t dh = int16_t(origin.left - frame.right), dv = int16_t(origin.top - frame.top);
  // Example: a palette frame 120 high round a content 100 high has a border of 20, so beside a
  // frame 300 high the content becomes 280.
  const int16_t border = int16_t((frame.bottom - frame.top) - (content.bottom - content.top));
  const int16_t height = int16_t((trashFrame.bottom - trashFrame.top) - border);
  MoveWindow(palette, int16_t(content.left + dh), int16_t(content.top + dv), false);
  // A neighbour no taller than the border leaves the palette moved but not resized.
  if (height > 0) SizeWindow(palette, int16_t(content.right - content.left), height, true);
}

void PlaceModifierPalette() { DockModifierPalette(); }

void SetModifierPaletteCaptions() {
  bool on[kToggles];
  // The states are read before BuildItems, which initialises the items again from this array.
  for (int16_t item = 1; item <= kToggles; ++item) on[item - 1] = GetModifierToggle(item);
  BuildItems(on);
}

void BuildModifierPaletteItems() {
  const bool off[kToggles] = {false, false, false, false};
  BuildItems(off);
}

void RebuildModifierPaletteItems() {
  if (!IsModifierPaletteOpen()) return;
  SetModifierPaletteCaptions();
  if (CModBTs* p = Palette()) p->Refresh();
}

bool OpenModifierPalette() {
  if (WindowPtr w = GetWindowOfNumber(kModifierPaletteWindow)) {
    SelectWindow(w);
    return true;
  }
  // Set before the dialog is constructed, because the base constructor already makes the window.
  ZMKXSetResizeFlags(nullptr, kModifierPaletteResize1, kModifierPaletteResize2);
  return OpenNewDialog(new CModBTs());
}

void CloseModifierPalette() {
  if (!GetWindowOfNumber(kModifierPaletteWindow)) return;
  // Must come before the close: saving goes through the open palette's defaults and does nothing
  // once the palette is gone.
  SaveModifierPaletteState(0);
  CloseSlotWindow(kModifierPaletteWindow);
}

void ToggleModifierPalette() {
  if (IsModifierPaletteOpen()) CloseModifierPalette();
  else OpenModifierPalette();
}

bool OpenModifierPaletteAtStart() {
  DlogDefaults record(kModifierPaletteWindow);
  record.ForceEngV();
  int32_t open = 0;
  // With no record yet, open stays 0 and the palette stays closed.
  if (record.Exists()) record.Load(&open, sizeof open);
  if (open != 0) OpenModifierPalette();
  return true;
}

void InstallModifierPalette() {
  // Starts from the hooks already installed so that setting these two keeps the others.
  ModifierKeyHooks k = GetModifierKeyHooks();
  k.paletteOpen = IsModifierPaletteOpen;
  k.paletteToggleOn = GetModifierToggle;
  SetModifierKeyHooks(k);
}
