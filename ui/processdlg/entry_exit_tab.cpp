/*
 * Edits the entry and exit settings of a contour or pocket process: a kind for either side and,
 * for kind 2, one of two parameter columns. A radio hit saves the present values as defaults, then
 * ApplyMode loads the defaults of the chosen column into the record; StoreItem writes one item and
 * saves it as a default. The tables kColumns and kPlain tie item numbers to record fields.
 * UpdateMainTab carries changes to the main tab in window 132, and the free functions at the end
 * bring that tab's changes here.
 */
#include "ui/processdlg/entry_exit_tab.h"

#include <cmath>
#include <initializer_list>

#include "document/defaults/process_sections.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/tab_marks.h"

namespace EF = EntryExitFields;

namespace {

constexpr int16_t kContourWindow = 136;
constexpr int16_t kPocketWindow = 369;
constexpr int16_t kMainWindow = 132;

// One parameter column: its radio, the four check items, the five value items, the column's
// defaults section and the block it edits.
struct Column {
  int16_t radio;
  int16_t checks[4];
  int16_t values[5];
  int16_t section;
  int32_t block;
};
// The two columns of a side edit the same block of the record and differ in their defaults
// section. The values of the column not in use therefore survive only in its section, which is why
// a switch of column has to save before it loads.
constexpr Column kColumns[4] = {
    {10, {12, 13, 16, 17}, {41, 43, 45, 47, 49}, 27, EF::kEntryColumnAt},
    {11, {18, 19, 22, 23}, {51, 53, 55, 57, 59}, 28, EF::kEntryColumnAt},
    {27, {29, 30, 33, 34}, {67, 69, 71, 73, 75}, 29, EF::kExitColumnAt},
    {28, {35, 36, 39, 40}, {77, 79, 81, 83, 85}, 30, EF::kExitColumnAt},
};

// A value item with a fixed field of its own, independent of the column in use.
struct Plain {
  int16_t item;
  OpInfoField<double> field;
};
constexpr Plain kPlain[] = {{3, EF::entryValueA}, {5, EF::entryValueB}, {7, EF::entryValue1},
                            {61, EF::exitValueA}, {63, EF::exitValueB}, {65, EF::exitValue1}};

// The offsets are relative to the block, so one table of offsets serves the entry and the exit
// side.
OpInfoField<uint8_t> FlagField(const Column& c, int i) { return {c.block + EF::kFlagOffsets[i]}; }
OpInfoField<double> ValueField(const Column& c, int i) { return {c.block + EF::kValueOffsets[i]}; }

// The column and index of an item of a column (-1 when none).
const Column* ColumnOf(int16_t item, int* checkIndex, int* valueIndex) {
  // A match on the radio leaves both indices untouched. Callers that start them at -1 can thus
  // tell a radio from a check or value item: item 43 gives the first column with value index 1.
  for (const Column& c : kColumns) {
    if (c.radio == item) return &c;
    for (int i = 0; i < 4; ++i)
      if (c.checks[i] == item) {
        if (checkIndex) *checkIndex = i;
        return &c;
      }
    for (int i = 0; i < 5; ++i)
      if (c.values[i] == item) {
        if (valueIndex) *valueIndex = i;
        return &c;
      }
  }
  return nullptr;
}

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}
void Store(const trOpInfo& r) { SetProcessOpInfo(GetCurrentProcess(), r); }
// Process kind 1 keeps its defaults in section 1, other kinds in section 2.
int16_t ProcessSection(const trOpInfo& r) { return r.kind() == 1 ? int16_t(1) : int16_t(2); }

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

void ShowReal(int16_t window, int16_t item, double value) {
  // The window is tested as well as the item because the main tab, also written through here, may
  // be closed.
  if (IsOpen(window) && TKItemRec(window, item)) SetItemReal(window, item, value);
}

}  // namespace

// The cast answers null when the window's dialog is of another class, so callers have to test the
// result.
EntryExitTab* EntryExitTabOf(int16_t window) { return dynamic_cast<EntryExitTab*>(DialogObjectOf(window)); }

EntryExitTab* CurrentEntryExitTab() {
  // The tab sits in window 136 for process kind 1 and in 369 otherwise.
  const int32_t kind = Record().kind();
  return EntryExitTabOf(kind == 1 ? kContourWindow : kPocketWindow);
}

EntryExitTab::EntryExitTab(int16_t windowNumber) : CDlog(kEntryExitTabDialog, windowNumber, false) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  const int16_t s = windowNumber;
  const trOpInfo r = Record();
  const int32_t k = r.get(EF::entryKind), x = r.get(EF::exitKind);
  TKInitRadio(true, 1, k == 0, s, 1, 0);
  TKInitRadio(true, 1, k == 1, s, 2, 0);
  // A kind other than 0 and 1 shows as the third radio, so the group has one radio on whatever the
  // record holds. The column pairs do the same: anything but 1 turns on the second radio.
  TKInitRadio(true, 1, k != 0 && k != 1, s, 9, 0);
  TKInitRadio(true, 2, r.get(EF::entryColumn) == 1, s, 10, 0);
  TKInitRadio(true, 2, r.get(EF::entryColumn) != 1, s, 11, 0);
  TKInitRadio(true, 3, x == 0, s, 24, 0);
  TKInitRadio(true, 3, x == 1, s, 25, 0);
  TKInitRadio(true, 3, x != 0 && x != 1, s, 26, 0);
  TKInitRadio(true, 4, r.get(EF::exitColumn) == 1, s, 27, 0);
  TKInitRadio(true, 4, r.get(EF::exitColumn) != 1, s, 28, 0);
  for (const Column& c : kColumns) {
    // The checks start off; ShowValues below sets them from the record or the defaults.
    for (int16_t item : c.checks) TKInitCheck(true, 0, s, item, 0);
    for (int16_t item : c.values)
      TKInitNumericEditText(true, s, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  }
  for (const Plain& p : kPlain)
    TKInitNumericEditText(true, s, p.item, int16_t(p.item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // The check is the inverse of the field: checked means the exit has settings of its own.
  TKInitCheck(true, r.get(EF::exitRepeatsEntry) == 0 ? 1 : 0, s, 90, 0);
  for (int16_t i : {14, 15, 21, 31, 32, 38, 87, 88, 91, 20, 37}) TKInitStaticText(true, s, i, 0);
  for (int16_t i : {89, 92}) {
    TKInitStaticFrame(true, s, i, 0);
    TKSetItemVisible(s, i, false);
  }
  // The values come first, because the enable rules read the checks that ShowValues sets.
  ShowValues();
  ApplyEnableRules();
}

EntryExitTab::~EntryExitTab() = default;

// Answers from the control and not from the record; between ItemHit and StoreItem the two can
// differ.
bool EntryExitTab::On(int16_t item) const { return TKGetItemValue(GetWindowNumber(), item) != 0; }

void EntryExitTab::ShowValues() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  for (const Plain& p : kPlain) ShowReal(s, p.item, r.get(p.field));
  // The active column shows the record, the other its section's defaults.
  for (int n = 0; n < 4; ++n) {
    const Column& c = kColumns[n];
    const bool entrySide = n < 2;
    const bool kindTwo = entrySide ? r.get(EF::entryKind) == 2 : r.get(EF::exitKind) == 2;
    const int32_t column = entrySide ? r.get(EF::entryColumn) : r.get(EF::exitColumn);
    // Column value 1 means the first column of a side, n = 0 or 2. With exit kind 2 and exit
    // column 0, n = 3 is active and n = 2 shows its defaults.
    const bool active = kindTwo && ((n % 2 == 0) == (column == 1));
    // The defaults of an inactive column are loaded into a copy, so showing them does not change
    // the process.
    trOpInfo scratch = r;
    if (!active) LoadProcessDefaults(scratch, c.section);
    for (int i = 0; i < 4; ++i) TKSetItemValue(s, c.checks[i], scratch.get(FlagField(c, i)) ? 1 : 0, true);
    for (int i = 0; i < 5; ++i) ShowReal(s, c.values[i], scratch.get(ValueField(c, i)));
  }
}

void EntryExitTab::ApplyEnableRules() {
  const int16_t s = GetWindowNumber();
  auto enable = [&](int16_t item, bool on) { TKEnableItem(s, item, on); };
  // The rules read the radios, so callers have to set these before asking for the rules.
  const int k = On(1) ? 0 : On(2) ? 1 : 2;
  const int x = On(24) ? 0 : On(25) ? 1 : 2;
  const bool own = On(90);
  enable(3, k == 0);
  enable(5, k == 0);
  enable(7, k == 1);
  enable(10, k == 2);
  enable(11, k == 2);
  const bool colA = k == 2 && On(10), colB = k == 2 && On(11);
  // The run from 12 to 16 also covers the static texts 14 and 15 between the checks.
  for (int16_t i = 12; i <= 16; ++i) enable(i, colA);
  // Check 17 and value 49 both hang on check 16, while 41 and 43 hang on checks 12 and 13. Values
  // 45 and 47 need nothing but the column.
  enable(17, colA && On(16));
  enable(49, colA && On(16));
  enable(41, colA && On(12));
  enable(43, colA && On(13));
  enable(45, colA);
  enable(47, colA);
  // The second column follows the same pattern: check 22 frees 23 and 59, checks 18 and 19 free 51
  // and 53.
  for (int16_t i = 18; i <= 22; ++i) enable(i, colB);
  enable(51, colB && On(18));
  enable(53, colB && On(19));
  enable(55, colB);
  enable(57, colB);
  enable(59, colB && On(22));
  enable(23, colB && On(22));
  // Exit: nothing while the exit repeats the entry.
  for (int16_t i : {24, 25, 26}) enable(i, own);
  for (int16_t i : {61, 63, 88}) enable(i, own && x == 0);
  enable(65, own && x == 1);
  enable(27, own && x == 2);
  enable(28, own && x == 2);
  // The exit columns repeat the entry's pattern with the further condition that check 90 is on.
  const bool exA = own && x == 2 && On(27), exB = own && x == 2 && On(28);
  for (int16_t i = 29; i <= 33; ++i) enable(i, exA);
  enable(34, exA && On(33));
  enable(75, exA && On(33));
  enable(67, exA && On(29));
  enable(69, exA && On(30));
  enable(71, exA);
  enable(73, exA);
  for (int16_t i = 35; i <= 39; ++i) enable(i, exB);
  enable(40, exB && On(39));
  enable(85, exB && On(39));
  enable(77, exB && On(35));
  enable(79, exB && On(36));
  enable(81, exB);
  enable(83, exB);
  UpdateProcDlogItems();
}

void EntryExitTab::StoreDefaults() {
  const trOpInfo r = Record();
  const int16_t section = ProcessSection(r);
  const int32_t k = r.get(EF::entryKind);
  const bool repeats = r.get(EF::exitRepeatsEntry) != 0;
  // The section of the process kind is saved whatever the settings; the column sections follow
  // according to kind and column.
  SaveProcessDefaults(r, section);
  if (k == 2) {
    const bool colA = r.get(EF::entryColumn) == 1;
    SaveProcessDefaults(r, colA ? int16_t(27) : int16_t(28));
    if (repeats) {
      // The exit column starts from the entry's values when the own exit is turned on later.
      trOpInfo exit = r;
      const Column& from = kColumns[colA ? 0 : 1];
      const Column& to = kColumns[colA ? 2 : 3];
      // Copies field by field from the entry block to the exit block, so entry section 27 feeds
      // exit section 29, and 28 feeds 30. The target is a copy; the process's own exit values stay
      // as they are.
      for (int i = 0; i < 4; ++i) exit.set(FlagField(to, i), r.get(FlagField(from, i)));
      for (int i = 0; i < 5; ++i) exit.set(ValueField(to, i), r.get(ValueField(from, i)));
      SaveProcessDefaults(exit, to.section);
      return;
    }
  } else if (repeats) {
    // A repeated exit has no values of its own to save.
    return;
  }
  const int32_t x = r.get(EF::exitKind);
  if (x == 2)
    SaveProcessDefaults(r, r.get(EF::exitColumn) == 1 ? int16_t(29) : int16_t(30));
  else
    SaveProcessDefaults(r, section);
}

// Brings the values of a newly chosen kind or column into the record from their defaults. The kind
// and column fields are not set here; StoreItem writes them. fromOutside is true when the main tab
// or UpdateMainTab asks, and then the main tab is not updated in return.
void EntryExitTab::ApplyMode(int16_t item, bool fromOutside) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  auto load = [&](int16_t section) {
    LoadProcessDefaults(r, section);
  };
  switch (item) {
    case 1:
    case 2:
      TKSetRadio(s, item);
      // Entry kinds 0 and 1 chosen from outside end a separate exit: check 90 is turned off and
      // committed as if the user had done it. The nested UpdateMainTab calls ApplyMode again, but
      // finds the check off and does not repeat this step.
      if (fromOutside && On(90)) {
        EventRecord e{};
        ItemHit(90, e);
        StoreItem(90);
        // StoreItem has changed the record meanwhile; storing the older copy below would undo the
        // new exitRepeatsEntry.
        r = Record();
      }
      break;
    case 9:
      TKSetRadio(s, 9);
      // Radio 9 alone does not say which column is meant, so the column radio decides the section.
      // Radio 26 does likewise for the exit.
      load(On(10) ? 27 : 28);
      break;
    case 10: load(27); break;
    case 11: load(28); break;
    case 26: load(On(27) ? 29 : 30); break;
    case 27: load(29); break;
    case 28: load(30); break;
    default: break;
  }
  ApplyEnableRules();
  // Has to precede ShowValues, which fetches the record again.
  Store(r);
  ShowValues();
  // Selects the whole text of the value item to be typed next.
  if (WindowPtr w = GetWindow(); w && IsDialog(w) && FocusItem() > 0) SelectDialogItemText(w, FocusItem(), 0, 32767);
  if (!fromOutside) UpdateMainTab(item);
}

int16_t EntryExitTab::FocusItem() const {
  const int k = On(1) ? 0 : On(2) ? 1 : 2;
  if (k == 0) return 3;
  if (k == 1) return 7;
  // Takes the first value whose check is on, and 45 when checks 12 and 13 are both off, since 45
  // needs no check. Items 51, 53 and 55 play these parts in the second column.
  if (On(10)) return On(12) ? 41 : On(13) ? 43 : 45;
  return On(18) ? 51 : On(19) ? 53 : 55;
}

void EntryExitTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  if (In(item, {1, 2, 9, 10, 11, 24, 25, 26, 27, 28})) {
    // Must come before ApplyMode: the defaults loaded there overwrite the block that both columns
    // share, and the values of the column being left would be lost.
    StoreDefaults();
    TKSetRadio(s, item);
    ApplyMode(item, false);
    ApplyEnableRules();
    return;
  }
  if (In(item, {12, 13, 16, 17, 18, 19, 22, 23, 29, 30, 33, 34, 35, 36, 39, 40, 90})) {
    StoreDefaults();
    // Toggles the control alone; the record follows in StoreItem.
    TKSetItemValue(s, item, On(item) ? 0 : 1, true);
    ApplyEnableRules();
  }
}

int16_t EntryExitTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  // Both stay -1 for a radio or an item outside the columns, which the tests in the default case
  // rely on.
  int check = -1, value = -1;
  const Column* column = ColumnOf(item, &check, &value);
  switch (item) {
    case 1: case 2: case 9:
      r.set(EF::entryKind, int32_t(item == 1 ? 0 : item == 2 ? 1 : 2));
      break;
    case 24: case 25: case 26:
      r.set(EF::exitKind, int32_t(item == 24 ? 0 : item == 25 ? 1 : 2));
      break;
    case 10: case 27:
      // Stores 1 for the first column of a side and 0 for the second, as the constructor reads
      // them.
      r.set(item == 10 ? EF::entryColumn : EF::exitColumn, int32_t(1));
      break;
    case 11: case 28:
      r.set(item == 11 ? EF::entryColumn : EF::exitColumn, int32_t(0));
      break;
    case 90:
      // Stores the inverse of the check: a checked 90 means the exit does not repeat the entry.
      r.set(EF::exitRepeatsEntry, uint8_t(On(90) ? 0 : 1));
      break;
    default: {
      const DlogItemRec* rec = TKItemRec(s, item);
      const bool numeric = rec && rec->kind == kTKNumericEditText;
      const double v = numeric ? GetItemReal(s, item) : 0;
      // A value that is not finite is not stored; for the items of kPlain, LoadItem shows the
      // recorded value again.
      if (numeric && !std::isfinite(v)) {
        LoadItem(item);
        return 1;
      }
      bool taken = false;
      for (const Plain& p : kPlain)
        if (p.item == item) {
          r.set(p.field, v);
          taken = true;
        }
      if (column && check >= 0) {
        r.set(FlagField(*column, check), uint8_t(On(item) ? 1 : 0));
        taken = true;
      } else if (column && value >= 0) {
        r.set(ValueField(*column, value), v);
        taken = true;
      }
      // An item tied to no field leaves before the record, the defaults and the main tab are
      // touched.
      if (!taken) return 1;
      break;
    }
  }
  Store(r);
  SaveProcessDefaults(r, ProcessSection(r));
  // For a column radio this saves the whole record into the section of the new column, so
  // ApplyMode must already have replaced the shared block with that column's values. ItemHit sees
  // to that before the commit.
  if (column) SaveProcessDefaults(r, column->section);
  // A new kind or column changes which column shows the record and which its defaults.
  if (In(item, {1, 2, 9, 10, 11, 24, 25, 26, 27, 28})) ShowValues();
  UpdateMainTab(item);
  return 1;
}

int16_t EntryExitTab::LoadItem(int16_t item) {
  const trOpInfo r = Record();
  // Other items are left as they are and the answer is still 1.
  for (const Plain& p : kPlain)
    if (p.item == item) ShowReal(GetWindowNumber(), item, r.get(p.field));
  return 1;
}

int16_t EntryExitTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // Item 90 answers 31890, item 100 answers -31800.
  return item < 100 ? int16_t(31800 + item) : int16_t(-(31700 + item));
}

void EntryExitTab::UpdateMainTab(int16_t item) {
  if (item == 90) {
    // The own exit turned on applies the exit's mode, turned off the entry's.
    const int16_t radio = On(90) ? (On(24) ? 24 : On(25) ? 25 : 26) : (On(1) ? 1 : On(2) ? 2 : 9);
    // Passing true keeps ApplyMode from calling back into this function.
    ApplyMode(radio, true);
  }
  // Fetched after ApplyMode, which may have stored new values.
  const trOpInfo r = Record();
  const bool repeats = r.get(EF::exitRepeatsEntry) != 0;
  const int16_t m = kMainWindow;
  // With the main tab closed there are no controls to match, but the process dialog's items are
  // still updated.
  if (!IsOpen(m)) {
    UpdateProcDlogItems();
    return;
  }
  auto radios = [&](int16_t a, bool av, int16_t b, bool bv, int16_t c, bool cv) {
    // Sets the three radios one by one, so that exactly the given states result.
    TKSetRadioValue(m, a, av ? 1 : 0);
    TKSetRadioValue(m, b, bv ? 1 : 0);
    TKSetRadioValue(m, c, cv ? 1 : 0);
  };
  const bool contour = r.kind() == 1;
  // The main tab's three allowance radios and value items of this process kind.
  const int16_t first = contour ? 12 : 39, single = contour ? 18 : 152, off = contour ? 22 : 153;
  switch (item) {
    // Entry kind 0 lights the first radio only while the exit repeats the entry. In a contour
    // process that is 12 on with 18 and 22 off; with a separate exit 22 is on instead.
    case 1: radios(first, repeats, single, false, off, !repeats); break;
    case 2: radios(first, false, single, repeats, off, !repeats); break;
    case 3: ShowReal(m, contour ? 13 : 37, r.get(EF::entryValueA)); break;
    case 5: ShowReal(m, contour ? 16 : 34, r.get(EF::entryValueB)); break;
    case 7: ShowReal(m, contour ? 19 : 154, r.get(EF::entryValue1)); break;
    // These settings have no counterpart among the first two radios, so the third one is turned
    // on.
    case 9: case 10: case 11: case 24: case 25: case 26: case 27: case 28:
      radios(first, false, single, false, off, true);
      break;
    default: break;
  }
  if (contour)
    RefreshContourMainItems();
  else if (auto* pocket = dynamic_cast<PockMainTab*>(DialogObjectOf(m)))
    pocket->RefreshAll(false);
  UpdateProcDlogItems();
}

bool OpenEntryExitTab(int16_t window) { return OpenNewDialog(new EntryExitTab(window)); }

void StoreEntryExitAllowanceDefaults() {
  // Does nothing while the tab of the current process is not open.
  if (EntryExitTab* t = CurrentEntryExitTab()) t->StoreDefaults();
}

void SelectEntryExitAllowanceMode(int16_t radio) {
  EntryExitTab* t = CurrentEntryExitTab();
  // Accepts the three entry kind radios and ignores other numbers.
  if (!t || (radio != 1 && radio != 2 && radio != 9)) return;
  TKSetRadio(t->GetWindowNumber(), radio);
  // The true marks the call as coming from outside, so radios 1 and 2 also turn off a separate
  // exit.
  t->ApplyMode(radio, true);
}

void MirrorMainEntryValue(int16_t mainItem, double value) {
  EntryExitTab* t = CurrentEntryExitTab();
  if (!t) return;
  const int16_t w = t->GetWindowNumber();
  switch (mainItem) {
    // One main value fills the exit item and the entry item alike; 13 belongs to the contour tab
    // and 37 to the pocket tab. Only the display changes here, not the record.
    case 13: case 37: ShowReal(w, 61, value); ShowReal(w, 3, value); break;
    case 16: case 34: ShowReal(w, 63, value); ShowReal(w, 5, value); break;
    case 19: case 154: ShowReal(w, 65, value); ShowReal(w, 7, value); break;
    default: break;
  }
}
