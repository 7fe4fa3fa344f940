// The keyboard commands: a table of keys, modifiers, front windows and states against the command
// that runs (recorded in place of the program's commands), the menu key equivalents over small
// menus with their command tables, and Command-Q with and without the machine manager's veto.
#include "app/key_commands.h"

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/window_table.h"
#include "display/viewports/viewport_manager.h"
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cad_palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int16_t kDlog = 830;
constexpr int16_t kEditDlog = 831;
constexpr int16_t kNone = 374;
constexpr EventModifiers kCmd = cmdKey, kShift = shiftKey, kOption = optionKey;
constexpr intptr_t kLeft = 0x7B1C, kRight = 0x7C1D, kUp = 0x7E1E, kDown = 0x7D1F;

std::vector<std::string> gSeen;
bool gCloseAnswer = true;
int32_t gExitAnswer = 0;

void Note(const std::string& s) { gSeen.push_back(s); }
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

int32_t ExitVeto() { return gExitAnswer; }

// A dialog at a window number of the table, from the test's dialog resource.
class ProbeDialog : public CDlog {
 public:
  explicit ProbeDialog(int16_t n) : CDlog(kDlog, n, false) {}
  void ItemHit(int16_t item, EventRecord&) override { Note("object hit " + std::to_string(item)); }
};

DitlRecord Items() {
  DitlRecord d;
  d.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  d.items.push_back({0, {160, 100, 180, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  for (int i = 3; i <= 20; ++i)
    d.items.push_back({0, {int16_t(10 + 6 * (i - 3)), 10, int16_t(15 + 6 * (i - 3)), 90}, statText, "t"});
  return d;
}

// A dialog whose item 3 takes numbers of at least 0.
class EditDialog : public CDlog {
 public:
  explicit EditDialog(int16_t n) : CDlog(kEditDlog, n, false) {
    TKInitNumericEditText(true, n, 3, 0, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitButton(true, n, 1, 0);
  }
};

class KeyCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    FlushEvents(everyEvent, 0);
    ClearWindowTable();
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks({});
    WireKeyCommands();
    savedSub_ = CurrentCADSubPalette();
    gSeen.clear();
    gCloseAnswer = true;
    gExitAnswer = 0;
    qv_RemoveNamedCallback("cbMachineManagerExit");
    KeyCommandTargets& t = GetKeyCommandTargets();
    t.doMenuCommand = [](int32_t choice, bool option, bool record, bool) {
      Note("menu " + std::to_string(choice >> 16) + "/" + std::to_string(choice & 0xFFFF) +
           (option ? " option" : "") + (record ? " recorded" : ""));
      return false;
    };
    t.toggleActionsItem = [](int16_t item) { Note("actions " + std::to_string(item)); };
    t.zoomViewStepUp = [] { Note("zoom 1/0.9"); };
    t.zoomViewStepDown = [] { Note("zoom 0.9"); };
    t.panViewStep = [](int32_t d, double f) { Note("pan " + std::to_string(d) + " " + Num(f)); };
    t.rotateViewStep = [](const TPt3d& a, double deg) {
      Note("turn " + Num(a.x) + "," + Num(a.y) + "," + Num(a.z) + " " + Num(deg));
    };
    t.toggleMultiViewport = [](bool on) { Note(on ? "viewports on" : "viewports off"); };
    t.camPaletteItem = [](int16_t item) { Note("cam " + std::to_string(item)); };
    t.closePart = [](bool, bool) {
      Note("close");
      return gCloseAnswer;
    };
    t.deleteSelected = [](int16_t c) { Note("delete " + std::to_string(c)); };
    t.itemHit = [](int16_t n, int16_t item, EventRecord&) { Note("hit " + std::to_string(n) + "/" + std::to_string(item)); };
    t.cadTool = [](int16_t item) { Note("cad " + std::to_string(item)); };
    t.pushUndoState = [](int32_t kind) { Note("undo " + std::to_string(kind)); };
    t.operationRegionCommand = [](int16_t op, bool offset) {
      Note("region " + std::to_string(op) + (offset ? " offset" : " plain"));
    };
    t.solidKeyCommand = [] {
      Note("solid key");
      return false;
    };
    t.contextMenuAtMouse = [] {
      Note("context menu");
      return true;
    };

    res_ = std::make_unique<ScratchResFile>();
    file_ = res_->Ref();
    ASSERT_GT(file_, 0);
    DlogRecord d;
    d.bounds = {100, 100, 300, 400};
    d.procID = movableDBoxProc;
    d.visible = true;
    d.itemsID = kDlog;
    d.title = "Dialog";
    Add("DLOG", kDlog, EncodeDlog(d));
    Add("DITL", kDlog, EncodeDitl(Items()));
    // OK, Cancel and one edit field (item 3).
    DitlRecord edits;
    edits.items.push_back({0, {160, 200, 180, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
    edits.items.push_back({0, {160, 100, 180, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
    edits.items.push_back({0, {10, 10, 26, 90}, editText, "1"});
    d.itemsID = kEditDlog;
    Add("DLOG", kEditDlog, EncodeDlog(d));
    Add("DITL", kEditDlog, EncodeDitl(edits));
    // File: Save (7), Exit (15), Quick (a command on "K"), Close (5); Edit: Undo (16) on "Z".
    Add("MEFU", 2, Table({7, 15, 99, 5}));
    Add("MEFU", 3, Table({16}));
    refnums.lumStrRefNum = file_;
    LoadMenuCommandTables();
    file = AddMenu(2, "Save/S;Exit/Q;Quick/K;Close/W");
    edit = AddMenu(3, "Undo/Z");
  }
  void TearDown() override {
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      WindowSlotRec* slot = WindowSlotOf(n);
      if (slot->window && IsValidWindowPtr(slot->window)) DisposeWindow(slot->window);
      if (slot->itemRecords) DisposeHandle(slot->itemRecords);
    }
    for (WindowPtr w : loose_) DisposeWindow(w);
    ClearWindowTable();
    for (int16_t id : {int16_t(2), int16_t(3)}) {
      if (MenuHandle m = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(m);
      }
    }
    HiliteMenu(0);
    DisposeMenuCommandTables();
    refnums.lumStrRefNum = -1;
    ClearWindowKeyHandlers();
    ResetKeyCommandTargets();
    qv_RemoveNamedCallback("cbMachineManagerExit");
    for (int16_t op = 1; op <= 10; ++op) SetOpTileFlags(op, 0);
    SetCurrentCADSubPalette(savedSub_);
    SetEventPendingHooks(savedEvents_);
    InitWindows();
    FlushEvents(everyEvent, 0);
    res_.reset();
  }
  void Add(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) { res_->Add(type, id, bytes); }
  static std::vector<uint8_t> Table(std::initializer_list<int32_t> commands) {
    std::vector<uint8_t> out;
    for (int32_t c : commands)
      for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(c) >> (8 * k)));
    for (int k = 0; k < 4; ++k) out.push_back(0);
    return out;
  }
  static MenuHandle AddMenu(int16_t id, const char* items) {
    MenuHandle m = newmenu(id, "M");
    appendmenu(m, items);
    InsertMenu(m, 0);
    return m;
  }
  // A dialog of the test's resource as window n, in front; item 1 enabled when asked.
  ProbeDialog* Dialog(int16_t n, bool item1Enabled = true) {
    auto* d = new ProbeDialog(n);
    EXPECT_TRUE(d->HasWindow());
    if (item1Enabled && TKItemRec(n, 1)) TKItemRec(n, 1)->enabled = 1;
    SelectWindow(d->GetWindow());
    return d;
  }
  // A plain window as window n of the table (kNone: a window outside the table), in front.
  void Plain(int16_t n) {
    Rect b{40, 40, 140, 240};
    WindowPtr w = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w, nullptr);
    if (n != kNone) {
      WindowSlotOf(n)->window = w;
    } else {
      loose_.push_back(w);
    }
    SelectWindow(w);
  }
  static bool Key(intptr_t message, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = message;
    e.modifiers = modifiers;
    return DoKeyDown(&e);
  }

  EventPendingHooks savedEvents_;
  int32_t savedSub_ = kCADMainSet;
  std::unique_ptr<ScratchResFile> res_;
  int16_t file_ = -1;
  MenuHandle file = nullptr, edit = nullptr;
  std::vector<WindowPtr> loose_;
};

// Keys with the display toolbar (121) behind the geometry window: the keys that need no window.
TEST_F(KeyCommandsTest, ModifiedKeysRunTheirCommandsInOrder) {
  struct Case {
    intptr_t message;
    EventModifiers modifiers;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {'A', kCmd | kShift, {"viewports on"}},
      {'a', kCmd | kOption, {}},                      // another pair of modifiers: nothing
      {'a', kCmd | kShift | kOption, {}},
      {'s', kCmd, {"menu 2/1"}},                      // not journalled: the key is
      {'S', kCmd | kOption, {"menu 2/1 option"}},
      {'1', kCmd, {"actions 1"}},
      {'7', kCmd, {"actions 7"}},
      {'8', kCmd, {"actions 15"}},
      {'9', kCmd, {}},
      {'=', kCmd, {"zoom 1/0.9"}},
      {'1', kCmd | kOption, {}},                      // the digits want the command key alone
      {'1', 0, {}},
      {kUp, kOption, {"zoom 0.9"}},
      {kDown, kOption, {"zoom 1/0.9"}},
      {kLeft, kCmd, {"pan 0 0.1"}},
      {kRight, kCmd, {"pan 1 0.1"}},
      {kUp, kCmd, {"pan 2 0.1"}},
      {kDown, kCmd, {"pan 3 0.1"}},
      {kLeft, kShift, {"turn 0,1,0 -15"}},
      {kRight, kShift, {"turn 0,1,0 15"}},
      {kUp, kShift, {"turn 1,0,0 -15"}},
      {kDown, kShift, {"turn 1,0,0 15"}},
      {kLeft, 0, {}},
      {',', kCmd, {}},                                // no CAM palette open
      {0, 0, {}},                                     // a key of character 0
      {0, kCmd, {}},
      {0x6E10, 0, {"context menu"}},                  // the Menu key
      {0x6D10, kShift, {"context menu"}},             // shift-F10
      {0x6D10, 0, {}},                                // F10 alone
      {0x7A10, kShift, {}},                           // shift-F1
  };
  Plain(121);
  Plain(9);
  for (const Case& c : cases) {
    gSeen.clear();
    EXPECT_FALSE(Key(c.message, c.modifiers));
    EXPECT_EQ(gSeen, c.seen) << std::hex << c.message << " modifiers " << c.modifiers;
  }
  // Shift-left twice: two turns of -15 degrees about the vertical axis, -30 in all.
  gSeen.clear();
  Key(kLeft, kShift);
  Key(kLeft, kShift);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"turn 0,1,0 -15", "turn 0,1,0 -15"}));
}

TEST_F(KeyCommandsTest, TheWindowsTakeTheirKeysByTargetWindow) {
  struct Case {
    const char* what;
    int16_t window;        // front; 0 for the plain geometry window over window 121
    intptr_t message;
    EventModifiers modifiers;
    bool item1Enabled;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"picking palette Return", 15, 13, 0, true, {"hit 15/1"}},
      {"picking palette space", 15, ' ', 0, true, {"hit 15/1"}},
      {"picking palette Escape", 15, 27, 0, true, {"hit 15/2"}},
      {"picking palette Cmd-.", 15, '.', kCmd, true, {"hit 15/2"}},
      {"window 45 Enter", 45, 3, 0, true, {"hit 45/1"}},
      {"window 99 Escape", 99, 27, 0, true, {"hit 99/2"}},
      {"prompt Return", 11, 13, 0, true, {"hit 11/1"}},  // its default item (set below)
      {"prompt shift-Return", 11, 13, kShift, true, {"hit 11/3"}},
      {"prompt option-space", 11, ' ', kOption, true, {"hit 11/3"}},
      {"prompt Escape", 11, 27, 0, true, {"hit 11/1"}},
      {"prompt 202", 11, 202, 0, true, {"hit 11/3"}},
      {"prompt x", 11, 'x', 0, true, {}},
      {"window 16 Return", 16, 13, 0, true, {"hit 16/1"}},
      {"window 16 Return, item 1 off", 16, 13, 0, false, {}},
      {"window 118 space", 118, ' ', 0, true, {"hit 118/1"}},
      {"window 102 Enter", 102, 3, 0, true, {"hit 102/1"}},
      {"window 60 Return (no keys)", 60, 13, 0, true, {}},
      {"engraving Enter", 96, 3, 0, true, {"hit 96/11"}},
      {"engraving Return", 96, 13, 0, true, {}},
      {"toolbar at sign", 0, '@', 0, true, {"solid key"}},
      {"toolbar backslash", 0, '\\', 0, true, {"undo 10", "region 5 plain"}},
      {"toolbar bar", 0, '|', 0, true, {"undo 10", "region 5 offset"}},
      {"toolbar letter", 0, 'k', 0, true, {}},
  };
  for (const Case& c : cases) {
    gSeen.clear();
    SetOpTileFlags(3, 0);
    SetOpTileFlags(5, kOpTileSelected);
    SetOpTileFlags(7, kOpTileSelected);
    if (c.window == 0) {
      Plain(121);
      Plain(9);
    } else {
      ProbeDialog* d = Dialog(c.window, c.item1Enabled);
      if (c.window == 11) d->SetDefaultItem(1);
      // The prompt's default item is not pressed by the default keys here: it has none of them.
      if (c.window == 11) d->SetDefaultKeys(0, 0, 0);
    }
    EXPECT_FALSE(Key(c.message, c.modifiers));
    EXPECT_EQ(gSeen, c.seen) << c.what;
    TearDown();
    SetUp();
  }
}

TEST_F(KeyCommandsTest, TheCADPaletteDigitsRunTheToolsTheGroupHas) {
  EXPECT_EQ(CADPaletteDigitToolCount(kCADMainSet), 9);
  EXPECT_EQ(CADPaletteDigitToolCount(0), 8);
  EXPECT_EQ(CADPaletteDigitToolCount(10), 4);
  struct Case {
    int32_t subPalette;
    intptr_t message;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {kCADMainSet, '5', {"cad 5"}},
      {0, '3', {"cad 3"}},
      {0, '9', {}},           // eight point tools
      {10, '4', {"cad 13"}},  // the solid-derived tools start at item 10
      {10, '5', {}},          // four tools: "5" does nothing
      {4, '9', {"cad 18"}},
      {kCADMainSet, 'x', {}},
      {kCADMainSet, 27, {"cad 1"}},  // Escape: the first enabled tool
  };
  for (const Case& c : cases) {
    gSeen.clear();
    Dialog(10);
    for (int16_t item = 1; item <= 18; ++item) TKItemRec(10, item)->enabled = 1;
    SetCurrentCADSubPalette(c.subPalette);
    Key(c.message);
    EXPECT_EQ(gSeen, c.seen) << c.subPalette << " " << char(c.message);
    TearDown();
    SetUp();
  }
  // A disabled item's digit does nothing.
  Dialog(10);
  SetCurrentCADSubPalette(kCADMainSet);
  gSeen.clear();
  Key('5');
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(KeyCommandsTest, CommandQAsksTheMachineManagerThenClosesThePart) {
  struct Case {
    const char* what;
    bool withCallback;
    int32_t exitAnswer;
    bool closes;
    bool quitOnQ;  // the File menu's "Q" names Exit
    bool result;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"veto", true, -1, true, true, false, {}},
      {"no veto", true, 0, true, true, true, {"close"}},
      {"no callback", false, 0, true, true, true, {"close"}},
      {"cancelled, Q is Exit", false, 0, false, true, false, {"close"}},
      {"cancelled, Q is another command", false, 0, false, false, false, {"close", "menu 2/3"}},
  };
  for (const Case& c : cases) {
    gSeen.clear();
    gExitAnswer = c.exitAnswer;
    gCloseAnswer = c.closes;
    if (c.withCallback) ASSERT_EQ(qv_AddNamedCallback("cbMachineManagerExit", reinterpret_cast<NamedCallbackProc>(ExitVeto)), 0);
    if (!c.quitOnQ) {
      SetItemCmd(file, 2, 0);
      SetItemCmd(file, 3, 'Q');
    }
    EXPECT_EQ(Key('q', kCmd), c.result) << c.what;
    EXPECT_EQ(gSeen, c.seen) << c.what;
    TearDown();
    SetUp();
  }
}

TEST_F(KeyCommandsTest, CommandQThroughTheLoopEndsItOnlyWhenThePartClosed) {
  Plain(9);
  EventRecord e{};
  e.what = keyDown;
  e.message = 'q';
  e.modifiers = kCmd;
  gCloseAnswer = false;
  EXPECT_FALSE(DispatchEvent(&e));
  gCloseAnswer = true;
  EXPECT_TRUE(DispatchEvent(&e));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"close", "close"}));
}

TEST_F(KeyCommandsTest, TheLayoutEditorTakesKeysButUndoWithNothingToUndo) {
  KeyCommandTargets& t = GetKeyCommandTargets();
  t.isLayoutEditorActive = [] { return true; };
  t.layoutEditorKey = [](EventRecord* e) { Note("editor " + std::to_string(e->message & 0xFF)); };
  Dialog(60)->SetDefaultItem(1);
  // Nothing to undo: the Undo item is off, so its key is no menu choice and passes the editor by
  // to the dialog's keys (Command-Z is none of them).
  DisableItem(edit, 1);
  struct Case {
    intptr_t message;
    EventModifiers modifiers;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {'x', 0, {"editor 120"}},
      {13, 0, {"editor 13"}},  // before the default button
      {'z', kCmd, {}},
      {'z', 0, {"editor 122"}},
      {'y', kCmd, {"editor 121"}},
  };
  for (const Case& c : cases) {
    gSeen.clear();
    Key(c.message, c.modifiers);
    EXPECT_EQ(gSeen, c.seen) << char(c.message) << " " << c.modifiers;
  }
}

TEST_F(KeyCommandsTest, DefaultKeysTheKeySlotAndTheRegistryComeInTheirOrder) {
  // The dialog's default item takes Return; a disabled one lets it go on to the registry.
  ProbeDialog* d = Dialog(60);
  d->SetDefaultItem(1);
  RegisterWindowKeyHandler(60, KeyStage::kWindowKeys, [](int16_t n, char c, EventRecord&) {
    Note("window keys " + std::to_string(n) + " " + std::to_string(int(uint8_t(c))));
    return true;
  });
  Key(13);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"object hit 1"}));
  gSeen.clear();
  TKItemRec(60, 1)->enabled = 0;
  Key(13);
  Key('k');
  EXPECT_EQ(gSeen, (std::vector<std::string>{"window keys 60 13", "window keys 60 107"}));
  // While the picking palette is open, Return and Enter are its own whatever window is in front.
  gSeen.clear();
  Dialog(15);
  SelectWindow(d->GetWindow());
  Key(13);
  Key(3);
  Key('k');
  EXPECT_EQ(gSeen, (std::vector<std::string>{"hit 15/1", "hit 15/1", "window keys 60 107"}));

  // A typing window in front takes Delete before the shell deletes the selection; without its
  // handler Delete deletes, except with the workgroup or CS list in front.
  TearDown();
  SetUp();
  Plain(9);
  RegisterWindowKeyHandler(9, KeyStage::kKeySlot, [](int16_t, char c, EventRecord&) {
    Note("typed " + std::to_string(int(uint8_t(c))));
    return true;
  });
  Key(127);
  RegisterWindowKeyHandler(9, KeyStage::kKeySlot, nullptr);
  Key(127);
  Plain(52);
  Key(127);
  Plain(kNone);  // a window outside the table
  Key(127);
  Key('k');
  EXPECT_EQ(gSeen, (std::vector<std::string>{"typed 127", "delete 1", "delete 1"}));
}

TEST_F(KeyCommandsTest, ABadValueInTheCurrentFieldStopsReturnEnterAndCommandW) {
  auto* d = new EditDialog(60);
  SelectWindow(d->GetWindow());
  RegisterWindowKeyHandler(60, KeyStage::kWindowKeys, [](int16_t, char c, EventRecord&) {
    Note("window keys " + std::to_string(int(uint8_t(c))));
    return true;
  });
  SelectDialogItemText(d->GetWindow(), 3, 0, 32767);
  struct Case {
    const char* text;
    std::vector<std::string> seen;  // after Return, Enter, Command-W and "k"
  };
  const Case cases[] = {
      {"-2", {"window keys 107"}},  // refused: only the plain key goes on
      {"2", {"window keys 13", "window keys 3", "menu 2/4", "window keys 107"}},
  };
  for (const Case& c : cases) {
    gSeen.clear();
    TKSetItemText(60, 3, c.text);
    Key(13);
    Key(3);
    Key('w', kCmd);
    Key('k');
    EXPECT_EQ(gSeen, c.seen) << c.text;
  }
}

}  // namespace
