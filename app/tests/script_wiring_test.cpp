// The shell's side of the script player: menu 500's items that start a journal stop a playing
// script first, modal loops take the script's events, and the still-down test of tracking loops
// asks the journal or the script.
#include "app/script_wiring.h"

#include "app/auto_trace_windows.h"
#include "app/menu_commands.h"
#include "app/tile_lists.h"
#include "app/event_pending.h"
#include "app/journal.h"
#include "app/toolkit_wiring.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "platform/resource_records.h"
#include "app_test_support.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"
#include "services/log.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

std::vector<EventRecord> gModalEvents;

class ScriptWiring : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    SetAutoTraceModeForTest(1);
    fs::create_directories(program_ + "Scripts");
    ResetScriptPlayer();
    ResetScriptCommands();
    WireScriptPlayer();
    gModalEvents.clear();
    // Menu 500's table: items 1 to 6 are the commands 120 to 125.
    MakeResFile(root_ + "lang.rsc", {{FourCC("MEFU"), 500, TableBytes({120, 121, 122, 123, 124, 125, 0})}});
    refnums.lumStrRefNum = openresfile((root_ + "lang.rsc").c_str(), fsRdPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    LoadMenuCommandTables();
  }
  void TearDown() override {
    StopScript();
    StopJournal();
    ResetScriptPlayer();
    ResetScriptCommands();
    SetScriptShellHooks(ScriptShellHooks{});
    ZMKXSetModalEventSource(nullptr);
    AppTest::TearDown();
  }
  void Start(const std::string& text) {
    std::ofstream(program_ + "Scripts/s.txt", std::ios::binary) << text;
    SetScriptFilePath("Scripts/s.txt");
    StartScript();
    ASSERT_TRUE(IsScriptRunning());
  }
  std::string Text(const std::string& path) const {
    std::ifstream in(program_ + path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(ScriptWiring, ContinuingTheJournalStopsTheScriptAndAppendsToIt) {
  Start("KEY_DOWN\t1\t0\nKEY_DOWN\t2\t0\n");
  DoMenuCommand((500 << 16) | 6, false, true, false);  // 125: continue the journal
  EXPECT_FALSE(IsScriptRunning());
  ASSERT_TRUE(IsJournalRecording());
  // A script was played: the journal goes on in the played script.
  EXPECT_STREQ(GetJournalRelativePath(), "Scripts/s.txt");
  RecordMenuSelect((2 << 16) | 5, false);
  EXPECT_EQ(Text("Scripts/s.txt"), "KEY_DOWN\t1\t0\nKEY_DOWN\t2\t0\nMENU_SELECT\t131077\t0\n");
}

TEST_F(ScriptWiring, ANewJournalStopsTheScriptFirst) {
  Start("KEY_DOWN\t1\t0\n");
  DoMenuCommand((500 << 16) | 1, false, true, false);  // 120: a journal into a chosen file
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_TRUE(GetScriptStopInfo().stopped);
}

TEST_F(ScriptWiring, AModalLoopTakesTheScriptsEventsAndItsExitDoesNothingThere) {
  ZMKXSetEventHook(0, [](int32_t, EventRecord* e) -> int32_t {
    gModalEvents.push_back(*e);
    return 0;
  }, nullptr);
  Start("KEY_DOWN\t65\t0\n// a comment\n@CMD EXIT\nKEY_DOWN\t66\t0\n");
  PostDialogItemHit(7);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  // Every line played inside the loop (paced one tick apart), then the fed hit answered.
  EXPECT_EQ(hit, 7);
  std::vector<intptr_t> keys;
  for (const EventRecord& e : gModalEvents)
    if (e.what == keyDown) keys.push_back(e.message);
  EXPECT_EQ(keys, (std::vector<intptr_t>{65, 66}));
  // The end of the file inside the loop stops the script; EXIT did not end anything.
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_TRUE(GetScriptStopInfo().atEnd);
  EXPECT_FALSE(GetQuitFlag());
}

TEST_F(ScriptWiring, TheScriptMenuFollowsThePlayingAndRecordingStates) {
  Str255 title;
  c2pstrcpy(title, "Journal");
  MenuHandle menu = NewMenu(500, title);
  for (int i = 0; i < 6; ++i) {
    Str255 item;
    c2pstrcpy(item, ("item " + std::to_string(i + 1)).c_str());
    AppendMenu(menu, item);
  }
  InsertMenu(menu, 0);
  // Items 1 to 6 are the commands 120 to 125; the enabled ones, as a text of their commands.
  auto enabled = [&] {
    std::string out;
    for (int16_t item = 1; item <= 6; ++item)
      if (IsMenuItemEnabled(menu, item)) out += std::to_string(119 + item) + " ";
    return out;
  };
  UpdateJournalMenu();
  EXPECT_EQ(enabled(), "120 122 124 125 ");
  Start("KEY_DOWN\t1\t0\n");
  EXPECT_EQ(enabled(), "123 ");  // only Stop while a script plays
  StopScript();
  EXPECT_EQ(enabled(), "120 122 124 125 ");
  SetJournalPath("Scripts/j.txt");
  ASSERT_EQ(StartJournal(true), 0);
  EXPECT_EQ(enabled(), "121 ");  // only the journal's stop while one records
  StopJournal();
  DisposeMenu(menu);
}

std::vector<int32_t> gDrawnLists;

TEST_F(ScriptWiring, AScrollLineMovesThePalettesListInsideItsLength) {
  TileListHooks hooks = GetTileListHooks();
  hooks.drawTileList = [](int32_t window) { gDrawnLists.push_back(window); };
  SetTileListHooks(hooks);
  gDrawnLists.clear();
  TileList& tools = GetTileList(4);
  const TileList saved = tools;
  tools.count = 30;
  tools.pageSize = 5;
  Start("SCROLL_LIST\t4\t12\nSCROLL_LIST\t4\t99\nSCROLL_LIST\t4\t-3\nSCROLL_LIST\t6\t2\n");
  std::vector<int16_t> firsts;
  for (int i = 0; i < 4; ++i) {
    EventRecord e{};
    ASSERT_TRUE(ReadScriptEvent(&e, nullptr));
    firsts.push_back(tools.firstVisible);
  }
  // 30 tiles, 5 rows shown: the last first row is 26; window 6 has no tile list.
  EXPECT_EQ(firsts, (std::vector<int16_t>{12, 26, 1, 1}));
  EXPECT_EQ(gDrawnLists, (std::vector<int32_t>{4, 4, 4}));
  tools = saved;
  SetTileListHooks(TileListHooks{});
}

std::vector<std::string> gViews;

TEST_F(ScriptWiring, TheViewCommandsReachTheViewTableByItsOwnKinds) {
  EventPendingHooks events = GetEventPendingHooks();
  events.doViewCommand = [](int16_t kind) { gViews.push_back("kind " + std::to_string(kind)); };
  events.zoomViewStepUp = [] { gViews.push_back("step up"); };
  events.zoomViewStepDown = [] { gViews.push_back("step down"); };
  SetEventPendingHooks(events);
  gViews.clear();
  for (const char* line : {"ISO_VIEW", "TOP_VIEW", "FRONT_VIEW", "RIGHT_VIEW", "UN_ZOOM", "HOME_VIEW", "ZOOM_IN",
                           "ZOOM_OUT", "REDRAW_ALL"}) {
    bool advance = true;
    EXPECT_TRUE(RunScriptCommand(line, &advance, nullptr)) << line;
  }
  // Zoom In is the View menu's step up (command 45), Zoom Out its step down (46).
  EXPECT_EQ(gViews, (std::vector<std::string>{"kind 3", "kind 0", "kind 1", "kind 2", "kind 6", "step up",
                                              "step down"}));
}

TEST_F(ScriptWiring, TheScriptMenusOpenStartsTheChosenFileAndACancelDoesNothing) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_PROGRAM_DIR "/PartExchange.so"), 0);
  std::ofstream(program_ + "Scripts/mine.txt") << "KEY_DOWN\t1\t0\n";
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (program_ + "Scripts/").c_str(), "mine.txt");
  OpenScriptFile();
  ASSERT_TRUE(IsScriptRunning());
  EXPECT_EQ(std::string(GetScriptFilePath()), program_ + "Scripts/mine.txt");
  StopScript();
  // Cancelled: nothing starts, the path stays.
  QueueFileDialogModuleAnswer(kKvAnswerCancel, nullptr, nullptr);
  OpenScriptFile();
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_EQ(std::string(GetScriptFilePath()), program_ + "Scripts/mine.txt");
}

TEST_F(ScriptWiring, TheModalFilterJournalsTheLoopsEventsWhileAJournalRecords) {
  SetJournalPath("Scripts/j.txt");
  EventRecord key{};
  key.what = keyDown;
  key.message = 'q';
  ASSERT_EQ(PostEventRecord(key), noErr);
  PostDialogItemHit(3);
  int16_t hit = 0;
  ModalDialog(JournalScriptEventFilter, &hit);  // not recording: nothing written
  EXPECT_EQ(hit, 3);
  EXPECT_FALSE(fs::exists(program_ + "Scripts/j.txt"));
  ASSERT_EQ(StartJournal(true), 0);
  key.message = 'w';
  ASSERT_EQ(PostEventRecord(key), noErr);
  PostDialogItemHit(3);
  ModalDialog(JournalScriptEventFilter, &hit);
  StopJournal();
  EXPECT_EQ(hit, 3);
  EXPECT_NE(Text("Scripts/j.txt").find("KEY_DOWN\t119\t"), std::string::npos) << Text("Scripts/j.txt");
}

std::vector<std::string> gDebugLines;

TEST_F(ScriptWiring, HeadlessTheLineCountAndTheStatusGoToTheDebugLog) {
  KvSetLogDebug(true);
  gDebugLines.clear();
  KvSetLogSink([](bool debug, const std::string& line) {
    if (debug) gDebugLines.push_back(line);
  });
  Start("KEY_DOWN\t1\t0\n@CMD RENDER 0 MODE 0 CYCLES 2 SPEED 1\n");
  EventRecord e{};
  ASSERT_TRUE(ReadScriptEvent(&e, nullptr));
  ASSERT_TRUE(ReadScriptEvent(&e, nullptr));  // two cycles, each ended at once without a playback
  KvSetLogSink(nullptr);
  KvSetLogDebug(false);
  std::vector<std::string> shown;
  for (const std::string& l : gDebugLines)
    if (l.rfind("Script Line", 0) == 0 || l.rfind("RENDER", 0) == 0) shown.push_back(l);
  EXPECT_EQ(shown, (std::vector<std::string>{"Script Line #1", "RENDER,    Cycle 1 / 2", "RENDER,    Cycle 2 / 2",
                                             "Script Line #2"}));
}

TEST_F(ScriptWiring, TheStillDownTestAsksTheJournalOrTheScript) {
  // While a script plays the button counts as released and the next line is played.
  Start("KEY_DOWN\t1\t0\nKEY_DOWN\t2\t0\n");
  Point where{5, 5};
  EXPECT_FALSE(ScriptStillDown(&where, -1));
  EXPECT_EQ(ScriptLineCount(), 1);
  StopScript();
  // While a journal records, the release is written to it (the mouse below the menu bar).
  SetMouseState(Point{300, 300}, false);
  SetJournalPath("Scripts/j.txt");
  ASSERT_EQ(StartJournal(true), 0);
  EXPECT_FALSE(ScriptStillDown(&where, -1));
  StopJournal();
  EXPECT_NE(Text("Scripts/j.txt").find("MOUSE_UP\t"), std::string::npos) << Text("Scripts/j.txt");
}

TEST_F(ScriptWiring, TheToolkitsPopUpsTakeTheScriptsChoiceAndReportToTheJournal) {
  const ToolkitHooks savedToolkit = GetToolkitHooks();
  const WindowTableHooks savedTable = GetWindowTableHooks();
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  const WindowHelperHooks savedHelpers = GetWindowHelperHooks();
  WireToolkit();
  const ToolkitHooks tk = GetToolkitHooks();
  SetToolkitHooks(savedToolkit);
  SetWindowTableHooks(savedTable);
  SetEventPendingHooks(savedEvents);
  SetWindowHelperHooks(savedHelpers);
  ASSERT_NE(tk.scriptPopUpChoice, nullptr);
  ASSERT_NE(tk.journalPopUpChoice, nullptr);
  Start("POP_UP_MENU\t13\t4\t2\nPOP_UP_MENU\t13\t5\t3\nKEY_DOWN\t1\t0\n");
  ASSERT_TRUE(tk.isScript());
  int16_t entry = -1;
  EXPECT_TRUE(tk.scriptPopUpChoice(4, &entry));
  EXPECT_EQ(entry, 2);
  EXPECT_FALSE(tk.scriptPopUpChoice(4, &entry)) << "the next line is item 5's";
  EXPECT_FALSE(tk.scriptPopUpChoice(4, &entry)) << "a key line is no pop-up choice";
  StopScript();
  SetJournalPath("Scripts/j.txt");
  tk.journalPopUpChoice(13, 4, 2);  // not recording
  EXPECT_FALSE(fs::exists(program_ + "Scripts/j.txt"));
  ASSERT_EQ(StartJournal(true), 0);
  tk.journalPopUpChoice(13, 4, 2);
  tk.journalPopUpChoice(13, 5, 0);
  StopJournal();
  EXPECT_EQ(Text("Scripts/j.txt"), "POP_UP_MENU\t13\t4\t2\nPOP_UP_MENU\t13\t5\t0\n");
}

// The window templates of a program file: backed up on the first start, put back on later ones,
// and the open windows placed at them.
class TraceWindows : public ScriptWiring {
 protected:
  void SetUp() override {
    ScriptWiring::SetUp();
    WindRecord wind;
    wind.bounds = RecRect{50, 60, 150, 260};
    wind.title = "Spreadsheet";
    DlogRecord dlog;
    dlog.bounds = RecRect{70, 80, 170, 380};
    dlog.itemsID = 300;
    MakeResFile(root_ + "app.rsc", {{FourCC("WIND"), 129, EncodeWind(wind)}, {FourCC("DLOG"), 300, EncodeDlog(dlog)}});
    file_ = openresfile((root_ + "app.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    refnums.appRefNum = file_;
  }
  void TearDown() override {
    for (int16_t n : {7, 9}) {
      if (gWindowTable[n].window) DisposeWindow(gWindowTable[n].window);
      gWindowTable[n].window = nullptr;
      gWindowTable[n].resFile = gWindowTable[n].resourceId = -1;
    }
    ScriptWiring::TearDown();
  }
  // The template's bounds as the file holds it now.
  RecRect WindBounds(ResType type) {
    Handle h = nullptr;
    if (GetResFromFile(file_, type, 129, true, &h) != noErr || !h) return RecRect{};
    WindRecord w;
    EXPECT_EQ(DecodeWind(*h, size_t(GetHandleSize(h)), &w), noErr);
    return w.bounds;
  }
  WindowPtr OpenAt(int16_t n, const Rect& r) {
    WindowPtr w = NewCWindow(nullptr, &r, nullptr, true, documentProc, nullptr, false, 0);
    gWindowTable[n].window = w;
    gWindowTable[n].resFile = file_;
    gWindowTable[n].resourceId = 129;
    return w;
  }
  static RecRect GlobalBounds(WindowPtr w) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    Point tl{w->portRect.top, w->portRect.left};
    LocalToGlobal(&tl);
    if (saved) SetPort(saved);
    return RecRect{tl.v, tl.h, int16_t(tl.v + w->portRect.bottom - w->portRect.top),
                   int16_t(tl.h + w->portRect.right - w->portRect.left)};
  }
  int16_t file_ = -1;
};

TEST_F(TraceWindows, TheFirstStartBacksTheTemplatesUpAndLaterStartsPutThemBack) {
  BackupWindowTemplates(file_);
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 1);
  EXPECT_EQ(CountResInFile(file_, FourCC("dlog")), 1);
  EXPECT_EQ(WindBounds(FourCC("wind")), (RecRect{50, 60, 150, 260}));

  // A position stored into the template during the run is undone by the next start.
  Handle t = nullptr;
  ASSERT_EQ(GetResFromFile(file_, FourCC("WIND"), 129, true, &t), noErr);
  WindRecord moved;
  moved.bounds = RecRect{10, 10, 20, 20};
  moved.title = "Spreadsheet";
  const std::vector<uint8_t> bytes = EncodeWind(moved);
  ASSERT_EQ(size_t(GetHandleSize(t)), bytes.size());
  std::memcpy(*t, bytes.data(), bytes.size());
  BackupWindowTemplates(file_);
  EXPECT_EQ(WindBounds(FourCC("WIND")), (RecRect{50, 60, 150, 260}));
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 1);

  RemoveAllWindowTemplateBackups();
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 0);
  EXPECT_EQ(CountResInFile(file_, FourCC("dlog")), 0);
  EXPECT_EQ(CountResInFile(file_, FourCC("WIND")), 1);
}

TEST_F(TraceWindows, AStartingScriptPutsOpenWindowsAtTheirTemplatesButThePalettes) {
  WindowPtr sheet = OpenAt(7, Rect{200, 300, 240, 340});
  WindowPtr geometry = OpenAt(9, Rect{200, 300, 240, 340});  // the geometry window keeps its place
  Start("KEY_DOWN\t1\t0\n");
  EXPECT_EQ(GlobalBounds(sheet), (RecRect{50, 60, 150, 260}));
  EXPECT_EQ(GlobalBounds(geometry), (RecRect{200, 300, 240, 340}));
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 1);  // the start backed the templates up
  StopScript();
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 0);  // the stop removed the backups

  // Outside the automatic trace nothing moves and nothing is backed up.
  SetAutoTraceModeForTest(0);
  MoveWindow(sheet, 300, 200, false);
  RestoreWindowsToTemplates();
  BackupWindowTemplates(file_);
  EXPECT_EQ(GlobalBounds(sheet).left, 300);
  EXPECT_EQ(CountResInFile(file_, FourCC("wind")), 0);
}

}  // namespace
}  // namespace apptest
