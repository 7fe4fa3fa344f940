#include "post/run/post_callbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/in_win_dialog.h"

namespace {

std::string& Calls() {
  static std::string calls;
  return calls;
}
// What A, B and C answer, set by each case.
int32_t gAnswer[3] = {};
std::vector<bool> gFlagSeen;
int32_t A(void*) { return Calls() += 'a', gAnswer[0]; }
int32_t B(void*) { return Calls() += 'b', gAnswer[1]; }
int32_t C(void*) { return Calls() += 'c', gAnswer[2]; }
int32_t Late(void*) { return Calls() += 'l', 0; }
int32_t SeeFlag(void*) { return gFlagSeen.push_back(bInWinDialog), 0; }
int32_t TakeText(void* text) { return Calls() += static_cast<const char*>(text), 0; }
// Registers Late and takes B off while the callbacks of event 1 run.
int32_t Rearrange(void*) {
  Calls() += 'r';
  AddPostCallBack(1, &Late);
  RemovePostCallBack(1, &B);
  return 0;
}

class PostCallBacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPostCallBacks();
    Calls().clear();
    gFlagSeen.clear();
    bInWinDialog = false;
  }
  void TearDown() override {
    ClearPostCallBacks();
    bInWinDialog = false;
  }
};

TEST_F(PostCallBacks, TheWalkStopsAtANegativeAnswerAndForTheQuestionsAtAnyAnswer) {
  struct Case {
    int32_t event;
    int32_t answers[3];
    bool stop;
    const char* calls;
    int32_t result;
  } cases[] = {
      // Positive answers go on for events that ask nothing; the walk that reaches the end gives 0.
      {2, {0, 3, 5}, true, "abc", 0},
      {3, {4, 6, 1}, true, "abc", 0},
      {7, {0, 3, 5}, true, "ab", 3},
      {8, {1, 0, 0}, true, "a", 1},
      {9, {0, 0, 2}, true, "abc", 2},
      {11, {0, 7, 1}, true, "ab", 7},
      {0, {1, -1, 2}, true, "ab", -1},
      {12, {-4, 0, 0}, true, "a", -4},
      // Without the stop flag every function runs and the answer is 0.
      {0, {1, -1, 2}, false, "abc", 0},
      {7, {1, 1, 1}, false, "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " stop " << c.stop);
    ClearPostCallBacks();
    Calls().clear();
    for (int i = 0; i < 3; ++i) gAnswer[i] = c.answers[i];
    for (PostCallBack cb : {&A, &B, &C}) ASSERT_TRUE(AddPostCallBack(c.event, cb));
    EXPECT_EQ(CallPostCallBacks(c.event, nullptr, c.stop), c.result);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(CallPostCallBacksOf(c.event, nullptr, c.stop), c.result);
  }
}

TEST_F(PostCallBacks, AFunctionIsListedOncePerEventAndRemovalTakesItOff) {
  gAnswer[0] = gAnswer[1] = 0;
  ASSERT_TRUE(AddPostCallBack(4, &A));
  ASSERT_TRUE(AddPostCallBack(4, &B));
  ASSERT_TRUE(AddPostCallBack(4, &A));  // already listed: stays in its first place
  ASSERT_TRUE(AddPostCallBack(5, &A));
  EXPECT_EQ(CallPostCallBacks(4, nullptr, true), 0);
  EXPECT_EQ(Calls(), "ab");
  RemovePostCallBack(4, &A);
  RemovePostCallBack(4, &C);  // not listed: nothing happens
  Calls().clear();
  CallPostCallBacksOf(4, nullptr, true);
  EXPECT_EQ(Calls(), "b");
  // The other event keeps its own registration.
  Calls().clear();
  CallPostCallBacksOf(5, nullptr, false);
  EXPECT_EQ(Calls(), "a");
  RemovePostCallBack(5, &A);
  EXPECT_FALSE(HavePostCallBacks(5));
  Calls().clear();
  EXPECT_EQ(CallPostCallBacksOf(5, nullptr, false), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(PostCallBacks, EventsOutsideTheThirteenListsAndNullFunctionsAreRefused) {
  for (int32_t event : {-1, 13, 31, 1000}) {
    EXPECT_FALSE(AddPostCallBack(event, &A)) << event;
    EXPECT_FALSE(HavePostCallBacks(event)) << event;
    EXPECT_EQ(CallPostCallBacks(event, nullptr, true), 0) << event;
    RemovePostCallBack(event, &A);
  }
  EXPECT_FALSE(AddPostCallBack(0, nullptr));
  EXPECT_FALSE(HavePostCallBacks(0));
  EXPECT_EQ(Calls(), "");
}

TEST_F(PostCallBacks, TheInsideDialogFlagIsSetAroundAWalkAndAnEmptyListLeavesItAlone) {
  bInWinDialog = true;
  EXPECT_EQ(CallPostCallBacks(6, nullptr, false), 0);
  EXPECT_TRUE(bInWinDialog);
  bInWinDialog = false;
  ASSERT_TRUE(AddPostCallBack(6, &SeeFlag));
  EXPECT_EQ(CallPostCallBacks(6, nullptr, false), 0);
  EXPECT_EQ(gFlagSeen, std::vector<bool>{true});
  EXPECT_FALSE(bInWinDialog);
}

TEST_F(PostCallBacks, TheArgumentReachesEveryFunction) {
  ASSERT_TRUE(AddPostCallBack(2, &TakeText));
  ASSERT_TRUE(AddPostCallBack(2, &Late));
  char text[] = "Tool";
  EXPECT_EQ(CallPostCallBacks(2, text, true), 0);
  EXPECT_EQ(Calls(), "Tooll");
}

TEST_F(PostCallBacks, AWalkCallsTheFunctionsListedWhenItBegan) {
  gAnswer[1] = 0;
  ASSERT_TRUE(AddPostCallBack(1, &Rearrange));
  ASSERT_TRUE(AddPostCallBack(1, &B));
  EXPECT_EQ(CallPostCallBacks(1, nullptr, false), 0);
  EXPECT_EQ(Calls(), "rb");  // B was taken off and Late added during this walk
  Calls().clear();
  CallPostCallBacks(1, nullptr, false);
  EXPECT_EQ(Calls(), "rl");
  Calls().clear();
  CallPostCallBacks(1, nullptr, false);
  EXPECT_EQ(Calls(), "rl");  // Rearrange's second registration of Late lists nothing new
}

TEST_F(PostCallBacks, ThePaletteItemGoesAheadOnlyWhenEventElevenAnswersZero) {
  EXPECT_TRUE(PostCallBacksAllow());  // nobody asked
  ASSERT_TRUE(AddPostCallBack(kPostEvPaletteAction, &A));
  for (int32_t answer : {0, 1, -1, 2}) {
    gAnswer[0] = answer;
    EXPECT_EQ(PostCallBacksAllow(), answer == 0) << answer;
  }
}

}  // namespace
