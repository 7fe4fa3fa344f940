// The keyboard shortcut reference over menus made by the tests: each category's columns, the
// search, the dialog's items, the arrow keys, the update bracket, and the printed sheet read back
// from the print manager's record of drawn texts.
#include "ui/dialogs/shortcut_ref.h"
#include "ui/dialogs/shortcut_sheet.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/key_pref.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/print/print_manager.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

namespace fs = std::filesystem;
constexpr ResType kPRNT = FourCC("PRNT");

std::string L(int16_t list, int16_t index) {
  char t[256] = {};
  getlocalresstr(t, list, index);
  return t;
}

MenuHandle Menu(int16_t id, const std::vector<std::pair<const char*, int16_t>>& items) {
  MenuHandle m = newmenu(id, "M");
  for (const auto& [text, key] : items) {
    appendmenu(m, "x");
    const int16_t n = CountMItems(m);
    setmenuitemtext(m, n, text);
    if (key) SetItemCmd(m, n, key);
  }
  InsertMenu(m, id == 19 || id == 200 ? int16_t(hierMenu) : int16_t(0));
  return m;
}

int16_t TestCommandItem(int16_t menu, int32_t command) {
  if (menu == 200 && command == 32) return 3;
  if (menu == 3 && command == 22) return 1;
  if (menu == 3 && command == 23) return 2;
  if (menu == 3 && command == 75) return 4;
  return -1;
}

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_shortcut_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v, hadConfig_ = true;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    fs::create_directories(dir_ + "/out");
    ASSERT_EQ(SettingsWriteString(kPrintSettingsKey, kPrintOutputFolderValue, (dir_ + "/out").c_str()),
              SettingsStatus::ok);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    const std::string defaults = dir_ + "/defaults.rsc";
    createresfile(defaults.c_str());
    refnums.defaultRefNum = openresfile(defaults.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
    MarskSetKeyPref(0);
    ShortcutHooks h;
    h.commandToMenuItem = TestCommandItem;
    SetShortcutHooks(h);
    // File: two keys, an item without one, one with a control character, the Print submenu,
    // Quit last.
    Menu(2, {{"New Part", 'N'}, {"Open Part", 'O'}, {"Revert", 0}, {"Hidden", 31}, {"Print", 0}, {"Quit", 'Q'}});
    SetMenuItemHierarchicalID(GetMenuHandle(2), 5, 19);
    Menu(19, {{"Workgroup List", 0}, {"Geometry", 'P'}});
    Menu(3, {{"Insert Row", 0}, {"Delete Row", 0}, {"Undo", 'Z'}, {"Flip Row", 0}, {"e5", 0}, {"e6", 0},
             {"e7", 0}, {"e8", 0}, {"e9", 0}, {"e10", 0}, {"e11", 0}, {"e12", 0}, {"Mirror Items", 0},
             {"Scale Items", 0}, {"Rotate Items", 0}});
    Menu(200, {{"Select All", 'A'}, {"Select by Picking", 0}, {"Select Next", 0}});
    Menu(4, {{"Zoom to Fit", 'F'}, {"Redraw", 0}});
    Menu(5, {});
    Menu(12, {{"Help Contents", '?'}});
    ClearPrintRecords();
    ClearPrintQueue();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    if (GetWindowOfNumber(kShortcutWindow)) CloseSlotWindow(kShortcutWindow);
    ClearWindowTable();
    for (int16_t id : {2, 3, 4, 5, 12, 19, 200})
      if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
    SetShortcutHooks(ShortcutHooks{});
    MarskSetKeyPref(0);
    SetApplLimit(0);
    ClearPrintQueue();
    QDShutdown();
    if (refnums.defaultRefNum > 0) CloseResFile(refnums.defaultRefNum);
    CloseResFile(language_);
    CloseResFile(program_);
    refnums = saved_;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static std::string Text(int16_t item) {
    char t[2000] = {};
    TKGetItemTextN(kShortcutWindow, item, t, int32_t(sizeof t));
    return t;
  }
  static bool Visible(int16_t item) { return IsDialogItemVisible(TKDialogOf(kShortcutWindow), item); }
  static void Hit(int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    ShortcutReferenceOf()->ItemHit(item, e);
  }

  std::string dir_, savedConfig_;
  bool hadConfig_ = false;
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r";
  return s;
}

TEST_F(ShortcutTest, EachListedCategoryHasItsColumns) {
  struct Case {
    bool keyPref;
    int16_t category;
    std::string keys, descriptions;
  };
  const std::vector<Case> cases = {
      // Items without a key or with a control character are left out; the Print submenu takes
      // its menu's first key; the extra line names Quit.
      {false, 0, "Ctrl N\rCtrl O\rCtrl P\rCtrl Q\rCommand F4, Ctrl Q\r",
       "New Part\rOpen Part\rPrint\rQuit\rQuit\r"},
      {true, 0, "Command N\rCommand O\rCommand P\rCommand Q\rCtrl F4, Command Q\r",
       "New Part\rOpen Part\rPrint\rQuit\rQuit\r"},
      {false, 1, "Ctrl Z\rCtrl A\rShift Space\rCommand I\rCommand K\rCommand A\r",
       "Undo\rSelect All\rSelect Next\rInsert Row\rDelete Row\rFlip Row\r"},
      {true, 1, "Command Z\rCommand A\rCommand Space\rCtrl I\rCtrl K\rCtrl A\r",
       "Undo\rSelect All\rSelect Next\rInsert Row\rDelete Row\rFlip Row\r"},
      {false, 2, "Ctrl F\r", "Zoom to Fit\r"},
      {false, 3, "", ""},
      {false, 4, "Ctrl ?\r", "Help Contents\r"},
      {false, 7, "Ctrl . (" + L(78, 1) + ")\rCtrl , (" + L(78, 2) + ")\r", L(77, 1) + "\r" + L(77, 2) + "\r"},
      {false, 6, "", ""},
  };
  for (const Case& c : cases) {
    MarskSetKeyPref(c.keyPref ? 1 : 0);
    const ShortcutColumns got = BuildShortcutColumns(c.category);
    EXPECT_EQ(got.keys, c.keys) << "category " << c.category << " pref " << c.keyPref;
    EXPECT_EQ(got.descriptions, c.descriptions) << "category " << c.category << " pref " << c.keyPref;
  }
  // The digit categories: modifier A (5) or B (11) with 1 to 7 and lists 62 and 63.
  for (const auto& [category, modifier, list] : {std::tuple{5, "Ctrl", 62}, std::tuple{11, "Command", 63}}) {
    std::string keys, texts;
    for (int i = 1; i <= 7; ++i) {
      keys += std::string(modifier) + " " + char('0' + i) + "\r";
      texts += L(int16_t(list), int16_t(i)) + "\r";
      EXPECT_FALSE(L(int16_t(list), int16_t(i)).empty());
    }
    MarskSetKeyPref(0);
    EXPECT_EQ(BuildShortcutColumns(int16_t(category)).keys, keys);
    EXPECT_EQ(BuildShortcutColumns(int16_t(category)).descriptions, texts);
  }
}

TEST_F(ShortcutTest, TextCategoriesJoinTheirListWithoutATrailingReturn) {
  const std::string plain = ShortcutCategoryText(10, false), pref = ShortcutCategoryText(10, true);
  EXPECT_EQ(plain, L(73, 1) + "\r" + L(73, 2));
  EXPECT_EQ(pref, L(74, 1) + "\r" + L(74, 2));
  EXPECT_NE(plain, pref);
  EXPECT_EQ(ShortcutCategoryText(9, false), L(70, 1));
  EXPECT_EQ(ShortcutCategoryText(2, false), "");
}

TEST_F(ShortcutTest, FindSearchesEveryCategoryWithoutRegardToCase) {
  struct Case {
    bool keyPref;
    std::string text;
    int16_t category;
  };
  const std::vector<Case> cases = {
      {false, "", 0},
      {false, "zoom", 2},                // lower case finds "Zoom to Fit"
      {false, "open part new", -1},      // the texts are joined in order: "NEW PART OPEN PART "
      {false, "part open", 0},
      {false, "Scale Items", 1},         // menu 3's item 14 has no key but is searched
      {false, "select all", 1},          // menu 200
      {false, "redraw", -1},             // no command key
      {false, "hidden", -1},             // a control character as its key
      {false, "stored view 3", 11},      // only in the digit descriptions of category 11
      {false, L(62, 2), 5},
      {false, L(77, 2), 7},
      // The text categories are searched in the variant the key preference does not show.
      {false, "command drag of a tile", 10},
      {false, "ctrl drag of a tile", -1},
      {true, "ctrl drag of a tile", 10},
      {true, "command drag of a tile", -1},
      {false, "xyzzy", -1},
  };
  for (const Case& c : cases) {
    MarskSetKeyPref(c.keyPref ? 1 : 0);
    EXPECT_EQ(FindShortcutCategory(c.text.c_str()), c.category) << "\"" << c.text << "\" pref " << c.keyPref;
  }
}

TEST_F(ShortcutTest, WrappingBreaksAtTheLastSpaceOrBeforeTheOverflow) {
  const auto perChar = [](const std::string& s) { return int16_t(s.size()); };
  struct Case {
    std::string text;
    int16_t width;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"aaa bbb ccc", 7, "aaa bbb\rccc\r"},
      {"abcdefghij", 4, "abcd\refgh\rij\r"},
      {"ab\rcd", 10, "ab\rcd\r"},
      {"ab\r\rcd", 10, "ab\r\rcd\r"},
      {"one two", 3, "one\rtwo\r"},
      {"", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(WrapShortcutText(c.text, c.width, perChar)), c.lines) << c.text;
  // A double-byte character is never split across two lines.
  SetFontScript(smJapanese);
  EXPECT_EQ(Lines(WrapShortcutText("ab\x82\xa0", 3, perChar)), "ab\r\x82\xa0\r");
  SetFontScript(smRoman);
}

TEST_F(ShortcutTest, DialogListsTheCategoriesAndFindSelectsOne) {
  ASSERT_TRUE(OpenShortcutReference());
  CShortCut* d = ShortcutReferenceOf();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDefaultItem(), CShortCut::kFindItem);
  EXPECT_EQ(TKGetItemKind(kShortcutWindow, CShortCut::kListItem), kTKList);
  EXPECT_EQ(TKGetItemKind(kShortcutWindow, CShortCut::kSearchItem), kTKEditText);
  ListHandle list = TKGetItemList(kShortcutWindow, CShortCut::kListItem);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((**list).dataBounds.bottom, kShortcutCategoryCount);
  for (int16_t row = 0; row < kShortcutCategoryCount; ++row) {
    char cell[256] = {};
    int16_t len = int16_t(sizeof cell - 1);
    LGetCell(cell, &len, Cell{row, 0}, list);
    EXPECT_EQ(std::string(cell, size_t(len)), L(61, int16_t(row + 1)));
  }
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 0);

  TKSetItemText(kShortcutWindow, CShortCut::kSearchItem, "zoom");
  Hit(CShortCut::kFindItem);
  EXPECT_EQ(GetShortcutCategory(), 2);
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 2);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem), "Ctrl F\r");
  EXPECT_EQ(Text(CShortCut::kDescriptionItem), "Zoom to Fit\r");
  EXPECT_TRUE(Visible(CShortCut::kKeyColumnItem));
  EXPECT_FALSE(Visible(CShortCut::kTextItem));
  Str255 title{};
  GetWTitle(GetWindowOfNumber(kShortcutWindow), title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), L(60, 12));

  // A word found nowhere: no row selected, the texts hidden, the category kept.
  TKSetItemText(kShortcutWindow, CShortCut::kSearchItem, "xyzzy");
  Hit(CShortCut::kFindItem);
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), -1);
  EXPECT_EQ(GetShortcutCategory(), 2);
  for (int16_t item : {CShortCut::kKeyColumnItem, CShortCut::kDescriptionItem, CShortCut::kTextItem})
    EXPECT_FALSE(Visible(item)) << item;
  // The down arrow then goes on from the category shown, with one row selected.
  EventRecord key{};
  key.what = keyDown;
  EXPECT_FALSE(ShortcutReferenceOf()->Key(char(31), key));
  EXPECT_EQ(GetShortcutCategory(), 3);
  Cell c{0, 0};
  ASSERT_TRUE(LGetSelect(true, &c, list));
  EXPECT_EQ(c.v, 3);
  EXPECT_EQ(c.h, 0);
  c = Cell{int16_t(c.v + 1), 0};
  EXPECT_FALSE(LGetSelect(true, &c, list));

  CloseSlotWindow(kShortcutWindow);
  EXPECT_EQ(ShortcutReferenceOf(), nullptr);
  EXPECT_EQ(GetShortcutCategory(), 0);
}

// The mouse pressed on a point of the reference window and released at another, as the user
// clicks: the press reaches the dialog's item, whose list tracks the mouse to the release.
TEST_F(ShortcutTest, ClicksInTheListAndInTheStripBelowItReachTheList) {
  ASSERT_TRUE(OpenShortcutReference());
  ListHandle list = TKGetItemList(kShortcutWindow, CShortCut::kListItem);
  ASSERT_NE(list, nullptr);
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  const Rect view = (**list).rView;
  const int16_t rowHeight = (**list).cellSize.v;
  ASSERT_GT(rowHeight, 0);
  auto global = [&](Point local) {
    SetPort(w);
    LocalToGlobal(&local);
    return local;
  };
  auto row = [&](int16_t r) { return global(Point{int16_t(view.top + r * rowHeight + rowHeight / 2), int16_t(view.left + 20)}); };
  auto click = [&](int16_t item, Point down, Point up) {
    ClearQueuedMouseStates();
    SetMouseState(down, true);
    QueueMouseState(down, true);
    QueueMouseState(up, true);
    QueueMouseState(up, false);
    EventRecord e{};
    e.what = mouseDown;
    e.where = down;
    ShortcutReferenceOf()->ItemHit(item, e);
    ClearQueuedMouseStates();
    SetMouseState(up, false);
  };
  // The strip's own rectangle, below the list (item 6 of the dialog).
  const Rect strip = TKGetItemRect(w, CShortCut::kListStripItem);
  ASSERT_GE(strip.top, view.bottom - 1);
  const Point inStrip = global(Point{int16_t((strip.top + strip.bottom) / 2), int16_t(strip.left + 20)});

  // In the list: the row under the release is selected and its category shown.
  click(CShortCut::kListItem, row(5), row(5));
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 5);
  EXPECT_EQ(GetShortcutCategory(), 5);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem).substr(0, 14), "Ctrl 1\rCtrl 2\r");  // the digit keys
  // Dragged from row 1 to row 7: row 7.
  click(CShortCut::kListItem, row(1), row(7));
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 7);
  EXPECT_EQ(GetShortcutCategory(), 7);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem).substr(0, 8), "Ctrl . (");
  // Pressed in the strip and released on row 2: the press goes to the list, which takes no
  // press outside its rows and scroll bar, and nothing else happens: row and category 7 stay.
  click(CShortCut::kListStripItem, inStrip, row(2));
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 7);
  EXPECT_EQ(GetShortcutCategory(), 7);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem).substr(0, 8), "Ctrl . (");
  // Even with another row selected than the category shown, the strip shows nothing new.
  TKListSelectRow(kShortcutWindow, CShortCut::kListItem, 3);
  click(CShortCut::kListStripItem, inStrip, inStrip);
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 3);
  EXPECT_EQ(GetShortcutCategory(), 7);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem).substr(0, 8), "Ctrl . (");
  // A click on the row already shown changes nothing either.
  click(CShortCut::kListItem, row(7), row(7));
  EXPECT_EQ(GetShortcutCategory(), 7);
}

TEST_F(ShortcutTest, CategoriesShowTheirItems) {
  ASSERT_TRUE(OpenShortcutReference());
  struct Case {
    int16_t category;
    bool columns, text;
  };
  const std::vector<Case> cases = {{0, true, false},  {5, true, false},  {6, false, true}, {7, true, false},
                                   {8, false, true},  {9, false, true},  {10, false, true}, {11, true, false},
                                   {-1, false, false}, {12, false, false}};
  for (const Case& c : cases) {
    ShowCategoryItems(c.category);
    EXPECT_EQ(Visible(CShortCut::kKeyColumnItem), c.columns) << c.category;
    EXPECT_EQ(Visible(CShortCut::kDescriptionItem), c.columns) << c.category;
    EXPECT_EQ(Visible(CShortCut::kTextItem), c.text) << c.category;
  }
}

TEST_F(ShortcutTest, ArrowKeysMoveTheCategoryAndAreNeverConsumed) {
  ASSERT_TRUE(OpenShortcutReference());
  CShortCut* d = ShortcutReferenceOf();
  EventRecord e{};
  e.what = keyDown;
  EXPECT_FALSE(d->Key(char(31), e));
  EXPECT_EQ(GetShortcutCategory(), 1);
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 1);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem), BuildShortcutColumns(1).keys);
  EXPECT_FALSE(d->Key(char(30), e));
  EXPECT_EQ(GetShortcutCategory(), 0);
  // Up on the first row and down on the last do nothing.
  EXPECT_FALSE(d->Key(char(30), e));
  EXPECT_EQ(GetShortcutCategory(), 0);
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 0);
  TKListSelectRow(kShortcutWindow, CShortCut::kListItem, 11);
  EXPECT_FALSE(d->Key(char(31), e));
  EXPECT_EQ(TKListGetSelection(kShortcutWindow, CShortCut::kListItem), 11);
  EXPECT_EQ(GetShortcutCategory(), 0);
  EXPECT_FALSE(d->Key('a', e));
}

TEST_F(ShortcutTest, TheUpdateBracketShowsTheCategoryAgain) {
  ASSERT_TRUE(OpenShortcutReference());
  TKSetItemText(kShortcutWindow, CShortCut::kSearchItem, "select all");
  Hit(CShortCut::kFindItem);
  ASSERT_EQ(GetShortcutCategory(), 1);
  TKSetItemText(kShortcutWindow, CShortCut::kKeyColumnItem, "stale");
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  SetPort(w);
  Rect list{};
  int16_t type = 0;
  Handle h = nullptr;
  GetDialogItem(TKDialogOf(kShortcutWindow), CShortCut::kListItem, &type, &h, &list);
  InvalRect(&list);
  RefreshShortcutList(true);
  RefreshShortcutList(false);
  EXPECT_EQ(Text(CShortCut::kKeyColumnItem), BuildShortcutColumns(1).keys);
}

// ---- the printed sheet ----

struct SheetGeometry {
  int32_t L, T;
};

const PrintedText* FindText(const PrintedPage& page, const std::string& text) {
  for (const PrintedText& t : page.texts)
    if (t.utf8 == text) return &t;
  return nullptr;
}

TEST_F(ShortcutTest, PrintingDrawsTheSheetAtItsPositions) {
  ASSERT_TRUE(OpenShortcutReference());
  EXPECT_EQ(Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true), nullptr);
  QueuePrintJobAnswer(1, 1, 1);
  ShortcutReferenceOf()->PrintShortcuts();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_EQ(PrintedPages().size(), 1u);
  EXPECT_EQ(PrintedFiles().size(), 1u);
  EXPECT_NE(Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true), nullptr);  // made by the first print
  const PrintedPage& page = PrintedPages()[0];

  // The picture's frame (scale 1:1 in a default record) centred on the page.
  PicHandle pic = GetPictFromResFiles(kShortcutSheetPict);
  ASSERT_NE(pic, nullptr);
  const Rect f = (**pic).picFrame;
  const int32_t w = f.right - f.left, hgt = f.bottom - f.top;
  ASSERT_GT(w, 400);
  const int32_t left = f.left + (page.width - f.right) / 2, top = f.top + (page.height - f.bottom) / 2;

  const PrintedText* title = FindText(page, L(60, 12));
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->face & 1);
  EXPECT_EQ(title->rgb, 0xFFFFFFu);
  EXPECT_GT(title->v, top);
  EXPECT_LT(title->v, top + 40);
  const int32_t headers[12][2] = {{20, 58},  {20, 144},  {20, 279},  {20, 484},  {20, 550},  {20, 592},
                                  {213, 58}, {213, 305}, {213, 352}, {213, 469}, {213, 524}, {213, 592}};
  for (int i = 0; i < 12; ++i) {
    const PrintedText* t = FindText(page, L(61, int16_t(i + 1)));
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(t->h, left + headers[i][0]) << i;
    EXPECT_EQ(t->v, top + headers[i][1]) << i;
    EXPECT_EQ(t->rgb, 0xFFFFFFu) << i;
    EXPECT_TRUE(t->face & 1) << i;
  }
  // The View menu's one key line: bold key at x 25, its text 50 further, one line below 279.
  const PrintedText* key = FindText(page, "Ctrl F");
  const PrintedText* text = FindText(page, "Zoom to Fit");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(key->h, left + 25);
  EXPECT_TRUE(key->face & 1);
  EXPECT_EQ(text->h, left + 75);
  EXPECT_EQ(text->face & 1, 0);
  EXPECT_EQ(text->v, key->v);
  EXPECT_GT(key->v, top + 279);
  EXPECT_LT(key->v, top + 279 + 20);
  EXPECT_EQ(key->rgb, 0u);
  // A text block's label up to its colon is bold, the rest plain, at x 218.
  const std::string first = L(73, 1);
  const size_t colon = first.find(':');
  ASSERT_NE(colon, std::string::npos);
  const PrintedText* label = FindText(page, first.substr(0, colon + 1));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->face & 1);
  EXPECT_EQ(label->h, left + 218);
  EXPECT_GT(label->v, top + 525);
  bool plainRest = false;
  for (const PrintedText& t : page.texts)
    if (t.v == label->v && t.h > label->h && (t.face & 1) == 0 && !t.utf8.empty()) plainRest = true;
  EXPECT_TRUE(plainRest);
  // The legend in the bottom right corner.
  const PrintedText* legend = FindText(page, L(60, 8) + " " + L(60, 11));
  ASSERT_NE(legend, nullptr);
  EXPECT_GT(legend->h, left + w - 90);
  EXPECT_LT(legend->v, top + hgt - 20 + 1);
  EXPECT_GT(legend->v, top + hgt - 65);

  // The job's settings are kept in 'PRNT' 0 for the next print.
  Handle stored = Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true);
  PrintRecord r;
  ASSERT_TRUE(ReadPrintRecord(stored, &r));
  EXPECT_EQ(r.copies, 1);
}

// A menu with more keys than its section holds is drawn in closer lines and a smaller text,
// every line between its own header and the next one's, in the order of the menu.
TEST_F(ShortcutTest, AFullMenuStaysWithinItsSectionOfTheSheet) {
  DisposeMenu(GetMenuHandle(4));
  std::vector<std::string> names;
  std::vector<std::pair<const char*, int16_t>> items;
  for (int i = 0; i < 24; ++i) names.push_back("View entry " + std::to_string(i + 1));
  for (int i = 0; i < 24; ++i) items.push_back({names[size_t(i)].c_str(), int16_t('A' + i)});
  Menu(4, items);
  ASSERT_TRUE(OpenShortcutReference());
  QueuePrintJobAnswer(1, 1, 1);
  ShortcutReferenceOf()->PrintShortcuts();
  ASSERT_EQ(PrintedPages().size(), 1u);
  const PrintedPage& page = PrintedPages()[0];
  PicHandle pic = GetPictFromResFiles(kShortcutSheetPict);
  ASSERT_NE(pic, nullptr);
  const Rect f = (**pic).picFrame;
  const int32_t top = f.top + (page.height - f.bottom) / 2;
  const PrintedText* viewHeader = FindText(page, L(61, 3));
  const PrintedText* nextHeader = FindText(page, L(61, 4));
  ASSERT_NE(viewHeader, nullptr);
  ASSERT_NE(nextHeader, nullptr);
  EXPECT_EQ(viewHeader->v, top + 279);
  int32_t last = viewHeader->v;
  for (const std::string& name : names) {
    const PrintedText* t = FindText(page, name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_GT(t->v, last) << name << ": below the line before it";
    EXPECT_LE(t->v + t->size / 3, nextHeader->v - nextHeader->size * 2 / 3) << name << ": above the next header";
    EXPECT_LT(t->size, viewHeader->size) << name << ": a smaller text";
    last = t->v;
  }
}

TEST_F(ShortcutTest, TwoCopiesGiveTwoSamePagesAndCancelPrintsNothing) {
  ASSERT_TRUE(OpenShortcutReference());
  QueuePrintJobAnswer(1, 1, 2);
  ShortcutReferenceOf()->PrintShortcuts();
  ASSERT_EQ(PrintedPages().size(), 2u);
  EXPECT_EQ(PrintedPages()[0].rgb, PrintedPages()[1].rgb);
  ASSERT_EQ(PrintedPages()[0].texts.size(), PrintedPages()[1].texts.size());
  for (size_t i = 0; i < PrintedPages()[0].texts.size(); ++i) {
    EXPECT_EQ(PrintedPages()[0].texts[i].utf8, PrintedPages()[1].texts[i].utf8);
    EXPECT_EQ(PrintedPages()[0].texts[i].h, PrintedPages()[1].texts[i].h);
    EXPECT_EQ(PrintedPages()[0].texts[i].v, PrintedPages()[1].texts[i].v);
  }
  // The printer was closed: a document cannot be opened without PrOpen.
  THPrint h = Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true);
  ASSERT_NE(h, nullptr);
  PrintRecord r;
  ASSERT_TRUE(ReadPrintRecord(h, &r));
  EXPECT_EQ(r.copies, 2);  // the user's last job settings are kept
  GrafPtr port = PrOpenDoc(h);
  EXPECT_EQ(PrError(), kPrNotOpen);
  PrCloseDoc(port);

  ClearPrintRecords();
  QueuePrintCancel();
  ShortcutReferenceOf()->PrintShortcuts();
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  port = PrOpenDoc(h);
  EXPECT_EQ(PrError(), kPrNotOpen);
  PrCloseDoc(port);
}

TEST_F(ShortcutTest, AMemoryShortageAlertsAndPrintsNothing) {
  ASSERT_TRUE(OpenShortcutReference());
  SetApplLimit(int64_t(ApplZoneUsed()) + 16);
  QueuePrintJobAnswer(1, 1, 1);
  ShortcutReferenceOf()->PrintShortcuts();
  SetApplLimit(0);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("geting printer record from the resource"), std::string::npos);
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_EQ(Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true), nullptr);
}

}  // namespace
