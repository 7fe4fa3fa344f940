/*
 * Edits the hole wizard's preference record and its two angle tables in one modal dialog. A single
 * field table drives both ways: the constructor reads each value from the record by byte offset
 * into its item, and Finish writes the items back to the same offsets. The angle tables are
 * changed at once by Add, Remove and the popup, not on OK. That is why the constructor copies them
 * first and a cancelled Finish puts the copies back.
 */
#include "ui/wizards/hole/bore_info_prefs.h"

#include <cstdio>
#include <cstring>

#include "platform/in_win_dialog.h"
#include "platform/menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/wizards/hole/hole_dlog.h"

namespace {

// The kind fixes both the stored width and the display: kLength and kPlain are 8-byte doubles,
// kCount16 takes 2 bytes, kCount32 and kFlag take 4. Only kLength follows the page's decimals.
enum FieldKind { kLength, kPlain, kCount16, kCount32, kFlag };
// Offsets must agree with the kinds before them: the double at 18 ends at 26, the 2-byte count
// there ends at 28, where the next length starts. A wrong kind would read or overwrite the
// neighbouring value.
struct PrefsField {
  size_t offset;
  FieldKind kind;
  int16_t item;
};

// The record's values in its order, each with its item (its label is the item before it).
constexpr PrefsField kFields[] = {
    {2, kLength, 14},   {10, kLength, 16},  {18, kPlain, 18},   {26, kCount16, 20}, {28, kLength, 22},
    {36, kLength, 24},  {44, kLength, 26},  {52, kPlain, 28},   {60, kLength, 30},  {68, kCount16, 32},
    {70, kPlain, 34},   {78, kLength, 36},  {86, kLength, 38},  {94, kLength, 40},  {102, kLength, 42},
    {110, kLength, 44}, {118, kLength, 46}, {126, kLength, 48}, {134, kPlain, 50},  {142, kLength, 52},
    {150, kLength, 54}, {158, kLength, 56}, {166, kLength, 58}, {174, kLength, 60}, {182, kLength, 62},
    {190, kLength, 64}, {198, kLength, 66}, {206, kLength, 68}, {214, kLength, 70}, {222, kLength, 72},
    {230, kLength, 74}, {238, kLength, 76}, {246, kLength, 78}, {254, kPlain, 80},  {262, kPlain, 82},
    {270, kLength, 84}, {278, kPlain, 86},  {286, kPlain, 88},  {294, kPlain, 90},  {302, kFlag, 91},
    {306, kCount32, 93}, {310, kPlain, 95}, {318, kLength, 97}, {326, kFlag, 98},   {330, kPlain, 100},
    {338, kPlain, 102},
};
constexpr int16_t kTableLabels[2] = {11, 12};
constexpr int16_t kPlainDecimals = 3;

// The index into kTables is also the table number handed to AngleTableAccess: 0 for the chamfer
// angles, 1 for the tip angles.
struct TableItems {
  int16_t popup, value, add, remove, menu;
};
constexpr TableItems kTables[2] = {
    {kChamferTablePopup, kChamferTableValue, kChamferTableAdd, kChamferTableRemove, kChamferAngleMenu},
    {kTipTablePopup, kTipTableValue, kTipTableAdd, kTipTableRemove, kTipAngleMenu}};

// Copied bytewise because offsets such as 2 and 10 are not aligned for a double.
template <typename T>
T Read(const HoleWizardPrefs& r, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return v;
}

// Callers name T explicitly; a T deduced from GetItemReal's double would put 8 bytes over a 2-byte
// count and the field after it.
template <typename T>
void Write(HoleWizardPrefs* r, size_t offset, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(r) + offset, &v, sizeof v);
}

int32_t TableCount(int32_t table) { return AngleTableAccess(table, 0, nullptr, 0); }
// The -1 is what comes back if the call leaves v untouched.
double TableEntry(int32_t table, int32_t i) {
  double v = -1;
  AngleTableAccess(table, 1, &v, i);
  return v;
}

}  // namespace

// Matches only the start of a field: 26 gives item 20, 27 gives -1.
int16_t CBoreInfoPrefs::ItemOfField(size_t offset) {
  for (const PrefsField& f : kFields)
    if (f.offset == offset) return f.item;
  return -1;
}

CBoreInfoPrefs::CBoreInfoPrefs(const HoleWizardPrefs& record) : CDlog(kBoreInfoPrefsDialog, kHoleWizardPrefsWindow, false) {
  // The copy is taken before the window test, so a cancelled Finish has entries to restore even
  // when no window was made.
  for (int32_t t = 0; t < 2; ++t) {
    for (int32_t i = 0; i < TableCount(t); ++i) saved_[t].entries.push_back(TableEntry(t, i));
    saved_[t].selected = AngleTableAccess(t, 6, nullptr, 0);
  }
  if (!HasWindow()) return;
  const int16_t n = GetWindowNumber();
  TKInitButton(true, n, kBoreInfoOK, 0);
  TKInitButton(true, n, kBoreInfoCancel, 0);
  SetDefaultItem(kBoreInfoOK);
  const int16_t lengthDecimals = HolePageDecimals();
  for (const PrefsField& f : kFields) {
    // A check box has no label item of its own, so it must skip the label step below: the item
    // before check 91 is the edit field 90.
    if (f.kind == kFlag) {
      TKInitCheck(true, Read<int32_t>(record, f.offset) != 0, n, f.item, 0);
      continue;
    }
    TKInitStaticText(true, n, int16_t(f.item - 1), 0);
    TKInitNumericEditText(true, n, f.item, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    switch (f.kind) {
      case kLength: SetItemRealPrec(n, f.item, Read<double>(record, f.offset), lengthDecimals); break;
      case kPlain: SetItemRealPrec(n, f.item, Read<double>(record, f.offset), kPlainDecimals); break;
      case kCount16: SetItemRealPrec(n, f.item, Read<int16_t>(record, f.offset), 0); break;
      case kCount32: SetItemRealPrec(n, f.item, Read<int32_t>(record, f.offset), 0); break;
      case kFlag: break;
    }
  }
  for (int32_t t = 0; t < 2; ++t) {
    const TableItems& ti = kTables[t];
    TKInitStaticText(true, n, kTableLabels[t], 0);
    TKInitNumericEditText(true, n, ti.value, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitButton(true, n, ti.add, 0);
    TKInitButton(true, n, ti.remove, 0);
    TKInitPopUp(true, ti.menu, 1, n, ti.popup, 0, true);
    FillTablePopup(t);
  }
}

// Rebuilds the popup from the table after each change. Table indexes count from 0 and popup values
// from 1, so selected entry 2 shows as value 3; a selection outside the table shows as 1.
void CBoreInfoPrefs::FillTablePopup(int32_t table) {
  const int16_t n = GetWindowNumber();
  const TableItems& ti = kTables[table];
  TKDisposePopUp(n, ti.popup);
  TKInitPopUp(true, ti.menu, 1, n, ti.popup, 0, true);
  const int32_t count = TableCount(table);
  for (int32_t i = 0; i < count; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", TableEntry(table, i));
    TKAppendPopUpItem(n, ti.popup, text);
  }
  const int32_t selected = AngleTableAccess(table, 6, nullptr, 0);
  TKSetPopUpValue(n, ti.popup, int16_t(selected >= 0 && selected < count ? selected + 1 : 1), true);
  // With an empty table there is nothing to take out, so Remove is disabled.
  TKEnableItem(n, ti.remove, count > 0);
}

// Handles the flags and the table items; typed numbers stay in their items until Finish reads
// them.
void CBoreInfoPrefs::ItemHit(int16_t item, EventRecord&) {
  const int16_t n = GetWindowNumber();
  for (const PrefsField& f : kFields) {
    if (f.kind == kFlag && f.item == item) {
      TKSetItemValue(n, item, TKGetItemValue(n, item) ? 0 : 1, true);
      return;
    }
  }
  for (int32_t t = 0; t < 2; ++t) {
    const TableItems& ti = kTables[t];
    if (item == ti.popup) {
      TKTrackPopUp(n, item, true, nullptr);
      AngleTableAccess(t, 5, nullptr, TKGetPopUpValue(n, item) - 1);
    } else if (item == ti.add) {
      double v = GetItemReal(n, ti.value);
      AngleTableAccess(t, 2, &v, 0);  // nothing when the angle is there already
      FillTablePopup(t);
    } else if (item == ti.remove) {
      // On an empty table the popup value 1 gives index 0, which the count test rejects.
      const int32_t i = TKGetPopUpValue(n, ti.popup) - 1;
      if (i < 0 || i >= TableCount(t)) return;
      // Removal goes by value, not by index, so the entry is looked up first.
      double v = TableEntry(t, i);
      AngleTableAccess(t, 3, &v, 0);
      FillTablePopup(t);
    }
  }
}

// Cancel empties each table, adds the saved entries again and only then sets the selection, since
// that index refers to the refilled table. This comes before the window test because it needs no
// items. OK leaves the tables alone, their edits being already in place.
void CBoreInfoPrefs::Finish(bool ok, HoleWizardPrefs* record) {
  if (!ok) {
    for (int32_t t = 0; t < 2; ++t) {
      AngleTableAccess(t, 4, nullptr, 0);
      for (double v : saved_[t].entries) AngleTableAccess(t, 2, &v, 0);
      AngleTableAccess(t, 5, nullptr, saved_[t].selected);
    }
    return;
  }
  if (!HasWindow() || !record) return;
  const int16_t n = GetWindowNumber();
  for (const PrefsField& f : kFields) {
    switch (f.kind) {
      case kLength: case kPlain: Write<double>(record, f.offset, GetItemReal(n, f.item)); break;
      // The casts drop any fraction typed into a count, so 2.9 is stored as 2.
      case kCount16: Write<int16_t>(record, f.offset, int16_t(GetItemReal(n, f.item))); break;
      case kCount32: Write<int32_t>(record, f.offset, int32_t(GetItemReal(n, f.item))); break;
      case kFlag: Write<int32_t>(record, f.offset, TKGetItemValue(n, f.item) ? 1 : 0); break;
    }
  }
}

// Finish must run before the window is closed, because it reads the values out of the window's
// items.
void RunBoreInfoDialog(HoleWizardPrefs* record) {
  if (!record) return;
  auto* dialog = new CBoreInfoPrefs(*record);
  if (!OpenNewDialog(dialog)) return;
  const int16_t n = dialog->GetWindowNumber();
  ShowWindowSlot(n, false);
  SelectWindowSlot(n, 1);
  const bool ok = dialog->RunModal(kBoreInfoOK, kBoreInfoCancel);
  dialog->Finish(ok, record);
  CloseSlotWindow(n);  // the dialog goes with its window
}
