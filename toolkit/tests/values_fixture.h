/*
 * Gives tests a live dialog of sixteen items, building the toolbox state in SetUp and taking it
 * down in TearDown. The dialog sits in slot W of the window table, which is how toolkit calls that
 * take only a window number reach it and its records. A test gives items a kind through Item,
 * Radio, Numeric or PopUp, calls the toolkit, then reads the record through Rec or the dialog's
 * own text through Text. Type changes the text alone, so a test can make text and record differ.
 */
#pragma once
// A dialog in a window slot, made from a small 'DLOG'/'DITL' of a scratch resource file, with
// its item records sized and every record set up by hand (kind and kind data), as the set-up
// calls leave them.
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace values_test {

// The items of the test dialog, by number.
enum : int16_t {
  kOK = 1,
  kCheck = 2,
  kRadioA = 3,
  kRadioB = 4,
  kRadioC = 5,
  kLabel = 6,
  kNumber = 7,
  kNumberFrame = 8,
  kName = 9,
  kPopUp = 10,
  kTextPict = 11,
  kGeneric = 12,
  kTabs = 13,
  kPictCOCO = 14,
  kRadDia = 15,
  kGenButton = 16,
  kItemCount = 16,
};

// The order here gives the item numbers, counted from 1, so it must match the enum above.
// Rectangles are top, left, bottom, right. Tests rely on some details, such as the text "Tool" and
// the bottom edge 86 of radio C.
inline DitlRecord TestItems() {
  DitlRecord d;
  d.items.push_back({0, {150, 200, 170, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  d.items.push_back({0, {10, 10, 26, 100}, uint8_t(ctrlItem + chkCtrl), "Rapid"});
  d.items.push_back({0, {30, 10, 46, 100}, uint8_t(ctrlItem + radCtrl), "A"});
  d.items.push_back({0, {50, 10, 66, 100}, uint8_t(ctrlItem + radCtrl), "B"});
  d.items.push_back({0, {70, 10, 86, 100}, uint8_t(ctrlItem + radCtrl), "C"});
  d.items.push_back({0, {10, 110, 26, 200}, statText, "Depth:"});
  d.items.push_back({0, {30, 110, 46, 200}, editText, "0"});
  d.items.push_back({0, {27, 107, 49, 203}, userItem, ""});
  d.items.push_back({0, {50, 110, 66, 200}, editText, "Tool"});
  d.items.push_back({0, {70, 110, 86, 200}, userItem, ""});
  d.items.push_back({0, {90, 10, 110, 100}, userItem, ""});
  d.items.push_back({0, {90, 110, 110, 200}, userItem, ""});
  d.items.push_back({0, {115, 10, 135, 200}, userItem, ""});
  d.items.push_back({0, {140, 10, 172, 42}, userItem, ""});
  d.items.push_back({0, {30, 210, 46, 290}, editText, "0"});
  d.items.push_back({0, {50, 210, 70, 290}, userItem, ""});
  return d;
}

class ValuesFixture : public ::testing::Test {
 protected:
  static constexpr int16_t W = 40;  // the test dialog's window number

  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    wasInch_ = PartUnitsInches();
    SetPartUnits(true);
    ResetRealPrecision();
    DlogRecord dlog;
    dlog.bounds = {60, 60, 260, 360};
    dlog.procID = movableDBoxProc;
    dlog.visible = true;
    dlog.itemsID = 1400;
    dlog.title = "Values";
    file_.Add("DLOG", 1400, EncodeDlog(dlog));
    file_.Add("DITL", 1400, EncodeDitl(TestItems()));
    dialog_ = GetNewDialog(1400, nullptr, kFirstWindowOfClass());
    // A fatal failure here skips the test body but TearDown still runs, which is why TearDown
    // checks the dialog and the records for null.
    ASSERT_NE(dialog_, nullptr);
    WindowSlotOf(W)->window = dialog_;
    TKInitItemRecords(W);
    ASSERT_EQ(TKGetLastItem(W), kItemCount);
  }

  void TearDown() override {
    WindowSlotRec* slot = WindowSlotOf(W);
    for (MenuHandle m : menus_) DisposeMenu(m);
    // The records are reached through the slot, so they are disposed before the table is cleared.
    if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    if (dialog_) DisposeDialog(dialog_);
    ClearWindowTable();
    SetToolkitHooks(ToolkitHooks{});
    SetPartUnits(wasInch_);
    ResetRealPrecision();
    zmk_windows_exit();
    QDShutdown();
  }

  DlogItemRec& Rec(int16_t item) { return *TKItemRec(W, item); }

  // Sets kind and enabled and copies the dialog's rectangle, but leaves the kind data as it is.
  // Tests that expect zero in untouched data count on the bytes left by TKInitItemRecords.
  DlogItemRec& Item(int16_t item, int32_t kind, bool enabled = true) {
    DlogItemRec& r = Rec(item);
    r.kind = kind;
    r.enabled = enabled;
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};  // the record is packed: its rectangle is not aligned
    GetDialogItem(dialog_, item, &type, &h, &box);
    r.rect = box;
    return r;
  }
  void Radio(int16_t item, int16_t group, bool on, bool enabled = true) {
    DlogItemRec& r = Item(item, kTKRadio, enabled);
    r.data.radio.group = group;
    r.data.radio.on = on;
  }
  DlogItemRec& Numeric(int16_t item, int32_t kind, int32_t checkCode, int32_t formatCode, int16_t frame) {
    DlogItemRec& r = Item(item, kind);
    r.data.numeric.frameItem = frame;
    r.data.numeric.checkCode = checkCode;
    r.data.numeric.formatCode = formatCode;
    return r;
  }
  // A PopUp with a menu of the given entries.
  MenuHandle PopUp(int16_t item, std::initializer_list<const char*> entries, int16_t selected = 1) {
    MenuHandle m = newmenu(int16_t(300 + menus_.size()), "Test");
    for (const char* e : entries) {
      // The entry is added blank and named afterwards, because appendmenu reads characters such as
      // "(" and ";" as instructions while setmenuitemtext takes them as text.
      appendmenu(m, " ");
      setmenuitemtext(m, CountMItems(m), e);
    }
    // The fixture owns the menu and disposes it from this list, even when a test clears the
    // record's menu field.
    menus_.push_back(m);
    DlogItemRec& r = Item(item, kTKPopUp);
    r.data.popUp.menu = m;
    r.data.popUp.selected = selected;
    return m;
  }

  std::string Text(int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog_, item, &type, &h, &box);
    char buf[256];
    getdialogitemtext(h, buf);
    return buf;
  }
  void Type(int16_t item, const char* text) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog_, item, &type, &h, &box);
    setdialogitemtext(h, text);
  }

  ScratchResFile file_;
  DialogPtr dialog_ = nullptr;
  std::vector<MenuHandle> menus_;
  bool wasInch_ = true;
};

}  // namespace values_test
