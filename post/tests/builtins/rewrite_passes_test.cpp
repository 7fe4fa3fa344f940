#include "post/builtins/rewrite_passes.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "post/engine/format_output.h"
#include "post/tests/builtins/builtin_program.h"
#include "post/tests/post_error_of.h"
#include "post/tests/run/nc_check_support.h"
#include "services/folders.h"
#include "services/log.h"
#include "platform/tests/support/test_skip.h"

using namespace builtin_test;
namespace fs = std::filesystem;

namespace {

std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WorkingFolderPath() {
  char buf[1024] = {};
  qv_GetFolderPath(8, buf, sizeof buf);
  return buf;
}

// The file whose name ends so cannot be opened for reading; the rename can be made to fail.
std::string g_unreadable;
FILE* FailingOpen(const char* path) {
  const std::string p = path;
  if (!g_unreadable.empty() && p.size() >= g_unreadable.size() &&
      p.compare(p.size() - g_unreadable.size(), g_unreadable.size(), g_unreadable) == 0)
    return nullptr;
  return std::fopen(path, "rb");
}
int FailingRename(const char*, const char*) { return -1; }

std::vector<std::string> g_logged;
void CaptureLog(bool, const std::string& line) { g_logged.push_back(line); }

ino_t InodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class RewritePass : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    savedRun_ = PostRun();  // the run values the next test expects
    PostRun().endOfBlock = "\n";
    PostRun().startingSequenceNumber = 100;
    PostRun().sequenceIncrement = 10;
    PostRun().sequenceNumber = 100;
    PostRun().sequenceCeiling = kSequenceMaximum;  // some tests lower it
    PostRun().controlFilter = true;
    LineEnd().sequencePrefix = "N";
    def_->formInfo.sequenceLabel = "N";
    // The label format of N prints plain digits.
    def_->formats["N"].inch = Korvanex::PostEngine::CompileFormat("########0");
    g_unreadable.clear();
    g_logged.clear();
  }
  void TearDown() override {
    SetRewriteFileOps({});
    KvSetLogSink(nullptr);
    PostRun() = savedRun_;
    BuiltinProgram::TearDown();
  }
  // Lines as the post writes them before the pass.
  static void Write(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      Add(l, true);
      C_EOL(true);
    }
  }
  // One command through the record loop; its post error, empty without one.
  std::string RunCommand(int32_t id) {
    Load({Cmd(id)});
    return RunError();
  }
  std::string Nc() {
    PostFiles().CloseCurrent();
    return Content(dir_ / "T.NC");
  }
  // The pass's temporary files: none may be left, in the working folder or beside the file.
  void ExpectNoTemporaryFiles() {
    const std::string work = WorkingFolderPath();
    for (const char* name : {"reseq.tmp", "renum.tmp", "retag.tmp"}) EXPECT_FALSE(fs::exists(work + name)) << name;
    for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().filename(), "T.NC");
  }
  PostRunValues savedRun_;
};

TEST_F(RewritePass, ResequencingFillsThePlaceholdersOfTheCurrentFile) {
  Write({"N?X1", "N?X2", "N?X3"});
  const size_t before = Lines().size();
  EXPECT_EQ(RunCommand(73), "");
  EXPECT_EQ(Nc(), "N100X1\nN110X2\nN120X3\n");
  // Each line was ended once, with the end-of-record text; the run's own counter is untouched.
  const std::vector<std::string> all = Lines();
  const std::vector<std::string> rewritten(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(rewritten, (std::vector<std::string>{"N100X1\n", "N110X2\n", "N120X3\n"}));
  EXPECT_EQ(PostRun().sequenceNumber, 100u);
  ExpectNoTemporaryFiles();
  // The file is appended to by the next line.
  Write({"M2"});
  EXPECT_EQ(Nc(), "N100X1\nN110X2\nN120X3\nM2\n");
}

TEST_F(RewritePass, ResequencingKnowsNoCommentsAndWrapsPastTheMaximum) {
  PostRun().sequenceCeiling = 120;
  // A last line without its end is ended without end-of-record text when the file is closed.
  Write({"?(OP ?)?", "?"});
  Add("?", true);
  EXPECT_EQ(RunCommand(73), "");
  EXPECT_EQ(Nc(), "100(OP 110)120\n100\n110");
}

TEST_F(RewritePass, AnEmptyFileStaysEmpty) {
  for (int32_t id : {73, 78, 301}) {
    EXPECT_EQ(RunCommand(id), "") << id;
    EXPECT_TRUE(fs::exists(dir_ / "T.NC")) << id;
    EXPECT_EQ(Nc(), "") << id;
    ExpectNoTemporaryFiles();
  }
}

TEST_F(RewritePass, RenumberingWritesLabelsFromTheMarkers) {
  // With the filter off the marker inside the comment is copied as it stands.
  PostRun().controlFilter = false;
  const std::string m(1, static_cast<char>(kRenumberMarker));
  Write({"N1" + m + "(A" + m + ")", "X" + m, "/N0", "/NY", "/NZ", "/NW"});
  EXPECT_EQ(RunCommand(78), "");
  // Markers after 1 and 2 letters give labels 2 and 3; "/N0" takes none; a label past the
  // markers is 0. Every other "N" gets the letter count at the last "/N" behind it.
  EXPECT_EQ(Nc(), "N01(A" + m + ")\nX\n/N0\n/N2Y\n/N3Z\n/N0W\n");
  ExpectNoTemporaryFiles();
}

TEST_F(RewritePass, CommandNinetyEightWritesTheMarkerRaw) {
  EXPECT_EQ(RunCommand(98), "");
  EXPECT_EQ(TakeLine(), std::string(1, static_cast<char>(kRenumberMarker)));
}

TEST_F(RewritePass, TagsTakeTheNumbersOfTheirLines) {
  PostRun().startingSequenceNumber = 10;
  // A reference ahead of its definition, definitions before the placeholder of their line, a
  // '>' without digits, a counter set by 0xA6.
  Write({"?X10", "?GOTO\xB3" "7", ">5<5?X3", "?A>B", ">7?X", "G\xB3" "5 \xB2" "5", "\xA6" "500?Y"});
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_EQ(Nc(), "10X10\n20GOTO50\n30X3\n40A>B\n50X\nG30 20\n500Y\n");
  EXPECT_EQ(PostRun().sequenceNumber, 10u);
  EXPECT_TRUE(PostFiles().lineBuffer.empty());
  ExpectNoTemporaryFiles();
}

TEST_F(RewritePass, TheTagCounterWrapsAndOutOfRangeTagsAreMarked) {
  PostRun().startingSequenceNumber = 10;
  PostRun().sequenceCeiling = 30;
  Write({"? ? ? ?", "<2147483648\xB3" "2147483648"});
  EXPECT_EQ(RunCommand(301), "");
  // The error text goes through the line writer, which upper-cases the letters of the line.
  EXPECT_EQ(Nc(), "10 20 30 10\n<***** (PSTERROR 1001 : SEQUENCE TAG OUT OF RANGE) *****\xB3\n");
}

TEST_F(RewritePass, AnUndefinedTagIsWrittenAsZeroAndReportedOnce) {
  KvSetLogSink(&CaptureLog);
  Write({"G\xB3" "9 \xB3" "9 \xC7" "9"});
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_EQ(Nc(), "G0 0 0\n");
  size_t reports = 0;
  for (const std::string& l : g_logged)
    if (l.find("Sequence tag 9") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 2u);  // tag 9 of kind 0 and of kind 2
}

TEST_F(RewritePass, APlaceholderPrefixTakesTheFormatOfNumberEightyFive) {
  LineEnd().sequencePrefix = "?";
  BuiltinNumberFormats()[85] = {"00000", ""};
  PostRun().startingSequenceNumber = 10;
  Write({"?X", "\xB3" "1>1"});
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_EQ(Nc(), "00010X\n00020\n");
}

TEST_F(RewritePass, OnlyFilesWrittenSinceTheirLastRewriteAreRewritten) {
  PostRun().startingSequenceNumber = 10;
  Write({"?X1"});
  EXPECT_EQ(RunCommand(301), "");
  const ino_t first = InodeOf(dir_ / "T.NC");
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_EQ(InodeOf(dir_ / "T.NC"), first);
  EXPECT_EQ(Nc(), "10X1\n");
  // A new line makes the file due again; each run numbers from the start number.
  Write({"?X2"});
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_NE(InodeOf(dir_ / "T.NC"), first);
  EXPECT_EQ(Nc(), "10X1\n10X2\n");
}

TEST_F(RewritePass, EveryChangedFileIsRewrittenAndTheCurrentOneStays) {
  PostRun().startingSequenceNumber = 10;
  Write({">1?A"});
  PostFiles().NewMain("U.NC");
  Write({"?B\xB3" "1"});
  // A pending line belongs to the current file, whichever file is rewritten first.
  Add("M2", true);
  EXPECT_EQ(RunCommand(301), "");
  EXPECT_EQ(PostFiles().current->name, "U.NC");
  EXPECT_TRUE(PostFiles().current->isOpen);
  PostFiles().CloseAll();
  EXPECT_EQ(Content(dir_ / "T.NC"), "10A\n");
  // The tag maps are shared by the files of one run.
  EXPECT_EQ(Content(dir_ / "U.NC"), "10B10\nM2");
}

// The three ways a pass could lose the NC file: each leaves it as written, with the post error,
// and no temporary file behind.
TEST_F(RewritePass, AFailedPassLeavesTheFileAsItWasWritten) {
  struct Case {
    int32_t command;
    std::string endOfRecord;
    std::string unreadable;
    bool failRename;
    std::string error;
  };
  const std::vector<Case> cases = {
      {73, "ABCDE", "", false, "End of record text too long for the rewrite pass"},
      {78, "ABCDE", "", false, "End of record text too long for the rewrite pass"},
      {301, "ABCDE", "", false, "End of record text too long for the rewrite pass"},
      {73, "\n", "/T.NC", false, "Unable to read output file T.NC"},
      {78, "\n", "/T.NC", false, "Unable to read output file T.NC"},
      {301, "\n", "/T.NC", false, "Unable to read output file T.NC"},
      {73, "\n", "/reseq.tmp", false, "Unable to read output file reseq.tmp"},
      {78, "\n", "/renum.tmp", false, "Unable to read output file renum.tmp"},
      {301, "\n", "/retag.tmp", false, "Unable to read output file retag.tmp"},
      {73, "\n", "", true, "Unable to write output file T.NC"},
      {78, "\n", "", true, "Unable to write output file T.NC"},
      {301, "\n", "", true, "Unable to write output file T.NC"},
  };
  Write({"N?X1", "/N?Y2"});
  const std::string written = Nc();
  for (const Case& c : cases) {
    PostRun().endOfBlock = c.endOfRecord;
    g_unreadable = c.unreadable;
    SetRewriteFileOps({&FailingOpen, c.failRename ? &FailingRename : nullptr});
    EXPECT_EQ(RunCommand(c.command), c.error) << c.command << " " << c.unreadable;
    SetRewriteFileOps({});
    EXPECT_EQ(Nc(), written) << c.command << " " << c.unreadable;
    EXPECT_EQ(PostFiles().current->name, "T.NC");
    EXPECT_TRUE(PostFiles().lineBuffer.empty());
    ExpectNoTemporaryFiles();
  }
}

// A rewritten line keeps the one line prefix it was written with, and a comment the post wrote
// while keeping the letter case keeps its text. A doubled block-skip prefix ("//N110...") is a
// line LinuxCNC's interpreter refuses; an upper-cased message is not the message the post wrote.
TEST_F(RewritePass, RewrittenLinesKeepTheirOnePrefixAndTheCaseTheyWereWrittenIn) {
  struct Case {
    int32_t command;
    std::vector<std::string> lines;
    std::string want;
  };
  const std::vector<Case> cases = {
      {73, {"N?G21G90G17", "N?G0X1Y2Z5", "", "N?M2"}, "/N100G21G90G17\n/N110G0X1Y2Z5\n/(MSG, Drill 5mm)\n/N120M2\n"},
      {301, {"N?G21G90G17", "N?G0X1Y2Z5", "", "N?M2"}, "/N100G21G90G17\n/N110G0X1Y2Z5\n/(MSG, Drill 5mm)\n/N120M2\n"},
      {78, {"G21G90G17", "G0X1Y2Z5", "", "M2"}, "/G21G90G17\n/G0X1Y2Z5\n/(MSG, Drill 5mm)\n/M2\n"},
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "T.NC");
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    LineEnd().linePrefix = "/";
    for (const std::string& l : c.lines) {
      if (!l.empty()) {
        Write({l});
        continue;
      }
      // The message as the post means it: letter case kept for this line only.
      LineEnd().keepLetterCase = true;
      Write({"(MSG, Drill 5mm)"});
      LineEnd().keepLetterCase = false;
    }
    EXPECT_EQ(RunCommand(c.command), "") << c.command;
    EXPECT_EQ(Nc(), c.want) << c.command;
    // The pass gives the post its prefix and letter case back.
    EXPECT_EQ(LineEnd().linePrefix, "/");
    EXPECT_FALSE(LineEnd().keepLetterCase);
    if (c.command == 78) continue;
    // A second pass over the rewritten file changes nothing either.
    EXPECT_EQ(RunCommand(73), "");
    EXPECT_EQ(Nc(), c.want) << c.command;
    std::ofstream(dir_ / "tools.tbl") << "T1 P1 D0.25 Z0\n";
    const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "T.NC").string(), (dir_ / "tools.tbl").string());
    fs::remove(dir_ / "tools.tbl");
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    const std::string all = nccheck::Joined(run.lines);
    EXPECT_EQ(run.status, 0) << all;
    EXPECT_NE(all.find("N110   STRAIGHT_TRAVERSE(1.0000, 2.0000, 5.0000"), std::string::npos) << all;
    EXPECT_NE(all.find("MESSAGE(\" Drill 5mm\")"), std::string::npos) << all;
  }
  LineEnd().linePrefix.clear();
}

// While the post drops or holds the lines it ends, a pass still writes every line of the file it
// rewrites: otherwise the file that replaces the NC program would lose them.
TEST_F(RewritePass, SuppressedOrDivertedLinesDoNotEmptyTheRewrittenFile) {
  for (int32_t command : {73, 78, 301}) {
    for (const bool divert : {false, true}) {
      fs::remove(dir_ / "T.NC");
      PostFiles().Cleanup();
      PostFiles().Init(dir_.string(), "T.NC");
      PostFiles().NewMain("T.NC");
      Write({"G0X1", "M2"});
      LineEnd().heldLine = "G4P1\n";
      (divert ? LineEnd().divertLine : LineEnd().suppressLines) = true;
      EXPECT_EQ(RunCommand(command), "") << command;
      EXPECT_EQ(Nc(), "G0X1\nM2\n") << command << " divert " << divert;
      // The post's switches and its held line are as it left them.
      EXPECT_EQ(LineEnd().divertLine, divert);
      EXPECT_EQ(LineEnd().suppressLines, !divert);
      EXPECT_EQ(LineEnd().heldLine, "G4P1\n");
      LineEnd().divertLine = LineEnd().suppressLines = false;
    }
  }
}

// The sequence number the post drew for its next line (command 38) waits for that line: the pass
// does not put it in front of the first line it rewrites.
TEST_F(RewritePass, ASequenceNumberDrawnForTheNextLineStaysWithIt) {
  for (int32_t command : {73, 78, 301}) {
    fs::remove(dir_ / "T.NC");
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    PostRun().sequenceNumber = 500;
    Write({"G0X1", "M2"});
    NextSequenceNumber();
    ASSERT_EQ(LineEnd().sequenceText, "N500");
    EXPECT_EQ(RunCommand(command), "") << command;
    EXPECT_EQ(LineEnd().sequenceText, "N500") << command;
    Write({"M30"});
    EXPECT_EQ(Nc(), "G0X1\nM2\nN500M30\n") << command;
  }
}

// LinuxCNC's interpreter reads the resequenced and the retagged program: every block numbered,
// the moves where the program puts them.
TEST_F(RewritePass, TheInterpreterReadsTheRewrittenPrograms) {
  for (int32_t command : {73, 301}) {
    fs::remove(dir_ / "T.NC");
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), "T.NC");
    PostFiles().NewMain("T.NC");
    Write({"%", "N?G21G90G17", "N?G0X1Y2Z5", "N?G1X3Y4Z-1F100", "N?M2", "%"});
    EXPECT_EQ(RunCommand(command), "") << command;
    const std::string nc = Nc();
    EXPECT_EQ(nc.find('?'), std::string::npos) << nc;
    {
      std::ofstream tools(dir_ / "tools.tbl");
      tools << "T1 P1 D0.25 Z0\n";
    }
    const nccheck::Interpreted run = nccheck::RunRs274((dir_ / "T.NC").string(), (dir_ / "tools.tbl").string());
    fs::remove(dir_ / "tools.tbl");
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    EXPECT_EQ(run.status, 0) << nccheck::Joined(run.lines);
    // The interpreter numbers its canonical calls by the block numbers the pass wrote.
    const std::string all = nccheck::Joined(run.lines);
    for (const char* n : {"N110   STRAIGHT_TRAVERSE(1.0000, 2.0000, 5.0000", "N120   STRAIGHT_FEED(3.0000, 4.0000, -1.0000",
                          "N130   PROGRAM_END()"})
      EXPECT_NE(all.find(n), std::string::npos) << command << ": " << n << "\n" << all;
    const nccheck::InterpreterMoves moves = nccheck::MovesOf(run);
    ASSERT_EQ(moves.feeds.size(), 1u) << all;
    EXPECT_EQ(moves.feeds[0], (std::vector<double>{3, 4, -1}));
  }
}

}  // namespace
