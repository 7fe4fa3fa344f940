// The "@CMD" commands: times and logs, the QA log commands, SYSTEM, renders, the folder batch, the
// copies for older versions, the refusals that stop a script.
#include "plugins/tests/script/script_fixture.h"

#include <regex>

namespace scripttest {
namespace {

class Commands : public ScriptTest {
 protected:
  bool Run(const std::string& text, bool* exitFlag = nullptr) {
    bool advance = true;
    return RunScriptCommand(text, &advance, exitFlag);
  }
  std::string Log() const { return ReadText(dir_ + "log.txt"); }
};

TEST_F(Commands, DiffTimeGivesTheTimeSinceTheReference) {
  ASSERT_TRUE(Run(" LOG \"log.txt\""));
  ASSERT_TRUE(Run(" REF_TIME"));
  gNow += 3723 * 60;
  ASSERT_TRUE(Run(" DIFF_TIME \"pocket done\""));
  EXPECT_EQ(Log(), "pocket done 01:02:03\n");
}

TEST_F(Commands, TimeLinesStartWithTheDateAndAHashBecomesTheTimeStamp) {
  ASSERT_TRUE(Run("LOG \"log.txt\""));
  ASSERT_TRUE(Run("TIMEX \"run #\""));  // a word that begins with TIME is the TIME command
  const std::string log = Log();
  // asctime's form, a blank, then the text with thirteen digits in place of the '#' (the year
  // since 1900 has three digits: 126 for 2026).
  std::smatch m;
  ASSERT_TRUE(std::regex_match(log, m, std::regex(
                                           "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} run (\\d{13})\\n")))
      << log;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  EXPECT_EQ(m[1].str().substr(0, 3), std::to_string(t.tm_year));
  EXPECT_EQ(ScriptTimeStamp().size(), 13u);
}

TEST_F(Commands, EchoLinesGoToTheLogAndTheErrorLine) {
  ASSERT_TRUE(Run("ECHO_LOG \"no log yet\""));
  ASSERT_TRUE(Run("LOG \"log.txt\""));
  ASSERT_TRUE(Run("ECHO_LOG \"to the log\""));
  ASSERT_TRUE(Run("ECHO_ERR \"to the QA log\""));
  EXPECT_EQ(Log(), "to the log\n");
  EXPECT_EQ(QaLog(), "Error: to the QA log\n");
  EXPECT_EQ(qv_Log_GetErrorCount(), 1);
}

TEST_F(Commands, TheQaLogCommandsWriteAHeaderAndTheStatistics) {
  fs::create_directories(dir_ + "out");
  qv_Log_WriteError("from before");
  ASSERT_TRUE(Run("ERR_LOG \"out/run.txt\""));  // a new, empty log, its statistics reset
  ASSERT_TRUE(Run("ERR_HEADER \"Part 7 at 100%\""));
  ASSERT_TRUE(Run("ECHO_ERR \"bad\""));
  gNow += 61 * 60;
  ASSERT_TRUE(Run("ERR_END"));
  const std::string rule(70, '-');
  EXPECT_EQ(ReadText(dir_ + "out/run.txt"), "\n" + rule + "\nPart 7 at 100%\n" + rule +
                                                "\nError: bad\n\n\n\nTotal Time: 00:01:01,   Total Seconds: 61\n"
                                                "Total Errors: 1\n");
}

TEST_F(Commands, SystemCountsEveryStatusButZeroInTheErrorLineAndGoesOn) {
  const struct {
    const char* command;
    const char* error;  // empty: nothing written
  } cases[] = {
      {"SYSTEM \"exit 0\"", ""},
      {"SYSTEM \"exit 1\"", "Error: exit 1 (exit status 1)\n"},
      {"SYSTEM \"exit 2\"", "Error: exit 2 (exit status 2)\n"},
      {"SYSTEM \"kill -9 $$\"", "Error: kill -9 $$ (exit status 137)\n"},
      // Single quotes become double quotes: the shell expands the first $$ and not the second.
      {"SYSTEM \"test '$$' != '$''$'\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    qv_Log_ClearFile();
    EXPECT_TRUE(Run(c.command));
    EXPECT_EQ(QaLog(), c.error);
  }
}

TEST_F(Commands, UnknownWordsAndTestCommandsWithoutTheirHarnessAreUndefined) {
  for (const char* text : {"FROBNICATE 1", "TP_TEST 3", "COMPARE_FILES", "RESDIFF"}) EXPECT_TRUE(Run(text)) << text;
  EXPECT_EQ(QaLog(), "--- Undefined command: FROBNICATE\n--- Undefined command: TP_TEST\n"
                     "--- Undefined command: COMPARE_FILES\n--- Undefined command: RESDIFF\n");
  static std::vector<double> seen;
  seen.clear();
  RegisterScriptTestCommand("TP_TEST", [](const std::vector<std::pair<std::string, double>>& pairs, const std::string&) {
    for (const auto& p : pairs) seen.push_back(p.second);
    return false;
  });
  EXPECT_FALSE(Run("TP_TEST 3 TOL 0.5"));
  EXPECT_EQ(seen, (std::vector<double>{3, 0.5}));
  RegisterScriptTestCommand("TP_TEST", nullptr);  // the harness goes with the test
}

TEST_F(Commands, ExitSetsTheExitFlagOnlyWhereOneIsGiven) {
  bool exitFlag = false;
  EXPECT_TRUE(Run("EXIT", &exitFlag));
  EXPECT_TRUE(exitFlag);
  EXPECT_TRUE(Run("EXIT", nullptr));
}

TEST_F(Commands, TolFactorAndOutDirAreKept) {
  EXPECT_TRUE(Run("TOL_FACTOR 3.5"));
  EXPECT_EQ(GetTestFactors().tolFactor, 3.5);
  EXPECT_TRUE(Run("OUT_DIR \"out/\""));
  EXPECT_EQ(GetTestFactors().outDir, dir_ + "out/");
}

TEST_F(Commands, RedoOfAnOperationThatIsNotThereChangesNothingAndStops) {
  for (const char* text : {"REDO_OP 0", "REDO_OP 16001", "REDO_OP 5", "REDO_OP 2.5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Run(text));
  }
  EXPECT_EQ(gCalls, std::vector<std::string>{});  // not even the machining palette was shown
  EXPECT_NE(QaLog().find("REDO_OP names operation 5, which does not exist"), std::string::npos) << QaLog();
}

TEST_F(Commands, RedoAllShowsTheMachiningPaletteAndFailsWhenATemporaryPathStaysOpen) {
  static bool pathOpen = false;
  static std::vector<bool> asyncSeen;
  pathOpen = false;
  asyncSeen.clear();
  ScriptShellHooks h = GetScriptShellHooks();
  h.redoAllOperations = [](bool async) {
    asyncSeen.push_back(async);
    return true;
  };
  h.tempPathOpen = [] { return pathOpen; };
  SetScriptShellHooks(h);
  EXPECT_TRUE(Run("REDO_ALL_OPS 1"));
  EXPECT_TRUE(gItemOn[4]);
  EXPECT_TRUE(Run("REDO_ALL_OPS 0"));
  pathOpen = true;
  const int32_t beeps = GetSysBeepCount();
  EXPECT_FALSE(Run("REDO_ALL_OPS 0.05"));
  pathOpen = false;
  EXPECT_GT(GetSysBeepCount(), beeps);
  EXPECT_EQ(asyncSeen, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(QaLog(), "--- Redo All Operations\n--- Redo All Operations\n--- Redo All Operations\n"
                     "Error: One of the operations left eTempPath open!\n");
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "toggle 4"), 1);
}

// A playback that ends when the test says so, as the cut-part playback's end would.
std::vector<std::pair<int32_t, double>> gCycles;
std::vector<std::string> gStatus;

TEST_F(Commands, RenderPlaysItsCyclesOneAfterTheOtherAndZeroCyclesNone) {
  gCycles.clear();
  gStatus.clear();
  ScriptShellHooks h = GetScriptShellHooks();
  h.runRenderCycle = [](int32_t mode, double speed) { gCycles.emplace_back(mode, speed); };
  SetScriptShellHooks(h);
  SetTestStatusHook([](const char* text) { gStatus.push_back(text); });
  Start("@CMD RENDER 0 MODE 0 CYCLES 3 SPEED 0.5\nKEY_DOWN\t1\t0\n");
  EventRecord e{};
  bool exitFlag = false;
  ASSERT_TRUE(ReadScriptEvent(&e, &exitFlag));
  EXPECT_TRUE(gItemOn[6]);
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    EXPECT_EQ(IsScriptPaused(), 1);
    EXPECT_FALSE(GetScriptEvent(&e, &exitFlag));  // the script waits for the playback
    SetScriptPaused(0);                            // the playback ended
  }
  EXPECT_EQ(IsScriptPaused(), 0);
  EXPECT_EQ(gCycles, (std::vector<std::pair<int32_t, double>>{{0, 0.5}, {0, 0.5}, {0, 0.5}}));
  EXPECT_EQ(gStatus, (std::vector<std::string>{"RENDER,    Cycle 1 / 3", "RENDER,    Cycle 2 / 3",
                                               "RENDER,    Cycle 3 / 3"}));
  ASSERT_TRUE(GetScriptEvent(&e, &exitFlag));
  EXPECT_EQ(e.what, keyDown);

  gCycles.clear();
  EXPECT_TRUE(Run("RENDER 0 MODE 1 CYCLES 0 SPEED 0"));
  EXPECT_TRUE(gCycles.empty());
  EXPECT_EQ(IsScriptPaused(), 0);
  // Without a speed one is drawn, at least 0.05, and kept for the cycles.
  EXPECT_TRUE(Run("RENDER 0 MODE 2 CYCLES 2 SPEED 0"));
  ASSERT_EQ(gCycles.size(), 1u);
  SetScriptPaused(0);
  ASSERT_EQ(gCycles.size(), 2u);
  EXPECT_GE(gCycles[0].second, 0.05);
  EXPECT_LE(gCycles[0].second, 1.0);
  EXPECT_EQ(gCycles[1].second, gCycles[0].second);
  SetTestStatusHook(nullptr);
}

TEST_F(Commands, CopiesForOlderVersionsNameTheirVersion) {
  EXPECT_TRUE(Run("SAVE_COPY 1"));  // the player passes the code; here the command itself
  EXPECT_TRUE(PlayScriptFileLine("SAVE_COPY", "", -1));
  EXPECT_TRUE(PlayScriptFileLine("SAVE_COPY", "", 14));
  EXPECT_TRUE(PlayScriptFileLine("SAVE_COPY", "", 3));
  EXPECT_EQ(QaLog(), "--- Undefined command: SAVE_COPY\n--- Save A Copy to: ALL versions\n"
                     "--- Save A Copy to: NOT DEFINED\n--- Save A Copy to: 10.7 version\n");
}

TEST_F(Commands, EndPartsWithoutABatchDoesNothing) {
  bool advance = true;
  EXPECT_TRUE(RunScriptCommand("END_PARTS", &advance, nullptr));
  EXPECT_TRUE(advance);
  EXPECT_EQ(QaLog(), "");
}

TEST_F(Commands, AMissingBatchFolderStopsTheScript) {
  Start("@CMD START_PARTS \"no/such/folder\"\nKEY_DOWN\t1\t0\n");
  EXPECT_TRUE(PlayAll().empty());
  EXPECT_FALSE(IsScriptRunning());
  // While a script runs the alert goes to the QA log.
  EXPECT_NE(QaLog().find("Cannot Find Folder " + dir_ + "no/such/folder - Stopping Script"), std::string::npos)
      << QaLog();
}

TEST_F(Commands, AFolderWithoutKnownFilesRunsTheBatchLinesOnce) {
  fs::create_directories(dir_ + "empty");
  std::ofstream(dir_ + "empty/readme.txt") << "x";
  Start("@CMD START_PARTS \"empty\"\nKEY_DOWN\t1\t0\n@CMD END_PARTS\nKEY_DOWN\t2\t0\n");
  const std::vector<EventRecord> e = PlayAll();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[1].message, 1);
  EXPECT_EQ(e[3].message, 2);
  EXPECT_EQ(QaLog(), "");
}

TEST_F(Commands, ACountedBatchRunsTheScriptThatManyTimesOverTheFolder) {
  fs::create_directories(dir_ + "machines");
  for (const char* f : {"a.mtk", "b.mtk", "c.MTK", "notes.txt"}) std::ofstream(dir_ + "machines/" + f) << "x";
  Start("@CMD START_PARTS \"machines\" COUNT 3\nKEY_DOWN\t7\t0\n@CMD END_PARTS\n");
  const std::vector<EventRecord> e = PlayAll(200);
  // Three passes over three files: nine keys.
  EXPECT_EQ(std::count_if(e.begin(), e.end(), [](const EventRecord& r) { return r.what == keyDown; }), 9);
  const std::string log = QaLog();
  size_t totals = 0;
  for (size_t at = log.find("    TOTAL PARTS PROCESSED: 3\n"); at != std::string::npos;
       at = log.find("    TOTAL PARTS PROCESSED: 3\n", at + 1))
    ++totals;
  EXPECT_EQ(totals, 3u) << log;
  // Every file is a header of its own, in name order, and the batch is over.
  EXPECT_NE(log.find("a.mtk\n"), std::string::npos);
  EXPECT_LT(log.find("b.mtk\n"), log.find("c.MTK\n"));
  EXPECT_EQ(GetTestFactors().batchRepeat, -1);
  EXPECT_EQ(GetTestFactors().batchStart, -1);
}

TEST_F(Commands, PackagesAndMachineFilesOfABatchOpenAsTheirKindAndTheirMachineGoesAtTheClose) {
  fs::create_directories(dir_ + "mixed");
  for (const char* f : {"a.eqvpkg", "b.mtk", "c.EQVPKG", "d.txt"}) std::ofstream(dir_ + "mixed/" + f) << "x";
  ScriptShellHooks h = GetScriptShellHooks();
  h.openFilePackage = [](const char* path) {
    gCalls.push_back(std::string("package ") + fs::path(path).filename().string());
    return fs::path(path).filename() == "c.EQVPKG" ? -1 : 0;  // the package plug-in refuses c
  };
  h.openMachineFile = [](const char* path) { gCalls.push_back(std::string("machine ") + path); };
  h.dropBatchMachine = [] { gCalls.push_back("drop machine"); };
  h.setMachineListBatch = [](bool on) { gCalls.push_back(on ? "batch on" : "batch off"); };
  SetScriptShellHooks(h);
  Start("@CMD START_PARTS \"mixed\"\nKEY_DOWN\t7\t0\n@CMD END_PARTS\n");
  PlayAll(50);
  std::vector<std::string> calls;
  for (const std::string& c : gCalls)
    if (c.rfind("menu", 0) != 0 && c.rfind("trace", 0) != 0) calls.push_back(c);
  // The last file leaves no part open, so no close follows it.
  EXPECT_EQ(calls, (std::vector<std::string>{"batch on", "package a.eqvpkg", "drop machine",
                                             "machine " + dir_ + "mixed/b.mtk", "drop machine", "package c.EQVPKG",
                                             "batch off"}));
  const std::string log = QaLog();
  EXPECT_NE(log.find("Error: START_PARTS: the file package \"" + dir_ + "mixed/c.EQVPKG\" did not open"), std::string::npos)
      << log;
  EXPECT_NE(log.find("    TOTAL PARTS PROCESSED: 3\n"), std::string::npos) << log;
}

TEST_F(Commands, QuotedTextsTakeTheirStampAndRefuseWhatDoesNotFit) {
  std::string out, why;
  ASSERT_TRUE(ExpandScriptText("ECHO_LOG \"a # b #\" more", &out, &why));
  EXPECT_EQ(out.substr(0, 6), "a # b ");
  EXPECT_EQ(out.size(), 6u + 13u);
  ASSERT_TRUE(ExpandScriptText("ECHO_LOG", &out, &why));
  EXPECT_EQ(out, "");
  ASSERT_TRUE(ExpandScriptText("X \"" + std::string(255, 'a') + "\"", &out, &why));
  EXPECT_FALSE(ExpandScriptText("X \"" + std::string(256, 'a') + "\"", &out, &why));
  EXPECT_EQ(why, "quoted text longer than 255 characters");
  EXPECT_EQ(TickClockText(3723 * 60 + 59), "01:02:03");
}

}  // namespace
}  // namespace scripttest
