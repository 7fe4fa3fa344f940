/*
 * Checks the accessors over the posting settings and comment preferences, the text and number
 * helpers, the clock and the choice of the next synchronised operation. The accessors read two
 * globals, PostSettings and PostingPreferences, which the tests fill directly and the fixture
 * resets afterwards. The remaining tests need no fixture; the one that registers the standard
 * callbacks clears them and the builtin state itself.
 */
#include "post/run/run_settings.h"

#include <gtest/gtest.h>

#include "post/run/post_run_services.h"

#include <cmath>

#include "post/builtins/builtin_dispatch.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/posting_run.h"

namespace {

class RunSettings : public ::testing::Test {
 protected:
  void TearDown() override {
    PostSettings.reset();
    PostingPreferences = PostCommentPrefs{};
  }
};

TEST_F(RunSettings, WithoutSettingsEveryAccessorAnswersItsDefault) {
  PostSettings.reset();
  EXPECT_FALSE(SettingsAreValid());
  EXPECT_EQ(PostDirName(), "");
  EXPECT_EQ(PostStartingProgramNumber(), 0);
  EXPECT_TRUE(PostMinimizeLineNumbers());
  EXPECT_EQ(PostMultiPartCount(), 1);
  EXPECT_EQ(PostRepeatOffset(0), 0.0);
  EXPECT_FALSE(ExitCPMillMultiPart());
  EXPECT_FALSE(PostOnePartAllTools());
  EXPECT_FALSE(PostMultiPartTraverseFullUp());
  ForceMillMultiPartFullRetract();  // nothing to change, no crash
}

TEST_F(RunSettings, SettingsAreReadThroughTheirRules) {
  PostSettings = std::make_shared<PostingSettings>();
  // The expected results below show the split: the directory comes back without its trailing
  // slash, the file name with its extension.
  PostSettings->PostProcessorFile = PostFileInfo::FromPath("/posts/mill/linuxcnc-mill.post");
  PostSettings->MinimizeLineNumbers = false;
  PostSettings->MillMultiPartCount = 3;
  // Plane 2 makes both ExitCPMillMultiPart and PostMultiPartTraverseAtCP3 true. The forced full
  // retract further down changes the first back to false.
  PostSettings->MillMultiPartOptions.InterPartTraversalPlane = 2;
  PostSettings->MillMultiPartOptions.ToolPartScope = 2;
  PostSettings->MillMultiPartOptions.OutputStyle = 2;
  PostSettings->MillMultiPartOptions.RepeatOffset[1] = 2.5;
  EXPECT_EQ(PostDirName(), "/posts/mill");
  EXPECT_EQ(PostFileName(), "linuxcnc-mill.post");
  EXPECT_FALSE(PostMinimizeLineNumbers());
  EXPECT_TRUE(ExitCPMillMultiPart());
  EXPECT_TRUE(PostMultiPartTraverseAtCP3());
  EXPECT_TRUE(PostOneToolAllParts());
  EXPECT_FALSE(PostOnePartAllTools());
  EXPECT_TRUE(PostEquallySpacedOffsets());
  EXPECT_EQ(PostRepeatOffset(1), 2.5);
  EXPECT_EQ(PostRepeatOffset(3), 0.0);  // past the list
  EXPECT_EQ(PostRepeatOffset(-1), 0.0);

  // The open posting dialog hears of the switch once the settings have it.
  static int heard = 0;
  // The handler lambda captures nothing, so what it writes must be static. The counter is set to 0
  // by assignment because a static initialiser runs only once per process.
  static bool fullUpWhenHeard = false;
  heard = 0;
  SetForceMPFullUpHandler([] {
    ++heard;
    fullUpWhenHeard = PostMultiPartTraverseFullUp();
  });
  ForceMillMultiPartFullRetract();
  // The fixture does not remove the handler, so it is taken out here, before it can be called from
  // a later test.
  SetForceMPFullUpHandler(nullptr);
  EXPECT_TRUE(PostMultiPartTraverseFullUp());
  EXPECT_FALSE(ExitCPMillMultiPart());
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(fullUpWhenHeard);

  // Pairs of stored mode and answer: 0, 1 and 4 pass through, while 5 and -1 lie outside the
  // accepted range and answer 0.
  const std::pair<int32_t, int32_t> longhand[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}, {-1, 0}};
  for (auto [stored, answered] : longhand) {
    PostSettings->LonghandMode = stored;
    EXPECT_EQ(PostLongHandMode(), answered) << stored;
  }
}

TEST_F(RunSettings, CommentAccessorsReadTheirByteOfThePreferences) {
  PostingPreferences = PostCommentPrefs{};
  EXPECT_TRUE(OutputComments());
  EXPECT_FALSE(OutputPartNameComment());
  PostingPreferences.flags[0] = 1;
  // The value 2 instead of 1 shows that a non-zero byte other than 1 also counts as on. The
  // accessors expected false guard against reading a wrong byte.
  PostingPreferences.flags[13] = 2;
  PostingPreferences.flags[17] = 1;
  EXPECT_TRUE(OutputPartNameComment());
  EXPECT_FALSE(OutputPartComment());
  EXPECT_TRUE(OutputTooTypeComment());
  EXPECT_FALSE(OutputToolComment());
  EXPECT_TRUE(OutputLengthMetersComment());
}

TEST(RunSettingsText, TrimAndConversions) {
  // Only the ends are trimmed; the blank between "ab" and "c" stays.
  EXPECT_EQ(TrimSpacesAndTabs(" \tab c\t "), "ab c");
  EXPECT_EQ(TrimSpacesAndTabs(" \t\t "), "");
  EXPECT_EQ(StringToDouble(" 12.5\t"), 12.5);
  EXPECT_EQ(StringToDouble("+3"), 3.0);
  EXPECT_TRUE(std::isinf(StringToDouble("infinity")));
  EXPECT_EQ(StringToInt("\t-42 "), -42);

  // The whole text must form one number: "1.5x" fails despite its valid start, and a comma is no
  // decimal point. The message quotes the text as given.
  const char* badDoubles[] = {"12,5", "", "1.5x", "x", "1 2"};
  for (const char* text : badDoubles) {
    try {
      StringToDouble(text);
      ADD_FAILURE() << text;
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, std::string("String not convertible to floating point value: '") + text + "'");
    }
  }
  // "1.5" is refused, not cut to 1, and "99999999999" exceeds the 32-bit limit of 2147483647, so
  // it throws instead of wrapping.
  const char* badInts[] = {"1.5", "99999999999", "", "7a"};
  for (const char* text : badInts) {
    try {
      StringToInt(text);
      ADD_FAILURE() << text;
    } catch (const CPostException& e) {
      EXPECT_EQ(e.message, std::string("String not convertible to int: '") + text + "'");
    }
  }
}

TEST(RunSettingsText, ShortTextOfNumbers) {
  // At most six significant digits are kept, so 1.234567 becomes "1.23457". A tiny value is
  // written as zero without an exponent but keeps its sign, hence "-0".
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"}, {3, "3"}, {100, "100"}, {-0.000001, "-0"}, {1.234567, "1.23457"}, {-10.5, "-10.5"}};
  for (auto [value, text] : cases) EXPECT_STREQ(NumberToShortText(value), text) << value;
}

TEST(RunSettingsText, ClockMovesForward) {
  const double a = PerformanceMilliseconds();
  const double b = PerformanceMilliseconds();
  // Equality is allowed because two calls in a row may read the same clock value.
  EXPECT_GE(b, a);
  EXPECT_GT(a, 0.0);
}

TEST(NextOpWithSC, ChoosesTheEarliestFoundOperationAmongSeveral) {
  int16_t op = 0;
  int32_t inst = 0;
  // Fewer than two synchronised operations change nothing.
  EXPECT_FALSE(ChooseNextOpWithSC({{1, true, 5, 1, 1.0}}, op, inst));
  // Per flow the last one found; the smallest time wins, the lowest flow among equal times;
  // the empty instance and operations without a next one never do.
  const std::vector<SyncedNextOp> synced = {
      {2, true, 7, 1, 3.0}, {2, true, 8, 2, 2.0}, {1, true, 4, 1, 2.0}, {3, true, -1, 1, 0.5}, {4, false, 9, 1, 0.1}};
  // Flow 2 ends with operation 8 at 2.0, its later entry replacing operation 7 at 3.0. Flow 1 has
  // operation 4, also at 2.0, and wins the tie as the lower flow. The smaller times 0.5 and 0.1
  // drop out because one has operation -1 and the other was not found.
  ASSERT_TRUE(ChooseNextOpWithSC(synced, op, inst));
  EXPECT_EQ(op, 4);
  EXPECT_EQ(inst, 1);
  // Two entries pass the count check, but one was not found and the other has no next operation,
  // so nothing can be chosen.
  EXPECT_FALSE(ChooseNextOpWithSC({{1, false, 3, 1, 1.0}, {2, true, -1, 1, 1.0}}, op, inst));
}

TEST(NextOpWithSC, IsRegisteredForARunAndKeepsASingleOperation) {
  InitStandardCallbacks();
  CustomPostCommand cmd = FindCustomPostCommand("nextopwithsc");  // names compared in upper case
  ASSERT_NE(cmd, nullptr);
  // Both halves of the pair get distinct values, so a changed or swapped operation would show in
  // the checks after the call.
  BuiltinState().iWhichOp = PostOpPair{{4, 2}, {7, 1}};
  cmd("NextOpWithSC");  // no other synchronised operation: nothing changes
  EXPECT_EQ(BuiltinState().iWhichOp.first.op, 4);
  EXPECT_EQ(BuiltinState().iWhichOp.first.inst, 2);
  EXPECT_EQ(BuiltinState().iWhichOp.second.op, 7);
  ClearStandardCallbacks();
  EXPECT_EQ(FindCustomPostCommand("NextOpWithSC"), nullptr);
  ResetBuiltinState();
}

}  // namespace
