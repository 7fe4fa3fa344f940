// Operand references traded in the body history: the swap of a boolean's operands and its undo,
// a substitution that finds nothing to change, the refusals, the stitch that names one operand,
// and the reference rule the undo kinds use.
#include <gtest/gtest.h>

#include <string>

#include "document/undo/solid_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "platform/os.h"
#include "services/alerts.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_history.h"

namespace solidtest {
namespace {

// The three operand fields of a record held as one value, so that a test compares kind, source and
// second together and a swap that moved just one of them cannot pass.
struct Ops {
  int32_t kind, source, second;
  bool operator==(const Ops& o) const { return kind == o.kind && source == o.source && second == o.second; }
};
// googletest finds this operator by argument lookup; a failed comparison then prints "kind
// (source, second)" in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const Ops& o) {
  return os << o.kind << " (" << o.source << ", " << o.second << ")";
}

// Kept at namespace scope because the hook in SetUp captures nothing; SetUp zeroes it for each
// test.
int gReopened = 0;

class BodyHistory : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    InstallSolidSelection();
    CreateSolidSelectList();
    GetSolidSelectList().ClearQuiet();
    ResetUndoManager();
    RegisterUndoStateFactories();
    OSKClearMessageBoxLog();
    gReopened = 0;
    SetBodyHistoryHooks(BodyHistoryHooks{[] { ++gReopened; }});
    // The old reference number is saved before the switch. If the language file cannot be opened,
    // the assertion ends SetUp with the number still untouched, and TearDown, which runs all the
    // same, closes nothing.
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    SetBodyHistoryHooks(BodyHistoryHooks{});
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    SolidTableTest::TearDown();
  }
  // The body is an ordinary block; the three fields written afterwards merely claim that an
  // operation made it. That is enough here, as the tests look at references and not at shapes.
  static int32_t Op(int32_t kind, int32_t source, int32_t second) {
    const int32_t s = AddBlock("op");
    SolidRec* r = GetSolidRecPtr(s);
    r->opKind = kind;
    r->source = source;
    r->secondSource = second;
    return s;
  }
  static Ops Of(int32_t s) {
    const SolidRec* r = GetSolidRecPtr(s);
    return Ops{r->opKind, r->source, r->secondSource};
  }
  static int32_t Revision(int32_t s) {
    const int32_t r = GetSolidRecPtr(s)->revision;
    return r;
  }
  // Replaces the selection, with a added before b. The substitution tests depend on that order:
  // references to the later solid go to the first.
  static void Select(int32_t a, int32_t b) {
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().AddBody(a, false);
    GetSolidSelectList().AddBody(b, false);
  }
  static std::string Text(int16_t n) {
    char t[256];
    getlocalresstr(t, 56, n);
    return t;
  }
  // With no box logged this gives an empty string instead of calling back() on an empty log, so a
  // comparison with a real text simply fails.
  static std::string LastBox() {
    return OSKMessageBoxLog().empty() ? std::string() : OSKMessageBoxLog().back().text;
  }
  int16_t lang_ = -1, savedLang_ = -1;
};

TEST_F(BodyHistory, SwappingABooleansOperandsExchangesThemAndOneUndoBringsThemBack) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  const int32_t diff = Op(kOpSubtract, a, b);
  // A solid that has never been revised (-1) stays so; the others go up.
  GetSolidRecPtr(a)->revision = 0;
  // The two start from different revisions, so each has to rise above its own earlier value, not
  // reach a common one.
  GetSolidRecPtr(b)->revision = 4;
  const int32_t c = AddBlock("unrevised");
  Op(kOpRound, c, 0);
  const int32_t ra = Revision(a), rb = Revision(b);
  Select(a, b);
  SwapSelectedSolids();
  EXPECT_EQ(Of(diff), (Ops{kOpSubtract, b, a}));
  EXPECT_GT(Revision(a), ra);
  EXPECT_GT(Revision(b), rb);
  EXPECT_EQ(Revision(c), -1);
  EXPECT_GT(gReopened, 0);
  // An assertion, not an expectation: without a recorded step the undo and redo below would have
  // nothing to act on.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(Of(diff), (Ops{kOpSubtract, a, b}));
  RedoNextStep();
  EXPECT_EQ(Of(diff), (Ops{kOpSubtract, b, a}));
  // Swapping again restores the record.
  SwapSelectedSolids();
  EXPECT_EQ(Of(diff), (Ops{kOpSubtract, a, b}));
  // Solid numbers run from 1 to SolidCount() inclusive. A record still holding kSolidSwapTemp
  // would name neither a nor b, which means the exchange stopped halfway.
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const Ops o = Of(s);
    EXPECT_NE(o.source, kSolidSwapTemp) << s;
    EXPECT_NE(o.second, kSolidSwapTemp) << s;
  }
}

TEST_F(BodyHistory, TheSwapFollowsEveryRecordThatKeepsOperands) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c");
  struct Case {
    Ops before, after;
  };
  // For the union of c and b, the first operand stays c and the second turns from b into a. A
  // second operand of 0 stays 0.
  const Case cases[] = {
      {{kOpRound, a, 0}, {kOpRound, b, 0}},
      {{kOpUnion, c, b}, {kOpUnion, c, a}},
      {{kOpStitch, a, 0}, {kOpStitch, b, 0}},  // one named operand: the stand-in is found again
      {{kOpBlock, a, b}, {kOpBlock, a, b}},    // a primitive keeps parameters there
      {{kOpImported, b, 0}, {kOpImported, b, 0}},
  };
  // The records all exist before the one swap, so it has to judge each by its own kind; made[i]
  // belongs to cases[i].
  std::vector<int32_t> made;
  for (const Case& c2 : cases) made.push_back(Op(c2.before.kind, c2.before.source, c2.before.second));
  Select(a, b);
  SwapSelectedSolids();
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(Of(made[i]), cases[i].after) << i;
}

TEST_F(BodyHistory, SubstitutingWhenNeitherIsAnOperandChangesNothing) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  const int32_t other = Op(kOpRound, AddBlock("x"), 0);
  // The record is read back for comparison because the number of block "x" is held in no variable.
  const Ops before = Of(other);
  Select(a, b);
  SubstituteSelectedSolid();
  EXPECT_EQ(Of(other), before);
  // Nothing changed, so no step may be recorded; otherwise the next undo would appear to do
  // nothing.
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(gReopened, 0);
}

TEST_F(BodyHistory, SubstitutingMovesTheLaterSelectedSolidsReferences) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  const int32_t round = Op(kOpRound, b, 0);
  Select(a, b);
  SubstituteSelectedSolid();
  EXPECT_EQ(Of(round), (Ops{kOpRound, a, 0}));
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_EQ(Of(round), (Ops{kOpRound, b, 0}));
}

TEST_F(BodyHistory, PairsThatCannotTradePlacesAreRefused) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  const int32_t made = Op(kOpRound, a, 0);  // a is in made's history
  const int32_t user = Op(kOpUnion, made, b);
  // LastBox() is empty when no box appeared, so a missing text would match it and hide a refusal
  // that never came.
  ASSERT_FALSE(Text(62).empty());
  ASSERT_FALSE(Text(63).empty());
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(a, false);
  SwapSelectedSolids();
  EXPECT_EQ(LastBox(), Text(62));
  for (int i = 0; i < 2; ++i) {  // with the flag: either way round
    i == 0 ? Select(made, a) : Select(a, made);
    // Cleared on each pass, so the box of the first order cannot satisfy the check for the second.
    OSKClearMessageBoxLog();
    SwapSelectedSolids();
    EXPECT_EQ(LastBox(), Text(63)) << i;
  }
  // Substituting looks into the first entry's history only: p, made from q, comes first
  // whichever order the list keeps.
  const int32_t p = AddBlock("p"), q = AddBlock("q");
  GetSolidRecPtr(p)->opKind = kOpRound;
  GetSolidRecPtr(p)->source = q;
  // A second record naming q: had the substitution gone ahead, this reference would have moved to
  // p.
  const int32_t uses = Op(kOpRound, q, 0);
  Select(p, q);
  ASSERT_EQ(GetSolidSelectList().NthSolid(0), p);
  OSKClearMessageBoxLog();
  SubstituteSelectedSolid();
  EXPECT_EQ(LastBox(), Text(63));
  EXPECT_EQ(Of(p), (Ops{kOpRound, q, 0}));
  EXPECT_EQ(Of(uses), (Ops{kOpRound, q, 0}));
  EXPECT_EQ(Of(made), (Ops{kOpRound, a, 0}));
  EXPECT_EQ(Of(user), (Ops{kOpUnion, made, b}));
  // No refused attempt above, swap or substitution, may leave an undo step behind.
  EXPECT_FALSE(CanUndo());
  // The rounded solid has a in its history but not the reverse; the last argument makes the
  // question hold in either direction.
  EXPECT_TRUE(IsInHistoryOf(made, a, false));
  EXPECT_FALSE(IsInHistoryOf(a, made, false));
  EXPECT_TRUE(IsInHistoryOf(a, made, true));
}

TEST_F(BodyHistory, AReferenceToASolidPastTheTableIsKeptAndNotFollowed) {
  const int32_t a = AddBlock("a");
  const int32_t broken = Op(kOpRound, 5000, 0);
  EXPECT_FALSE(IsInHistoryOf(broken, a, true));
  // The record holds neither a nor 7, so the call reports no replacement and leaves 5000 as it
  // stands.
  EXPECT_FALSE(ReplaceOperandRefs(a, 7));
  EXPECT_EQ(Of(broken), (Ops{kOpRound, 5000, 0}));
}

}  // namespace
}  // namespace solidtest
