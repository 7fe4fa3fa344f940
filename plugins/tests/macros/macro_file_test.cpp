// Profile macro files: a named section read into line records, the parameters split into their
// slots, the text functions the reader uses, and the file chooser, over small files the tests
// write.
#include "plugins/macros/macro_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "services/log.h"

namespace {

// Runs the macro reader on files written to a fresh temporary folder and checks what it leaves
// behind. ReadProfileMacro answers only a status; the records land in one table shared by the
// whole process, so the tests fetch them afterwards through Table, MacroLineText and the two
// counts. Slots then reduces a record to the parameters that were really set, named by this list,
// whose order must match the slot indexes. The fixture installs a log sink before each test and
// empties the table after it, so nothing carries over to the next.
const char* const kSlotNames[kMacroSlotCount] = {"EPTH", "EPTV", "ANGLE", "RAD", "LEN",
                                                 "CPTH", "CPTV", "LPTH", "LPTV"};

// Copies the records out, because the next read replaces the shared table; a test can then hold
// the results of two reads side by side.
std::vector<MacroLine> Table() {
  std::vector<MacroLine> out(static_cast<size_t>(MacroLineCount()));
  if (!out.empty()) std::memcpy(out.data(), *MacroLineTable(), out.size() * sizeof(MacroLine));
  return out;
}

// A global, since the log sink is a plain function and can't reach the fixture's members.
std::vector<std::string> gLog;
void Capture(bool, const std::string& line) { gLog.push_back(line); }

class MacroFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-macros-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // mkdtemp replaces the X's inside tmpl, so the folder name is only right after that call. The
    // closing slash lets Write simply append a file name.
    dir_ = tmpl + "/";
    gLog.clear();
    ClearFileDialogLog();
    KvSetLogSink(Capture);
  }
  void TearDown() override {
    // The sink goes back to null so that later log lines don't reach Capture.
    KvSetLogSink(nullptr);
    ClearMacroTable();
    ClearFileDialogLog();
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
    return dir_ + name;
  }
  // The slots of a record that differ from their starting value.
  static std::map<std::string, std::string> Slots(const MacroLine& line) {
    std::map<std::string, std::string> set;
    for (int i = 0; i < kMacroSlotCount; ++i) {
      // A slot is text of at most 15 characters, so byte 15 must still be the terminator even
      // after a long value was cut.
      EXPECT_EQ(line.slots[i][15], '\0');
      // An unset slot holds three characters, a blank between two quotes, and not an empty string.
      if (std::string(line.slots[i]) != "\" \"") set[kSlotNames[i]] = line.slots[i];
    }
    return set;
  }
  std::string dir_;
};

// Mixes upper and lower case, tabs and indents on purpose: the reader gives back upper case
// without the indent. The text before the first NAME line belongs to no section, and sections are
// counted from 1.
const char* const kThreeSections =
    "a comment before the first section\n"
    "NAME part1\n"
    "  line epth(9)\n"
    "name part2\n"
    "\t  Line epth(1.5) eptv(2)\n"
    "  help draws a step\n"
    "ab\n"
    "   \t\n"
    "\n"
    "name part3\n"
    "  circlecw cpth(3) cptv(4) rad(5) epth(6) eptv(7)\n"
    "  circleccw lpth(1)  lptv(2)\n"
    "  { sub\n"
    "  close\n"
    "  fillet rad(0.25)\n"
    "  chamfer len(1.2) angle(45)\n"
    "  line x(1) epth(2)\n"
    "  line epth((1+2)*3) eptv(4)\n"
    "  x( 1) garbage\n"
    "  foo bar\n";

// Section 2 has six lines under its NAME line's start and end marks, but only NAME, LINE and HELP
// become records. It also shows that reading stops at the next NAME line, as nothing of part3
// appears.
TEST_F(MacroFileTest, TheSecondSectionOfThree) {
  ASSERT_EQ(ReadProfileMacro(Write("m.txt", kThreeSections).c_str(), 2), 0);
  const std::vector<MacroLine> t = Table();
  ASSERT_EQ(t.size(), 3u);  // the two-character and the blank lines are dropped
  EXPECT_EQ(t[0].type, kMacroName);
  EXPECT_STREQ(t[0].text, "PART2");
  EXPECT_EQ(t[1].type, kMacroLine);
  // The field holds the text's first 15 characters; the whole text is kept for the splitting.
  EXPECT_STREQ(t[1].text, "EPTH(1.5) EPTV(");
  EXPECT_EQ(MacroLineText(1), "EPTH(1.5) EPTV(2)");
  EXPECT_EQ(Slots(t[1]), (std::map<std::string, std::string>{{"EPTH", "1.5"}, {"EPTV", "2"}}));
  EXPECT_EQ(t[2].type, kMacroHelp);
  EXPECT_STREQ(t[2].text, "DRAWS A STEP");
  EXPECT_TRUE(Slots(t[2]).empty());
  EXPECT_EQ(MacroExecutableCount(), 1);  // the HELP line is no drawing line
  EXPECT_TRUE(gLog.empty());
}

// Record 0 is the NAME line itself, so drawing lines start at index 1. A type the reader doesn't
// know keeps just its first word as text: "x( 1) garbage" gives "X(", cut at the blank inside the
// parentheses.
TEST_F(MacroFileTest, LineTypesTextsAndSlots) {
  ASSERT_EQ(ReadProfileMacro(Write("m.txt", kThreeSections).c_str(), 3), 0);
  struct Row {
    int16_t type;
    const char* text;
    std::map<std::string, std::string> slots;
  };
  const std::vector<Row> expected = {
      {kMacroName, "PART3", {}},
      {kMacroCircleCW, "CPTH(3) CPTV(4)", {{"CPTH", "3"}, {"CPTV", "4"}, {"RAD", "5"}, {"EPTH", "6"}, {"EPTV", "7"}}},
      {kMacroCircleCCW, "LPTH(1)  LPTV(2", {{"LPTH", "1"}, {"LPTV", "2"}}},
      {kMacroBrace, "SUB", {}},
      {kMacroClose, "", {}},
      {kMacroFillet, "RAD(0.25)", {{"RAD", "0.25"}}},
      {kMacroChamfer, "LEN(1.2) ANGLE(", {{"LEN", "1.2"}, {"ANGLE", "45"}}},
      // A piece without a known name ends the line's splitting.
      {kMacroLine, "X(1) EPTH(2)", {}},
      // A nested piece: its value runs to the first ")".
      {kMacroLine, "EPTH((1+2)*3) E", {{"EPTH", "(1+2"}, {"EPTV", "4"}}},
      {kMacroOther, "X(", {}},
      {kMacroOther, "FOO", {}},
  };
  const std::vector<MacroLine> t = Table();
  ASSERT_EQ(t.size(), expected.size());
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].type, expected[i].type) << i;
    EXPECT_STREQ(t[i].text, expected[i].text) << i;
    EXPECT_EQ(Slots(t[i]), expected[i].slots) << i;
  }
  // Two circles, a fillet, a chamfer and two LINE records make 6; NAME, the brace, CLOSE and the
  // two unknown lines don't count.
  EXPECT_EQ(MacroExecutableCount(), 6);
}

// A section that isn't there is no error: the status is 0 and the table is empty. A file that
// can't be read, here a missing one and a folder, answers -3 and empties the table too.
TEST_F(MacroFileTest, SectionsThatAreNotThereAndFilesThatCannotBeRead) {
  const std::string path = Write("m.txt", kThreeSections);
  for (int32_t section : {4, 0, -1}) {
    // Section 1 is loaded again in each round, so that the zero counts below prove the table was
    // emptied and not just never filled.
    ASSERT_EQ(ReadProfileMacro(path.c_str(), 1), 0);
    ASSERT_EQ(MacroLineCount(), 2);
    EXPECT_EQ(ReadProfileMacro(path.c_str(), section), 0) << section;
    EXPECT_EQ(MacroLineCount(), 0) << section;
    EXPECT_EQ(MacroExecutableCount(), 0) << section;
  }
  for (const std::string& bad : {dir_ + "none.txt", dir_}) {
    ASSERT_EQ(ReadProfileMacro(path.c_str(), 1), 0);
    ASSERT_EQ(MacroExecutableCount(), 1);
    EXPECT_EQ(ReadProfileMacro(bad.c_str(), 1), -3) << bad;
    EXPECT_EQ(MacroLineCount(), 0);
    EXPECT_EQ(MacroExecutableCount(), 0);
    EXPECT_EQ(MacroLineText(0), "");
  }
  EXPECT_EQ(ReadProfileMacro(nullptr, 1), -3);
}

TEST_F(MacroFileTest, CrLfLinesReadAsLf) {
  std::string crlf;
  for (const char* p = kThreeSections; *p; ++p) {
    if (*p == '\n') crlf += '\r';
    crlf += *p;
  }
  ASSERT_EQ(ReadProfileMacro(Write("lf.txt", kThreeSections).c_str(), 3), 0);
  const std::vector<MacroLine> lf = Table();
  ASSERT_EQ(ReadProfileMacro(Write("crlf.txt", crlf).c_str(), 3), 0);
  const std::vector<MacroLine> t = Table();
  ASSERT_EQ(t.size(), lf.size());
  // Compares whole records byte for byte, so whatever lies behind each text's terminator has to be
  // the same in both reads as well.
  EXPECT_EQ(std::memcmp(t.data(), lf.data(), t.size() * sizeof(MacroLine)), 0);
}

// The first LINE is 219 characters and fits one piece; the second is longer than 254 and is split,
// which makes four records from three lines.
TEST_F(MacroFileTest, LongValuesAreCutAndLinesComeInPiecesOf254) {
  const std::string v200(200, '7');
  const std::string v300(300, '8');
  const std::string text = "name long\n"
                           "line epth(" + v200 + ") eptv(2)\n"
                           "line eptv(1) epth(" + v300 + ")\n";
  ASSERT_EQ(ReadProfileMacro(Write("long.txt", text).c_str(), 1), 0);
  const std::vector<MacroLine> t = Table();
  ASSERT_EQ(t.size(), 4u);
  // A value longer than a slot: its first 15 characters, and a line in the log.
  EXPECT_EQ(Slots(t[1]), (std::map<std::string, std::string>{{"EPTH", v200.substr(0, 15)}, {"EPTV", "2"}}));
  // Just the 200-character value is logged. The 300-character one never finds its closing
  // parenthesis within its piece, so it is not stored and not cut.
  ASSERT_EQ(gLog.size(), 1u);
  EXPECT_NE(gLog[0].find("cut to 15"), std::string::npos) << gLog[0];
  // A 300-character value does not fit a 254-character piece: the first piece has no closing
  // parenthesis for it, and the rest of the line comes as a line of its own.
  EXPECT_EQ(Slots(t[2]), (std::map<std::string, std::string>{{"EPTV", "1"}}));
  // "line eptv(1) epth(" takes 18 characters, which leaves 254 - 18 = 236 eights in the first
  // piece; the other 64 and the parenthesis form the next record.
  const std::string first = "EPTV(1) EPTH(" + v300.substr(0, 254 - 18);
  EXPECT_EQ(MacroLineText(2), first);
  EXPECT_EQ(t[3].type, kMacroOther);
  EXPECT_EQ(MacroLineText(3), v300.substr(254 - 18) + ")");
  EXPECT_STREQ(t[3].text, v300.substr(0, 15).c_str());
  EXPECT_EQ(MacroExecutableCount(), 2);
}

TEST_F(MacroFileTest, TextFunctions) {
  struct Piece {
    const char* text;
    bool found;
    const char* piece;
    const char* rest;
  } pieces[] = {
      {"EPTH(1.5) EPTV(2)", true, "EPTH(1.5)", "EPTV(2)"},
      {"A(B(C))   REST ", true, "A(B(C))", "REST"},
      {"EPTH(1", false, "", "EPTH(1"},
      {"NO PIECE", false, "", "NO PIECE"},
      {"", false, "", ""},
  };
  // On success the piece is taken off the front of text and the rest is trimmed at both ends; on
  // failure text stays as it was. Parentheses are matched in pairs here, so "A(B(C))" comes off
  // whole.
  for (const Piece& p : pieces) {
    char text[256], piece[256] = "";
    std::strcpy(text, p.text);
    EXPECT_EQ(TakeMacroPiece(text, piece), p.found) << p.text;
    if (p.found) EXPECT_STREQ(piece, p.piece) << p.text;
    EXPECT_STREQ(text, p.rest) << p.text;
  }
  // The codes run from 200 in slot order, so RAD, code 203, is slot 3. A name counts wherever it
  // occurs in the piece, which is why "RADIUS(2)" answers 203. Lower case answers 0: the text has
  // to be in upper case already.
  struct Code {
    const char* piece;
    int16_t code;
  } codes[] = {{"EPTH(1)", 200}, {"EPTV(1)", 201}, {"ANGLE(1)", 202}, {"RAD(1)", 203}, {"LEN(1)", 204},
               {"CPTH(1)", 205}, {"CPTV(1)", 206}, {"LPTH(1)", 207}, {"LPTV(1)", 208},
               {"EPTH(LEN)", 204},  // the later name of the list wins
               {"RADIUS(2)", 203}, {"X(1)", 0}, {"epth(1)", 0}};
  for (const Code& c : codes) EXPECT_EQ(MacroParameterCode(c.piece), c.code) << c.piece;
  char value[256];
  MacroPieceValue("EPTH( 1.5 )", value);
  // Blanks inside the parentheses are part of the value.
  EXPECT_STREQ(value, " 1.5 ");
  struct Classify {
    const char* line;
    int16_t type;
    const char* text;
  } lines[] = {
      {"NAME PART", kMacroName, "PART"},      {"HELP", kMacroHelp, ""},
      {"LINE EPTH(1)", kMacroLine, "EPTH(1)"}, {"CIRCLECW RAD(1)", kMacroCircleCW, "RAD(1)"},
      {"CIRCLECCW RAD(1)", kMacroCircleCCW, "RAD(1)"},
      {"CHAMFER LEN(1)", kMacroChamfer, "LEN(1)"}, {"FILLET RAD(1)", kMacroFillet, "RAD(1)"},
      {"{ X", kMacroBrace, "X"},              {"CLOSE Y", kMacroClose, "Y"},
      {"{CLOSE Z", kMacroClose, " Z"},         // the later rule wins; its text after 6 characters
      {"NAMED X", kMacroOther, "NAMED"},       {"LINES X", kMacroOther, "LINES"},
  };
  // ClassifyMacroLine wants the line and its first word separately. The word is the line cut at
  // its first blank, or the whole line if it has none, as with "HELP".
  for (const Classify& c : lines) {
    char rest[256], word[256], text[256];
    std::strcpy(rest, c.line);
    char* space = std::strchr(rest, ' ');
    std::strcpy(word, c.line);
    if (space) word[space - rest] = '\0';
    int16_t type = -1;
    ClassifyMacroLine(c.line, word, &type, text);
    EXPECT_EQ(type, c.type) << c.line;
    EXPECT_STREQ(text, c.text) << c.line;
  }
  char line[256] = " \t LINE X \t\n";
  TrimMacroLine(line);
  EXPECT_STREQ(line, "LINE X");
}

TEST_F(MacroFileTest, ChooseMacroFileOffersTxtFilesInAnyCase) {
  const std::string upper = Write("PROFILE.TXT", "NAME A\n");
  const std::string lower = Write("b.txt", "NAME B\n");
  const std::string other = Write("c.dat", "NAME C\n");
  const std::string longer = Write("d.txtx", "NAME D\n");
  char path[kZmkPathMax] = "unchanged";
  for (const std::string& chosen : {upper, lower}) {
    QueueFileDialogAnswer(chosen.c_str());
    ASSERT_EQ(ChooseMacroFile(path), 0) << chosen;
    // The chosen path comes back resolved, so it is compared with the canonical form and not with
    // the text that was queued.
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical(chosen));
  }
  for (const std::string& refused : {other, longer}) {
    // The accepted choices above wrote into path, so it is reset to show that a refusal leaves it
    // alone. "d.txtx" makes sure the ending must match in full.
    std::strcpy(path, "unchanged");
    QueueFileDialogAnswer(refused.c_str());
    EXPECT_EQ(ChooseMacroFile(path), -1) << refused;
    EXPECT_STREQ(path, "unchanged");
  }
  QueueFileDialogAnswer(nullptr);  // the user cancels
  EXPECT_EQ(ChooseMacroFile(path), -1);
  EXPECT_EQ(ChooseMacroFile(path), -1);  // nothing queued: a cancel
  // Each call is logged, whether accepted, refused or cancelled: 2 + 2 + 2.
  EXPECT_EQ(FileDialogLog().size(), 6u);
  EXPECT_FALSE(FileDialogLog().back().save);
}

}  // namespace
