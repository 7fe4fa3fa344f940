// Following the mouse on drawn buttons and picture buttons through the headless input queue, the
// numeric fields' pick and change extras, the dialogs' edit font and the text style blocks, on
// the twelve-item test dialog (content at global (100, 100)).
#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "platform/quickdraw.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/tests/items_fixture.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/pictures/pic_cache.h"

#include <utility>
#include <vector>

namespace {

using items_test::ItemsTest;
using items_test::kWin;
using items_test::Val;

// Items 9 and 10 ({100, 10, 120, 200} and {100, 210, 120, 300} local) as global points.
constexpr Point kIn9{210, 150};
constexpr Point kIn10{210, 350};
constexpr Point kOutside{50, 50};

class ItemTracking : public ItemsTest {
 protected:
  void TearDown() override {
    ClearQueuedMouseStates();
    ItemsTest::TearDown();
  }
  static void Press(std::initializer_list<std::pair<Point, bool>> states) {
    for (const auto& [p, down] : states) QueueMouseState(p, down);
  }
  // Items 9 and 10 as the picture buttons of group 4, item 9 pressed; item 11 of group 5.
  static void PictureButtons() {
    TKInitPictureButton(true, true, kWin, 9, 0, 4);
    TKInitPictureButton(true, false, kWin, 10, 0, 4);
    TKInitPictureButton(true, true, kWin, 11, 0, 5);
  }
};

TEST_F(ItemTracking, ADrawnButtonCountsWhenTheButtonComesUpInsideIt) {
  const TextStyleBlock text = TKTextStyle("Apply", 0, 12);
  TKInitTextPictButton(true, false, kWin, 9, &text, 0);
  EXPECT_TRUE(TKTrackDrawnButton(kWin, 9)) << "already up: nothing to follow";
  struct Case {
    std::vector<std::pair<Point, bool>> states;
    bool counts;
  };
  const Case cases[] = {
      {{{kIn9, true}, {kIn9, true}, {kIn9, false}}, true},
      {{{kIn9, true}, {kOutside, true}, {kOutside, false}}, false},
      {{{kIn9, true}, {kOutside, true}, {kIn9, true}, {kIn9, false}}, true},
      {{{kIn9, true}, {kIn10, false}}, false},
  };
  for (const Case& c : cases) {
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    EXPECT_EQ(TKTrackDrawnButton(kWin, 9), c.counts);
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u) << "followed until the release";
    ClearQueuedMouseStates();
  }
  // A disabled button answers false at once and leaves the mouse alone.
  TKEnableItem(kWin, 9, false);
  Press({{kIn9, true}, {kIn9, false}});
  EXPECT_FALSE(TKTrackDrawnButton(kWin, 9));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  // No such item, no such window.
  EXPECT_FALSE(TKTrackDrawnButton(kWin, 13));
  EXPECT_FALSE(TKTrackDrawnButton(items_test::kWin2, 1));
}

TEST_F(ItemTracking, APictureButtonTakesOverItsGroupWhileTheMouseStaysOnIt) {
  PictureButtons();
  // The pressed one again: true, and nothing is tracked.
  Press({{kIn9, true}, {kIn9, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  ClearQueuedMouseStates();
  // Without tracking the other one is pressed at once; the group of item 11 is left alone.
  EXPECT_TRUE(TKSelectPictButton(kWin, 10, true));
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  EXPECT_EQ(TKGetItemValue(kWin, 9), 0);
  EXPECT_EQ(TKGetItemValue(kWin, 11), 1);
  // Pressed on 9, dragged off and released: 10 is the pressed one again.
  Press({{kIn9, true}, {kIn9, true}, {kOutside, true}, {kOutside, false}});
  EXPECT_FALSE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 0);
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  ClearQueuedMouseStates();
  // Released on it: it stays pressed.
  Press({{kIn9, true}, {kOutside, true}, {kIn9, true}, {kIn9, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 9, false));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 1);
  EXPECT_EQ(TKGetItemValue(kWin, 10), 0);
  ClearQueuedMouseStates();
  // A disabled picture button changes nothing; another kind is no picture button.
  TKEnableItem(kWin, 10, false);
  EXPECT_FALSE(TKSelectPictButton(kWin, 10, true));
  EXPECT_EQ(TKGetItemValue(kWin, 9), 1);
  TKInitCheck(true, 0, kWin, 3, 0);
  EXPECT_FALSE(TKSelectPictButton(kWin, 3, true));
  EXPECT_EQ(TKGetItemValue(kWin, 3), 0);
}

TEST_F(ItemTracking, ALonePictureButtonIsPressedWithoutTracking) {
  TKInitPictureButton(true, false, kWin, 10, 0, 4);
  Press({{kIn10, true}, {kOutside, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 10, false));
  EXPECT_EQ(TKGetItemValue(kWin, 10), 1);
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
}

int gPicks = 0;
ItemPick gPick;
bool gChanged = true;

TEST_F(ItemTracking, NumericFieldsKeepTheirPickProcedureAndChangeCheckInTheirExtras) {
  gPicks = 0;
  auto pick = [](int16_t window, int16_t item, const ItemPick& p) {
    ++gPicks;
    EXPECT_EQ(window, kWin);
    EXPECT_EQ(item, 6);
    gPick = p;
  };
  auto changed = [](int16_t, int16_t) { return gChanged; };
  ItemPick p;
  p.pointGiven = true;
  p.x = 1.5;
  EXPECT_FALSE(DeliverItemPick(kWin, 6, p)) << "not a numeric field yet";
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, AsExtra(ItemChangeCheck(changed)),
                        AsExtra(ItemPickProc(pick)));
  EXPECT_TRUE(DeliverItemPick(kWin, 6, p));
  EXPECT_EQ(gPicks, 1);
  EXPECT_EQ(gPick.x, 1.5);
  gChanged = false;
  EXPECT_FALSE(ItemValueChanged(kWin, 6));
  gChanged = true;
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  // A field without extras: no pick, every shown value a change; item 0 and items past the last
  // are no fields.
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(DeliverItemPick(kWin, 6, p));
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  EXPECT_FALSE(DeliverItemPick(kWin, 0, p));
  EXPECT_FALSE(DeliverItemPick(kWin, 13, p));
  // A RadDiaNumericEditText's second extra is its own procedure, not a change check.
  TKInitRadDiaNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, nullptr,
                              AsExtra(ItemChangeCheck(changed)), AsExtra(ItemPickProc(pick)));
  gChanged = false;
  EXPECT_TRUE(ItemValueChanged(kWin, 6));
  EXPECT_TRUE(DeliverItemPick(kWin, 6, p));
  EXPECT_EQ(gPicks, 2);
  gChanged = true;
}

TEST_F(ItemTracking, TheEditFontIsSetInTheDialogsPortAndForgottenWithItsWindow) {
  SetDlogEditFont(kWin, 4, 9, false);
  EXPECT_EQ(GetWindowPort(Dlg())->txFont, 4);
  EXPECT_EQ(GetWindowPort(Dlg())->txSize, 9);
  int16_t font = -1, size = -1;
  GetDlogEditFont(kWin, &font, &size);
  EXPECT_EQ(font, 4);
  EXPECT_EQ(size, 9);
  // A window that is not open: nothing set, nothing answered.
  SetDlogEditFont(items_test::kWin2, 5, 10, true);
  GetDlogEditFont(items_test::kWin2, &font, &size);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(size, 0);
  // A new dialog in the slot starts without one.
  TKCloseDialog(kWin);
  ASSERT_TRUE(Open(kWin));
  GetDlogEditFont(kWin, &font, &size);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(size, 0);
}

TEST_F(ItemTracking, TextStyleBlocksHoldACountedTerminatedTextOfAtMost255Characters) {
  const TextStyleBlock b = TKTextStyle("Apply", 3, 10);
  EXPECT_EQ(b.text[0], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.text + 1), 5), "Apply");
  EXPECT_EQ(b.text[6], 0);
  // By value: the fields of the packed block cannot be bound to references.
  EXPECT_EQ(items_test::Val(b.font), 3);
  EXPECT_EQ(items_test::Val(b.size), 10);
  EXPECT_EQ(items_test::Val(b.justification), 0);
  const std::string longer(300, 'x');
  const TextStyleBlock cut = TKTextStyle(longer.c_str(), 0, 12);
  EXPECT_EQ(cut.text[0], 255);
  EXPECT_EQ(cut.text[255], 'x');
  EXPECT_EQ(cut.text[256], 0);
  EXPECT_EQ(TKTextStyle(nullptr, 0, 0).text[0], 0);
}

// Pop-up tracking with a fake script and journal: what the script chose for which item, and the
// journal's lines as window/item/entry.
struct PopUpWorld {
  bool script = false;
  bool answers = false;  // the script's next line is a pop-up line
  int16_t scriptItem = 0, scriptEntry = 0;
  std::vector<std::string> journal;
};
PopUpWorld gPop;

class PopUpTracking : public ItemTracking {
 protected:
  void SetUp() override {
    ItemTracking::SetUp();
    gPop = PopUpWorld{};
    ToolkitHooks h = GetToolkitHooks();
    h.isScript = [] { return gPop.script; };
    h.scriptPopUpChoice = [](int16_t item, int16_t* entry) {
      if (!gPop.answers) return false;
      gPop.answers = false;  // the line is played either way
      if (item != gPop.scriptItem) return false;
      *entry = gPop.scriptEntry;
      return true;
    };
    h.journalPopUpChoice = [](int16_t w, int16_t item, int16_t entry) {
      gPop.journal.push_back(std::to_string(w) + "/" + std::to_string(item) + "/" + std::to_string(entry));
    };
    SetToolkitHooks(h);
    TKInitPopUp(true, 600, 2, kWin, 9, 0, true);   // entries 1 to 3, entry 2 selected
    TKInitPopUp(true, 601, 1, kWin, 10, 0, true);  // another menu, as a plug-in submenu would be
    InsertMenu(TKGetPopUpMenu(kWin, 10), hierMenu);
  }
};

TEST_F(PopUpTracking, AQueuedChoiceOfItsOwnMenuBecomesTheSelectionAndIsJournaled) {
  DisableItem(TKGetPopUpMenu(kWin, 9), 1);
  struct Case {
    int16_t menu, entry;  // queued; menu 0: nothing queued
    int16_t answer, menuOut, selection;
  };
  const Case cases[] = {
      {600, 3, 3, 600, 3},
      {0, 0, 0, 0, 3},      // nothing chosen: the selection stays
      {600, 1, 0, 0, 3},    // a disabled entry chooses nothing
      {601, 4, 0, 601, 3},  // another menu's entry keeps the selection
      {600, 2, 2, 600, 2},
  };
  std::vector<std::string> journal;
  for (const Case& c : cases) {
    if (c.menu != 0) PostMenuChoice(c.menu, c.entry);
    int16_t menuOut = -1;
    EXPECT_EQ(TKTrackPopUp(kWin, 9, true, &menuOut), c.answer) << c.menu << "/" << c.entry;
    EXPECT_EQ(menuOut, c.menuOut) << c.menu << "/" << c.entry;
    EXPECT_EQ(TKGetPopUpValue(kWin, 9), c.selection) << c.menu << "/" << c.entry;
    journal.push_back(std::to_string(kWin) + "/9/" + std::to_string(c.answer));
  }
  EXPECT_EQ(gPop.journal, journal);
  EXPECT_EQ(GetMenuHandle(600), TKGetPopUpMenu(kWin, 9)) << "the menu stays in the hierarchical list";
  // The same queue answers in native mode.
  ZMKXSetNativeModeForTests(true);
  PostMenuChoice(600, 3);
  EXPECT_EQ(TKTrackPopUp(kWin, 9, false, nullptr), 3);
  ZMKXSetNativeModeForTests(false);
}

TEST_F(PopUpTracking, WhileAScriptPlaysItsLineChoosesAndNoMenuIsShown) {
  gPop.script = true;
  InsertMenu(TKGetPopUpMenu(kWin, 9), hierMenu);
  struct Case {
    bool line;
    int16_t item, entry;
    int16_t answer, selection;
    std::vector<std::string> journal;  // a journal recording meanwhile
  };
  const std::string w = std::to_string(kWin) + "/9/";
  const Case cases[] = {
      {true, 9, 3, 3, 3, {w + "3"}},
      {true, 9, 0, 0, 3, {w + "0"}},  // entry 0 keeps the selection
      {true, 10, 1, 0, 3, {}},        // a line for another item
      {false, 9, 1, 0, 3, {}},        // the next line is no pop-up line
      {true, 9, 4, 0, 3, {w + "0"}},  // an entry the menu does not have
      {true, 9, 1, 1, 1, {w + "1"}},
  };
  for (const Case& c : cases) {
    gPop.journal.clear();
    gPop.answers = c.line;
    gPop.scriptItem = c.item;
    gPop.scriptEntry = c.entry;
    PostMenuChoice(600, 2);  // would be taken if the menu were shown
    int16_t menuOut = -1;
    EXPECT_EQ(TKTrackPopUp(kWin, 9, true, &menuOut), c.answer) << c.item << "/" << c.entry;
    EXPECT_EQ(menuOut, 0);
    EXPECT_EQ(TKGetPopUpValue(kWin, 9), c.selection) << c.item << "/" << c.entry;
    EXPECT_FALSE(gPop.answers) << "the script's line was asked for";
    EXPECT_EQ(MenuSelect(Point{0, 0}), (600 << 16) | 2) << "the queued choice was not taken";
    // The line played is journaled as the user's choice would be, so the journal replays it.
    EXPECT_EQ(gPop.journal, c.journal) << c.item << "/" << c.entry;
  }
}

// A script's pop-up lines for item 9 in order, for the submenu tests.
std::vector<int16_t> gLines;

TEST_F(PopUpTracking, AChoiceInOneOfTheMenusSubmenusAnswersItsEntryAndMenu) {
  // Entry 2 of menu 600 opens 610, whose entry 1 opens 611; menu 601 is no submenu of 600.
  MenuHandle top = TKGetPopUpMenu(kWin, 9);
  MenuHandle sub = newmenu(610, "Sub");
  appendmenu(sub, " ");
  setmenuitemtext(sub, 1, "Deeper");
  SetMenuItemHierarchicalID(sub, 1, 611);
  appendmenu(sub, "Plain;(Off");
  MenuHandle deeper = newmenu(611, "Deeper");
  appendmenu(deeper, "A;B");
  SetMenuItemHierarchicalID(top, 2, 610);
  InsertMenu(sub, hierMenu);
  InsertMenu(deeper, hierMenu);
  struct Case {
    int16_t menu, entry;  // queued
    int16_t answer, menuOut;
    std::vector<std::string> journal;
  };
  const std::string w = std::to_string(kWin) + "/9/";
  const Case cases[] = {
      {610, 2, 2, 610, {w + "2", w + "2"}},
      {611, 2, 2, 611, {w + "2", w + "1", w + "2"}},
      {610, 3, 0, 0, {w + "0"}},   // a disabled entry of the submenu
      {601, 1, 0, 601, {w + "0"}},  // a menu the pop-up does not open
  };
  for (const Case& c : cases) {
    gPop.journal.clear();
    PostMenuChoice(c.menu, c.entry);
    int16_t menuOut = -1;
    EXPECT_EQ(TKTrackPopUp(kWin, 9, false, &menuOut), c.answer) << c.menu << "/" << c.entry;
    EXPECT_EQ(menuOut, c.menuOut) << c.menu << "/" << c.entry;
    EXPECT_EQ(TKGetPopUpValue(kWin, 9), 2) << "a submenu's choice keeps the selection";
    EXPECT_EQ(gPop.journal, c.journal) << c.menu << "/" << c.entry;
  }

  // The same choices from a script: one line per level.
  gPop.script = true;
  ToolkitHooks h = GetToolkitHooks();
  h.scriptPopUpChoice = [](int16_t item, int16_t* entry) {
    if (item != 9 || gLines.empty()) return false;
    *entry = gLines.front();
    gLines.erase(gLines.begin());
    return true;
  };
  SetToolkitHooks(h);
  struct ScriptCase {
    std::vector<int16_t> lines;
    int16_t answer, menuOut;
    std::vector<std::string> journal;  // the lines again when they chose, else one 0
  };
  const ScriptCase scripted[] = {
      {{2, 2}, 2, 610, {w + "2", w + "2"}},
      {{2, 1, 1}, 1, 611, {w + "2", w + "1", w + "1"}},
      {{2}, 0, 0, {w + "0"}},     // no line for the submenu
      {{2, 9}, 0, 0, {w + "0"}},  // an entry the submenu does not have
      {{2, 3}, 0, 0, {w + "0"}},  // a disabled entry
      {{3}, 3, 0, {w + "3"}},     // the menu's own entry
  };
  for (const ScriptCase& c : scripted) {
    gPop.journal.clear();
    gLines = c.lines;
    int16_t menuOut = -1;
    EXPECT_EQ(TKTrackPopUp(kWin, 9, false, &menuOut), c.answer) << c.lines.size();
    EXPECT_EQ(menuOut, c.menuOut) << c.lines.size();
    EXPECT_TRUE(gLines.empty()) << "every line was played";
    EXPECT_EQ(gPop.journal, c.journal) << c.lines.size();
  }
  SetMenuItemHierarchicalID(top, 2, 0);
  DeleteMenu(610);
  DeleteMenu(611);
  DisposeMenu(sub);
  DisposeMenu(deeper);
}

TEST_F(PopUpTracking, DisabledItemsOtherKindsAndEmptyMenusAnswerNothing) {
  PostMenuChoice(600, 3);
  TKEnableItem(kWin, 9, false);
  EXPECT_EQ(TKTrackPopUp(kWin, 9, true, nullptr), 0);
  TKEnableItem(kWin, 9, true);
  EXPECT_EQ(TKTrackPopUp(kWin, 11, true, nullptr), 0);  // not a PopUp
  EXPECT_EQ(TKTrackPopUp(items_test::kWin2, 9, true, nullptr), 0);
  EXPECT_TRUE(gPop.journal.empty());
  EXPECT_EQ(TKTrackPopUp(kWin, 9, true, nullptr), 3) << "the queued choice was left for a shown menu";
  MenuHandle m = TKGetPopUpMenu(kWin, 9);
  while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
  PostMenuChoice(600, 1);
  EXPECT_EQ(TKTrackPopUp(kWin, 9, true, nullptr), 0);
  EXPECT_EQ(TKGetPopUpValue(kWin, 9), 3);
}


// ---- The looks while the mouse is followed, UserButton and GenButton tracking -----------------

// The colour at the middle of item 10 each time the tracking polls the mouse, recorded when it
// changes: the looks the item showed while it was followed.
std::vector<uint32_t> gSeen;
void SampleItem10(bool) {
  WindowPtr d = GetWindowOfNumber(kWin);
  if (!d) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(d);
  RGBColor c;
  GetCPixel(255, 110, &c);
  SetPort(saved);
  const uint32_t rgb = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
  if (gSeen.empty() || gSeen.back() != rgb) gSeen.push_back(rgb);
}

std::vector<uint8_t> SolidPicture(int16_t w, int16_t h, uint32_t colour) {
  std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
  const Rect frame{0, 0, h, w};
  PicHandle p = NewPictureFromPixels(&frame, 32, px.data(), w * 4, false);
  std::vector<uint8_t> b(reinterpret_cast<uint8_t*>(*p), reinterpret_cast<uint8_t*>(*p) + GetHandleSize(reinterpret_cast<Handle>(p)));
  KillPicture(p);
  return b;
}

constexpr uint32_t kNormal = 0x30A030, kPressed = 0xA03030;

class TrackedLooks : public ItemTracking {
 protected:
  void SetUp() override {
    ItemTracking::SetUp();
    gPicCache.Clear();
    // Item 10's pictures by the shell's rule: 1100 normal, 1101 pressed.
    file_.Add("PICT", 1100, SolidPicture(90, 20, kNormal));
    file_.Add("PICT", 1101, SolidPicture(90, 20, kPressed));
    gSeen.clear();
  }
  void TearDown() override {
    SetEventSourcePump(nullptr);
    gPicCache.Clear();
    ItemTracking::TearDown();
  }
  static void Follow() {
    gSeen.clear();
    SetEventSourcePump(SampleItem10);
  }
  static std::vector<uint32_t> Seen() {
    SetEventSourcePump(nullptr);
    SampleItem10(false);  // the look left at the end
    return gSeen;
  }
  static void Gen(int16_t item, int32_t look, int16_t group = 1) {
    const RGBColor face{0xDC28, 0xDC28, 0xDC28};
    TKInitGenButton(kWin, item, look, &face, nullptr, nullptr, group, nullptr, nullptr, nullptr, nullptr);
  }
  static const DlogItemRec& R(int16_t item) { return *TKItemRec(kWin, item); }
};

TEST_F(TrackedLooks, AUserButtonShowsItsPressedLookWhileTheMouseIsOnIt) {
  TKInitUserButton(true, kWin, 10, 0);
  Follow();
  Press({{kIn10, true}, {kOutside, true}, {kIn10, true}, {kIn10, false}});
  EXPECT_TRUE(TKTrackUserButton(kWin, 10));
  EXPECT_EQ(Seen(), (std::vector<uint32_t>{kPressed, kNormal, kPressed, kNormal}));
  EXPECT_EQ(Val(R(10).data.userButton.pressed), 0) << "released at the end";
  ClearQueuedMouseStates();
  Press({{kIn10, true}, {kOutside, false}});
  EXPECT_FALSE(TKTrackUserButton(kWin, 10));
  ClearQueuedMouseStates();
  // Disabled: false at once, nothing drawn, the mouse left alone.
  TKEnableItem(kWin, 10, false);
  Follow();
  Press({{kIn10, true}, {kIn10, false}});
  EXPECT_FALSE(TKTrackUserButton(kWin, 10));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  SetEventSourcePump(nullptr);
  EXPECT_TRUE(gSeen.empty()) << "not even polled";
}

TEST_F(TrackedLooks, PictureButtonsOfAGroupShowWhichOneIsPressedWhileFollowed) {
  TKInitPictureButton(true, true, kWin, 9, 0, 4);
  TKInitPictureButton(true, false, kWin, 10, 0, 4);
  Follow();
  Press({{kIn10, true}, {kOutside, true}, {kIn10, true}, {kIn10, false}});
  EXPECT_TRUE(TKSelectPictButton(kWin, 10, false));
  EXPECT_EQ(Seen(), (std::vector<uint32_t>{kPressed, kNormal, kPressed}));
}

TEST_F(TrackedLooks, GenButtonsFollowTheirLook) {
  struct Case {
    const char* what;
    int32_t look;
    bool wasPressed;
    std::vector<std::pair<Point, bool>> states;
    bool noTrack;
    bool answer;
    bool pressedAfter;
  };
  const Case cases[] = {
      {"push released inside", 0, false, {{kIn10, true}, {kIn10, false}}, false, true, false},
      {"push released outside", 0, false, {{kIn10, true}, {kOutside, false}}, false, false, false},
      {"push without tracking", 0, false, {{kIn10, true}, {kIn10, false}}, true, true, false},
      {"toggle released inside", 2, false, {{kIn10, true}, {kIn10, false}}, false, true, true},
      {"toggle released outside keeps its state", 2, false, {{kIn10, true}, {kOutside, false}}, false, false, false},
      {"toggle off again", 2, true, {{kIn10, true}, {kIn10, false}}, false, true, false},
      {"toggle without tracking", 2, false, {{kIn10, true}, {kOutside, false}}, true, true, true},
      {"unknown look", 5, false, {{kIn10, true}, {kIn10, false}}, false, false, false},
  };
  for (const Case& c : cases) {
    Gen(10, c.look);
    TKItemRec(kWin, 10)->data.genButton.pressed = c.wasPressed;
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    EXPECT_EQ(TKTrackGenButton(kWin, 10, c.noTrack), c.answer) << c.what;
    EXPECT_EQ(Val(R(10).data.genButton.pressed), c.pressedAfter ? 1 : 0) << c.what;
    ClearQueuedMouseStates();
  }
  // Disabled: false at once.
  Gen(10, 0);
  TKItemRec(kWin, 10)->enabled = 0;
  Press({{kIn10, true}, {kIn10, false}});
  EXPECT_FALSE(TKTrackGenButton(kWin, 10, false));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
}

TEST_F(TrackedLooks, ARadioGenButtonTakesOverItsGroup) {
  Gen(9, 3, 7);
  Gen(10, 3, 7);
  Gen(11, 3, 8);  // another group
  TKItemRec(kWin, 9)->data.genButton.pressed = 1;
  TKItemRec(kWin, 11)->data.genButton.pressed = 1;
  // The pressed one again: false, nothing changes.
  EXPECT_FALSE(TKTrackGenButton(kWin, 9, true));
  EXPECT_EQ(Val(R(9).data.genButton.pressed), 1);
  // Dragged off item 10 and released outside: item 9 is pressed again.
  Press({{kIn10, true}, {kOutside, true}, {kOutside, false}});
  EXPECT_FALSE(TKTrackGenButton(kWin, 10, false));
  EXPECT_EQ(Val(R(9).data.genButton.pressed), 1);
  EXPECT_EQ(Val(R(10).data.genButton.pressed), 0);
  ClearQueuedMouseStates();
  Press({{kIn10, true}, {kOutside, true}, {kIn10, false}});
  EXPECT_TRUE(TKTrackGenButton(kWin, 10, false));
  EXPECT_EQ(Val(R(9).data.genButton.pressed), 0);
  EXPECT_EQ(Val(R(10).data.genButton.pressed), 1);
  EXPECT_EQ(Val(R(11).data.genButton.pressed), 1) << "the other group is left alone";
  ClearQueuedMouseStates();
  // Without tracking the switch is made at once.
  EXPECT_TRUE(TKTrackGenButton(kWin, 9, true));
  EXPECT_EQ(Val(R(9).data.genButton.pressed), 1);
  EXPECT_EQ(Val(R(10).data.genButton.pressed), 0);
}

TEST_F(TrackedLooks, MultiStateButtonsStepTheirStateOnEachReleaseInside) {
  struct Case {
    int32_t look;
    int16_t states;
  };
  for (const Case c : {Case{kTKTriButton, 3}, Case{kTKQuadButton, 4}, Case{kTKQuintButton, 5}}) {
    Gen(10, c.look);
    std::vector<int16_t> seen;
    for (int16_t click = 0; click < c.states; ++click) {
      Press({{kIn10, true}, {kIn10, false}});
      EXPECT_TRUE(TKTrackGenButton(kWin, 10, false));
      seen.push_back(Val(R(10).data.genButton.secondState));
      ClearQueuedMouseStates();
    }
    std::vector<int16_t> expected;
    for (int16_t s = 1; s < c.states; ++s) expected.push_back(s);
    expected.push_back(0);  // back in the first state
    EXPECT_EQ(seen, expected) << c.look;
    // Released outside: no step; without tracking: no step either.
    Press({{kIn10, true}, {kOutside, false}});
    EXPECT_FALSE(TKTrackGenButton(kWin, 10, false));
    EXPECT_TRUE(TKTrackGenButton(kWin, 10, true));
    EXPECT_EQ(Val(R(10).data.genButton.secondState), 0);
    EXPECT_EQ(Val(R(10).data.genButton.pressed), 0);
    ClearQueuedMouseStates();
  }
}

}  // namespace
