// Enabling and hiding dialog items by kind, the 'DITL' disabled bit in native mode, the read-only
// flag, the button-picture table and closing a dialog with its pop-up menus.
#include "toolkit/tests/items_fixture.h"

namespace items_test {
namespace {

class ItemsEnableTest : public ItemsTest {};

TEST_F(ItemsEnableTest, DisabledFieldsFramesAndGenericItemsHideAndComeBackWhereTheyWere) {
  struct Case {
    const char* name;
    int16_t item;
    void (*setUp)();
  } cases[] = {
      {"NumericEditText", 6, [] { TKInitNumericEditText(true, kWin, 6, 0, 3, 0, 1, 0, 0, nullptr, nullptr, nullptr); }},
      {"EditText", 6, [] { TKInitEditText(true, kWin, 6, 0, 3, 0); }},
      {"DisplayOnlyText", 6, [] { TKInitDisplayOnlyText(true, kWin, 6, 0, 0); }},
      {"RadDiaNumericEditText", 6,
       [] { TKInitRadDiaNumericEditText(true, kWin, 6, 0, 3, 0, 0, 0, nullptr, nullptr, nullptr); }},
      {"Frame", 7, [] { TKInitFrame(true, kWin, 7, -1); }},
      {"Generic", 8, [] { TKInitGenericItem(true, kWin, 8, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect shown = Box(c.item);
    c.setUp();
    ASSERT_TRUE(TKIsItemVisible(kWin, c.item));
    TKEnableItem(kWin, c.item, false);
    EXPECT_FALSE(TKIsItemEnabled(kWin, c.item));
    EXPECT_FALSE(TKIsItemVisible(kWin, c.item));
    EXPECT_EQ(TKGetItemRecRect(kWin, c.item).left, shown.left + 16384);
    EXPECT_FALSE(IsDialogItemVisible(Dlg(), c.item));
    TKEnableItem(kWin, c.item, false);  // twice: still one step to the right
    EXPECT_EQ(TKGetItemRecRect(kWin, c.item).left, shown.left + 16384);
    TKEnableItem(kWin, c.item, true);
    EXPECT_TRUE(TKIsItemEnabled(kWin, c.item));
    EXPECT_TRUE(TKIsItemVisible(kWin, c.item));
    EXPECT_TRUE(SameRect(TKGetItemRecRect(kWin, c.item), shown));
    EXPECT_TRUE(SameRect(Box(c.item), shown));
  }
}

TEST_F(ItemsEnableTest, OtherKindsStayShownWhenDisabled) {
  TKInitStaticText(true, kWin, 8, 0);
  TKInitCheck(true, 1, kWin, 3, 0);
  TKInitMultiLineEditText(true, kWin, 6, 0, 3, 0);
  TKInitPictureCOCO(true, false, kWin, 12, 0, false);
  for (int16_t item : {8, 3, 6, 12}) {
    TKEnableItem(kWin, item, false);
    EXPECT_FALSE(TKIsItemEnabled(kWin, item)) << item;
    EXPECT_TRUE(TKIsItemVisible(kWin, item)) << item;
    EXPECT_TRUE(IsDialogItemVisible(Dlg(), item)) << item;
  }
}

TEST_F(ItemsEnableTest, EditFieldSetUpHidesItsFrameItem) {
  TKInitEditText(true, kWin, 6, 7, 3, 0);
  EXPECT_EQ(TKGetItemKind(kWin, 7), kTKFrame);
  EXPECT_FALSE(TKIsItemEnabled(kWin, 7));
  EXPECT_FALSE(TKIsItemVisible(kWin, 7));
  EXPECT_TRUE(TKIsItemVisible(kWin, 6));
}

TEST_F(ItemsEnableTest, HiddenAndShownAgainKeepsTheStoredRectangle) {
  TKInitStaticText(true, kWin, 8, 0);
  const Rect shown = TKGetItemRecRect(kWin, 8);
  TKSetItemVisible(kWin, 8, false);
  EXPECT_FALSE(TKIsItemVisible(kWin, 8));
  EXPECT_EQ(TKGetItemRecRect(kWin, 8).left, shown.left + 16384);
  TKSetItemVisible(kWin, 8, true);
  EXPECT_TRUE(SameRect(TKGetItemRecRect(kWin, 8), shown));
}

TEST_F(ItemsEnableTest, NativeModeMirrorsTheFlagInTheDitlDisabledBit) {
  ZMKXSetNativeModeForTests(true);
  TKInitButton(true, kWin, 1, 0);
  EXPECT_EQ(GetDItemType(Dlg(), 1) & itemDisable, 0);
  TKEnableItem(kWin, 1, false);
  EXPECT_EQ(GetDItemType(Dlg(), 1), ctrlItem + btnCtrl + itemDisable);
  TKEnableItem(kWin, 1, true);
  EXPECT_EQ(GetDItemType(Dlg(), 1), ctrlItem + btnCtrl);
  // An edit field set up disabled carries the bit from the start, and loses it when enabled.
  TKInitEditText(false, kWin, 6, 0, 3, 0);
  EXPECT_EQ(GetDItemType(Dlg(), 6), editText + itemDisable);
  TKEnableItem(kWin, 6, true);
  EXPECT_EQ(GetDItemType(Dlg(), 6), editText);
  // List items keep their bit whatever their flag.
  TKInitList(false, 1, false, true, kWin, 8, 0, 0);
  EXPECT_EQ(GetDItemType(Dlg(), 8), statText);
  TKEnableItem(kWin, 8, true);
  EXPECT_EQ(GetDItemType(Dlg(), 8), statText);
}

TEST_F(ItemsEnableTest, OutsideNativeModeFieldsKeepTheirDitlType) {
  TKInitNumericEditText(true, kWin, 6, 0, 3, 0, 1, 0, 0, nullptr, nullptr, nullptr);
  TKEnableItem(kWin, 6, false);
  EXPECT_EQ(GetDItemType(Dlg(), 6), editText);
  TKInitList(false, 1, false, true, kWin, 8, 0, 0);
  EXPECT_EQ(GetDItemType(Dlg(), 8), statText);
}

TEST_F(ItemsEnableTest, DisabledButtonTakesNoClick) {
  TKInitButton(false, kWin, 1, 0);
  ShowWindow(Dlg());
  SelectWindow(Dlg());
  EventRecord e{};
  e.what = keyDown;
  e.message = '\r';  // the default item is item 1
  DialogPtr hitDialog = nullptr;
  int16_t hit = 0;
  EXPECT_FALSE(DialogSelect(&e, &hitDialog, &hit) && hit == 1);
  TKEnableItem(kWin, 1, true);
  hit = 0;
  EXPECT_TRUE(DialogSelect(&e, &hitDialog, &hit));
  EXPECT_EQ(hit, 1);
}

// Button, TextButton, Check and Radio dim through their control; outside native mode the
// 'DITL' type keeps its disabled bit clear, in native mode the bit follows too and the item's
// rectangle is invalidated.
TEST_F(ItemsEnableTest, ControlKindsDimTheirControl) {
  struct Case {
    const char* name;
    int16_t item;
    void (*setUp)(bool enabled);
  } cases[] = {
      {"Button", 1, [](bool on) { TKInitButton(on, kWin, 1, 0); }},
      {"TextButton", 2, [](bool on) { TKInitTextButton(on, kWin, 2, 0); }},
      {"Check", 3, [](bool on) { TKInitCheck(on, 0, kWin, 3, 0); }},
      {"Radio", 4, [](bool on) { TKInitRadio(on, 1, false, kWin, 4, 0); }},
  };
  for (bool native : {false, true}) {
    ZMKXSetNativeModeForTests(native);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (native ? " native" : ""));
      const int16_t type = GetDItemType(Dlg(), c.item);
      c.setUp(false);
      ControlHandle ctl = TKGetItemControl(kWin, c.item);
      ASSERT_NE(ctl, nullptr);
      EXPECT_EQ(ctl, GetDialogItemControl(Dlg(), c.item));
      EXPECT_EQ((**ctl).contrlHilite, 255);
      EXPECT_EQ(GetDItemType(Dlg(), c.item), native ? type | itemDisable : type);
      BeginUpdate(Dlg());
      EndUpdate(Dlg());
      TKEnableItem(kWin, c.item, true);
      EXPECT_EQ((**ctl).contrlHilite, 0);
      EXPECT_EQ(GetDItemType(Dlg(), c.item), type);
      RgnHandle upd = NewRgn();
      GetWindowUpdateRgn(Dlg(), upd);
      const Rect box = Box(c.item);
      if (native) {
        EXPECT_TRUE(EqualRect(&(**upd).rgnBBox, &box));  // redrawn at the next update
      }
      DisposeRgn(upd);
      TKEnableItem(kWin, c.item, false);
      EXPECT_EQ((**ctl).contrlHilite, 255);
      EXPECT_TRUE(TKIsItemVisible(kWin, c.item));
    }
  }
}

// Disabling a Check or Radio puts its stored value back into its control.
TEST_F(ItemsEnableTest, DisablingACheckOrRadioShowsItsStoredValue) {
  TKInitCheck(true, 1, kWin, 3, 0);
  ControlHandle check = TKGetItemControl(kWin, 3);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(GetControlValue(check), 1);  // the set-up's value
  SetControlValue(check, 0);              // changed behind the record's back
  TKEnableItem(kWin, 3, true);
  EXPECT_EQ(GetControlValue(check), 0);   // enabling leaves the control alone
  TKEnableItem(kWin, 3, false);
  EXPECT_EQ(GetControlValue(check), 1);

  TKInitRadio(true, 1, true, kWin, 4, 0);
  TKInitRadio(true, 1, false, kWin, 5, 0);
  ControlHandle inch = TKGetItemControl(kWin, 4), metric = TKGetItemControl(kWin, 5);
  ASSERT_NE(inch, nullptr);
  ASSERT_NE(metric, nullptr);
  EXPECT_EQ(GetControlValue(inch), 1);
  EXPECT_EQ(GetControlValue(metric), 0);
  TKInitRadio(true, 1, true, kWin, 5, 0);  // turns item 4 off, control and record
  EXPECT_EQ(GetControlValue(inch), 0);
  EXPECT_EQ(GetControlValue(metric), 1);
  SetControlValue(inch, 1);
  TKEnableItem(kWin, 4, false);
  EXPECT_EQ(GetControlValue(inch), 0);
  EXPECT_EQ(Val(Rec(4).data.radio.on), 0);
}

// Only the control kinds answer a control, and only the dialog item's own.
TEST_F(ItemsEnableTest, ItemControlOfTheControlKindsOnly) {
  TKInitStaticText(true, kWin, 8, 0);
  TKInitButton(true, kWin, 9, 0);  // a Button record on a user item: no control to give
  TKInitGenericItem(true, kWin, 1, 0);
  EXPECT_EQ(TKGetItemControl(kWin, 8), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin, 9), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin, 1), nullptr);  // the item has one, but a Generic record
  EXPECT_NE(GetDialogItemControl(Dlg(), 1), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin, 13), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin, -1), nullptr);
  EXPECT_EQ(TKGetItemControl(kWin2, 1), nullptr);  // no dialog there
  // Disabled without a control, outside native mode, the item gets the 'DITL' disabled bit.
  TKEnableItem(kWin, 9, false);
  EXPECT_EQ(GetDItemType(Dlg(), 9), userItem + itemDisable);
}

// A disabled Button's control is inactive: a click on it is no hit, nor is Return; enabled,
// a press released inside is one and a press dragged off is not.
TEST_F(ItemsEnableTest, DisabledButtonTakesNoClickThroughItsControl) {
  TKInitButton(false, kWin, 1, 0);
  ShowWindow(Dlg());
  SelectWindow(Dlg());
  EventRecord e;
  while (GetNextEvent(activMask, &e)) {
  }
  auto global = [](int16_t v, int16_t h) {
    Point p{v, h};
    GrafPtr saved;
    GetPort(&saved);
    SetPort(Dlg());
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  };
  auto click = [&](const std::vector<std::pair<Point, bool>>& states) {
    for (const auto& s : states) QueueMouseState(s.first, s.second);
    EventRecord down{};
    down.what = mouseDown;
    down.where = global(160, 230);
    DialogPtr which = nullptr;
    int16_t hit = 0;
    const bool any = DialogSelect(&down, &which, &hit) && hit == 1;
    ClearQueuedMouseStates();
    return any;
  };
  const Point in = global(162, 232), out = global(120, 230);
  EXPECT_FALSE(click({{in, true}, {in, false}}));
  TKEnableItem(kWin, 1, true);
  EXPECT_TRUE(click({{in, true}, {in, false}}));
  EXPECT_FALSE(click({{in, true}, {out, true}, {out, false}}));
  EXPECT_TRUE(click({}));  // a posted click, the button not held: released where pressed
  TKEnableItem(kWin, 1, false);
  EXPECT_FALSE(click({}));
}

// Hiding a control-kind item hides its control with it, and closing the dialog disposes them.
TEST_F(ItemsEnableTest, ControlsHideWithTheirItemsAndCloseWithTheDialog) {
  TKInitButton(true, kWin, 1, 0);
  TKInitCheck(true, 1, kWin, 3, 0);
  ControlHandle ok = TKGetItemControl(kWin, 1), check = TKGetItemControl(kWin, 3);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(check, nullptr);
  const Rect shown = (**ok).contrlRect;
  TKSetItemVisible(kWin, 1, false);
  EXPECT_EQ((**ok).contrlVis, 0);
  EXPECT_EQ((**ok).contrlRect.left, shown.left + 16384);
  TKSetItemVisible(kWin, 1, true);
  EXPECT_EQ((**ok).contrlVis, 255);
  EXPECT_TRUE(SameRect((**ok).contrlRect, shown));
  TKCloseDialog(kWin);
  EXPECT_FALSE(IsValidControlHandle(ok));
  EXPECT_FALSE(IsValidControlHandle(check));
}

TEST_F(ItemsEnableTest, ReadOnlyFlagSetOnlyOnItemsThatExist) {
  TKSetItemReadOnly(kWin, 6, true);
  EXPECT_TRUE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6));
  TKSetItemReadOnly(kWin, 6, false);
  EXPECT_FALSE(ZMKXGetDialogItemReadOnlyFlag(Dlg(), 6));
  const int32_t beeps = GetSysBeepCount();
  TKSetItemReadOnly(kWin, 13, true);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
}

TEST_F(ItemsEnableTest, ButtonPictureTableHoldsAHundredEntries) {
  for (int16_t i = 0; i < kButtonPictTableSize; ++i)
    ASSERT_TRUE(TKRegisterButtonPict(kWin, int16_t(i + 1), Rect{0, 0, 10, 10}, i, int16_t(i + 100))) << i;
  EXPECT_EQ(TKButtonPictCount(), 100);
  const int32_t beeps = GetSysBeepCount();
  EXPECT_FALSE(TKRegisterButtonPict(kWin, 200, Rect{0, 0, 10, 10}, 1, 101));
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_TRUE(Logged("button-picture table is full"));
  EXPECT_EQ(TKButtonPictCount(), 100);
  EXPECT_EQ(TKFindButtonPict(kWin, 200), 100);  // not found: the count
  EXPECT_EQ(TKFindButtonPict(kWin, 42), 41);
  // A Button set up while the table is full beeps too and still gets its record.
  TKInitButton(true, kWin, 1, 3);
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_EQ(TKGetItemKind(kWin, 1), kTKButton);
}

TEST_F(ItemsEnableTest, RemovingADialogsPicturesKeepsTheOthersInOrder) {
  ASSERT_TRUE(Open(kWin2));
  const int16_t windows[] = {kWin2, kWin, kWin2, kWin2, kWin, kWin2};
  for (int16_t i = 0; i < 6; ++i) TKRegisterButtonPict(windows[i], int16_t(i + 1), Rect{}, int16_t(10 + i), 0);
  TKRemoveButtonPicts(kWin);
  ASSERT_EQ(TKButtonPictCount(), 4);
  const int16_t items[] = {1, 3, 4, 6};
  for (int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(TKButtonPictAt(i)->item, items[i]);
    EXPECT_EQ(TKButtonPictAt(i)->normalPict, 10 + items[i] - 1);
    EXPECT_EQ(TKButtonPictAt(i)->dialog, Dlg(kWin2));
  }
  EXPECT_EQ(TKFindButtonPict(kWin2, 4), 2);
  EXPECT_EQ(TKFindButtonPict(kWin, 2), 4);
  EXPECT_EQ(TKButtonPictAt(4), nullptr);
  EXPECT_EQ(TKButtonPictAt(-1), nullptr);
}

TEST_F(ItemsEnableTest, ClosingADialogReleasesBothPopUpMenusFirst) {
  TKInitPopUp(true, 600, 1, kWin, 9, 0, true);
  TKInitPopUp(true, 601, 2, kWin, 10, 0, true);
  TKInitButton(true, kWin, 1, 0);
  MenuHandle a = Rec(9).data.popUp.menu, b = Rec(10).data.popUp.menu;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // While tracked, a pop-up's menu sits in the hierarchical list.
  InsertMenu(a, hierMenu);
  InsertMenu(b, hierMenu);
  ASSERT_EQ(GetMenuHandle(600), a);
  TKCloseDialog(kWin);
  EXPECT_EQ(GetMenuHandle(600), nullptr);
  EXPECT_EQ(GetMenuHandle(601), nullptr);
  EXPECT_EQ(GetWindowOfNumber(kWin), nullptr);
  EXPECT_EQ(gWindowTable[kWin].resFile, -1);
  EXPECT_EQ(gWindowTable[kWin].resourceId, -1);
  EXPECT_EQ(gWindowTable[kWin].kindTag, 0);
  ASSERT_NE(gWindowTable[kWin].itemRecords, nullptr);
  EXPECT_EQ(GetHandleSize(gWindowTable[kWin].itemRecords), 0);
  EXPECT_EQ(TKGetLastItem(kWin), 0);
  EXPECT_EQ(TKButtonPictCount(), 0);
  TKCloseDialog(kWin);  // an empty slot: nothing
}

TEST_F(ItemsEnableTest, DisposedPopUpBecomesAPlainItemOnItsRectangle) {
  TKInitPopUp(true, 600, 1, kWin, 9, 0, true);
  const Rect box = Box(9);
  TKDisposePopUp(kWin, 9);
  EXPECT_EQ(Val(Rec(9).data.popUp.menu), nullptr);
  int16_t type;
  Handle h;
  Rect now;
  GetDialogItem(Dlg(), 9, &type, &h, &now);
  EXPECT_EQ(type, userItem);
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(SameRect(now, box));
  TKDisposePopUp(kWin, 9);  // twice: nothing left to free
  TKDisposePopUp(kWin, 6);  // not a PopUp: left alone
  EXPECT_EQ(GetDItemType(Dlg(), 6), editText);
}

TEST_F(ItemsEnableTest, CloseWindowSlotClosesAPlainWindow) {
  const Rect bounds{50, 50, 150, 250};
  const unsigned char title[] = {5, 'P', 'l', 'a', 'i', 'n'};
  WindowPtr w = NewWindow(nullptr, &bounds, title, true, 0, reinterpret_cast<WindowPtr>(-1),
                          true, 0);
  ASSERT_NE(w, nullptr);
  gWindowTable[kWin2].window = w;
  gWindowTable[kWin2].resourceId = 128;
  CloseWindowSlot(kWin2);
  EXPECT_EQ(GetWindowOfNumber(kWin2), nullptr);
  EXPECT_EQ(gWindowTable[kWin2].resourceId, -1);
  EXPECT_FALSE(IsValidWindowPtr(w));
}

}  // namespace
}  // namespace items_test
