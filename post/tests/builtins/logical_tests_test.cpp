#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "post/builtins/builtin_table.h"
#include "post/builtins/logical_tests.h"
#include "post/tests/builtins/builtin_program.h"

using namespace builtin_test;
using Korvanex::PostEngine::kRecBooleanConstant;

namespace {

constexpr int32_t kIf = 388, kNot = 389, kAnd = 390, kOr = 391, kElse = 392, kEndIf = 348, kEol = 15;
// Boolean numbers without a row of their own, given scripted answers by the tests.
constexpr int32_t kA = 148, kB = 149, kC = 150;

struct Probe {
  bool value = false;
  int32_t calls = 0;
};
Probe g_probes[3];
template <int I>
bool ProbeFn() {
  ++g_probes[I].calls;
  return g_probes[I].value;
}

ProgCommand BoolConst(double v) { return Rec(kRecBooleanConstant, 0, v); }
// A record with a jump location (the prefix test's false branch).
ProgCommand Jump(ProgCommand r, int32_t target) {
  r.jumpLocation = target;
  return r;
}

class LogicTests : public BuiltinProgram {
 protected:
  void SetUp() override {
    BuiltinProgram::SetUp();
    for (Probe& p : g_probes) p = Probe{};
    SetBooleanBuiltin(kA, &ProbeFn<0>);
    SetBooleanBuiltin(kB, &ProbeFn<1>);
    SetBooleanBuiltin(kC, &ProbeFn<2>);
    ClearPostingFlags();
  }
  void TearDown() override {
    for (int32_t id : {kA, kB, kC}) SetBooleanBuiltin(id, nullptr);
    ClearPostingFlags();
    BuiltinProgram::TearDown();
  }
  // A clean program state for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }
  void Answers(bool a, bool b, bool c) {
    g_probes[0].value = a;
    g_probes[1].value = b;
    g_probes[2].value = c;
  }
  // Runs the records with literal 1 "IN", 2 "ELSE", 3 "OUT", 4 "NESTED" and gives the lines.
  std::vector<std::string> RunLegacy(std::vector<ProgCommand> records) {
    Load(std::move(records), {"IN", "ELSE", "OUT", "NESTED"});
    Run();
    return Lines();
  }
  using L = std::vector<std::string>;
};

TEST_F(LogicTests, LegacyOrChainStopsAtTheFirstTrueAlternative) {
  struct Case {
    bool a, b, c;
    L lines;
    int32_t callsB, callsC;
  };
  const Case cases[] = {
      {true, true, true, {"IN", "OUT"}, 0, 0},
      {false, true, false, {"IN", "OUT"}, 1, 0},
      {false, false, true, {"IN", "OUT"}, 1, 1},
      {false, false, false, {"OUT"}, 1, 1},
  };
  for (const Case& c : cases) {
    Fresh();
    Answers(c.a, c.b, c.c);
    const L lines = RunLegacy({Cmd(kIf), Bool(kA), Cmd(kOr), Bool(kB), Cmd(kOr), Bool(kC), Lit(1), Cmd(kEol),
                               Cmd(kEndIf), Lit(3), Cmd(kEol)});
    EXPECT_EQ(lines, c.lines) << c.a << c.b << c.c;
    EXPECT_EQ(g_probes[1].calls, c.callsB) << c.a << c.b << c.c;
    EXPECT_EQ(g_probes[2].calls, c.callsC) << c.a << c.b << c.c;
  }
}

TEST_F(LogicTests, LegacyFailedTestSkipsNestedTestsWholeAndStopsAtItsOwnElse) {
  // if A and B { IN; if C { NESTED } else { NESTED } } else { ELSE } OUT
  const std::vector<ProgCommand> prog = {
      Cmd(kIf), Bool(kA), Cmd(kAnd), Bool(kB), Lit(1), Cmd(kEol), Cmd(kIf), Bool(kC), Lit(4), Cmd(kEol),
      Cmd(kElse), Lit(4), Cmd(kEol), Cmd(kEndIf), Cmd(kElse), Lit(2), Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol)};
  struct Case {
    bool a, b, c;
    L lines;
    int32_t callsB;
  };
  const Case cases[] = {
      {false, true, true, {"ELSE", "OUT"}, 0},
      {true, false, true, {"ELSE", "OUT"}, 1},
      // The guarded block ran: reaching its else skips the else block.
      {true, true, true, {"IN", "NESTED", "OUT"}, 1},
      {true, true, false, {"IN", "NESTED", "OUT"}, 1},
  };
  for (const Case& c : cases) {
    Fresh();
    Answers(c.a, c.b, c.c);
    EXPECT_EQ(RunLegacy(prog), c.lines) << c.a << c.b << c.c;
    EXPECT_EQ(g_probes[1].calls, c.callsB) << c.a << c.b << c.c;
  }
}

TEST_F(LogicTests, LegacyNotInvertsTheExpectedValueOfTheNextBooleanOnly) {
  struct Case {
    bool a, b;
    L lines;
  };
  // if not A and B
  const Case cases[] = {{false, true, {"IN", "OUT"}}, {true, true, {"OUT"}}, {false, false, {"OUT"}}};
  for (const Case& c : cases) {
    Fresh();
    Answers(c.a, c.b, false);
    EXPECT_EQ(RunLegacy({Cmd(kIf), Cmd(kNot), Bool(kA), Cmd(kAnd), Bool(kB), Lit(1), Cmd(kEol), Cmd(kEndIf),
                         Lit(3), Cmd(kEol)}),
              c.lines)
        << c.a << c.b;
  }
}

TEST_F(LogicTests, LegacySkippedAlternativesTakeTheirLiteralWithThem) {
  // Boolean 92 reads a literal; skipped as an alternative its literal must not be written.
  Answers(true, true, false);
  EXPECT_EQ(RunLegacy({Cmd(kIf), Bool(kA), Cmd(kOr), Cmd(kNot), Bool(92), Lit(4), Cmd(kOr), Bool(kB), Lit(1),
                       Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol)}),
            (L{"IN", "OUT"}));
  EXPECT_EQ(g_probes[1].calls, 0);
}

// Where a legacy boolean leaves the program, from every place of a segment that has an "or"
// inside it and one as its last record: a failed test stays before a following "or" and skips
// otherwise; a test that holds passes over each following alternative whole. The places
// before the first record and past the end are included.
TEST_F(LogicTests, LegacyBooleanFromEveryPlaceLeavesTheRecordItsRuleGives) {
  // 0 if, 1 A, 2 or, 3 B, 4 literal, 5 end if, 6 or
  const std::vector<ProgCommand> prog = {Cmd(kIf), Bool(kA), Cmd(kOr), Bool(kB), Lit(1), Cmd(kEndIf), Cmd(kOr)};
  struct Case {
    int32_t at;
    int32_t afterFailed, afterHeld;
  };
  const Case cases[] = {
      {-1, 7, -1}, {0, 5, 0}, {1, 1, 3}, {2, 5, 2}, {3, 5, 3},
      {4, 5, 4},   {5, 5, 7}, {6, 7, 6}, {7, 9, 8},
  };
  for (const Case& c : cases) {
    for (bool held : {false, true}) {
      Fresh();
      Load(prog, {"IN"});
      bLogicSense = false;
      GetCurFrame()->recordIndex = c.at;
      ApplyBoolean(!held);
      EXPECT_EQ(GetCurFrame()->recordIndex, held ? c.afterHeld : c.afterFailed) << c.at << " held " << held;
      EXPECT_EQ(g_probes[0].calls + g_probes[1].calls, 0) << c.at;
      EXPECT_TRUE(Lines().empty()) << c.at;
    }
  }
}

TEST_F(LogicTests, LegacyConstantsAndUnimplementedBooleans) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ProgCommand test;
    L lines;
  };
  const Case cases[] = {
      {BoolConst(nan), {"IN", "OUT"}},
      {BoolConst(1.0), {"IN", "OUT"}},
      {BoolConst(0.0), {"OUT"}},
      // A number without an implementation makes its test fail.
      {Bool(144), {"OUT"}},
      {Bool(566), {"OUT"}},
  };
  for (const Case& c : cases) {
    Fresh();
    EXPECT_EQ(RunLegacy({Cmd(kIf), c.test, Lit(1), Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol)}), c.lines)
        << c.test.command << " " << c.test.constValue;
  }
}

TEST_F(LogicTests, LegacySkipEndsAtTheEndOfTheSegment) {
  Answers(false, false, false);
  EXPECT_EQ(RunLegacy({Cmd(kIf), Bool(kA), Lit(1), Cmd(kEol)}), L{});
}

// Answers scripted per call, for tests that ask the same boolean many times.
std::vector<bool> g_script[3];
template <int I>
bool ScriptFn() {
  const std::vector<bool>& s = g_script[I];
  return s.empty() ? false : s[size_t(g_probes[I].calls++) % s.size()];
}

TEST_F(LogicTests, LegacySkipsRepeatedInOneFrameLandWhereTheFirstWalkLanded) {
  // One frame runs the block again and again (a jump back to its first record), as a feature
  // loop does: the skips from each record repeat many times, from every record a test can fail
  // at. if A and B { IN; if C { NESTED } else { INNER } } else { ELSE } OUT; again
  // Each pass's lines are told from its answers here.
  SetBooleanBuiltin(kA, &ScriptFn<0>);
  SetBooleanBuiltin(kB, &ScriptFn<1>);
  SetBooleanBuiltin(kC, &ScriptFn<2>);
  ProgCommand again = Rec(Korvanex::PostEngine::kRecJump, 0);
  again.jumpLocation = 0;
  const std::vector<ProgCommand> pass = {
      Cmd(kIf), Bool(kA), Cmd(kAnd), Bool(kB), Lit(1), Cmd(kEol), Cmd(kIf), Bool(kC), Lit(4), Cmd(kEol),
      Cmd(kElse), Lit(5), Cmd(kEol), Cmd(kEndIf), Cmd(kElse), Lit(2), Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol),
      again};
  // Answers of A, B and C over 24 passes: every combination three times in different orders.
  std::vector<bool> a, b, c;
  for (int round = 0; round < 3; ++round)
    for (int k = 0; k < 8; ++k) {
      const int m = (k * (2 * round + 3)) % 8;
      a.push_back(m & 1);
      b.push_back(m & 2);
      c.push_back(m & 4);
    }
  // B and C are asked only when the tests before them pass: their scripts list the answers of
  // the passes that ask them.
  std::vector<bool> askedB, askedC;
  L expected;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]) askedB.push_back(b[i]);
    if (a[i] && b[i]) {
      askedC.push_back(c[i]);
      expected.push_back("IN");
      expected.push_back(c[i] ? "NESTED" : "INNER");
    } else {
      expected.push_back("ELSE");
    }
    expected.push_back("OUT");
  }
  g_script[0] = a;
  g_script[1] = askedB;
  g_script[2] = askedC;
  Load(pass, {"IN", "ELSE", "OUT", "NESTED", "INNER"});
  // Step until A is asked once more than there are passes: the last pass has ended then.
  for (int32_t steps = 0; steps < 5000 && g_probes[0].calls <= int32_t(a.size()); ++steps) ProcessFile();
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(g_probes[1].calls, int32_t(askedB.size()));
  EXPECT_EQ(g_probes[2].calls, int32_t(askedC.size()));
  for (std::vector<bool>& s : g_script) s.clear();
}

TEST_F(LogicTests, ComparisonBooleansCompareTheNextTwoNumbers) {
  struct Case {
    int32_t id;
    double first, second;
    bool holds;
  };
  const Case cases[] = {
      {176, 2, 2, true},  {176, 2, 3, false}, {181, 2, 3, true},  {181, 2, 2, false},
      {177, 3, 2, true},  {177, 2, 3, false}, {179, 2, 2, true},  {179, 1, 2, false},
      {178, 2, 3, true},  {178, 3, 2, false}, {180, 3, 3, true},  {180, 4, 3, false},
  };
  for (bool prefix : {false, true}) {
    for (const Case& c : cases) {
      Fresh();
      def_->CompiledOptions.prefixLogicalOperators = prefix;
      // Prefix layout: the test jumps to record 6 when false.
      const L lines = RunLegacy({Jump(Cmd(kIf), 6), Bool(c.id), Const(c.first), Const(c.second), Lit(1), Cmd(kEol),
                                 Cmd(kEndIf), Lit(3), Cmd(kEol)});
      EXPECT_EQ(lines, c.holds ? L({"IN", "OUT"}) : L({"OUT"})) << c.id << " prefix " << prefix;
    }
  }
}

TEST_F(LogicTests, FlagBooleansApplyTheirPostingFlag) {
  struct Case {
    int32_t id;
    bool PostingFlags::*flag;
  };
  const Case cases[] = {{94, &PostingFlags::command453Ran}, {95, &PostingFlags::pathIsPlanar},
                        {196, &PostingFlags::reservedFlag}};
  for (const Case& c : cases) {
    for (bool value : {false, true}) {
      Fresh();
      PostFlags().*(c.flag) = value;
      EXPECT_EQ(RunLegacy({Cmd(kIf), Bool(c.id), Lit(1), Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol)}),
                value ? L({"IN", "OUT"}) : L({"OUT"}))
          << c.id;
    }
  }
}

TEST_F(LogicTests, PrefixTestsJumpOnFalseAndRefuseBooleansOutsideATest) {
  def_->CompiledOptions.prefixLogicalOperators = true;
  struct Case {
    int32_t op;
    bool a, b;
    bool holds;
    int32_t callsB;
  };
  const Case cases[] = {
      {kAnd, true, true, true, 1}, {kAnd, false, true, false, 0}, {kOr, true, false, true, 0},
      {kOr, false, false, false, 1},
  };
  for (const Case& c : cases) {
    Fresh();
    def_->CompiledOptions.prefixLogicalOperators = true;
    Answers(c.a, c.b, false);
    EXPECT_EQ(RunLegacy({Jump(Cmd(kIf), 6), Jump(Cmd(c.op), 4), Bool(kA), Bool(kB), Lit(1), Cmd(kEol), Lit(3), Cmd(kEol)}),
              c.holds ? L({"IN", "OUT"}) : L({"OUT"}))
        << c.op << c.a << c.b;
    EXPECT_EQ(g_probes[1].calls, c.callsB) << c.op << c.a << c.b;
  }
  // Booleans and logic operators alike need an open test.
  for (ProgCommand outside : {Bool(kA), Bool(144), BoolConst(1.0), Cmd(kNot), Cmd(kAnd), Cmd(kOr)}) {
    Fresh();
    def_->CompiledOptions.prefixLogicalOperators = true;
    Load({outside});
    EXPECT_EQ(RunError(), "Boolean called outside of logical test") << outside.command;
  }
}

TEST_F(LogicTests, EveryRunStartsItsLegacyTestsFromFalse) {
  // A boolean met before the run's first test sees the value a fresh process has, even after
  // a run that left it true: A true then fails and skips the block.
  Answers(true, false, false);
  Load({Bool(kA), Lit(1), Cmd(kEol), Cmd(kEndIf), Lit(3), Cmd(kEol)}, {"IN", "ELSE", "OUT"});
  bLogicSense = true;
  SetUpAfterLoading();
  bPostDone = false;
  Run();
  EXPECT_EQ(Lines(), L{"OUT"});
}

TEST_F(LogicTests, BooleansTakingALiteral) {
  for (int32_t id : {92, 135, 157, 269, 273, 274, 278, 279, 280, 281, 282, 371, 440, 447, 467}) {
    const ProgCommand r = Bool(id);
    EXPECT_EQ(BooleanTakesLiteral(&r), 1) << id;
    const ProgCommand c = Cmd(id);
    EXPECT_EQ(BooleanTakesLiteral(&c), 0) << id;
  }
  for (int32_t id : {91, 93, 501, 0}) {
    const ProgCommand r = Bool(id);
    EXPECT_EQ(BooleanTakesLiteral(&r), 0) << id;
  }
  EXPECT_EQ(BooleanTakesLiteral(nullptr), 0);
}

}  // namespace
