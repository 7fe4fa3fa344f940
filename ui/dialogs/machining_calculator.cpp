/*
 * Links one remembered selection of family, alloy and cutting data row to the calculator window,
 * the material editor and the dialog of the current process. A choice in a list is stored first,
 * and the display functions then read it back to refill lists, labels and values. Row figures are
 * converted for metric parts before they reach the calculator's fields, and its apply buttons turn
 * those fields into a spindle speed or feed, offered to plug-ins before the process dialog gets
 * it. Work that belongs to other modules goes through a set of hooks, each tested before it is
 * called. Most functions return early when their window is closed, so they can be called at any
 * time.
 */
#include "ui/dialogs/machining_calculator.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/font_resources.h"
#include "services/plugin_registries.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/material/cutting_data_select.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_edit.h"
#include "tools/material/material_records.h"
#include "tools/material/material_window.h"
#include "toolkit/handle_array.h"
#include "ui/framework/shell_updates.h"
#include "tools/material/speeds_feeds.h"

namespace {

constexpr int32_t kSpeedEvent = 33;
constexpr int32_t kFeedEvent = 34;
constexpr int16_t kSurfaceSpeedItem = 13;
constexpr int16_t kChipLoadItem = 16;
// Both offsets must match the layout of CuttingDataRow, whose bytes are read as text. The speed
// takes 5 characters from 43, so it ends where the chip load begins at 48.
constexpr size_t kRowSpeedAt = 43;
constexpr size_t kRowChipLoadAt = 48;

// While this is false, gSelection is not a choice, and ReadCalculatorRecommendation searches by
// the part's own material instead.
bool gRemembered = false;
MaterialSelection gSelection;
CalculatorWindowHooks gWindowHooks;
// The mode last given to OpenMaterialEditor, kept so that a later change of row can refill the
// open editor in the same mode.
int16_t gEditorMode = 0;

constexpr int16_t kAlertList = 911, kNoMaterialDBAlert = 74;
constexpr int16_t kEditorDialog = 29;
constexpr int16_t kFamilyList = 5, kAlloyList = 7, kRowList = 9;

bool WindowOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// Writes one item of the current process's dialog and lets the dialog store it.
void WriteProcessItem(int16_t window, int16_t item, double value) {
  // Item 0 marks a feed the dialog does not have, so callers may pass their item numbers on
  // without testing them.
  if (item <= 0 || !WindowOpen(window)) return;
  SetItemRealValue(window, item, value);
  NotifyItemChanged(window, item, true);
}

// The lookup buttons of a process kind's dialog: the speed button and the buttons of the kind 2
// and kind 3 feeds (0: none).
struct LookupButtons {
  int16_t speed, feed2, feed3;
};
// Mill rows are indexed by the kind from 0 to 4, lathe rows by the kind minus 1. Lathe kind 3 thus
// reads {39, 0, 42}: speed button 39, no button for feed 2, and button 42 for feed 3. A new
// process kind needs its row here.
constexpr LookupButtons kMillButtons[] = {{49, 50, 54}, {72, 73, 74}, {90, 91, 92}, {52, 0, 53}, {5, 8, 11}};
constexpr LookupButtons kLatheButtons[] = {{82, 98, 83}, {84, 0, 0}, {39, 0, 42}};

bool ButtonsOfCurrentProcess(LookupButtons* out, bool* lathe, int32_t* kind) {
  ProcessSpeedFeedItems items;
  if (!CurrentProcessSpeedFeedItems(&items, lathe, kind)) return false;
  *out = *lathe ? kLatheButtons[*kind - 1] : kMillButtons[*kind];
  return true;
}

// The material database's answer for a speed (entry 1) or a feed (entries 2 and 3). The
// program's own database converts here, so that a feed it cannot compute is told apart from
// one it did; a plug-in's database answers through its entries.
bool AskSpeed(double* value) {
  // The value is both input and result: the caller puts in the row's figure and it is replaced in
  // place. A plug-in's database counts as having answered, so true is returned without a further
  // test.
  if (CustomMaterialDBActive(false)) {
    CallMaterialDBCallback(1, value, 0);
    return true;
  }
  return MaterialDBSpeed(value);
}
bool AskFeed(int32_t entry, double* value, int32_t perFlute) {
  if (CustomMaterialDBActive(false)) {
    CallMaterialDBCallback(entry, value, perFlute);
    return true;
  }
  // The entry number matters only to a plug-in; the built-in conversion is the same for both
  // feeds.
  return MaterialDBFeed(value, perFlute);
}

// Event 33 or 34 with a record that starts with the value: true when a plug-in took it.
bool PlugInTakesValue(int32_t event, double value) {
  const int16_t process = GetCurrentProcess();
  double record[1] = {value};
  // The record's address travels as an integer. It points into this stack frame, so it is valid
  // only until the callbacks return.
  const int64_t data = static_cast<int64_t>(reinterpret_cast<intptr_t>(record));
  if (CallEventCallbacks(event, process, data, nullptr)) return true;
  if (HasProcessCustomName(process)) {
    const std::string name = GetProcessName(process);
    int32_t answer = 0;
    // The custom operation is asked only when no general callback took the event. Whether it took
    // the value is told by Invoke's result; the answer it writes is not used.
    if (CustomOpEventCallbacks::Invoke(name.c_str(), event, process, data, &answer)) return true;
  }
  return false;
}

double RowNumber(const std::string& text, size_t at, size_t width) {
  // A text too short for the whole field gives 0 instead of a read past its end. The speed, 5
  // characters at 43, needs at least 48 characters.
  if (text.size() < at + width) return 0;
  return FixedNumberValue(text.data() + at, width);
}

}  // namespace

void SetCalculatorTitle(int16_t mode) {
  const int32_t level = GetMaterialSelectionLevel(gSelection);
  if (level < 0 || level > 2) return;
  WindowPtr w = GetWindowOfNumber(kMaterialEditorWindow);
  if (!w) return;
  // Mode 1 gives entries 3, 2, 1 for levels 0, 1, 2, and other modes give 6, 5, 4. These are the
  // entries SetCalculatorButtonTitles uses, so the editor's title matches the button that opened
  // it.
  char text[256] = {};
  getlocalresstr(text, 50, int16_t((mode == 1 ? 3 : 6) - level));
  Str255 title{};
  // A Pascal string keeps its length in its first byte, so at most 255 characters fit.
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  title[0] = uint8_t(n);
  std::memcpy(title + 1, text, n);
  SetWTitle(w, title);
}

void SetProcessSpeedItem(double rpm) {
  ProcessSpeedFeedItems items;
  if (CurrentProcessSpeedFeedItems(&items)) WriteProcessItem(items.window, items.speed, rpm);
}

void SetProcessFeedItem(int32_t kind, double feed) {
  ProcessSpeedFeedItems items;
  if (!CurrentProcessSpeedFeedItems(&items)) return;
  if (kind == 2) WriteProcessItem(items.window, items.feed2, feed);
  if (kind == 3) WriteProcessItem(items.window, items.feed3, feed);
}

void RememberCalculatorSelection(const MaterialSelection& selection) {
  gSelection = selection;
  gRemembered = true;
}
void ForgetCalculatorSelection() {
  gSelection = {};
  gRemembered = false;
}

// Finds the row for the remembered selection, or for the part's family, alloy and hardness when
// nothing is remembered. Negative indices become 0, so a selection with only a family still gives
// figures, those of its first alloy's first row. Each output may be null, and none is written when
// the result is false.
bool ReadCalculatorRecommendation(std::string* text, double* surfaceSpeed, double* chipLoad) {
  if (!MaterialDB()) return false;
  int16_t family = gSelection.family, alloy = gSelection.alloy, row = gSelection.row;
  CuttingDataRow buffer{};
  if (!gRemembered) {
    SetFieldText(buffer.hardness, sizeof buffer.hardness, PartMaterialHardness());
    FindMaterialRow(&family, &alloy, &row, PartMaterialFamily(), PartMaterialAlloy(), &buffer);
  }
  if (family < 0) family = 0;
  if (alloy < 0) alloy = 0;
  if (row < 0) row = 0;
  CuttingDataRow found{};
  if (!GetCuttingDataRow(family, alloy, row, &found)) return false;
  // The row record is the row's text: its fields lie at fixed character positions.
  const std::string rowText(reinterpret_cast<const char*>(&found), sizeof found);
  if (text) *text = rowText;
  double speed = RowNumber(rowText, kRowSpeedAt, sizeof found.speed);
  double chip = RowNumber(rowText, kRowChipLoadAt, sizeof found.chipLoad);
  // Feet become metres and inches millimetres: a speed of 500 turns into 152.4 and a chip load of
  // 0.01 into 0.254. The text handed out above keeps the unconverted figures.
  if (!PartUnitsInches()) {
    speed *= 0.3048;
    chip *= 25.4;
  }
  if (surfaceSpeed) *surfaceSpeed = speed;
  if (chipLoad) *chipLoad = chip;
  return true;
}

// Returns 1 when the item is one of the current process's lookup buttons, even if no value could
// be written, and 0 when the item is not handled here.
uint8_t HandleMaterialLookupItem(int16_t item) {
  LookupButtons buttons{};
  bool lathe = false;
  int32_t kind = -1;
  if (!ButtonsOfCurrentProcess(&buttons, &lathe, &kind)) return 0;
  // The test for 0 must come first: missing buttons are 0 in the tables, so item 0 would otherwise
  // match one.
  if (item <= 0 || (item != buttons.speed && item != buttons.feed2 && item != buttons.feed3)) return 0;
  double speed = 0, chip = 0;
  // Chip loads of the cutting data are per tooth.
  const int32_t perFlute = 1;
  // With a plug-in's database the program's own table is not read, and the plug-in starts from a
  // value of 0.
  if (!CustomMaterialDBActive(false) && !ReadCalculatorRecommendation(nullptr, &speed, &chip)) return 1;
  if (item == buttons.speed) {
    if (AskSpeed(&speed)) SetProcessSpeedItem(speed);
    return 1;
  }
  const int32_t feedKind = item == buttons.feed2 ? 2 : 3;
  double feed = chip;
  if (AskFeed(feedKind, &feed, perFlute)) SetProcessFeedItem(feedKind, feed);
  // On lathe kind 1 the button of feed 3 (item 83) fills feed 2 as well. The second request starts
  // again from the chip load, because the first one has replaced its own copy with a feed.
  if (lathe && kind == 1 && feedKind == 3) {
    double second = chip;
    if (AskFeed(2, &second, perFlute)) SetProcessFeedItem(2, second);
  }
  return 1;
}

void ApplyCalculatorSpeed() {
  const double rpm = CalcSpindleSpeed(GetItemReal(kCalculatorWindow, kSurfaceSpeedItem));
  if (PlugInTakesValue(kSpeedEvent, rpm)) return;
  SetProcessSpeedItem(rpm);
}

void ApplyCalculatorFeed() {
  // The spindle speed is worked out afresh from item 13, so the feed follows the surface speed now
  // in the field even if the speed was never applied to the process.
  const double rpm = CalcSpindleSpeed(GetItemReal(kCalculatorWindow, kSurfaceSpeedItem));
  const double chip = GetItemReal(kCalculatorWindow, kChipLoadItem);
  bool computed = true;
  const double feed = CalcFeedRate(rpm, chip, true, &computed);
  // A feed that could not be computed reaches neither the plug-ins nor the dialog, whose old value
  // stays.
  if (!computed) return;
  if (PlugInTakesValue(kFeedEvent, feed)) return;
  ProcessSpeedFeedItems items;
  bool lathe = false;
  int32_t kind = -1;
  if (!CurrentProcessSpeedFeedItems(&items, &lathe, &kind)) return;
  if (lathe) {
    // Only the rough and drill dialogs take a feed from the calculator.
    if (kind == 1) WriteProcessItem(items.window, 57, feed);
    if (kind == 3) WriteProcessItem(items.window, 40, feed);
    return;
  }
  WriteProcessItem(items.window, items.feed2, feed);
  // Where one item serves both feeds, a second write would only notify the dialog twice.
  if (items.feed3 != items.feed2) WriteProcessItem(items.window, items.feed3, feed);
}

void SetCalculatorButtonTitles(const MaterialSelection& selection) {
  int16_t newText = 0, editText = 0;
  switch (GetMaterialSelectionLevel(selection)) {
    case 0: newText = 3, editText = 6; break;
    case 1: newText = 2, editText = 5; break;
    case 2: newText = 1, editText = 4; break;
    // For a level outside 0 to 2 both buttons keep their present titles.
    default: return;
  }
  char text[256];
  getlocalresstr(text, 50, newText);
  TKSetItemTitle(kCalculatorWindow, 1, text);
  getlocalresstr(text, 50, editText);
  TKSetItemTitle(kCalculatorWindow, 2, text);
}

void SetCalculatorWindowHooks(const CalculatorWindowHooks& hooks) { gWindowHooks = hooks; }

MaterialSelection CalculatorSelection() { return gSelection; }

void OpenMaterialEditor(int16_t mode) {
  // Stored before the window test, so that an editor that is already open is also refilled in the
  // new mode later.
  gEditorMode = mode;
  // An open editor is only brought forward and given the new title; its items are not refilled
  // here.
  if (WindowOpen(kMaterialEditorWindow)) {
    SelectWindowSlot(kMaterialEditorWindow, 1);
    SetCalculatorTitle(mode);
    return;
  }
  if (!NewDlogWindow(kEditorDialog, kMaterialEditorWindow)) return;
  // The items need their records before the hook can fill them, and the window is shown last, when
  // its contents and title are in place.
  SetUpMaterialEditor();
  if (gWindowHooks.fillMaterialEditor) gWindowHooks.fillMaterialEditor(gSelection, mode);
  SetCalculatorTitle(mode);
  ShowWindowSlot(kMaterialEditorWindow, true);
}

void HandleMaterialEditorItem(int16_t item) {
  if (item != 7 && item != 15) return;
  // A result of 0 from the pop-up ends here, before the database is marked as changed.
  if (TKTrackPopUp(kMaterialEditorWindow, item, true, nullptr) == 0) return;
  if (!TKIsItemEnabled(kMaterialEditorWindow, item)) return;
  if (gWindowHooks.markMaterialDBChanged) gWindowHooks.markMaterialDBChanged();
  // Pop-up values count from 1 but the hook takes an entry counted from 0, so the third item is
  // passed as 2.
  if (gWindowHooks.rebuildMaterialEditor)
    gWindowHooks.rebuildMaterialEditor(item, int16_t(TKGetPopUpValue(kMaterialEditorWindow, item) - 1), gSelection);
}

namespace {
// The editor opens on the entry New made, so that what is typed there goes into that entry and
// not into the one that was selected before.
void NewCalculatorEntry() {
  // Only a hook that refuses stops the editor from opening; with no hook set, it opens on the
  // current selection.
  if (gWindowHooks.newMaterialEntry && !gWindowHooks.newMaterialEntry(gSelection)) {
    SysBeep(3);
    return;
  }
  OpenMaterialEditor(1);
}
}  // namespace

void HandleCalculatorItem(int16_t item, Point click) {
  // Without a material database every item, list clicks included, ends in the alert.
  if (!MaterialDB()) {
    OK_Alert(kAlertList, kNoMaterialDBAlert);
    return;
  }
  if (gWindowHooks.updateDeleteButton) gWindowHooks.updateDeleteButton();
  switch (item) {
    case 1:
      NewCalculatorEntry();
      break;
    case 2:
      if (GetMaterialSelectionLevel(gSelection) == 1) {
        if (gWindowHooks.showMaterialSelection) gWindowHooks.showMaterialSelection(gSelection);
        ShowMaterialSelection();
      }
      OpenMaterialEditor(2);
      if (gWindowHooks.markMaterialDBChanged) gWindowHooks.markMaterialDBChanged();
      if (gWindowHooks.commitMaterialEditor) gWindowHooks.commitMaterialEditor();
      break;
    case 3:
      ApplyCalculatorSpeed();
      break;
    case 4:
      if (gWindowHooks.actOnSelection) gWindowHooks.actOnSelection(gSelection);
      break;
    case kFamilyList:
    case kAlloyList:
    case kRowList: {
      // A click that TKListClick answers with true acts like button 1, and the clicked cell is not
      // stored as the selection here.
      if (TKListClick(kCalculatorWindow, item, click, true)) {
        NewCalculatorEntry();
        break;
      }
      const int16_t chosen = TKListGetSelection(kCalculatorWindow, item);
      MaterialSelection s = gSelection;
      // A choice in a list starts the lists below it afresh.
      if (item == kFamilyList) s = {chosen, -1, -1};
      if (item == kAlloyList) s = {s.family, chosen, -1};
      if (item == kRowList) s.row = chosen;
      // This must precede the calls below: ShowMaterialSelection and ShowSelectedCuttingRow take
      // no selection but read the remembered one.
      RememberCalculatorSelection(s);
      if (item != kRowList) {
        if (gWindowHooks.showMaterialSelection) gWindowHooks.showMaterialSelection(s);
        ShowMaterialSelection();
      }
      SetCalculatorButtonTitles(s);
      ShowSelectedCuttingRow();
      break;
    }
    case 6:
    case 8:
    case 10:
      // Each of these items passes its click to the list numbered one lower, so 6 goes to the
      // family list 5.
      TKListClick(kCalculatorWindow, int16_t(item - 1), click, true);
      break;
    case 19:
      ApplyCalculatorFeed();
      break;
    case 24:
      NotifyItemChanged(kCalculatorWindow, 24, false);
      break;
    default:
      break;
  }
}

namespace {
constexpr int16_t kUnitLabels = 5;
constexpr int16_t kInchSpeedLabel = 17, kMetricSpeedLabel = 18;
constexpr int16_t kInchPerToothLabel = 14, kInchPerRevLabel = 15;
constexpr int16_t kMetricPerToothLabel = 19, kMetricPerRevLabel = 32;
constexpr size_t kRowClassAt = 22, kRowClassWidth = 3;
constexpr int16_t kUnitsTextItem = 22, kNoteItem = 24;
constexpr int16_t kLatheRoughDialog = 69, kLatheThreadDialog = 70, kLatheDrillDialog = 71;
constexpr int16_t kMillProcessDialog = 131;
constexpr int32_t kMaterialItemsEvent = 35;

void LabelItem(int16_t item, int16_t entry) {
  char text[256] = {};
  getlocalresstr(text, kUnitLabels, entry);
  TKSetItemTitle(kCalculatorWindow, item, text);
}

// The calculator's values follow the row only while something can take them: a process dialog
// with speed and feed items, or a custom operation that says it takes them.
bool RowValuesWanted() {
  const int16_t process = GetCurrentProcess();
  if (process > 0 && HasProcessCustomName(process)) {
    int32_t answer = 0;
    const std::string name = GetProcessName(process);
    // When the custom operation responds, its answer is final and only 1 means yes. When it does
    // not, the open dialogs decide as for a standard process.
    if (CustomOpEventCallbacks::Invoke(name.c_str(), kMaterialItemsEvent, process, 0, &answer)) return answer == 1;
  }
  // On a lathe part the mill dialog counts only with live tooling.
  if (LathePart())
    return WindowOpen(kLatheRoughDialog) || WindowOpen(kLatheThreadDialog) || WindowOpen(kLatheDrillDialog) ||
           (HasLiveTooling() && WindowOpen(kMillProcessDialog));
  return WindowOpen(kMillProcessDialog);
}
}  // namespace

// Picks the string entry for the feed unit. A lathe part in inches with class 3 gets the per-tooth
// entry 14 and with class 1 the per-revolution entry 15; in metric these are 19 and 32. Mill parts
// leave the choice of classes to MaterialClassUsesAltUnits.
int16_t CalculatorFeedLabelEntry(int32_t classCode) {
  const bool perTooth = LathePart() ? (classCode == 3 || classCode == 4 || classCode == 5)
                                    : MaterialClassUsesAltUnits(classCode);
  if (PartUnitsInches()) return perTooth ? kInchPerToothLabel : kInchPerRevLabel;
  return perTooth ? kMetricPerToothLabel : kMetricPerRevLabel;
}

void ShowMaterialUnits(int32_t classCode) {
  constexpr int16_t w = kCalculatorWindow;
  if (!WindowOpen(w)) return;
  TKSetItemVisible(w, 20, false);
  TKSetItemVisible(w, 21, false);
  // The 14 here is an item of the window, while kInchPerToothLabel, also 14, is an entry of the
  // string list.
  LabelItem(14, PartUnitsInches() ? kInchSpeedLabel : kMetricSpeedLabel);
  LabelItem(17, CalculatorFeedLabelEntry(classCode));
}

// Labels and the units text follow the row in every case, but the two numbers only when
// RowValuesWanted agrees. The row text must be in the database's own units, since the conversion
// for metric parts is done here.
void ShowMaterialRow(const std::string& rowText, const std::string& unitsText, int16_t mode) {
  constexpr int16_t w = kCalculatorWindow;
  if (!WindowOpen(w)) return;
  const std::string classText =
      rowText.size() > kRowClassAt ? rowText.substr(kRowClassAt, kRowClassWidth) : std::string();
  // A row text shorter than 23 characters has no class field and reads as class 0, as does a blank
  // one.
  ShowMaterialUnits(std::atoi(std::string(classText.c_str()).c_str()));
  TKSetItemTitle(w, kUnitsTextItem, mode == 2 ? unitsText.c_str() : "");
  // When nothing can take the values, items 13 and 16 keep what they hold.
  if (!RowValuesWanted()) return;
  double speed = RowNumber(rowText, kRowSpeedAt, 5);
  double chip = RowNumber(rowText, kRowChipLoadAt, 6);
  if (!PartUnitsInches()) {
    speed *= 0.3048;
    chip *= 25.4;
  }
  SetItemReal(w, kSurfaceSpeedItem, speed);
  SetItemRealPrec(w, kChipLoadItem, chip, 5);
}

bool ShowSelectedCuttingRow() {
  if (!MaterialDB() || !WindowOpen(kCalculatorWindow)) return false;
  const MaterialSelection s = gSelection;
  // Levels not chosen yet fall back to the first entry, so {2, -1, -1} shows row 0 of alloy 0 in
  // family 2. The selection itself keeps its -1 values, and the level is taken from it unchanged.
  const int16_t family = std::max<int16_t>(s.family, 0), alloy = std::max<int16_t>(s.alloy, 0),
                row = std::max<int16_t>(s.row, 0);
  CuttingDataRow found{};
  if (!GetCuttingDataRow(family, alloy, row, &found)) return false;
  const std::string rowText(reinterpret_cast<const char*>(&found), sizeof found);
  const int32_t level = GetMaterialSelectionLevel(s);
  // A comment belongs to one row, so it is fetched only at level 2, not for a row that merely
  // stands in.
  const std::string comment = level == 2 ? GetRowComment(family, alloy, row) : std::string();
  ShowMaterialRow(rowText, comment, int16_t(level));
  if (WindowOpen(kMaterialEditorWindow) && gWindowHooks.fillMaterialEditor)
    gWindowHooks.fillMaterialEditor(s, gEditorMode);
  return true;
}

void ShowMaterialSelection() {
  constexpr int16_t w = kCalculatorWindow;
  if (!WindowOpen(w)) return;
  std::string note;
  // The note is hidden when no alloy is chosen and also when the alloy has no comment to give.
  if (gSelection.family < 0 || gSelection.alloy < 0 || !GetAlloyComment(gSelection.family, gSelection.alloy, &note)) {
    TKSetItemVisible(w, kNoteItem, false);
    return;
  }
  TKSetItemTitle(w, kNoteItem, note.c_str());
  TKSetItemVisible(w, kNoteItem, true);
}

namespace {
// The row list's user handle: the shown alloy's rows, which its list definition draws.
Handle gShownRows = nullptr;

void DropShownRows() {
  if (gShownRows) {
    // The list lets go of the handle before the array is disposed; otherwise its list definition
    // could draw from freed memory. With the window closed there is no list to detach.
    if (WindowOpen(kCalculatorWindow)) TKListSetUserHandle(kCalculatorWindow, kRowList, nullptr);
    DisposeHandleArray(gShownRows);
    gShownRows = nullptr;
  }
}

// A refilled list is drawn with no row selected. Setting a cell stores it as the list's cell,
// which a redraw would select: none stays.
void RedrawUnselected(int16_t list) {
  TKListDeselect(kCalculatorWindow, list);
  TKListDeselectAll(kCalculatorWindow, list);
  TKListRedraw(kCalculatorWindow, list, true);
}

void FillNames(int16_t list, int16_t count, bool (*name)(int16_t index, int16_t parent, std::string* out),
               int16_t parent) {
  constexpr int16_t w = kCalculatorWindow;
  TKListDeleteAllRows(w, list);
  for (int16_t i = 0; i < count; ++i) {
    std::string text;
    // A name that cannot be read leaves a blank row rather than none, so that row numbers still
    // equal the database's indices.
    if (!name(i, parent, &text)) text.clear();
    if (TKListAddRow(w, list, i) < 0) break;
    TKListSetCellText(text.substr(0, 255).c_str(), w, list, i, 0);
  }
  RedrawUnselected(list);
}

std::string EditorText(int16_t item) {
  char text[256] = {};
  TKGetItemText(kMaterialEditorWindow, item, text);
  return text;
}

// Selects a list's row and shows it; nothing for a row the list does not hold.
void SelectListRow(int16_t list, int16_t row) {
  if (row < 0) return;
  // The old selection is cleared first because setting a cell does not replace it here; otherwise
  // two rows could stay selected.
  TKListDeselectAll(kCalculatorWindow, list);
  TKListSetSelCell(kCalculatorWindow, list, row, 0);
  TKListRedraw(kCalculatorWindow, list, true);
}
}  // namespace

void FillFamilyList() {
  if (!WindowOpen(kCalculatorWindow)) return;
  // Without a database the count is 0, which empties the list.
  FillNames(kFamilyList, MaterialDB() ? CountFamilies() : 0,
            [](int16_t i, int16_t, std::string* out) { return GetFamilyName(i, out); }, 0);
}

void FillAlloyList(int16_t family) {
  if (!WindowOpen(kCalculatorWindow)) return;
  // The family travels as the parent argument: the lambdas must capture nothing to convert to
  // FillNames' plain function pointer.
  FillNames(kAlloyList, MaterialDB() && family >= 0 ? CountAlloys(family) : 0,
            [](int16_t i, int16_t f, std::string* out) { return GetAlloyName(f, i, out); }, family);
}

void FillRowList(int16_t family, int16_t alloy) {
  constexpr int16_t w = kCalculatorWindow;
  if (!WindowOpen(w)) return;
  // The old rows are detached and freed before the list is rebuilt, as gShownRows owns just one
  // array at a time.
  DropShownRows();
  TKListDeleteAllRows(w, kRowList);
  const int16_t count = MaterialDB() && family >= 0 && alloy >= 0 ? CountRows(family, alloy) : 0;
  if (count > 0) gShownRows = NewHandleArray(count, int16_t(sizeof(CuttingDataRow)));
  for (int16_t r = 0; r < count && gShownRows; ++r) {
    CuttingDataRow row{};
    // The record is appended before its row is added, so a list row never lacks the data it is
    // drawn from. A failure in either ends the filling with the rows made so far.
    if (!GetCuttingDataRow(family, alloy, r, &row) || HandleArrayAppend(gShownRows, &row) < 0) break;
    if (TKListAddRow(w, kRowList, r) < 0) break;
    // The cell holds only a blank; the visible text comes from the record in the user handle.
    TKListSetCellText(" ", w, kRowList, r, 0);
  }
  // For an empty list the handle is null, which leaves the list with no rows to draw from.
  TKListSetUserHandle(w, kRowList, gShownRows);
  RedrawUnselected(kRowList);
}

void ShowMaterialLists(const MaterialSelection& selection) {
  if (!WindowOpen(kCalculatorWindow) || !MaterialDB()) return;
  // With no alloy chosen, the alloy list is filled and the row list emptied. If the family is
  // missing too, family 0 is selected and remembered, provided the database has one. With an alloy
  // chosen, only the row list is refilled.
  if (selection.alloy < 0) {
    MaterialSelection s = selection;
    if (s.family < 0 && CountFamilies() > 0) {
      s.family = 0;
      SelectListRow(kFamilyList, 0);
      RememberCalculatorSelection(s);
    }
    FillAlloyList(s.family);
    FillRowList(-1, -1);
    return;
  }
  FillRowList(selection.family, selection.alloy);
}

void FillMaterialEditor(const MaterialSelection& selection) {
  if (!WindowOpen(kMaterialEditorWindow)) return;
  std::string family, alloy;
  CuttingDataRow row{};
  GetSelectedFamilyName(selection, &family);
  GetSelectedAlloyName(selection, &alloy);
  const int16_t rowIndex = GetSelectedRow(selection, &row);
  const std::string comment =
      rowIndex >= 0 && MaterialDB() ? GetRowComment(selection.family, selection.alloy, rowIndex) : std::string();
  // The entry's text: its fields back to back up to the chip load, each ended inside its width.
  std::string entry(reinterpret_cast<const char*>(&row), offsetof(CuttingDataRow, chipLoad) + sizeof row.chipLoad);
  // Zero bytes end the fields inside the entry. Turned into blanks they keep every field at its
  // position and let c_str() carry the whole entry instead of stopping after the first field.
  for (char& c : entry)
    if (c == 0) c = ' ';
  FillMatEditItems(family.c_str(), alloy.c_str(), entry.c_str(), comment.c_str(),
                   int16_t(GetMaterialSelectionLevel(selection)));
  // CommitMaterialEditor does nothing until this is set, so an editor that was never filled cannot
  // overwrite an entry.
  SetMaterialEditPending(true);
}

// Gathers the editor's items and applies them to the remembered selection. Returns false without
// touching that selection when the editor is closed, no database is present, nothing is pending or
// the edit is refused.
bool CommitMaterialEditor() {
  if (!WindowOpen(kMaterialEditorWindow) || !MaterialDB() || !MaterialEditPending()) return false;
  constexpr int16_t e = kMaterialEditorWindow;
  MaterialEditValues v;
  v.family = EditorText(1);
  v.alloy = EditorText(4);
  v.hardness = EditorText(9);
  v.label2 = EditorText(12);
  v.comment = EditorText(33);
  v.kindItem = TKGetPopUpValue(e, 7);
  v.toolMaterialItem = TKGetPopUpValue(e, 15);
  v.depth = GetItemReal(e, 18);
  v.diameter = GetItemReal(e, 21);
  v.speed = GetItemReal(e, 24);
  v.chipLoad = GetItemReal(e, 27);
  // The edit works on a copy that it may change; only after success does ShowCalculatorSelection
  // remember the result and refresh the lists.
  MaterialSelection s = gSelection;
  if (!ApplyMaterialEdit(&s, v, !PartUnitsInches())) return false;
  ShowCalculatorSelection(s);
  return true;
}

void ShowCalculatorSelection(const MaterialSelection& selection) {
  // Remembered even when the calculator is closed, so the selection is there for later lookups.
  RememberCalculatorSelection(selection);
  if (!WindowOpen(kCalculatorWindow)) return;
  const MaterialSelection& s = selection;
  // The lists are handled from the top down, and each is filled before its row is selected,
  // because filling ends with everything deselected.
  FillFamilyList();
  SelectListRow(kFamilyList, s.family);
  FillAlloyList(s.family);
  SelectListRow(kAlloyList, s.alloy);
  // Without an alloy both arguments are -1, which empties the row list.
  FillRowList(s.alloy >= 0 ? s.family : -1, s.alloy);
  SelectListRow(kRowList, s.row);
  SetCalculatorButtonTitles(s);
  ShowMaterialSelection();
  ShowSelectedCuttingRow();
}

void RebuildMaterialEditor(int16_t item, int16_t entry, const MaterialSelection& selection) {
  if (!WindowOpen(kMaterialEditorWindow)) return;
  // The editor's layout follows the kind shown in pop-up 7 (its item: the kind + 1).
  const int32_t kind = item == 7 ? entry : TKGetPopUpValue(kMaterialEditorWindow, 7) - 1;
  UpdateMatEditItems(kind, int16_t(GetMaterialSelectionLevel(selection)));
  SetMatEditSpeedLabels(kind);
}

namespace {
constexpr int16_t kCalculatorFontRecord = 7;
constexpr int16_t kRowListDefinition = 2;
constexpr int16_t kEditorKindMenu = 17, kEditorToolMaterialMenu = 35;
constexpr int16_t kMetricSpeedUnit = 18, kMetricFeedUnit = 19;

void Numeric(int16_t window, int16_t item, int16_t frame) {
  TKInitNumericEditText(true, window, item, frame, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}
}  // namespace

bool SetUpMaterialWindow() {
  constexpr int16_t w = kCalculatorWindow;
  if (!WindowOpen(w)) return false;
  // The records must exist before the item set-up calls below register anything in them.
  TKInitItemRecords(w);
  FontRec font{0, 0};
  GetFontRes(&font, kCalculatorFontRecord);
  // When the font record gives no size above 0, the window keeps the edit font it has.
  if (font.size > 0) SetDlogEditFont(w, font.font, font.size, false);
  for (int16_t item : {1, 2, 3, 4, 19}) TKInitTextButton(true, w, item, 0);
  Numeric(w, kSurfaceSpeedItem, 15);
  Numeric(w, kChipLoadItem, 18);
  TKInitEditText(true, w, 24, 25, kTKCheckAny, 0);
  Numeric(w, 28, 29);
  TKInitListFullWidth(true, 1, false, true, w, kFamilyList, 0, 0);
  TKInitListFullWidth(true, 1, false, true, w, kAlloyList, 0, 0);
  // Unlike the other two lists this one has its own list definition, which draws the rows from the
  // handle set by FillRowList.
  TKInitListFullWidth(true, 1, false, true, w, kRowList, 0, kRowListDefinition);
  for (int16_t item : {6, 8, 10, 27}) TKInitGenericItem(true, w, item, 0);
  TKInitStaticFrame(true, w, 30, 0);
  for (int16_t item : {22, 14, 17, 31, 11, 12, 20, 21, 23, 26}) TKInitStaticText(true, w, item, 0);
  if (gWindowHooks.updateDeleteButton) gWindowHooks.updateDeleteButton();
  return true;
}

bool SetUpMaterialEditor() {
  constexpr int16_t w = kMaterialEditorWindow;
  if (!WindowOpen(w)) return false;
  TKInitItemRecords(w);
  // Each pair is an edit item and its frame item, here and in the numeric table below.
  const int16_t texts[][2] = {{1, 3}, {4, 6}, {9, 11}, {12, 14}, {33, 34}};
  for (const auto& t : texts) TKInitEditText(true, w, t[0], t[1], kTKCheckAny, 0);
  const int16_t numbers[][2] = {{18, 20}, {21, 23}, {24, 26}, {27, 29}};
  for (const auto& n : numbers) Numeric(w, n[0], n[1]);
  for (int16_t item : {2, 5, 31, 32, 8, 10, 13, 16, 17, 19, 22, 25, 28, 35}) TKInitStaticText(true, w, item, 0);
  TKInitPopUp(true, kEditorKindMenu, 1, w, 7, 0, true);
  TKInitPopUp(true, kEditorToolMaterialMenu, 1, w, 15, 0, true);
  TKInitStaticFrame(true, w, 30, 0);
  // Only metric parts replace the texts of items 25 and 28; for inches the dialog's own labels
  // stay. This follows the static text set-up so that the items are ready to take a title.
  if (!PartUnitsInches()) {
    char text[256] = {};
    getlocalresstr(text, kUnitLabels, kMetricSpeedUnit);
    TKSetItemTitle(w, 25, text);
    getlocalresstr(text, kUnitLabels, kMetricFeedUnit);
    TKSetItemTitle(w, 28, text);
  }
  return true;
}
