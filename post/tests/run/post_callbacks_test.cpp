#include "post/run/post_callbacks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string& Calls() {
  static std::string calls;
  return calls;
}

int32_t First(int32_t, void*) { return Calls() += 'a', 1; }
int32_t Second(int32_t, void*) { return Calls() += 'b', 2; }
int32_t Veto(int32_t, void*) { return Calls() += 'v', -1; }
int32_t Late(int32_t, void*) { return Calls() += 'l', 3; }
// Registers Late and takes Second off while the callbacks of its event run.
int32_t Rearrange(int32_t event, void*) {
  Calls() += 'r';
  AddPostCallBack(event, &Late);
  RemovePostCallBack(event, &Second);
  return 0;
}

class PostCallBacks : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPostCallBacks();
    Calls().clear();
  }
  void TearDown() override { ClearPostCallBacks(); }
};

TEST_F(PostCallBacks, OnlyTheEventsCallbacksRunInOrderAndTheLastResultIsAnswered) {
  AddPostCallBack(1, &First);
  AddPostCallBack(2, &Veto);
  AddPostCallBack(1, &Second);
  EXPECT_EQ(CallPostCallBacks(1, nullptr, true), 2);
  EXPECT_EQ(Calls(), "ab");
  Calls().clear();
  // An event nobody listens to calls nothing and answers 0.
  EXPECT_EQ(CallPostCallBacks(3, nullptr, false), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(PostCallBacks, ANegativeResultStopsTheRestOnlyWhenAskedTo) {
  AddPostCallBack(1, &Veto);
  AddPostCallBack(1, &First);
  EXPECT_EQ(CallPostCallBacks(1, nullptr, true), -1);
  EXPECT_EQ(Calls(), "v");
  Calls().clear();
  EXPECT_EQ(CallPostCallBacks(1, nullptr, false), 1);
  EXPECT_EQ(Calls(), "va");
}

TEST_F(PostCallBacks, ChangesMadeWhileTheyRunTakeEffectFromTheNextCall) {
  AddPostCallBack(1, &Rearrange);
  AddPostCallBack(1, &Second);
  EXPECT_EQ(CallPostCallBacks(1, nullptr, false), 2);
  EXPECT_EQ(Calls(), "rb");  // Second was taken off, Late added, during this call
  Calls().clear();
  EXPECT_EQ(CallPostCallBacks(1, nullptr, false), 3);
  EXPECT_EQ(Calls(), "rl");  // Rearrange adds a second Late for the call after
}

}  // namespace
