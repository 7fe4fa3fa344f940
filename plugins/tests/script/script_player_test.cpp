// The script player: the lines it plays against the events, menu choices and window calls they
// make, the pacing, the stop rules, the command-line options and the shared machine folder.
#include "plugins/tests/script/script_fixture.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/dlog/dlog_defaults.h"

#include "plugins/api/save_file_path.h"

namespace scripttest {
namespace {

TEST_F(ScriptTest, RecorderLinesPlayAsTheEventsTheyRecorded) {
  gOpenWindows = {9, 13};
  Start("MOUSE_DOWN\t9\t12\t34\t256\t0\n"
        "MOUSE_UP\t9\t12\t34\t0\t0\n"
        "KEY_DOWN\t97\t256\n"
        "KEY_UP\t97\t0\n"
        "AUTO_KEY\t98\t0\n"
        "MENU_SELECT\t131079\t1\n"
        "MOVE_WINDOW\t13\t40\t60\n"
        "SIZE_WINDOW\t9\t5243000\n"
        "POP_UP_MENU\t13\t4\t2\n"
        "SCROLL_LIST\t4\t17\n"
        "SCROLL_LIST\t6\t17\n");
  const std::vector<EventRecord> e = PlayAll();
  ASSERT_EQ(e.size(), 11u);
  struct Want {
    EventKind what;
    intptr_t message;
    int16_t v, h;
    EventModifiers modifiers;
  };
  const Want want[] = {
      {mouseDown, 0, 34 + 109, 12 + 209, 256},  // local to window 9's port
      {mouseUp, 0, 34 + 109, 12 + 209, 0},
      {keyDown, 97, 0, 0, 256},
      {keyUp, 97, 0, 0, 0},
      {autoKey, 98, 0, 0, 0},
      {nullEvent, 0, 0, 0, 0},
      {nullEvent, 0, 0, 0, 0},
      {kScriptSizeAnswer, 5243000, 0, 0, 0},
      {kScriptPopUpAnswer, 0, 2, 4, 0},
      {nullEvent, 0, 0, 0, 0},
      {nullEvent, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e[i].what, want[i].what);
    EXPECT_EQ(e[i].message, want[i].message);
    EXPECT_EQ(e[i].where.v, want[i].v);
    EXPECT_EQ(e[i].where.h, want[i].h);
    EXPECT_EQ(e[i].modifiers, want[i].modifiers);
  }
  // The menu choice ran with the option key, the window moved, only window 4's list scrolled.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu update", "trace 1", "menu 2,7 option", "move 13 40 60",
                                              "scroll 4 17", "menu update"}));
  EXPECT_EQ(ScriptLineCount(), 11);
  EXPECT_FALSE(IsScriptRunning());  // the end of the file
  EXPECT_TRUE(GetScriptStopInfo().atEnd);
}

TEST_F(ScriptTest, ACommentPlaysANullEventAndWhatFollowsItPlaysOn) {
  Start("// a comment\tof a line\nKEY_DOWN\t13\t0\n");
  const std::vector<EventRecord> e = PlayAll();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].what, nullEvent);
  EXPECT_EQ(e[1].what, keyDown);
  EXPECT_EQ(e[1].message, 13);
}

TEST_F(ScriptTest, AFirstWordThatOnlyBeginsWithTheCommentMarkStopsTheScript) {
  const int32_t beeps = GetSysBeepCount();
  Start("//x not a comment\nKEY_DOWN\t13\t0\n");
  EXPECT_TRUE(PlayAll().empty());
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_EQ(GetScriptStopInfo().line, 1);
  EXPECT_GT(GetSysBeepCount(), beeps);
}

TEST_F(ScriptTest, AMouseLineForAWindowWithoutAPortPlaysAsNothingAndSaysSo) {
  gOpenWindows = {9};
  Start("MOUSE_DOWN\t57\t1\t2\t0\t0\nMOUSE_DOWN\t400\t1\t2\t0\t0\nKEY_DOWN\t13\t0\n");
  const std::vector<EventRecord> e = PlayAll();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].what, nullEvent);
  EXPECT_EQ(e[1].what, nullEvent);
  EXPECT_EQ(e[2].what, keyDown);
  EXPECT_EQ(QaLog(), "Error: line 1: MOUSE_DOWN for window 57, which has no open window\n"
                     "Error: line 2: MOUSE_DOWN for window 400, which has no open window\n");
}

TEST_F(ScriptTest, PathsThatDoNotFitOrDoNotCloseStopTheScriptWithTheirLine) {
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"SAVE_AS \"parts/a.ekvx\n", "line 2: SAVE_AS: quoted path without its closing double quote"},
      {"OPEN_FILE \"" + std::string(260, 'p') + "\"\n", "line 2: OPEN_FILE: path longer than 259 characters"},
      {"@CMD ECHO_ERR \"" + std::string(256, 'e') + "\"\n", "line 2: ECHO_ERR: quoted text longer than 255 characters"},
      {"@CMD ECHO_ERR \"open\n", "line 2: ECHO_ERR: quoted text without its closing double quote"},
      {"@CMD REDO_OP 3 CORNER_RADIUS_OF_THE_TOOL 2\n",
       "line 2: word longer than 19 characters: CORNER_RADIUS_OF_THE_TOOL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    qv_Log_ClearFile();
    Start("// first\n" + c.line + "KEY_DOWN\t13\t0\n");
    const std::vector<EventRecord> e = PlayAll();
    EXPECT_EQ(e.size(), 1u);  // the comment only: nothing after the refused line
    EXPECT_FALSE(IsScriptRunning());
    EXPECT_EQ(QaLog(), "Error: " + c.error + "\n");
    EXPECT_EQ(GetScriptStopInfo().line, 2);
  }
}

TEST_F(ScriptTest, APathWithoutItsOpeningQuoteStopsTheScriptWithItsLine) {
  Start("// first\nSAVE_AS parts/a.ekvx\nKEY_DOWN\t13\t0\n");
  EXPECT_EQ(PlayAll().size(), 1u);
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_EQ(QaLog(), "Error: line 2: SAVE_AS: path without its opening double quote\n");
  EXPECT_EQ(GetScriptStopInfo().line, 2);
}

TEST_F(ScriptTest, LineEndsOfEitherKindBlankLinesCommentsAndTheEndMarkAreReadAsWritten) {
  // Carriage returns and blank lines before a line's word; a bare comment mark does not take the
  // line after it; a comment with tabs is skipped whole; a 0x1A byte ends the script there.
  Start("KEY_DOWN\t1\t0\r\n\r\n//\r\n  \tKEY_DOWN\t2\t0\n// a\tcomment\twith tabs\nKEY_DOWN\t3\t0\x1A"
        "KEY_DOWN\t4\t0\n");
  std::vector<int32_t> lines;
  std::vector<EventRecord> e;
  for (int i = 0; i < 20 && IsScriptRunning(); ++i) {
    EventRecord one{};
    bool exitFlag = false;
    if (!ReadScriptEvent(&one, &exitFlag)) break;
    e.push_back(one);
    lines.push_back(ScriptLineNumber());
  }
  ASSERT_EQ(e.size(), 5u);
  const EventKind kinds[] = {keyDown, nullEvent, keyDown, nullEvent, keyDown};
  for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].what, kinds[i]) << i;
  EXPECT_EQ(e[0].message, 1);
  EXPECT_EQ(e[2].message, 2);
  EXPECT_EQ(e[4].message, 3);
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 3, 4, 5, 6}));  // each line counted from its word
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_TRUE(GetScriptStopInfo().atEnd);
}

TEST_F(ScriptTest, EventsArePacedByTheIntervalAndDelayTimeChangesIt) {
  Start("DELAY_TIME\t30\nKEY_DOWN\t1\t0\nKEY_DOWN\t2\t0\nDELAY_TIME\t0\nKEY_DOWN\t3\t0\nKEY_DOWN\t4\t0\n");
  std::vector<std::pair<uint32_t, intptr_t>> delivered;
  for (int tick = 0; tick < 200 && IsScriptRunning(); ++tick, ++gNow) {
    for (;;) {
      EventRecord e{};
      bool exitFlag = false;
      if (!GetScriptEvent(&e, &exitFlag)) break;
      delivered.emplace_back(gNow, e.what == keyDown ? e.message : 0);
    }
  }
  ASSERT_EQ(delivered.size(), 6u);
  // The first line is the start's burst; from it on more than 30 ticks between the lines up to
  // the second delay (the first key waits too); after DELAY_TIME 0 one line per tick.
  EXPECT_EQ(delivered[0].first, 1000u);
  for (size_t i = 1; i <= 3; ++i) EXPECT_GT(delivered[i].first - delivered[i - 1].first, 30u) << i;
  EXPECT_EQ(delivered[4].second, 3);
  EXPECT_EQ(delivered[4].first - delivered[3].first, 1u);
  EXPECT_EQ(delivered[5].first - delivered[4].first, 1u);
}

TEST_F(ScriptTest, TheStoredReplayPaceIsTheStartingIntervalAndEachLineIsCounted) {
  // The automatic trace's pace of 30 ticks in the defaults file.
  const std::string path = dir_ + "sysdef.rsc";
  createresfile(path.c_str());
  const int16_t file = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  refnums.defaultRefNum = file;
  SaveAutoTracePace(30);
  static std::vector<std::string> shown;
  shown.clear();
  ScriptShellHooks h = GetScriptShellHooks();
  h.showScriptLine = [](const char* text) { shown.push_back(text); };
  SetScriptShellHooks(h);

  Start("KEY_DOWN\t1\t0\nKEY_DOWN\t2\t0\nKEY_DOWN\t3\t0\n");
  std::vector<uint32_t> at;
  for (int tick = 0; tick < 200 && IsScriptRunning(); ++tick, ++gNow) {
    EventRecord e{};
    bool exitFlag = false;
    while (GetScriptEvent(&e, &exitFlag)) at.push_back(gNow);
  }
  refnums.defaultRefNum = -1;
  CloseResFile(file);
  ASSERT_EQ(at.size(), 3u);
  // The start's burst, then the stored pace between every two lines.
  EXPECT_GT(at[1] - at[0], 30u);
  EXPECT_GT(at[2] - at[1], 30u);
  EXPECT_EQ(shown, (std::vector<std::string>{"Script Line #1", "Script Line #2", "Script Line #3"}));
  EXPECT_EQ(ScriptLineCount(), 3);
}

TEST_F(ScriptTest, TheTextsComeFromTheLanguageFileWhenTheirConversionsMatch) {
  EXPECT_EQ(ScriptText(kTextScriptLine, "Script Line #%d"), "Script Line #%d");  // no language file
  const std::string path = dir_ + "lang.rsc";
  createresfile(path.c_str());
  const int16_t file = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  // 'STR#' 540: a count, then counted strings.
  std::vector<uint8_t> list = {3, 0};
  for (const std::string& t : {std::string("Skriptzeile %d"), std::string("Skript %s"), std::string("%s (%d)")}) {
    list.push_back(uint8_t(t.size()));
    list.insert(list.end(), t.begin(), t.end());
  }
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(list.data(), &h, Size(list.size())), noErr);
  addresource(h, FourCC("STR#"), 540, "");
  refnums.lumStrRefNum = file;
  EXPECT_EQ(ScriptText(kTextScriptLine, "Script Line #%d"), "Skriptzeile %d");
  // A stored text whose conversions differ from the program's is not used as a format.
  EXPECT_EQ(ScriptText(kTextOpenScript, "Open script file"), "Open script file");
  EXPECT_EQ(ScriptText(kTextScriptFiles, "%s (%s)"), "%s (%s)");
  EXPECT_EQ(ScriptText(kTextStopping, " - Stopping Script"), " - Stopping Script");  // not in the list
  refnums.lumStrRefNum = -1;
  CloseResFile(file);
}

TEST_F(ScriptTest, ADoubleClickAndTheEventAfterItPassUnpaced) {
  Start("DELAY_TIME\t30\n"
        "MOUSE_DOWN\t9\t1\t1\t0\t0\n"
        "MOUSE_UP\t9\t1\t1\t0\t0\n"
        "MOUSE_DOWN\t9\t1\t1\t0\t1\n"
        "MOUSE_UP\t9\t1\t1\t0\t0\n"
        "KEY_DOWN\t9\t0\n"
        "KEY_DOWN\t10\t0\n");
  std::vector<uint32_t> at;
  for (int tick = 0; tick < 300 && IsScriptRunning(); ++tick, ++gNow) {
    EventRecord e{};
    bool exitFlag = false;
    while (GetScriptEvent(&e, &exitFlag)) at.push_back(gNow);
  }
  ASSERT_EQ(at.size(), 7u);
  // The delay line is the start's burst and the first mouse-down waits its interval; the up,
  // the double click's down and up and the key after them come in the same tick, with no
  // pacing; the last key waits a full interval again.
  EXPECT_GT(at[1] - at[0], 30u);
  EXPECT_EQ(at[2], at[1]);
  EXPECT_EQ(at[3], at[1]);
  EXPECT_EQ(at[4], at[1]);
  EXPECT_EQ(at[5], at[1]);
  EXPECT_GT(at[6] - at[5], 30u);
}

TEST_F(ScriptTest, ThePausedScriptDeliversNothing) {
  Start("KEY_DOWN\t1\t0\n");
  SetScriptPaused(1);
  EventRecord e{};
  bool exitFlag = false;
  EXPECT_FALSE(GetScriptEvent(&e, &exitFlag));
  SetScriptPaused(0);
  EXPECT_TRUE(GetScriptEvent(&e, &exitFlag));
}

TEST_F(ScriptTest, AScriptFromTheCommandLineEndsTheLoopAtItsEndAndOneFromTheMenuStops) {
  std::ofstream(dir_ + "Scripts/s.txt") << "KEY_DOWN\t1\t0\n";
  const char* const args[] = {"korvanex", "-s", "Scripts/s.txt", "-l", "echo.txt", "-p", "/tmp/save here",
                              "-cmp", "/opt/compare"};
  gAutoTrace = false;  // "-s" forces it
  OSKSetCommandLineArgs(9, args);
  ReadScriptOptions();
  OSKSetCommandLineArgs(0, nullptr);
  ASSERT_TRUE(IsScriptRunning());
  EXPECT_TRUE(gAutoTrace);
  EXPECT_TRUE(ScriptQuitsAtEnd());
  EXPECT_STREQ(qv_GetSavedFilePath(), "/tmp/save here");
  EXPECT_EQ(ScriptCompareFolder(), "/opt/compare");
  bool exitSeen = false;
  EXPECT_EQ(PlayAll(10, &exitSeen).size(), 2u);  // the key, then the end asks to quit
  EXPECT_TRUE(exitSeen);
  // Every played line was echoed; the end of the script is read after the key line's fields, at
  // its line end, which echoes as an empty line.
  EXPECT_EQ(ReadText(dir_ + "echo.txt"), "KEY_DOWN\t1\t0\n\n");

  ResetScriptPlayer();
  SetScriptFilePath("Scripts/s.txt");
  StartScript();
  exitSeen = false;
  EXPECT_EQ(PlayAll(10, &exitSeen).size(), 1u);
  EXPECT_FALSE(exitSeen);
  EXPECT_FALSE(IsScriptRunning());
}

TEST_F(ScriptTest, WithoutTheAutomaticTraceNothingStarts) {
  gAutoTrace = false;
  std::ofstream(dir_ + "Scripts/s.txt") << "KEY_DOWN\t1\t0\n";
  SetScriptFilePath("Scripts/s.txt");
  StartScript();
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_FALSE(IsScript());
  OSKSetCommandLineArgs(1, std::vector<const char*>{"korvanex"}.data());
  ReadScriptOptions();
  EXPECT_FALSE(IsScriptRunning());
}

TEST_F(ScriptTest, TheRunningFlagIsTheOneAlertsRead) {
  Start("KEY_DOWN\t1\t0\n");
  EXPECT_TRUE(IsScript());
  StopScript();
  EXPECT_FALSE(IsScript());
  EXPECT_TRUE(GetScriptStopInfo().stopped);
}

TEST_F(ScriptTest, TrackingAnswersPlayOnlyTheLineTheyAskFor) {
  Start("POP_UP_MENU\t13\t4\t2\nSIZE_WINDOW\t9\t77\nKEY_DOWN\t1\t0\n");
  int32_t size = 0;
  EXPECT_FALSE(ScriptWindowSize(&size));  // the next line is a pop-up answer
  int16_t entry = 0;
  EXPECT_FALSE(ScriptPopUpChoice(5, &entry));  // another item: played, not taken
  EXPECT_TRUE(ScriptWindowSize(&size));
  EXPECT_EQ(size, 77);
  std::string word;
  ASSERT_TRUE(PeekScriptWord(&word));
  EXPECT_EQ(word, "KEY_DOWN");
}

TEST_F(ScriptTest, TheSharedMachineFolderLosesItsMachineFilesOnly) {
  // The user folder of this test only: the shared folder lies in it.
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
  SetProgramFolder(dir_.c_str());
  char own[1024], shared[1024];
  ASSERT_EQ(qv_GetFolderPath(2, own, sizeof own), 0);
  ASSERT_EQ(qv_GetFolderPath(10, shared, sizeof shared), 0);
  ASSERT_STRNE(own, shared);
  ASSERT_EQ(std::string(shared).rfind(dir_, 0), 0u) << shared;
  fs::create_directories(own);
  fs::create_directories(shared);
  for (const char* f : {"a.mtk", "B.MTK", "notes.txt", "c.mtk.bak"}) std::ofstream(std::string(shared) + f) << "x";
  std::ofstream(std::string(own) + "mill.mtk") << "x";
  ClearSharedMachineDefinitions(false);
  EXPECT_FALSE(fs::exists(std::string(shared) + "a.mtk"));
  EXPECT_FALSE(fs::exists(std::string(shared) + "B.MTK"));
  EXPECT_TRUE(fs::exists(std::string(shared) + "notes.txt"));
  EXPECT_TRUE(fs::exists(std::string(shared) + "c.mtk.bak"));
  EXPECT_TRUE(fs::exists(std::string(own) + "mill.mtk"));
  if (saved) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  SetProgramFolder(dir_.c_str());
}

TEST_F(ScriptTest, TheSaveFilePathSlotKeepsWhatFits) {
  ASSERT_EQ(qv_SaveFilePath("/parts/a"), 0);
  EXPECT_EQ(qv_SaveFilePath(std::string(260, 'x').c_str()), -1);
  EXPECT_STREQ(qv_GetSavedFilePath(), "/parts/a");
  EXPECT_EQ(qv_SaveFilePath(std::string(259, 'y').c_str()), 0);
  EXPECT_EQ(std::string(qv_GetSavedFilePath()), std::string(259, 'y'));
  EXPECT_EQ(qv_SaveFilePath(nullptr), -1);
}

}  // namespace
}  // namespace scripttest
