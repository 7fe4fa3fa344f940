// The journal recorder: what is written for each event and file operation, and what is not.
#include "app/journal.h"

#include "app/menu_commands.h"
#include "app/toolbox_setup.h"
#include "app_test_support.h"
#include "platform/toolbox_util.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

// Runs each test against a real journal file in a scratch program folder. The recorder keeps its
// trace mode, path and recording state between calls, so SetUp sets the mode and path before a
// test body starts it, and the tests then compare the whole file line by line.
class JournalTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // StartJournal refuses to start in auto trace mode 0, so every test begins in mode 1.
    SetAutoTraceModeForTest(1);
    // The path is relative to the program folder; JournalLines reads the same file through
    // program_.
    SetJournalPath("Scripts/j.txt");
    fs::create_directories(program_ + "Scripts");
  }

  std::vector<std::string> JournalLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(program_ + "Scripts/j.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::string ReadFileText(const std::string& path) {
    // A missing file reads as an empty string, so JournalLines can't tell it from an empty
    // journal; tests that care check fs::exists as well.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The File menu's table: item k runs command k + 2 (New 3, Open 4, ...), item 13 Quit (15).
  void LoadFileMenuTable() {
    // Resource id 2 is the menu number that callers pack into the high half of a menu choice.
    MakeResFile(root_ + "lang.rsc",
                {{FourCC("MEFU"), 2, TableBytes({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0})}});
    refnums.lumStrRefNum = openresfile((root_ + "lang.rsc").c_str(), fsRdPerm);
    // A failed ASSERT leaves only this helper, before any tables are loaded; the calling test
    // carries on.
    ASSERT_GT(refnums.lumStrRefNum, 0);
    LoadMenuCommandTables();
  }
};

// Takes v before h, as Point does, while the journal writes h first: Click(t + 5, 101, 102)
// becomes "102\t101".
EventRecord Click(uint32_t when, int16_t v, int16_t h, EventModifiers modifiers = 0) {
  EventRecord e{};
  e.what = mouseDown;
  e.when = when;
  e.where = Point{v, h};
  e.modifiers = modifiers;
  return e;
}

EventRecord Key(EventKind what, intptr_t message, EventModifiers modifiers = 0) {
  EventRecord e{};
  e.what = what;
  e.message = message;
  e.modifiers = modifiers;
  return e;
}

TEST_F(JournalTest, SecondClickOfADoubleClickIsMarkedAndComparedWithTheFirst) {
  ASSERT_EQ(StartJournal(true), 0);
  const uint32_t t = 1000;
  const uint32_t dbl = GetDblTime();
  struct Case {
    EventRecord click;
    bool written;
  };
  // Order matters, as each click is judged against an earlier one. The third, at 98,98, is 2
  // pixels from the first click but 3 and 4 from the second, so its mark of 1 shows which one it
  // is measured from.
  const Case cases[] = {
      {Click(t, 100, 100), true},
      {Click(t + 5, 101, 102), true},                // double: within time and 2 pixels
      {Click(t + 8, 98, 98), true},                  // compared with the first click again
      {Click(t + dbl + 1, 100, 100), true},          // too late: a new first click
      {Click(t + dbl + 2, 103, 100), true},          // too far
      {Click(t + dbl + 3, 5, 100), false},           // in the menu bar
  };
  for (const Case& c : cases) EXPECT_EQ(RecordJournalEvent(&c.click), c.written);
  // Time and place would make this an ordinary click; the message alone keeps it out of the
  // journal.
  EventRecord replayed = Click(t + dbl + 4, 100, 100);
  replayed.message = kReplayedClickMessage;
  EXPECT_FALSE(RecordJournalEvent(&replayed));
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "MOUSE_DOWN\t374\t100\t100\t0\t0",
                                "MOUSE_DOWN\t374\t102\t101\t0\t1",
                                "MOUSE_DOWN\t374\t98\t98\t0\t1",
                                "MOUSE_DOWN\t374\t100\t100\t0\t0",
                                "MOUSE_DOWN\t374\t100\t103\t0\t0",
                            }));
}

TEST_F(JournalTest, FileCommandKeysAreNotJournaledAsKeys) {
  ASSERT_EQ(StartJournal(true), 0);
  // The full message is written, not just the character: 0x0173 gives 371. Command-N and Command-O
  // are skipped in either case of letter, Command-W is kept as a key with modifier 256, and the
  // update event leaves no line.
  const EventRecord events[] = {
      Key(keyDown, 0x0173, cmdKey),  // Command-S: the save writes its own line
      Key(keyDown, 'N', cmdKey),     Key(keyDown, 'o', cmdKey),
      Key(keyDown, 0x0173),          // a plain "s" is a key
      Key(keyDown, 'w', cmdKey),     Key(autoKey, 'x'),
      Key(keyUp, 'x', shiftKey),     Key(updateEvt, 0),
  };
  for (const EventRecord& e : events) RecordJournalEvent(&e);
  RecordSaveFile(true);
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "KEY_DOWN\t371\t0",
                                "KEY_DOWN\t119\t256",
                                "AUTO_KEY\t120\t0",
                                "KEY_UP\t120\t512",
                                "SAVE_FILE 1",
                            }));
}

TEST_F(JournalTest, NothingIsRecordedOutsideTheTraceModeOrWhileStopped) {
  SetAutoTraceModeForTest(0);
  // A refused start must not create the file either, which the exists check below confirms.
  EXPECT_EQ(StartJournal(true), -1);
  EXPECT_FALSE(IsJournalRecording());
  const EventRecord key = Key(keyDown, 'a');
  EXPECT_FALSE(RecordJournalEvent(&key));
  RecordCloseFile();
  EXPECT_FALSE(fs::exists(program_ + "Scripts/j.txt"));

  SetAutoTraceModeForTest(1);
  ASSERT_EQ(StartJournal(true), 0);
  // The refused second start leaves the running journal alone: of the three RecordCloseFile calls
  // in this test, only the next one, between start and stop, gives a line.
  EXPECT_EQ(StartJournal(true), -1);  // already recording
  RecordCloseFile();
  StopJournal();
  RecordCloseFile();
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{"CLOSE_FILE"}));
}

TEST_F(JournalTest, MenuChoicesSkipTheJournalMenuAndFileCommandsWithTheirOwnLines) {
  LoadFileMenuTable();
  ASSERT_EQ(StartJournal(true), 0);
  // The choice holds the menu in its high 16 bits and the item in the low ones, so item 4 is
  // 131072 + 4 = 131076. Items 4, 8, 11, 12 and 13 are written, which run commands 6, 10, 13, 14
  // and 15.
  for (int16_t item = 1; item <= 13; ++item) RecordMenuSelect((2 << 16) | item, false);
  // Menu 500 is the journal's own menu, so this choice leaves no line.
  RecordMenuSelect((500 << 16) | 3, false);
  RecordMenuSelect((4 << 16) | 2, true);
  // Commands 6 (close window), 10 (material database) and 15 (quit) have no line of their own.
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "MENU_SELECT\t131076\t0",
                                "MENU_SELECT\t131080\t0",
                                "MENU_SELECT\t131083\t0",
                                "MENU_SELECT\t131084\t0",
                                "MENU_SELECT\t131085\t0",
                                "MENU_SELECT\t262146\t1",
                            }));
}

TEST_F(JournalTest, FileRecordsQuoteTheirPathsRelativeToTheProgramFolder) {
  ASSERT_EQ(StartJournal(true), 0);
  Str255 name;
  c2pstrcpy(name, "bracket.ekvx");  // in the current folder, the program folder here
  RecordOpenFile(name, 0);
  RecordSaveCopy(name, 0, 6);
  RecordImportFile(name, 0, 3);
  // The program folder lies two levels below root_, hence the "../../" in the expected line.
  RecordPostProgram((root_ + "nc/out.nc").c_str());
  RecordSizeWindow(640, 480);
  EXPECT_EQ(JournalLines(), (std::vector<std::string>{
                                "OPEN_FILE \"./bracket.ekvx\"",
                                "SAVE_COPY \"./bracket.ekvx\" 6",
                                "IMPORT_FILE \"./bracket.ekvx\" 3",
                                "POST_PROGRAM \"../../nc/out.nc\"",
                                "SIZE_WINDOW\t640\t480",
                            }));
}

TEST_F(JournalTest, ContinuingAfterAPlayedScriptWritesIntoTheScript) {
  SetTraceMode(1);
  // Without truncate, and with trace mode 1, the start takes over the script's path and sets the
  // trace mode back to 0.
  ASSERT_EQ(StartJournal(false), 0);
  EXPECT_STREQ(GetJournalRelativePath(), GetScriptPath());
  EXPECT_EQ(GetTraceMode(), 0);
  // Needed before the second start, which would return -1 while still recording.
  StopJournal();

  // With truncate the file starts empty and the path stays.
  SetJournalPath("Scripts/j.txt");
  // The temporary stream closes at the end of this statement, so "old" is on disk before the
  // journal opens the file.
  std::ofstream(program_ + "Scripts/j.txt") << "old\n";
  // The first start cleared the mode; setting it again leaves the truncate argument as what keeps
  // the path.
  SetTraceMode(1);
  ASSERT_EQ(StartJournal(true), 0);
  EXPECT_STREQ(GetJournalRelativePath(), "Scripts/j.txt");
  EXPECT_TRUE(JournalLines().empty());
}

TEST_F(JournalTest, CommandLineJournalReplacesThePath) {
  OSKSetCommandLine("-j Scripts/cmd.txt");
  // Starts recording by itself, with the path after -j in place of the one from SetUp.
  StartJournalFromCommandLine();
  EXPECT_TRUE(IsJournalRecording());
  EXPECT_STREQ(GetJournalRelativePath(), "Scripts/cmd.txt");
  EXPECT_EQ(GetJournalPath(), program_ + "Scripts/cmd.txt");
  EXPECT_TRUE(fs::exists(program_ + "Scripts/cmd.txt"));
}

}  // namespace
}  // namespace apptest
