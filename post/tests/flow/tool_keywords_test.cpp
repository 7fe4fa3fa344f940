// Tool-type and thread-form keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "post/flow/tool_keywords.h"
#include "post/run/post_exception.h"
#include "post/tests/post_error_of.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"

namespace {

// Creates tools by number in the tool store and asks the keyword functions whether a word fits the
// tool with that number. SetUp registers the tool kinds before a test creates a tool, and the Tool
// helper passes the number back so that its call can sit inside a check. Thread styles are set on
// the stored tool itself, so the next CheckThreadForm by number sees them.
class ToolKeywords : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    QVTools::RegisterToolKinds();
  }
  static int32_t Tool(int32_t n, int32_t type) {
    EXPECT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr), 0);
    return n;
  }
};

TEST_F(ToolKeywords, ClassAndTypeWords) {
  struct Case {
    int32_t type;
    std::vector<std::string> match, miss;
  };
  // Spelling and case count: type 17 answers to RIDGIDTAP but not to RIGIDTAP, type 1 to ENDMILL
  // but not to endmill.
  const std::vector<Case> cases = {
      {201, {"LATHE", "TURNING", "55DEGDIAMOND", "DIAMOND", "55D"}, {"MILL", "UTIL"}},
      {217, {"UTIL", "UTILITY"}, {"LATHE", "TURNING", "MILL"}},
      {17, {"MILL", "RIDGIDTAP", "RTAP", "TAPTOOL", "DRILLTOOL"}, {"RIGIDTAP", "LATHE"}},
      {202, {"33DEGDIAMOND", "35V"}, {"35DEGDIAMOND"}},
      {1, {"ENDMILL", "FINEM"}, {"endmill", "DRILLTOOL"}},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    const int32_t tool = Tool(n++, c.type);
    for (const std::string& w : c.match) EXPECT_TRUE(CheckToolString(tool, w)) << c.type << " " << w;
    for (const std::string& w : c.miss) EXPECT_FALSE(CheckToolString(tool, w)) << c.type << " " << w;
  }
  EXPECT_EQ(PostErrorOf([] { CheckToolString(0, "MILL"); }), "Check Tool String called for invalid tool");
  EXPECT_EQ(PostErrorOf([] { CheckThreadForm(-1, "UN"); }), "Check Tool String called for invalid tool");
}

TEST_F(ToolKeywords, ThreadFormsByStyle) {
  auto* laydown = dynamic_cast<QVTools::QV_ThreadLLT*>(QVTools::GetTool(Tool(1, 213)));
  // The style is set through the kind's own class, so a type that yields another class stops the
  // test here before a null pointer is used.
  ASSERT_NE(laydown, nullptr);
  laydown->SetThreadStyle(0);
  EXPECT_TRUE(CheckThreadForm(1, "UN"));
  EXPECT_FALSE(CheckThreadForm(1, "UNJ"));
  EXPECT_FALSE(CheckThreadForm(1, "ACME"));
  laydown->SetThreadStyle(11);
  EXPECT_TRUE(CheckThreadForm(1, "ROUND"));
  auto* groove = dynamic_cast<QVTools::QV_ThreadNLT*>(QVTools::GetTool(Tool(2, 212)));
  ASSERT_NE(groove, nullptr);
  groove->SetThreadStyle(2);
  EXPECT_TRUE(CheckThreadForm(2, "ACME"));
  groove->SetThreadStyle(10);  // no name
  // The empty word is tried as well, so a style without a name must not match empty text.
  for (const char* w : {"UN", "ISO", "TRAPEZ", ""}) EXPECT_FALSE(CheckThreadForm(2, w)) << w;
  EXPECT_FALSE(CheckThreadForm(Tool(3, 1), "UN"));
}

TEST_F(ToolKeywords, OtherLatheToolKinds) {
  struct Case {
    int32_t type, kind;
    bool other;
  };
  // Types 215 and 218 share kind 15 and 217 gives 16, so the kind cannot be had by subtracting
  // 200.
  for (const Case& c : {Case{215, 15, true}, Case{217, 16, true}, Case{218, 15, true}, Case{210, 10, false},
                        Case{1, -1, false}}) {
    EXPECT_EQ(LatheToolKindOfType(c.type), c.kind) << c.type;
    EXPECT_EQ(IsOtherLatheToolKind(c.kind), c.other) << c.type;
  }
}

}  // namespace
