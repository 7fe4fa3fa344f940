// The string built-ins through post programs: the text cleaning with ASCII-only output and
// comment protection, the dispatcher's range and its special ids, the part comment lines, file
// names, tool texts and sizes, and the errors of the literal-reading ids.
#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/string_builtins.h"
#include "post/run/named_functions.h"
#include "post/run/program_setup.h"
#include "post/tests/builtins/builtin_program.h"
#include "services/run_mode.h"

namespace {

using namespace builtin_test;

inline ProgCommand Str(int32_t id) { return Rec(Korvanex::PostEngine::kRecString, id); }

// Fixture for programs of string records. The part comment, the part file name and the string
// state are globals that outlive a test, so SetUp saves or resets them and TearDown puts them back
// before the base class finishes.
class StringBuiltins : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    ResetStringBuiltinState();
    savedComment_ = gPartComment;
    // Copied with an explicit size because the name is a length byte followed by characters, not a
    // zero-terminated string; the whole buffer goes back in TearDown.
    savedName_.assign(reinterpret_cast<const char*>(rPart.fileName), sizeof rPart.fileName);
    PostRun().commentOpen = "(";
    PostRun().commentClose = ")";
    PostRun().controlFilter = true;
  }
  void TearDown() override {
    gPartComment = savedComment_;
    std::memcpy(rPart.fileName, savedName_.data(), savedName_.size());
    ResetStringBuiltinState();
    qvi_SetSilent(0);
    SetScriptRunning(false);
    BuiltinProgram::TearDown();
  }
  // The first byte holds the length and no zero is added, so a name must fit the buffer and stay
  // within 255 bytes. Bytes left over from a longer earlier name lie beyond the length.
  static void SetPartName(const std::string& name) {
    rPart.fileName[0] = static_cast<uint8_t>(name.size());
    std::memcpy(rPart.fileName + 1, name.data(), name.size());
  }
  // The lines a program writes (the line writer upper-cases them), the open line last (when not
  // empty), joined by "|".
  std::string Written(std::vector<ProgCommand> records, std::vector<std::string> literals = {},
                      const std::string& file = "T.NC") {
    // Written may run several times in one test, and a run that fails returns before TakeLine, so
    // leftover text is cleared before the files are set up again.
    PostFiles().lineBuffer.clear();
    PostFiles().Cleanup();
    PostFiles().Init(dir_.string(), file);
    PostFiles().NewMain(file);
    Load(records, literals);
    const std::string error = RunError();
    // An error replaces the whole result; lines written before it are not reported.
    if (!error.empty()) return "error: " + error;
    std::string out;
    // The separator depends on the text gathered so far, so a single empty line gives the same ""
    // as no line at all.
    for (const auto& l : Lines()) out += (out.empty() ? "" : "|") + l;
    const std::string open = TakeLine();
    if (!open.empty()) out += (out.empty() ? "" : "|") + std::string("open:") + open;
    return out;
  }
  std::u16string savedComment_;
  std::string savedName_;
};

TEST_F(StringBuiltins, CleaningTrimsBlanksOutTheLabelsAndKeepsSevenBitText) {
  struct Case {
    const char* text;
    bool protect;
    bool ascii;
    const char* open;
    const char* close;
    const char* cleaned;
  };
  // A label of several characters is replaced as a unit: "((X))" becomes one blank, X, one blank.
  // The ASCII filter works on bytes, so the two bytes C3 A4 leave two blanks.
  const Case cases[] = {
      {"  DRILL (SPOT) \t", false, true, "(", ")", "DRILL (SPOT)"},
      // Each label one blank, blanks not merged, not trimmed again.
      {"DRILL (SPOT)", true, true, "(", ")", "DRILL  SPOT "},
      // Labels are trimmed before use; a label of blanks only is ignored.
      {"A(B)C", true, true, " ( ", "   ", "A B)C"},
      {"((X))", true, true, "((", "))", " X "},
      // High-bit bytes become blanks only while ASCII-only output is on.
      {"Fr\xC3\xA4se", false, true, "(", ")", "Fr  se"},
      {"Fr\xC3\xA4se", false, false, "(", ")", "Fr\xC3\xA4se"},
  };
  for (const Case& c : cases) {
    StringState().CommentProtection = c.protect;
    PostRun().controlFilter = c.ascii;
    PostRun().commentOpen = c.open;
    PostRun().commentClose = c.close;
    EXPECT_EQ(CleanText(c.text), c.cleaned) << c.text;
  }
}

TEST_F(StringBuiltins, IdsOutsideTheRangeWriteNothingAndTheRunGoesOn) {
  SetPartName("BRACKET");
  // String 21 comes after the three ids that write nothing, so the part name appears only if none
  // of them stopped the run.
  EXPECT_EQ(Written({Str(0), Str(43), Str(-1), Str(21), Cmd(15)}), "BRACKET");
}

TEST_F(StringBuiltins, RetiredIdsRaiseTheDeprecatedError) {
  const struct {
    int32_t id;
    const char* name;
  } cases[] = {{6, "S_FormatCode"}, {14, "S_RapidTime"}, {15, "S_ToolChangeTime"}};
  for (const auto& c : cases)
    EXPECT_EQ(Written({Str(c.id)}),
              std::string("error: Your post uses a deprecated command, please contact the post department for an "
                          "upgrade; ") +
                  c.name);
}

TEST_F(StringBuiltins, ThePartNameIsWrittenBetweenTheLabelsWithProtection) {
  SetPartName("PLATE (2)");
  // Strings 24 and 23 write the labels themselves, while the parentheses inside the name become
  // blanks. Protection stays on for the later calls, since Written does not reset the string
  // state.
  EXPECT_EQ(Written({Cmd(829), Str(24), Str(21), Str(23), Cmd(15)}), "(PLATE  2 )");
  EXPECT_EQ(Written({Str(30), Cmd(15)}), "PLATE  2 ");  // no extension to cut; still protected
  SetPartName("PLATE.PRT");
  EXPECT_EQ(Written({Str(30), Cmd(15)}), "PLATE");
}

TEST_F(StringBuiltins, ThePartCommentGoesOutLineByLine) {
  gPartComment = u"A\r\rB";
  // The empty piece between the two carriage returns writes no line, and the last piece stays open
  // because no end of line follows it.
  EXPECT_EQ(Written({Str(5)}), "A|open:B");
}

TEST_F(StringBuiltins, ThePartCommentBlockFollowsTheDefinitionsCommentStyle) {
  def_->formInfo.comments.supportComments = true;
  gPartComment = u"FIRST\r\nSECOND";
  // With closedByEOL each line gets its own pair of labels; without it one pair encloses the
  // block, opening on the first line and closing on the last.
  def_->formInfo.comments.closedByEOL = true;
  EXPECT_EQ(Written({Str(22)}), "(FIRST)|(SECOND)");
  def_->formInfo.comments.closedByEOL = false;
  EXPECT_EQ(Written({Str(22)}), "(FIRST|SECOND)");
  // Without comment support the lines go out without labels.
  def_->formInfo.comments.supportComments = false;
  EXPECT_EQ(Written({Str(22)}), "FIRST|SECOND");
}

TEST_F(StringBuiltins, TheNcFileBaseNameIsCutAtItsLastPoint) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"part1.ngc", "PART1"}, {"part1", "PART1"}, {"a.b.nc", "A.B"}, {".nc", ""}};
  // A name without a point is kept whole, and ".nc" leaves nothing before its point. The capitals
  // come from the line writer.
  for (const auto& c : cases) EXPECT_EQ(Written({Str(29), Cmd(15)}, {}, c.name), c.base) << c.name;
}

TEST_F(StringBuiltins, DateTimeAndMachineNumbersAreEmptyInUnattendedRuns) {
  // Each switch is tried alone, so either one is enough to suppress the text.
  for (int32_t id : {1, 2, 32, 33, 36, 39}) {
    qvi_SetSilent(1);
    EXPECT_EQ(Written({Str(id)}), "") << id;
    qvi_SetSilent(0);
    SetScriptRunning(true);
    EXPECT_EQ(Written({Str(id)}), "") << id;
    SetScriptRunning(false);
  }
  // With both switches off id 1 does write, so its empty results above come from the switches.
  EXPECT_FALSE(Written({Str(1)}).empty());
}

TEST_F(StringBuiltins, ToolSizesAreWrittenWithoutTrailingZeros) {
  const struct {
    double size;
    bool radius;
    const char* text;
  } cases[] = {{0.25, false, "0.25 dia."}, {1.0, false, "1 dia."}, {2.5, true, "2.5 rad."}, {0.123456, false, "0.12346 dia."}};
  // Called directly, past the line writer, so the unit keeps its small letters. Sizes are rounded
  // to five decimals: 0.123456 gives 0.12346.
  for (const auto& c : cases) EXPECT_EQ(ToolSizeText(c.size, c.radius), c.text);
}

TEST_F(StringBuiltins, NumbersAreAskedThroughTheNumberTable) {
  // Starts at 7 so that the 0 expected below shows the failed call setting it.
  double v = 7;
  const BuiltinNumberFn saved = NumberBuiltin(506);
  SetNumberBuiltin(506, nullptr);
  EXPECT_FALSE(NumberBuiltinValue(506, v));  // no row: nothing delivered, 0
  EXPECT_EQ(v, 0);
  // A row takes no arguments and returns nothing; it pushes its number, which NumberBuiltinValue
  // then collects.
  SetNumberBuiltin(506, [] { PushNumericConstant(0.25); });
  Load({Cmd(15)});
  EXPECT_TRUE(NumberBuiltinValue(506, v));
  EXPECT_EQ(v, 0.25);
  EXPECT_FALSE(IsNumberExprOpen());  // the scratch expression is gone
  // The number table outlives the test, so the earlier row goes back.
  SetNumberBuiltin(506, saved);
}

TEST_F(StringBuiltins, PluginTextsAreReadWithinTheirBuffer) {
  // Fills all 256 bytes without a terminating zero; the 255 characters expected below show that
  // the last byte is not read as text.
  AddPostStringCallBack("FULL", [](const char*, char* buf) {
    for (int i = 0; i < 256; ++i) buf[i] = 'x';
  });
  // The temporary string lives until the end of the full expression, so strcpy still reads valid
  // memory.
  AddPostStringCallBack("SHORT", [](const char* name, char* buf) { std::strcpy(buf, std::string(name).append(" ok ").c_str()); });
  // Registered as "FULL" and asked for as "full": the lookup ignores case.
  const std::string full = Written({Str(28), Lit(1), Cmd(15)}, {"full"});
  EXPECT_EQ(full, std::string(255, 'X'));
  // Not trimmed; the callback sees the name as the post wrote it.
  EXPECT_EQ(Written({Str(28), Lit(1), Cmd(15)}, {"Short"}), "SHORT OK ");
  EXPECT_EQ(Written({Str(28), Lit(1), Cmd(15)}, {"NONE"}), "");
  RemovePostStringCallBack("FULL");
  RemovePostStringCallBack("SHORT");
}

TEST_F(StringBuiltins, LiteralIdsNeedTheirLiteral) {
  for (int32_t id : {19, 28, 38, 41}) EXPECT_EQ(Written({Str(id)}), "error: Required literal not found") << id;
  // A literal that is present but not a number raises a different error, which quotes the literal.
  EXPECT_EQ(Written({Str(19), Lit(1)}, {"three"}), "error: String not convertible to int: 'three'");
}

TEST_F(StringBuiltins, CommentLabelsAreWrittenAsTheyStand) {
  PostRun().commentOpen = " ( ";
  StringState().CommentProtection = true;
  // The blanks round "(" survive and protection does not blank the labels, so these two ids bypass
  // CleanText. Without command 15 the line is still open.
  EXPECT_EQ(Written({Str(24), Str(23)}), "open: ( )");
}

}  // namespace
