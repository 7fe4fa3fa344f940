// The string built-ins that read the working operation: cycle names from the language file's
// lists (and a custom operation's own name through its event callback), tool comments and
// types, the operation type name, and the tool texts that booleans 68 and 538 test.
#include <cstring>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/op_texts.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "machine/interop/op_instance_queries.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_op_records.h"
#include "geometry/workgroups.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/string_builtins.h"
#include "post/run/post_run_services.h"
#include "post/tests/builtins/op_program_fixture.h"
#include "services/custom_op_registries.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "services/tests/text_fixture.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace {

using namespace op_program_test;

inline ProgCommand Str(int32_t id) { return Rec(Korvanex::PostEngine::kRecString, id); }

class OpStrings : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ResetStringBuiltinState();
    PostRun().commentOpen = "(";
    PostRun().commentClose = ")";
    const std::string path = dir_ + "/english.LOC";
    createresfile(path.c_str());
    lang_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GE(lang_, 0);
    const std::vector<std::pair<int16_t, std::vector<std::string>>> lists = {
        {440, {"M-DRILL", "M-CONTOUR", "M-POCKET", "M-THREAD", "M-SURFACE", "M-HELIX"}},
        {441, {"L-CONTOUR", "L-ROUGH", "L-THREAD", "L-DRILL"}},
        {500, {"REST", "ABS", "INC"}}};
    for (const auto& [id, items] : lists) addresource(kvtest::StrListHandle(items), FourCC("STR#"), id, "");
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = lang_;
  }
  void TearDown() override {
    refnums.lumStrRefNum = savedLang_;
    CloseResFile(lang_);
    OpProgram::TearDown();
  }
  std::string Text(int32_t id, std::vector<std::string> literals = {}) {
    std::vector<ProgCommand> records = {Str(id)};
    if (!literals.empty()) records.push_back(Lit(1));
    records.push_back(Cmd(kEOL));
    const auto lines = RunProgram(records, literals);
    return lines.empty() ? std::string() : lines.front();
  }
  static trOpInfo DrillInfo(int32_t cycle) {
    trOpInfo info = Info(0, 0);
    info.set(OpInfoDrill::kCycle, cycle);
    return info;
  }
  int16_t lang_ = -1;
  int16_t savedLang_ = -1;
};

TEST_F(OpStrings, MillCycleNamesFollowTheKindAndTheHoleCycle) {
  const struct {
    trOpInfo info;
    const char* name;
  } cases[] = {{DrillInfo(0), "M-DRILL"},  {DrillInfo(4), "M-DRILL"},  {DrillInfo(13), "M-CONTOUR"},
               {DrillInfo(12), "M-POCKET"}, {DrillInfo(15), "M-HELIX"}, {Info(0, 1), "M-CONTOUR"},
               {Info(0, 2), "M-POCKET"},   {Info(0, 3), "M-THREAD"},  {Info(0, 4), "M-SURFACE"}};
  int16_t op = 1;
  for (const auto& c : cases) {
    MakeOp(op, c.info, 3);
    Posting(op, 0, op);
    EXPECT_EQ(Text(8), c.name) << op;
    ++op;
  }
  // An operation of no cycle kind has no name.
  MakeOp(op, Info(0, 7), 3);
  Posting(op, 0, op);
  EXPECT_EQ(Text(8), "");
}

TEST_F(OpStrings, ACustomOperationNamesItsOwnCycleThroughItsCallback) {
  trOpInfo info = Info(0, 1);
  info.setCustomName("ACME.SLOT");
  MakeOp(1, info, 3);
  Posting(1, 0, 1);
  static int32_t answer = 0;
  ASSERT_TRUE(CustomOpEventCallbacks::Register("ACME.SLOT", 36, [](int32_t op, int64_t b) {
    char* buf = reinterpret_cast<char*>(b);
    std::memset(buf, 'S', 256);  // fills the whole buffer, no terminating zero
    buf[0] = static_cast<char>('0' + op);
    return answer;
  }));
  EXPECT_EQ(Text(8), "1" + std::string(254, 'S'));
  answer = 1;  // refused: the operation's own kind names it
  EXPECT_EQ(Text(8), "M-CONTOUR");
  EXPECT_EQ(Text(37), "SLOT");  // the type name after its last "."
  CustomOpEventCallbacks::Erase("ACME.SLOT");
}

TEST_F(OpStrings, ToolTextsOfThePostRecordsTool) {
  Contour(1, false, 0, 4);  // tool 3
  Posting(1, 0, 1);
  ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(3, 2);
  EXPECT_EQ(Text(12), "");
  EXPECT_EQ(Direct(68), "false");
  ASSERT_TRUE(QVTools::GetTool(3)->SetComment(L" 3/8 DRILL (SPOT) "));
  EXPECT_EQ(Text(12), "3/8 DRILL (SPOT)");
  EXPECT_EQ(Text(11), " 3/8 DRILL (SPOT) ");  // not cleaned
  EXPECT_EQ(Text(19, {"3"}), "3/");  // cut before it is cleaned
  EXPECT_EQ(Text(19, {"4"}), "3/8");
  EXPECT_EQ(Text(19, {"0"}), "3/8 DRILL (SPOT)");
  EXPECT_EQ(Text(19, {"-2"}), "3/8 DRILL (SPOT)");
  EXPECT_EQ(Text(19, {"99"}), "3/8 DRILL (SPOT)");
  EXPECT_EQ(Direct(68), "false");  // comment options 13 and 14 are off
  PostingPreferences = LoadCommentPrefs();
  EXPECT_EQ(Direct(68), "true");
  EXPECT_EQ(Direct(538), "true");
  PostingPreferences.flags[14] = 0;
  EXPECT_EQ(Direct(68), "false");
  PostingPreferences = PostCommentPrefs{};
  StringState().CommentProtection = true;
  EXPECT_EQ(Text(12), "3/8 DRILL  SPOT ");
  // A record without a tool has no tool texts.
  PostOpRecords()[OpInstID{1, 1}]->postOp->tool = -1;
  EXPECT_EQ(Text(10), "NO TOOL");
  EXPECT_EQ(Text(11), "");
}

TEST_F(OpStrings, TheCoordinateSystemCommentOfTheOperation) {
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  PostOpActive = true;
  int16_t listPos = 0;
  const int16_t cs = NewCS(&listPos);
  ASSERT_GT(cs, 0);
  trMatrix m = *GetCSMatrix(cs);
  m.m[0][3] = 5.0;  // placed apart from the work piece's own coordinate system
  SetCSMatrix(cs, m);
  SetOpCS(1, cs);
  SetCSName(cs, "  FIXTURE (LEFT) ");
  EXPECT_EQ(Text(20), "FIXTURE (LEFT)");
  StringState().CommentProtection = true;
  EXPECT_EQ(Text(20), "FIXTURE  LEFT ");
  ReleaseCSNames();
  PostOpActive = false;
}

// Inside the operation loop the operation's coordinate system, for the record after command 825
// its work piece's, outside the loop work piece 1's; a coordinate system of the same placement
// made earlier stands for a later one.
TEST_F(OpStrings, TheCoordinateSystemCommentFollowsTheLoopAndThePositionLabelSwitch) {
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  PostOpRecords()[OpInstID{1, 1}]->postOp->workpiece = 1;
  int16_t listPos = 0;
  // Work piece 1's frame is the machine's; the part's coordinate system placed there names it.
  const int16_t datum = NewCS(&listPos);
  ASSERT_GT(datum, 0);
  SetCSMatrix(datum, *GetCSMatrix(GetWPRefCS(1)));
  SetCSName(datum, "DATUM");
  const int16_t fixture = NewCS(&listPos);
  const int16_t twin = NewCS(&listPos);
  ASSERT_GT(fixture, 0);
  ASSERT_GT(twin, 0);
  trMatrix m = *GetCSMatrix(fixture);
  m.m[0][3] = 5.0;
  SetCSMatrix(fixture, m);
  SetCSMatrix(twin, m);
  SetCSName(fixture, "FIXTURE");
  SetCSName(twin, "TWIN");
  SetOpCS(1, fixture);
  struct Case {
    bool inLoop;
    int16_t opCS;
    std::vector<ProgCommand> records;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {true, fixture, {Str(20), Cmd(kEOL)}, {"FIXTURE"}},
      {true, twin, {Str(20), Cmd(kEOL)}, {"FIXTURE"}},
      {true, fixture, {Cmd(825), Str(20), Cmd(kEOL)}, {"DATUM"}},
      // The switch holds for the one record after it.
      {true, fixture, {Cmd(825), Str(20), Lit(1), Str(20), Cmd(kEOL)}, {"DATUM/FIXTURE"}},
      {false, fixture, {Str(20), Cmd(kEOL)}, {"DATUM"}},
  };
  for (const Case& c : cases) {
    PostOpActive = c.inLoop;
    SetOpCS(1, c.opCS);
    EXPECT_EQ(RunProgram(c.records, {"/"}), c.lines) << c.inLoop << " " << c.opCS;
  }
  PostOpActive = false;
  ReleaseCSNames();
}

TEST_F(OpStrings, TheWorkgroupCommentOfTheOperationWithoutItsHead) {
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  int16_t listIndex = 0;
  const int16_t wg = NewWorkgroup(&listIndex);
  ASSERT_GT(wg, 0);
  SetWGName(wg, "ROUGHING (SIDE A)", true);
  SetOpWorkgroup(1, wg);
  EXPECT_EQ(Text(9), "ROUGHING (SIDE A)");
  StringState().CommentProtection = true;
  EXPECT_EQ(Text(9), "ROUGHING  SIDE A ");
  ReleaseWGTable();
}

// Tool sizes come from the tool numbers of the number table (rows a test gives them here).
TEST_F(OpStrings, ToolSizesAreTheToolNumbersWithTheirUnit) {
  const BuiltinNumberFn saved3 = NumberBuiltin(3), saved109 = NumberBuiltin(109);
  SetNumberBuiltin(3, [] { PushNumericConstant(0.25); });
  SetNumberBuiltin(109, [] { PushNumericConstant(1.0); });
  Contour(1, false, 0, 4);  // tool 3, a mill tool
  Posting(1, 0, 1);
  ASSERT_EQ(QVTools::CreateMarskTool(3, QVTools::ToolType(1), "", nullptr), 0);
  SetToolStatus(3, 2);
  EXPECT_EQ(Text(17), "0.25 DIA.");
  EXPECT_EQ(Text(27), "1 DIA.");
  PostOpRecords()[OpInstID{1, 1}]->postOp->tool = 0;
  EXPECT_EQ(Text(17), "");
  EXPECT_EQ(Text(27), "NO TOOL");
  SetNumberBuiltin(3, saved3);
  SetNumberBuiltin(109, saved109);
}

// The shipped language file, compiled from its text as the build does, names the cycles and the
// distance modes and titles the post's message box.
TEST_F(OpStrings, TheShippedLanguageFileNamesTheCyclesAndTheDistanceModes) {
  const std::string out = dir_ + "/shipped.LOC";
  ASSERT_EQ(RezCompileFolder((std::string(KV_POSTS_DIR) + "/../resources/english/").c_str(), out.c_str(), false), 0);
  const int16_t shipped = openresfile(out.c_str(), fsRdPerm);
  ASSERT_GE(shipped, 0);
  refnums.lumStrRefNum = shipped;
  MakeOp(1, Info(0, 1), 3);
  MakeOp(2, DrillInfo(15), 3);
  Posting(1, 0, 1);
  EXPECT_EQ(Text(8), "CONTOUR");
  Posting(2, 0, 2);
  EXPECT_EQ(Text(8), "HELICAL BORE");
  EXPECT_EQ(Text(7), "ABSOLUTE");
  CodeState().AbsoluteMode = false;
  EXPECT_EQ(Text(7), "INCREMENTAL");
  // The message box of command 574 takes its title from the same list.
  OSKClearMessageBoxLog();
  RunProgram({Cmd(574), Lit(1)}, {"Check the clamps"});
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog().front().caption, "Post Processor");
  EXPECT_EQ(OSKMessageBoxLog().front().text, "Check the clamps");
  OSKClearMessageBoxLog();
  refnums.lumStrRefNum = lang_;
  CloseResFile(shipped);
}


// ---- The comment-line loop (commands 818 and 797, string 40) ----

class CommentLineLoop : public OpStrings {
 protected:
  void SetUp() override {
    OpStrings::SetUp();
    savedComment_ = gPartComment;
  }
  void TearDown() override {
    gPartComment = savedComment_;
    OpStrings::TearDown();
  }
  // Each line of the loop over the keyword's text as "L:" and the line, then "END".
  std::vector<std::string> Loop(const std::string& keyword) {
    return RunProgram({Cmd(818), Lit(1), Lit(2), Str(40), Cmd(kEOL), Cmd(797), Lit(3), Cmd(kEOL)},
                      {keyword, "L:", "END"});
  }
  std::u16string savedComment_;
};

TEST_F(CommentLineLoop, EachLineOfTheKeywordsTextOnceAndTheBodyOnceWithoutLines) {
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  SetOpComment("ROUGH\r\nFINISH (0.1)", 1);
  int16_t listPos = 0;
  const int16_t cs = NewCS(&listPos);
  ASSERT_GT(cs, 0);
  SetOpCS(1, cs);
  trMatrix m = *GetCSMatrix(cs);
  m.m[0][3] = 5.0;
  SetCSMatrix(cs, m);
  SetCSName(cs, "TOP\rSIDE");
  PostOpActive = true;
  gPartComment = u"FIRST\r\n\r\nSECOND (B)\r  THIRD  \r";
  StringState().CommentProtection = true;
  struct Case {
    const char* keyword;
    std::vector<std::string> lines;
  };
  // Line feeds go, carriage returns split, empty pieces drop out, each line is cleaned.
  const Case cases[] = {
      {"part", {"L:FIRST", "L:SECOND  B ", "L:THIRD", "END"}},
      {"PART", {"L:FIRST", "L:SECOND  B ", "L:THIRD", "END"}},
      {"op", {"L:ROUGH", "L:FINISH  0.1", "END"}},
      {"Operation", {"L:ROUGH", "L:FINISH  0.1", "END"}},
      {"cs", {"L:TOP", "L:SIDE", "END"}},
      {"coordinatesystem", {"L:TOP", "L:SIDE", "END"}},
      // No text: the body still runs once, its line empty.
      {"feature", {"L:", "END"}},
      {"bogus", {"L:", "END"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Loop(c.keyword), c.lines) << c.keyword;
  PostOpActive = false;
  ReleaseCSNames();
}

TEST_F(CommentLineLoop, StringFortyIsEmptyOutsideAnyLoopAndTheLoopNeedsItsKeyword) {
  Contour(1, false, 0, 4);
  Posting(1, 0, 1);
  EXPECT_EQ(RunProgram({Lit(1), Str(40), Cmd(kEOL)}, {"L:"}), std::vector<std::string>{"L:"});
  EXPECT_EQ(RunProgram({Cmd(818), Cmd(kEOL)}), std::vector<std::string>{"error: Required literal not found"});
  // 796 is the loop over the current feature's text and reads no literal: the one after it is
  // the body's text. No step carries a text yet, so the body runs once with an empty line.
  EXPECT_EQ(RunProgram({Cmd(796), Lit(1), Str(40), Cmd(kEOL), Cmd(797), Lit(2), Cmd(kEOL)}, {"L:", "END"}),
            (std::vector<std::string>{"L:", "END"}));
}

TEST(CommentLines, SplitAtCarriageReturnsWithoutLineFeedsOrEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\r\n\r", {}},
      {"A", {"A"}},
      {"A\r\nB", {"A", "B"}},
      {"A\nB", {"AB"}},
      {"\rA\r\rB\r", {"A", "B"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommentLines(c.text), c.lines) << c.text;
}

}  // namespace
