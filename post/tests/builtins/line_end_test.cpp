#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "post/engine/format_output.h"
#include "post/interp/destinations.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;

namespace {

class LineEnd_ : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    PostRun().startingSequenceNumber = 10;
    PostRun().sequenceIncrement = 10;
    PostRun().sequenceNumber = 10;
    LineEnd().sequencePrefix = "N";
    def_->formInfo.sequenceLabel = "N";
  }
  // The sequence text of a number: the prefix and the number in the post's sequence format.
  static std::string N(int32_t n) { return "N" + Korvanex::PostEngine::FormatIntByName(n, "N").str(); }
  static void Line(const std::string& text, bool numbered = true) {
    if (numbered) NextSequenceNumber();
    Add(text, true);
    C_EOL(true);
  }
};

TEST_F(LineEnd_, SequenceNumbersCountUpAndAnEmptyLineGivesItsNumberBack) {
  // Literal 1 is a block; command 38 draws a number, command 15 ends the line.
  Load({Cmd(38), Lit(1), Cmd(15), Cmd(38), Cmd(15), Cmd(38), Lit(2), Cmd(15), Cmd(38), Lit(1), Cmd(15)},
       {"G0X1", "G1Y2"});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{N(10) + "G0X1", N(20) + "G1Y2", N(30) + "G0X1"}));
  EXPECT_EQ(PostRun().sequenceNumber, 40u);
}

// The line end's record (command 15) does what the line end with its end of record does, for
// an empty line and a written one, with and without a sequence text drawn, diverted, suppressed
// or written: the same lines, counter, held line and texts left.
TEST_F(LineEnd_, TheLineEndRecordEndsEveryLineAsTheLineEndDoes) {
  struct State {
    std::vector<std::string> lines;
    uint64_t counter;
    std::string held, buffer, sequenceText;
    bool operator==(const State&) const = default;
  };
  for (const bool written : {false, true})
    for (const bool numbered : {false, true})
      for (const int mode : {0, 1, 2}) {  // written out, diverted, suppressed
        State states[2];
        for (int pass = 0; pass < 2; ++pass) {
          PostFiles().lineBuffer.clear();
          Load({Cmd(15)});
          PostRun().sequenceNumber = 10;
          LineEnd().sequenceText.clear();
          LineEnd().heldLine = "before";
          LineEnd().divertLine = mode == 1;
          LineEnd().suppressLines = mode == 2;
          if (numbered) NextSequenceNumber();
          if (written) Add("G1X1", true);
          const size_t before = Lines().size();
          if (pass == 0)
            Run();
          else
            C_EOL(true);
          std::vector<std::string> lines = Lines();
          lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(before));
          states[pass] = {lines, PostRun().sequenceNumber, LineEnd().heldLine, PostFiles().lineBuffer,
                          LineEnd().sequenceText};
        }
        EXPECT_EQ(states[0], states[1]) << written << numbered << mode;
        EXPECT_TRUE(states[0].buffer.empty() && states[0].sequenceText.empty()) << written << numbered << mode;
      }
  LineEnd().divertLine = LineEnd().suppressLines = false;
}

TEST_F(LineEnd_, TheCounterWrapsToTheStartNumberPastTheMaximum) {
  PostRun().sequenceNumber = 1999995;
  Line("A");
  Line("B");
  EXPECT_EQ(Lines(), (std::vector<std::string>{N(1999995) + "A", N(10) + "B"}));
  // A number taken back right after the wrap leaves the counter at the maximum.
  PostRun().sequenceNumber = 1999995;
  NextSequenceNumber();
  C_EOL(true);
  EXPECT_EQ(PostRun().sequenceNumber, static_cast<uint64_t>(kSequenceMaximum));
}

TEST_F(LineEnd_, LettersAToZAreUpperCasedUnlessTheCaseIsKept) {
  PostRun().endOfBlock = "\r\n";
  const std::string text = "g1 x-1.5 (tool \xE9t\xE9) ;[]{}";
  struct Case {
    bool keep;
    std::string want;
  };
  const Case cases[] = {
      {false, "G1 X-1.5 (TOOL \xE9T\xE9) ;[]{}\r\n"},
      {true, text + "\r\n"},
  };
  for (const Case& c : cases) {
    LineEnd().keepLetterCase = c.keep;
    Line(text, false);
    EXPECT_EQ(Lines().back(), c.want) << c.keep;
  }
}

// Every byte but NUL, alone on a line and after a trimmed blank: raised exactly when it is a
// letter a to z, the C locale's upper case as the oracle.
TEST_F(LineEnd_, EveryByteIsRaisedExactlyWhenItIsALetterAToZ) {
  PostRun().endOfBlock = ";";
  std::vector<std::string> want;
  for (const bool trim : {false, true}) {
    def_->formInfo.trimLeadingWhitespace = trim;
    for (int b = 1; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const char up = b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : c;
      // A trimmed line loses its leading blank, and the byte after it when that is one too.
      const bool blank = std::isspace(b) || std::isblank(b);
      want.push_back((trim && blank ? "" : std::string(1, up)) + "X" + up + ";");
      Line(std::string(trim ? " " : "") + c + "x" + c, false);
    }
  }
  EXPECT_EQ(Lines(), want);
}

// Lines of every length to past two eight-byte pieces, behind every count of trimmed or kept
// leading blanks, with every byte but NUL at every place: each byte is raised exactly when it is
// a letter a to z, byte by byte as the oracle.
TEST_F(LineEnd_, EveryByteIsRaisedInPlaceInLinesOfEveryLengthAndShift) {
  PostRun().endOfBlock = ";";
  const auto up = [](std::string t) {
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
  };
  for (const bool trim : {false, true}) {
    def_->formInfo.trimLeadingWhitespace = trim;
    for (size_t blanks = 0; blanks < 10; ++blanks) {
      for (size_t length = 1; length < 20; ++length) {
        // One line for each byte at each place, fewer than the output keeps.
        std::vector<std::string> want;
        for (int shift = 0; shift < 255; ++shift) {
          std::string body = "g";
          for (size_t j = 1; j < length; ++j) body += static_cast<char>(1 + (shift + 31 * static_cast<int>(j)) % 255);
          want.push_back((trim ? "" : std::string(blanks, ' ')) + up(body) + ";");
          Line(std::string(blanks, ' ') + body, false);
        }
        const std::vector<std::string> lines = Lines();
        ASSERT_GE(lines.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(want.size()), lines.end()), want)
            << trim << " " << blanks << " " << length;
      }
    }
  }
}

TEST_F(LineEnd_, TheEndOfRecordTextIsAddedOnlyWhenAsked) {
  PostRun().endOfBlock = "\n";
  Add("M30", true);
  C_EOL(false);
  Add("M2", true);
  C_EOL(true);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"M30", "M2\n"}));
}

// The end of record goes in as a verbatim text does: up to its first NUL, or to a pending string
// destination instead of the line. Each end of record, with a destination pending and without,
// against what adding it as a text gives.
TEST_F(LineEnd_, TheEndOfRecordGoesInAsAVerbatimTextDoes) {
  using namespace std::string_literals;
  const std::string ends[] = {""s, "\n"s, ";"s, "\r\n"s, "\0"s, "\0x"s, "x\0y"s, "\x01"s, "\xE9"s, "\x7F"s};
  LineEnd().keepLetterCase = true;
  for (const std::string& end : ends)
    for (const bool pending : {false, true}) {
      PostRun().endOfBlock = end;
      std::vector<std::string> captured[2];
      std::string line[2];
      for (int pass = 0; pass < 2; ++pass) {
        ClearStringDestinations();
        if (pending) PushStringDestination([&captured, pass](const std::string& t) { captured[pass].push_back(t); });
        PostFiles().lineBuffer = "G1";
        if (pass == 0) {
          Add(end.c_str(), true);
          line[pass] = PostFiles().lineBuffer;
          PostFiles().lineBuffer.clear();
        } else {
          const size_t before = Lines().size();
          C_EOL(true);
          ASSERT_EQ(Lines().size(), before + 1) << int(end.size()) << pending;
          line[pass] = Lines().back();
        }
      }
      ClearStringDestinations();
      EXPECT_EQ(line[1], line[0]) << int(end.size()) << pending;
      EXPECT_EQ(captured[1], captured[0]) << int(end.size()) << pending;
      EXPECT_EQ(captured[0].size(), pending ? 1u : 0u);
    }
}

TEST_F(LineEnd_, PrefixGoesBeforeTheSequenceText) {
  LineEnd().linePrefix = "/";
  Line("G0");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"/" + N(10) + "G0"}));
}

TEST_F(LineEnd_, DivertedLinesAreHeldUnchangedAndSuppressedLinesDropped) {
  PostRun().endOfBlock = "\n";
  LineEnd().divertLine = true;
  Line("g0 x1");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(LineEnd().heldLine, "g0 x1");
  EXPECT_TRUE(LineEnd().sequenceText.empty());
  LineEnd().divertLine = false;
  LineEnd().suppressLines = true;
  Line("G1");
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(PostFiles().lineBuffer.empty());
}

TEST_F(LineEnd_, LeadingBlanksAreTrimmedOnlyFromALineWithoutSequenceText) {
  def_->formInfo.trimLeadingWhitespace = true;
  Line(" \t G0", false);
  Line("  G1", true);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G0", N(10) + "  G1"}));
}

// A leading byte is trimmed exactly when the C library calls it a space or a blank: every byte
// but NUL, in front of a word, with the library's own answer as the oracle.
TEST_F(LineEnd_, ALeadingByteIsTrimmedWhenTheLibraryCallsItASpaceOrABlank) {
  def_->formInfo.trimLeadingWhitespace = true;
  LineEnd().keepLetterCase = true;
  PostRun().endOfBlock = ";";
  std::vector<std::string> want;
  for (int b = 1; b < 256; ++b) {
    const std::string blank(2, static_cast<char>(b));
    const bool trimmed = std::isspace(b) || std::isblank(b);
    want.push_back((trimmed ? "" : blank) + "G1;");
    Line(blank + "G1", false);
  }
  EXPECT_EQ(Lines(), want);
}

// Every combination of what goes in front of a line and what is taken from it: a line prefix,
// a sequence number, the trimming of leading blanks (also of a line of blanks alone, whose end
// of record is a blank too) and the letter case. Each line is the prefix, the sequence text and
// the body (trimmed when it has no sequence text), upper-cased unless the case is kept.
TEST_F(LineEnd_, EachLineIsItsPrefixSequenceTextAndBodyInEveryCombination) {
  PostRun().endOfBlock = "\n";
  int32_t n = 10;
  std::vector<std::string> want;
  for (const std::string prefix : {"", "/", "/ q"})
    for (bool numbered : {false, true})
      for (bool trim : {false, true})
        for (const std::string body : {"g0 x1", " \t g1 y2", "   ", "x"})
          for (bool keep : {false, true}) {
            LineEnd().linePrefix = prefix;
            LineEnd().keepLetterCase = keep;
            def_->formInfo.trimLeadingWhitespace = trim;
            std::string kept = body + "\n";
            if (trim && !numbered) kept.erase(0, kept.find_first_not_of(" \t\n"));
            std::string line = prefix + (numbered ? N(n) : "") + kept;
            if (!keep)
              for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            want.push_back(line);
            if (numbered) n += 10;
            Line(body, numbered);
            EXPECT_TRUE(PostFiles().lineBuffer.empty());
            EXPECT_TRUE(LineEnd().sequenceText.empty());
          }
  EXPECT_EQ(Lines(), want);
}

TEST_F(LineEnd_, SubProgramFilesNumberFromTheirOwnCounterWhenThePostAsksForIt) {
  for (bool own : {true, false}) {
    def_->formInfo.sub.subprogram = own;
    PostRun().sequenceNumber = 500;
    PostRun().startingSequenceNumber = 10;
    PostFiles().NewSub();
    Line("SUB");
    PostFiles().Pop();
    Line("MAIN");
    const auto& l = Lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], N(own ? 10 : 500) + "SUB") << own;
    EXPECT_EQ(l.back(), N(own ? 500 : 510) + "MAIN") << own;
  }
}

TEST_F(LineEnd_, SmallCommandsWriteTheirPiecesOfText) {
  def_->formInfo.EndOfRec = "*";
  PostRun().minimizeLineNumbers = false;
  // 97 prefix, 16 end-of-record, 168 zero, 156 remember (counter 10), 38 draws 10, 157 writes
  // the remembered number, 166 takes the prefix alone as the next line's sequence text.
  Load({Cmd(97), Cmd(16), Cmd(168), Cmd(156), Cmd(38), Cmd(157), Cmd(15), Cmd(166), Lit(1), Cmd(15),
        Cmd(192), Lit(2), Cmd(15)},
       {"x", "x"});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{N(10) + "N*010", "NX", "x"}));
}

TEST_F(LineEnd_, MinimizedLineNumbersSkipTheConditionalForms) {
  PostRun().minimizeLineNumbers = true;
  Load({Cmd(39), Lit(1), Cmd(15), Cmd(167), Lit(1), Cmd(15)}, {"G0"});
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"G0", "G0"}));
  EXPECT_EQ(PostRun().sequenceNumber, 10u);
}

}  // namespace

namespace {

// The shipped post's program frame, with sequence numbers drawn in front of its blocks.
TEST_F(LineEnd_, TheShippedPostWritesItsFrameLineByLine) {
  ASSERT_TRUE(LoadPostProcessor(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post"));
  // Its frame alone: the operation loop (commands 143 to 144) needs a replayed part.
  auto& frame = PostFormPtr()->code[0].commands;
  const auto isCmd = [](int32_t id) {
    return [id](const Korvanex::PostEngine::ProgCommand& r) {
      return r.type == Korvanex::PostEngine::kRecCommand && r.command == id;
    };
  };
  const auto loopStart = std::find_if(frame.begin(), frame.end(), isCmd(143));
  const auto loopEnd = std::find_if(loopStart, frame.end(), isCmd(144));
  ASSERT_NE(loopEnd, frame.end());
  frame.erase(loopStart, loopEnd + 1);
  SetUpAfterLoading();
  EXPECT_EQ(PostRun().endOfBlock, "\n");
  Run();
  // The program's name is the NC file's ("T.NC"); this run has no comment labels.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"%\n", "PROGRAM T\n", "G17 G20 G40 G49 G80 G90 G94 G98\n", "M5 M9\n", "M30\n", "%\n"}));

  // The same frame with a sequence number and a line prefix before the two blocks.
  PostFiles().Cleanup();
  PostFiles().Init(dir_.string(), "S.NC");
  PostFiles().NewMain("S.NC");
  auto& records = PostFormPtr()->code[0].commands;
  // Before the first record of the second line (the program-name comment) and of the program
  // end code.
  const auto programEnd = std::find_if(records.begin(), records.end(), isCmd(33));
  ASSERT_NE(programEnd, records.end());
  records.insert(programEnd, Cmd(38));
  records.insert(records.begin() + 2, Cmd(38));
  StartRootSegment();
  bPostDone = false;
  PostRun().sequenceNumber = 10;
  LineEnd().sequencePrefix = "N";
  LineEnd().linePrefix = " ";
  Run();
  EXPECT_EQ(Lines(), (std::vector<std::string>{" %\n", " " + N(10) + "PROGRAM S\n", " G17 G20 G40 G49 G80 G90 G94 G98\n",
                                               " M5 M9\n", " " + N(20) + " M30\n", " %\n"}));
}

}  // namespace
