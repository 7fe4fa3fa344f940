// Operation post texts: the scan into comments, keywords and named values, the run's store with
// its walk and named-value queries, and the text-operation requests a walked keyword raises.
#include "post/run/post_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "post/builtins/setting_booleans.h"

namespace {

// An entry in one text: kind letter (C comment, K keyword, B line break), keyword, text, code,
// direction.
std::string Show(const PostTextEntry& e) {
  if (e.kind == kPostTextLineBreak) return "B";
  if (e.kind == kPostTextComment) return "C[" + e.text + "]";
  return "K" + e.keyword + "[" + e.text + "]" + std::to_string(e.code) + "/" + std::to_string(e.direction);
}
std::vector<std::string> Shown(const ParsedPostText& t) {
  std::vector<std::string> out;
  for (const PostTextEntry& e : t.entries) out.push_back(Show(e));
  return out;
}

class PostTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPostTexts();
    TextOps() = TextOpKeywords{};
  }
  void TearDown() override {
    ClearPostTexts();
    TextOps() = TextOpKeywords{};
  }
};

}  // namespace

TEST_F(PostTexts, TheScanFindsCommentsKeywordsLineBreaksAndNamedValues) {
  struct Case {
    std::string text;
    bool result;
    std::vector<std::string> entries;
    std::map<std::string, std::string> named;
  };
  const Case cases[] = {
      {"", false, {}, {}},
      {"tcz(2.5)", true, {"KTCZ[2.5]3/2"}, {}},
      {"4acw(90) 5ACCW(-45)", true, {"K4ACW[90]0/0", "K5ACCW[-45]1/1"}, {}},
      {"X OPTCYC1", true, {"KOPTCYC1[]7/2"}, {}},
      {"HELLO WORLD", false, {}, {}},
      {"HELLO\nWORLD", true, {"B"}, {}},
      {"@Tool(12 mm)", true, {}, {{"TOOL", "12 mm"}}},
      {"@A(1) @a(2)", true, {}, {{"A", "2"}}},
      {"'it''s'", true, {"C[it's]"}, {}},
      {"\"say 'hi'\"", true, {"C[say 'hi']"}, {}},
      {"a\r\nb\rc\nd", true, {"B", "B", "B"}, {}},
      {"PIN(3\nPOUT", true, {"KPIN[3]2/2", "KPOUT[]8/2"}, {}},
      {"TCZ (5) ", true, {"KTCZ[]3/2"}, {}},
      {"abc'x' sp(0.2)", true, {"C[x]", "KSP[0.2]6/2"}, {}},
      {"@(x)", true, {}, {{"", "x"}}},
      {"(7) NWFO(2) SETZSURF(-1) pallEtin(4)", true, {"KNWFO[2]5/2", "KSETZSURF[-1]4/2", "KPALLETIN[4]2/2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedPostText t;
    EXPECT_EQ(ParsePostText(t, c.text), c.result);
    EXPECT_EQ(Shown(t), c.entries);
    EXPECT_EQ(t.namedValues, c.named);
  }
}

TEST_F(PostTexts, AWalkRaisesTheKeywordsRequestsAndHandsOnComments) {
  const OpInstID op{3, 1};
  StorePostText(true, "PIN(2) TCZ(3.5) 4ACCW(30) 'hello' OPTCYC1(0)", op);
  SelectPostText(op, true);
  ASSERT_TRUE(HasPostText());
  std::string out;
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_TRUE(TextOps().palletIn);
  EXPECT_DOUBLE_EQ(TextOps().palletInValue, 2);
  EXPECT_FALSE(TextOps().toolChangeZ);
  EXPECT_FALSE(NextPostTextEntry());
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_DOUBLE_EQ(TextOps().toolChangeZValue, 3.5);
  EXPECT_FALSE(NextPostTextEntry());
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_TRUE(TextOps().axis4);
  EXPECT_DOUBLE_EQ(TextOps().axis4Value, 30);
  EXPECT_EQ(TextOps().axis4Dir, 1);
  EXPECT_FALSE(NextPostTextEntry());
  EXPECT_TRUE(RunPostTextEntry(out));
  EXPECT_EQ(out, "hello");
  EXPECT_FALSE(NextPostTextEntry());
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_TRUE(TextOps().optionalCycle);
  EXPECT_DOUBLE_EQ(TextOps().optionalCycleValue, 1.0);  // the argument does not count
  EXPECT_TRUE(NextPostTextEntry());
  EXPECT_FALSE(RunPostTextEntry(out));
  // Selecting again rewinds the walk; the end text of the operation does not exist.
  SelectPostText(op, true);
  TextOps().palletIn = false;
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_TRUE(TextOps().palletIn);
  SelectPostText(op, false);
  EXPECT_FALSE(HasPostText());
  EXPECT_TRUE(NextPostTextEntry());
  // After the clear the selection is operation 0's end text.
  ClearPostTexts();
  SelectPostText(op, true);
  EXPECT_FALSE(HasPostText());
}

TEST_F(PostTexts, KeywordsOfTheFillStayUntilAStoredTextYieldsSomething) {
  const OpInstID op{5, 1};
  AddPostTextKeyword(op, true, "OPTCYC1", "");
  StorePostText(true, "", op);
  StorePostText(true, "HELLO WORLD", op);  // yields nothing
  SelectPostText(op, true);
  std::string out;
  EXPECT_FALSE(RunPostTextEntry(out));
  EXPECT_TRUE(TextOps().optionalCycle);
  StorePostText(true, "@X(1)", op);  // a named value replaces the keyword
  SelectPostText(op, true);
  EXPECT_TRUE(HasPostText());
  EXPECT_TRUE(NextPostTextEntry());  // no entries left
  // A word that is no keyword still leaves an (empty) text behind.
  AddPostTextKeyword(OpInstID{6, 1}, false, "HELLO", "");
  SelectPostText(OpInstID{6, 2}, false);  // any instance of the operation
  EXPECT_TRUE(HasPostText());
  EXPECT_TRUE(NextPostTextEntry());
}

TEST_F(PostTexts, NamedValuesAreFoundByStartOrEndQueriesInAnyCase) {
  const OpInstID op{2, 1};
  StorePostText(true, "@tool(12) @Note(Keep Case)", op);
  StorePostText(false, "@depth(3)", op);
  struct Case {
    const char* query;
    const char* value;
  };
  const Case cases[] = {
      {"PSSTART:TOOL", "12"}, {"psstart:tool", "12"}, {"PsStart:note", "Keep Case"}, {"psend:tool", ""},
      {"PSEND:DEPTH", "3"},   {"TOOL", ""},           {"PSSTART", ""},                {"PSEND:", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupPostTextValue(op, c.query), c.value) << c.query;
  EXPECT_EQ(LookupPostTextValue(OpInstID{4, 1}, "PSSTART:TOOL"), "");
}
