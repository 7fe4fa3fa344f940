// The post debugger's side of the internal interface, on a post program of our own posted over a
// one-operation part: a debugger that breaks at a source line of a nested segment (from the
// before-record event of the interpreter) and reads the segments, the call stack, the record, the
// variables and the numbered state values while the run stands there, then lets it run on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "plugins/internal/qvi.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_loader.h"
#include "post/definition/post_tables.h"
#include "post/engine/post_variables.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_iterators.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_op_records.h"
#include "post/run/posting_run.h"
#include "post/tests/run/post_run_fixture.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"

namespace fs = std::filesystem;
using namespace Korvanex::PostEngine;

namespace {

// Literals: 1 "%", 2 "Probing", 3 "Depth", 4 "M30", 5 "7", 6 "Inner".
const char* const kPostText =
    "KVPOST 1\n"
    "millSpindles\n"
    "  label \"S\"\n"
    "end\n"
    "formInfo\n"
    "  millOps 1\n"
    "  aiLineTerm 10\n"
    "end\n"
    "literals \"%\"\n"
    "literals \"Probing\"\n"
    "literals \"Depth\"\n"
    "literals \"M30\"\n"
    "literals \"7\"\n"
    "literals \"Inner\"\n"
    "code 0\n"
    "  name \"Main\"\n"
    "  literal 1\n"
    "  command 15\n"
    "  command 353\n"
    "  literal 2\n"
    "  number 359\n"
    "  literal 3\n"
    "  numconst 0 = 2.5\n"
    "  number 204\n"
    "  numconst 0 = 12\n"
    "  numconst 0 = 4.5\n"
    "  command 353\n"
    "  literal 5\n"
    "  function 7\n"
    "  literal 4\n"
    "  command 15\n"
    "end\n"
    "code 7\n"
    "  name \"Outer\"\n"
    "  function 8\n"
    "end\n"
    "code 8\n"
    "  name \"Inner\"\n"
    "  command 353\n"
    "  literal 6\n"
    "  command 354\n"
    "  literal 2\n"
    "end\n";

bool IsRecordLine(const std::string& line) {
  std::istringstream words(line);
  std::string kind;
  words >> kind;
  for (const char* k : {"command", "boolean", "number", "string", "literal", "function", "jump", "numconst",
                        "boolconst", "fnumber", "ffunction", "findex", "other"})
    if (kind == k) return true;
  return false;
}

// The lines (1-based) of each segment's records, read off the text: the positions a debugger
// maps its break lines to.
std::vector<std::vector<int32_t>> RecordLinesBySegment(const std::string& text) {
  std::vector<std::vector<int32_t>> segments;
  std::istringstream in(text);
  std::string line;
  bool inCode = false;
  for (int32_t n = 1; std::getline(in, line); ++n) {
    if (line.rfind("code ", 0) == 0) {
      segments.emplace_back();
      inCode = true;
    } else if (line == "end") {
      inCode = false;
    } else if (inCode && IsRecordLine(line)) {
      segments.back().push_back(n);
    }
  }
  return segments;
}

// The line of the text that holds `needle`, counted from 1.
int32_t LineOf(const std::string& text, const std::string& needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  int32_t n = 1;
  for (size_t i = 0; i < at; ++i) n += text[i] == '\n';
  return n;
}

// The debugger: it breaks before the record of its break line, once, and reads the stop flag
// from inside the run while it is not held.
struct Debugger {
  int32_t breakLine = -1;
  int32_t breaks = 0;
  int32_t records = 0;
  std::vector<int32_t> stopFlagSeen;  // what code 23 answered before each record
};
Debugger& Dbg() {
  static Debugger d;
  return d;
}
int32_t BeforeRecord(void*) {
  Debugger& d = Dbg();
  ++d.records;
  int32_t running = -7;
  if (qvi_GetPostDebugI(23, 0, &running) == 0) d.stopFlagSeen.push_back(running);
  int32_t line = -7;
  if (d.breaks == 0 && qvi_GetPostDebugI(27, 0, &line) == 0 && line == d.breakLine) {
    ++d.breaks;
    SetPostDebugBreak();
  }
  return 0;
}

int32_t gAptArgs[4];
int32_t AptGenerator(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  gAptArgs[0] = int32_t(a);
  gAptArgs[1] = int32_t(b);
  gAptArgs[2] = int32_t(c);
  gAptArgs[3] = int32_t(d);
  return 42;
}

class PostDebugger : public posttest::PostRunTest {
 protected:
  void SetUp() override {
    OpenRunFolder("kv-postdebug_");
    if (HasFatalFailure()) return;
    ClearPostVariables();
    PostOpRecords().clear();
    std::ofstream(dir_ / "debug.post") << kPostText;
    Dbg() = Debugger{};
  }
  void TearDown() override {
    if (PostFormPtr()) PostCleanup();
    PostFormPtr().reset();
    ClearPostVariables();
    PostOpRecords().clear();
    PostOpActive = false;
    ResetBuiltinState();
    CloseRunFolder();
  }
  // The part with operation 1 and the run set up on it; the run then stands before its first
  // record.
  void StartRun() {
    OpenOneOperationPart();
    auto settings = std::make_shared<PostingSettings>();
    settings->PostProcessorFile = PostFileInfo::FromPath((dir_ / "debug.post").string());
    settings->OutputFiles[1] = PostFileInfo::FromPath((dir_ / "PART.NC").string());
    ASSERT_TRUE(InitPost(settings, false));
  }
  std::string ReadNc() {
    std::ifstream in(dir_ / "PART.NC");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PostDebugger, TheSegmentsAndTheirSourceLinesAreReadWhileTheDefinitionIsLoaded) {
  ASSERT_TRUE(LoadPostProcessor((dir_ / "debug.post").string()));
  const std::vector<std::vector<int32_t>> lines = RecordLinesBySegment(kPostText);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(qvi_GetPostProgSubCount(), 3);
  EXPECT_TRUE(qvi_PostHasDebugOffsets());
  const char* const names[] = {"Main", "Outer", "Inner"};
  for (int32_t i = 0; i < 3; ++i) {
    char name[256] = "?";
    ASSERT_EQ(qvi_GetPostProgSubName(i, name), 0) << i;
    EXPECT_STREQ(name, names[i]);
    ASSERT_EQ(qvi_GetPostDebugOffsetsSize(i), int32_t(lines[size_t(i)].size())) << i;
    std::vector<int32_t> offsets(lines[size_t(i)].size() + 1, -9);
    ASSERT_EQ(qvi_GetPostDebugOffsets(i, offsets.data()), 0) << i;
    EXPECT_EQ(offsets.back(), -9) << "written past the segment's records";
    offsets.pop_back();
    EXPECT_EQ(offsets, lines[size_t(i)]) << names[i];
  }
  // Bad indexes and pointers answer their codes and write nothing.
  struct Case {
    int32_t index;
    bool buffer;
    int32_t name, size, offsets;
  };
  for (const Case& c : {Case{3, true, -2, -1, -1}, Case{-1, true, -2, -1, -1}, Case{INT32_MIN, true, -2, -1, -1},
                        Case{0, false, -1, 15, -2}}) {
    char name[256] = "untouched";
    int32_t first = -9;
    EXPECT_EQ(qvi_GetPostProgSubName(c.index, c.buffer ? name : nullptr), c.name) << c.index;
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(qvi_GetPostDebugOffsetsSize(c.index), c.size) << c.index;
    EXPECT_EQ(qvi_GetPostDebugOffsets(c.index, c.buffer ? &first : nullptr), c.offsets) << c.index;
    EXPECT_EQ(first, -9);
  }
  // A definition made in the program has segments without source lines.
  auto def = std::make_shared<PostProcessor>();
  def->code[0] = ProgSub{0, "", 0, {}, {ProgCommand{15, 0, kRecCommand, 0, 0.0}}};
  PostFormPtr() = def;
  ASSERT_EQ(qvi_GetPostProgSubCount(), 1);
  EXPECT_FALSE(qvi_PostHasDebugOffsets());
  EXPECT_EQ(qvi_GetPostDebugOffsetsSize(0), 0);
  char name[256] = "?";
  ASSERT_EQ(qvi_GetPostProgSubName(0, name), 0);
  EXPECT_STREQ(name, "Root") << "the unnamed root as the call stack names it";
  // A name that does not fit the 256 bytes is refused, not cut.
  def->code[0].name = std::string(256, 'N');
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(qvi_GetPostProgSubName(0, name), -2);
  EXPECT_EQ(name[0], 'x');
  PostFormPtr().reset();
  EXPECT_EQ(qvi_GetPostProgSubCount(), 0);
  EXPECT_FALSE(qvi_PostHasDebugOffsets());
  EXPECT_EQ(qvi_GetPostProgSubName(0, name), -2);
}

TEST_F(PostDebugger, BeforeThePostHasItsOperationTableEveryVariableAndStateQueryIsRefused) {
  ASSERT_TRUE(LoadPostProcessor((dir_ / "debug.post").string()));
  SetPostFlag("PROBING", true);
  SetPostNumber("DEPTH", 2.5);
  ASSERT_TRUE(PostOpRecords().empty());
  uint8_t flag = 7;
  double d = -9;
  int32_t i = -9;
  EXPECT_EQ(qvi_GetPostDebugFlag("Probing", &flag), -1);
  EXPECT_EQ(qvi_GetPostDebugVar("Depth", &d), -1);
  for (int32_t code : {1, 2, 9, 11, 12, 13, 14, 18, 25, 26, 77}) EXPECT_EQ(qvi_GetPostDebugD(code, 0, &d), -1) << code;
  for (int32_t code : {3, 4, 5, 6, 7, 8, 15, 19, 23, 27, 77}) EXPECT_EQ(qvi_GetPostDebugI(code, 0, &i), -1) << code;
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(d, -9);
  EXPECT_EQ(i, -9);
  // The texts and the program's segments do not need one.
  char text[256] = "";
  EXPECT_EQ(qvi_GetPostDebugS(99, 0, text), 0);
  EXPECT_STREQ(text, "What??:: Enum not known");
  EXPECT_EQ(qvi_GetPostProgSubCount(), 3);
}

TEST_F(PostDebugger, AFlagNeedsTheFirstInstanceOfTheCurrentOperationAndANumberItsCurrentInstance) {
  SetPostFlag("PROBING", true);
  SetPostNumber("DEPTH", 2.5);
  PostOpActive = true;
  PostLoopKind = 0;
  BuiltinState().iGlobalOp.first = PostOpInstance{3, 2};
  struct Case {
    int32_t entryInstance;
    int32_t flag, var;
  };
  for (const Case& c : {Case{2, -1, 0}, Case{1, 0, -1}}) {
    PostOpRecords().clear();
    auto rec = std::make_shared<trPostOpRecord>();
    rec->postOp = std::make_shared<trPostOperation>();
    PostOpRecords()[OpInstID{3, c.entryInstance}] = rec;
    uint8_t flag = 9;
    double d = -9;
    EXPECT_EQ(qvi_GetPostDebugFlag("probing", &flag), c.flag) << c.entryInstance;
    EXPECT_EQ(flag, c.flag == 0 ? 1 : 9) << c.entryInstance;
    EXPECT_EQ(qvi_GetPostDebugVar("depth", &d), c.var) << c.entryInstance;
    EXPECT_EQ(d, c.var == 0 ? 2.5 : -9) << c.entryInstance;
  }
  // A key with a record slot but no record is no entry.
  PostOpRecords().clear();
  PostOpRecords()[OpInstID{3, 2}] = std::make_shared<trPostOpRecord>();
  double d = -9;
  EXPECT_EQ(qvi_GetPostDebugD(11, 0, &d), -1);
  EXPECT_EQ(d, -9);
}

TEST_F(PostDebugger, ARunHeldAtABreakLineInANestedSegmentShowsItsStateAndRunsOnWhenReleased) {
  const std::string text = kPostText;
  Dbg().breakLine = LineOf(text, "  command 353\n  literal 6\n");
  ASSERT_TRUE(AddPostCallBack(kPostEvBeforeRecord, &BeforeRecord));
  StartRun();
  ASSERT_TRUE(PostProcess(false)) << "the run stops at the break";
  ASSERT_EQ(Dbg().breaks, 1);
  ASSERT_TRUE(IsPostDebugBroken());

  // The call stack and the record: the break line's command ran and the run waits after it.
  ASSERT_EQ(qvi_GetPostCallstackDepth(), 3);
  const char* const stack[] = {"Main", "Outer", "Inner"};
  for (int32_t k = 0; k < 3; ++k) {
    char name[256] = "";
    ASSERT_EQ(qvi_GetPostCallstackItem(k, name), 0) << k;
    EXPECT_STREQ(name, stack[k]);
  }
  char untouched[256] = "untouched";
  EXPECT_EQ(qvi_GetPostCallstackItem(3, untouched), -1);
  EXPECT_EQ(qvi_GetPostCallstackItem(-1, untouched), -1);
  EXPECT_STREQ(untouched, "untouched");
  EXPECT_EQ(qvi_GetPostCallstackItem(0, nullptr), -1);
  int32_t a = -9, b = -9, c = -9;
  ASSERT_EQ(qvi_GetPostCommandState(&a, &b, &c), 0);
  EXPECT_EQ(a, 353);
  EXPECT_EQ(b, 0) << "the first record of Inner";
  EXPECT_EQ(c, 0) << "a command record";
  EXPECT_EQ(qvi_GetPostCommandState(nullptr, nullptr, &c), 0);

  // Variables: names in any case; a missing one reads 0.
  struct FlagCase {
    const char* name;
    uint8_t value;
  };
  for (const FlagCase& f : {FlagCase{"probing", 1}, FlagCase{"PROBING", 1}, FlagCase{"inner", 1},
                            FlagCase{"7", 1}, FlagCase{"absent", 0}, FlagCase{nullptr, 0}}) {
    uint8_t v = 9;
    EXPECT_EQ(qvi_GetPostDebugFlag(f.name, &v), 0) << (f.name ? f.name : "null");
    EXPECT_EQ(v, f.value) << (f.name ? f.name : "null");
  }
  struct VarCase {
    const char* name;
    double value;
  };
  for (const VarCase& v : {VarCase{"depth", 2.5}, VarCase{"Depth", 2.5}, VarCase{"12", 4.5}, VarCase{"absent", 0}}) {
    double d = -9;
    EXPECT_EQ(qvi_GetPostDebugVar(v.name, &d), 0) << v.name;
    EXPECT_EQ(d, v.value) << v.name;
  }
  EXPECT_EQ(qvi_GetPostDebugFlag("PROBING", nullptr), -1);
  EXPECT_EQ(qvi_GetPostDebugVar("DEPTH", nullptr), -1);

  // Numbered doubles: what is written and answered by code and sub-index.
  struct DCase {
    int32_t code, sub, status;
    bool written;
    double value;  // when written and known
  };
  constexpr double kAny = -1e300;
  for (const DCase& k : {DCase{2, 12, 0, true, 4.5}, DCase{2, 13, 0, true, 0.0}, DCase{11, 5, 0, true, 0.0},
                         DCase{18, 0, -1, false, 0}, DCase{77, 0, -1, true, 0.0}, DCase{0, 0, -1, true, 0.0},
                         DCase{1, 0, 0, true, kAny}, DCase{1, 5, 0, true, kAny}, DCase{1, 6, 0, false, 0},
                         DCase{1, -1, 0, false, 0}, DCase{12, 2, 0, true, kAny}, DCase{12, 3, 0, false, 0},
                         DCase{13, -1, 0, false, 0}, DCase{14, 0, 0, true, kAny}, DCase{14, 3, 0, false, 0},
                         DCase{9, 0, 0, true, kAny}, DCase{25, 0, 0, true, kAny}, DCase{26, 0, 0, true, kAny},
                         DCase{1, INT32_MIN, 0, false, 0}}) {
    double d = -12345;
    EXPECT_EQ(qvi_GetPostDebugD(k.code, k.sub, &d), k.status) << k.code << "/" << k.sub;
    if (!k.written)
      EXPECT_EQ(d, -12345) << k.code << "/" << k.sub;
    else if (k.value != kAny)
      EXPECT_EQ(d, k.value) << k.code << "/" << k.sub;
    else
      EXPECT_NE(d, -12345) << k.code << "/" << k.sub;
  }
  EXPECT_EQ(qvi_GetPostDebugD(2, 12, nullptr), -1);

  // Numbered integers (kAnyI: written, whatever the interpreter holds).
  struct ICase {
    int32_t code, argument, status, value;
  };
  constexpr int32_t kAnyI = INT32_MIN;
  for (const ICase& k : {ICase{3, 7, 0, 1}, ICase{3, 8, 0, 0}, ICase{4, 0, 0, 1}, ICase{7, 0, 0, 1},
                         ICase{5, 0, 0, 3}, ICase{19, 0, 0, 0}, ICase{23, 0, 0, 0},
                         ICase{27, 0, 0, Dbg().breakLine}, ICase{6, 0, 0, kAnyI}, ICase{8, 0, 0, kAnyI},
                         ICase{15, 0, 0, kAnyI}, ICase{77, 0, -1, 0}, ICase{-1, 0, -1, 0}}) {
    int32_t v = -12345;
    EXPECT_EQ(qvi_GetPostDebugI(k.code, k.argument, &v), k.status) << k.code;
    if (k.value == kAnyI)
      EXPECT_NE(v, -12345) << k.code;
    else
      EXPECT_EQ(v, k.value) << k.code;
  }
  EXPECT_EQ(qvi_GetPostDebugI(3, 7, nullptr), -1);

  // Texts.
  struct SCase {
    int32_t code, argument;
    const char* text;
  };
  for (const SCase& k : {SCase{0, 0, "debug.post"}, SCase{16, 0, "PART.NC"}, SCase{21, 2, "Probing"},
                         SCase{21, 3006, "Inner"}, SCase{21, 7, ""}, SCase{22, 26, "PCCwArc"},
                         SCase{22, 15, "Unkown Prog Command"}, SCase{1, 0, "What??:: Enum not known"},
                         SCase{-5, 0, "What??:: Enum not known"}, SCase{20, 0, "untouched"}}) {
    char s[256] = "untouched";
    EXPECT_EQ(qvi_GetPostDebugS(k.code, k.argument, s), 0) << k.code;
    EXPECT_STREQ(s, k.text) << k.code;
  }
  EXPECT_EQ(qvi_GetPostDebugS(0, 0, nullptr), -1);

  // The output's debug values: the last line written is the "%" line with its end, the first
  // line of the file.
  int32_t v = -12345;
  char line[256] = "untouched";
  EXPECT_EQ(qvi_GetPostDebugData(3, nullptr, line), 0);
  EXPECT_STREQ(line, "%\n");
  for (int32_t code : {0, 1}) EXPECT_EQ(qvi_GetPostDebugData(code, &v, nullptr), 0) << code;
  ASSERT_EQ(qvi_GetPostDebugData(2, &v, nullptr), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(qvi_GetPostDebugData(0, nullptr, line), -1);
  EXPECT_EQ(qvi_GetPostDebugData(3, &v, nullptr), -1);
  v = -12345;
  EXPECT_EQ(qvi_GetPostDebugData(4, &v, line), -1);
  EXPECT_EQ(v, -12345);

  // Nothing the debugger asked moved the run: released, it writes the rest of the program.
  const int32_t recordsAtBreak = Dbg().records;
  ClearPostDebugBreak();
  EXPECT_FALSE(PostProcess(false));
  PostCleanup();
  EXPECT_EQ(Dbg().breaks, 1);
  EXPECT_EQ(Dbg().records, recordsAtBreak + 3) << "Inner's last command, then Main's last two records";
  EXPECT_EQ(ReadNc(), "%\nM30\n");
  EXPECT_FALSE(GetPostFlag("PROBING")) << "Inner's last command ran";
  // After the run no operation is current, while the table stays until the next run.
  int32_t after = -12345;
  EXPECT_EQ(qvi_GetPostDebugI(4, 0, &after), 0);
  EXPECT_EQ(after, -1);
  // Before every record the run was not held.
  EXPECT_EQ(Dbg().stopFlagSeen.size(), size_t(Dbg().records));
  for (int32_t seen : Dbg().stopFlagSeen) EXPECT_EQ(seen, 1);
}

TEST_F(PostDebugger, TheAptClGeneratorIsCalledWithItsArgumentsWhileAPartIsOpen) {
  const uint8_t wasOpen = rPart.open;
  ASSERT_EQ(qvi_SetAPTCL(nullptr), 0);
  rPart.open = 0;
  EXPECT_EQ(qvi_GenerateAPTCL(1, 2, 3, 4), -1);
  ASSERT_EQ(qvi_SetAPTCL(&AptGenerator), 0);
  EXPECT_EQ(qvi_GenerateAPTCL(1, 2, 3, 4), -1) << "no part open";
  rPart.open = 1;
  std::memset(gAptArgs, 0, sizeof gAptArgs);
  EXPECT_EQ(qvi_GenerateAPTCL(5, -6, 7, 8), 42);
  EXPECT_EQ(std::vector<int32_t>(gAptArgs, gAptArgs + 4), (std::vector<int32_t>{5, -6, 7, 8}));
  ASSERT_EQ(qvi_SetAPTCL(nullptr), 0);
  EXPECT_EQ(qvi_GenerateAPTCL(1, 2, 3, 4), -2);
  rPart.open = wasOpen;
}

}  // namespace
