/*
 * Turns a prompt record into the contents of window 11 and routes the window's item hits back to
 * the palette. OpenPromptDialog makes the dialog and sets its edit font, then SetupPromptWindow
 * initialises the items, copies the record into the shared current record and picks one of the
 * layouts. A hit goes through PromptItemFunction to a function number, on which HandlePromptItem
 * acts through the palette state or a hook. The hooks must be installed beforehand for those
 * actions to happen, since an empty one is skipped. The state Apply was used in is kept aside so
 * that picking can return to it.
 */
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/coord_rows.h"
#include "ui/dialogs/prompt_palettes.h"
#include "ui/processdlg/plane_items.h"

#include "display/geowindow/display_options.h"
#include "toolkit/dlog/dlog_defaults_registry.h"

#include "document/defaults/dlog_records.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <cstring>

namespace {

constexpr int16_t kW = kPromptWindow;
constexpr int16_t kEditFontRes = 11;
constexpr int16_t kLabelFontRes = 17;
constexpr int16_t kWorkgroupListDialog = 52;
constexpr int16_t kWorkgroupSettingsPalette = 58;

PromptSetupHooks gHooks;
// Cleared at the start of every item hit and set again only by Apply, so a value other than
// resting belongs to the latest hit.
int32_t gReturnToolState = kPromptToolResting;

bool PlainLathe() { return gHooks.plainLathe && gHooks.plainLathe(); }
bool AnySelected() { return gHooks.anySelected && gHooks.anySelected(); }

void Show(int16_t item, bool visible) { TKSetItemVisible(kW, item, visible); }

// The range 0 to 32767 covers the whole text, so typing replaces what the field holds. Nothing
// happens while window 11 is not open as a dialog.
void SelectText(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(kW); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

// Builds the label as a Pascal string, a length byte followed by the characters. The length must
// fit that byte, so a text of 300 characters is cut to 255.
TextStyleBlock LabelStyle(const std::string& text) {
  TextStyleBlock s;
  std::memset(&s, 0, sizeof s);
  FontRec f{0, 9};
  GetFontRes(&f, kLabelFontRes);
  s.font = f.font;
  s.size = f.size;
  const size_t n = std::min<size_t>(text.size(), 255);
  s.text[0] = uint8_t(n);
  std::memcpy(s.text + 1, text.data(), n);
  return s;
}

// The numeric fields of the three coordinate rows: pick kinds X, Y, Z in the row's group.
void SetUpCoordinateRows() {
  const bool lathe = PlainLathe();
  for (int row = 0; row < 3; ++row) {
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis takes three consecutive items: field, frame, letter. Row 1, axis 2 gives field
      // 47, frame 48 and letter 49. The pick kind is axis + 1 and the group is row + 1, so both
      // count from 1.
      const int16_t field = PromptCoordItem(row, axis);
      TKInitNumericEditText(true, kW, field, int16_t(field + 1), kTKCheckAny, 0, kPromptFormatCoordinate, axis + 1,
                            int16_t(row + 1), nullptr, nullptr, nullptr);
      TKInitStaticText(true, kW, int16_t(field + 2), 0);
    }
    // Rows 0, 1 and 2 give 40, 50 and 60. Item 60 lies past the window's last item, 59, so the
    // third row gets no label here.
    const int16_t label = int16_t(40 + 10 * row);
    if (label <= kPromptItemCount) TKInitStaticText(true, kW, label, 0);
    if (lathe) {
      // A plain lathe part works in X and Y: the Z field reads 0 and its row items go.
      const int16_t z = PromptCoordItem(row, 2);
      SetItemReal(kW, z, 0);
      for (int16_t i = z; i <= z + 2; ++i) Show(i, false);
    }
  }
}

}  // namespace

void SetPromptSetupHooks(const PromptSetupHooks& hooks) { gHooks = hooks; }

CPromptWindow::CPromptWindow() : CDlog(kPromptDlog, kPromptWindow, false) {}

void CPromptWindow::ItemHit(int16_t item, EventRecord&) { HandlePromptItem(item); }

void SetupPromptWindow(const PromptRecord& rec) {
  // A dialog with fewer than 59 items is left untouched, and so is the current prompt record,
  // because the code below addresses items up to 59 by number.
  if (TKGetLastItem(kW) < kPromptItemCount) return;
  // Old numbers are cleared before the items are initialised. The kind is tested first, as only a
  // numeric field's record is to be read through data.numeric.
  for (int16_t i = 1; i <= kPromptItemCount; ++i)
    if (DlogItemRec* r = TKItemRec(kW, i); r && r->kind == kTKNumericEditText) r->data.numeric.value = 0;
  for (int16_t i : {kPromptCancelItem, kPromptOKItem, kPromptApplyItem, kPromptExtraCommandItem})
    TKInitButton(true, kW, i, 0);
  // 22 and 23 choose between them; 24 and 25 stand alone.
  TKInitPictureButton(true, true, kW, 22, 0, 22);
  TKInitPictureButton(true, false, kW, 23, 0, 22);
  // The workgroup list and settings switches show whether their windows are up.
  TKInitPictureButton(true, GetWindowOfNumber(kWorkgroupListDialog) != nullptr, kW, 24, 0, 0);
  TKInitPictureButton(true, GetWindowOfNumber(kWorkgroupSettingsPalette) != nullptr, kW, 25, 0, 0);
  TKInitStaticText(true, kW, 27, 0);
  TKInitStaticFrame(false, kW, 29, 0);
  Show(27, false);
  Show(28, false);
  SetWGWindowCaption();
  SetUpCoordinateRows();

  // This is a reference to the shared record, so the assignment replaces what the other prompt
  // code reads through CurrentPromptRecord.
  PromptRecord& current = CurrentPromptRecord();
  current = rec;
  // The coordinate rows start from this record's captions, every box off.
  CopyCoordRowsTemplate(GetCoordRowsState(), rec);
  // Marks are cleared after the copy, so the prompt starts with no picks whatever the record
  // carried.
  for (PromptPickMark& m : current.marks) m = PromptPickMark{0, 0};

  for (int n = 0; n < 4; ++n) {
    // Entry 2, for example, uses label 8, field 9 and unit 16. Hidden entries are initialised too;
    // only their visibility differs.
    const PromptEntry& e = rec.entries[n];
    const int16_t label = PromptLabelItem(n), field = PromptFieldItem(n), unit = PromptUnitItem(n);
    const TextStyleBlock style = LabelStyle(PromptEntryLabel(e));
    TKInitTextPictCOCO(e.labelActive != 0, false, kW, label, &style, 0, 0);
    // An entity label is free text and gets no check, while the other kinds are numeric fields in
    // the entry's own format.
    if (e.fieldKind == kPromptFieldGeo)
      TKInitEditText(true, kW, field, 0, kTKCheckNone, 0);
    else
      TKInitNumericEditText(true, kW, field, 0, kTKCheckAny, 0, e.format, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(true, kW, unit, 0);
    const bool shown = e.shown != 0;
    for (int16_t i : {label, field, unit}) Show(i, shown);
  }

  // The visibility set here overrides what the entry loop just chose, so this block has to come
  // after it. OK and Apply (2 and 3) are hidden, as are the fields of entries 0, 1 and 3, which
  // leaves field 9 to take the typing.
  if (rec.extraFields) {
    TKInitCheck(true, 0, kW, 12, 0);
    TKInitNumericEditText(true, kW, 13, 18, kTKCheckAny, 0, kPromptFormatNumber, 0, 0, nullptr, nullptr, nullptr);
    for (int16_t i : {19, 20, 21}) TKInitStaticText(true, kW, i, 0);
    Show(12, GetPaletteState() == 15);
    for (int16_t i : {13, 19, 20, 21}) Show(i, true);
    // The mouse readout starts from nothing until the pointer moves.
    SetItemReal(kW, 19, 0);
    SetItemReal(kW, 20, 0);
    for (int16_t i : {2, 3, 5, 7, 10, 11, 14, 15, 17, 22, 23}) Show(i, false);
    SelectText(9);
  } else {
    // The window can be set up again while open, so this branch also undoes the extra layout: its
    // items go, and OK and Apply come back.
    for (int16_t i : {12, 13, 18, 19, 20, 21}) Show(i, false);
    Show(2, true);
    Show(3, true);
    // Buttons 22 and 23 replace the field and unit of entry 2 (items 9 and 16), so typing starts
    // in entry 1's field, item 7.
    if (rec.altLayout) {
      Show(9, false);
      Show(16, false);
      Show(22, true);
      Show(23, true);
      SelectText(7);
    } else {
      Show(22, false);
      Show(23, false);
      // Typing starts in the last entry's field when the palette is resting with something
      // selected, otherwise in the first's.
      SelectText(GetPaletteState() == kPromptToolResting && AnySelected() ? 11 : 5);
    }
  }

  if (gHooks.itemPicture)
    for (int16_t i : {kPromptOKItem, kPromptApplyItem}) TKSetItemPicture(kW, i, gHooks.itemPicture(i), false);
  if (gHooks.alignToPalette) gHooks.alignToPalette();
  // The prompt line of the palette follows the window.
  PlacePromptWindow(kW, true);
  ShowDlogDefaults(kW);
  // On a lathe part the fields along a diameter axis show diameters.
  UpdateDiameterItems(kW);
  UpdateAxisLabels(kW);
}

bool OpenPromptDialog(const PromptRecord& rec) {
  auto* dialog = new CPromptWindow();
  if (!OpenNewDialog(dialog)) return false;
  FontRec f{0, 10};
  GetFontRes(&f, kEditFontRes);
  SetDlogEditFont(kW, f.font, f.size, false);
  SetupPromptWindow(rec);
  // Shown beside the palette without taking the front from it.
  ShowWindowSlot(kW, false);
  return true;
}

// The entry fields 5, 7, 9 and 11 map to 3 to 6. The label items 4, 6 and 8 map to 14 to 16, the
// coordinate row boxes, while 10 maps to 17, which does nothing.
int32_t PromptItemFunction(int16_t item) {
  switch (item) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 14;
    case 5: return 3;
    case 6: return 15;
    case 7: return 4;
    case 8: return 16;
    case 9: return 5;
    case 10: return 17;
    case 11: return 6;
    case 12: return 7;
    case 22: return 8;
    case 23: return 9;
    case 24: return 10;
    case 25: return 11;
    case 26: return 13;
    default: return 15;
  }
}

void HandlePromptItem(int16_t item) {
  // Read once before anything is applied, because applying a construction can change the palette
  // state.
  const int32_t state = GetPaletteState();
  gReturnToolState = kPromptToolResting;
  switch (PromptItemFunction(item)) {
    case 0:
      ResetPaletteState(true);
      return;
    case 1:
      ChangedDefaults(kW);
      // States 3 and 15 have nothing to apply from here, so OK leaves the prompt open in them.
      if (state == 3 || state == 15) return;
      if (gHooks.applyConstruction) gHooks.applyConstruction();
      // Picking among candidates keeps the prompt until one is chosen.
      if (GetPaletteState() == kPalettePicking) return;
      ResetPaletteState(true);
      return;
    case 2:
      ChangedDefaults(kW);
      if (state == 3 || state == 15) return;
      // Picking among the candidates comes back to this prompt.
      gReturnToolState = state;
      // The return state has to be in place before this call, which may itself start the picking.
      // Unlike OK, Apply does not reset the palette afterwards.
      if (gHooks.applyConstruction) gHooks.applyConstruction();
      return;
    case 3:
    case 4:
    case 5:
    case 6:
      if (gHooks.entryEdited) gHooks.entryEdited();
      return;
    case 7:
      TKToggleCheck(kW, 12);
      return;
    case 8:
    case 9:
      // The axis line's direction: the letters of its entries follow it.
      TKSelectPictButton(kW, item, true);
      ChangedDefaults(kW);
      UpdateAxisLabels(kW);
      return;
    case 10:
      if (gHooks.workgroupListItem) gHooks.workgroupListItem(kW, 24);
      return;
    case 11:
      if (gHooks.workgroupSettingsItem) gHooks.workgroupSettingsItem(kW, 25);
      return;
    case 13:
      if (gHooks.runExtraCommand) gHooks.runExtraCommand();
      return;
    case 14:
    case 15:
    case 16:
      // The boxes of the three inputs: typed coordinates in a row instead of a pick.
      HandleCoordRowCheck(item);
      return;
    default:
      return;
  }
}

int32_t GetReturnToolState() { return gReturnToolState; }
void ClearReturnToolState() { gReturnToolState = kPromptToolResting; }

int16_t PromptWindowMode() { return int16_t(GetPaletteState()); }

bool PromptSettingsByte56() {
  // The record must be longer than 56 bytes for this offset to exist: one of exactly 56 ends at
  // offset 55 and falls through to the factory value.
  constexpr size_t kSwitch = 56;
  // Read as it stands: asking must not make or mend the record.
  if (Handle h = FindDlogRecord(kW); h && size_t(GetHandleSize(h)) > kSwitch) return uint8_t((*h)[kSwitch]) != 0;
  const DlogRecordSpec* spec = FindDlogRecordSpec(kW);
  if (spec == nullptr) return false;
  // The factory record depends on the part's units. If it too is short, the answer is false.
  const std::vector<uint8_t> factory = DlogRecordFactory(*spec, PartUnitsInches());
  return factory.size() > kSwitch && factory[kSwitch] != 0;
}
