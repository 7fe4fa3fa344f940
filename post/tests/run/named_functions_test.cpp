#include "post/run/named_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class NamedFunctions : public ::testing::Test {
 protected:
  void TearDown() override {
    ClearNamedPostFunctions();
    RemoveCustomPostCommand("Custom");
  }
};

TEST_F(NamedFunctions, EachRegistryFindsItsNamesInAnyCase) {
  ASSERT_TRUE(AddPostBooleanFunction("IsReady", [](const char*) { return true; }));
  ASSERT_TRUE(AddPostCommandFunction("doThing", [] { return int32_t(7); }));
  ASSERT_TRUE(AddPostNumberCallBack("Depth", [](const char*) { return 1.5; }));
  qv_SetPostStringCallBack("Name", [](const char*, char* buf) { std::strcpy(buf, "ok"); });
  ASSERT_TRUE(AddCustomPostCommand("Custom", [] { return int32_t(3); }));

  ASSERT_NE(FindPostBooleanFunction("ISREADY"), nullptr);
  EXPECT_TRUE(FindPostBooleanFunction("isready")(""));
  ASSERT_NE(FindPostCallBacks("DOTHING"), nullptr);
  EXPECT_EQ(FindPostCallBacks("DoThing")(), 7);
  EXPECT_DOUBLE_EQ(FindPostNumberCallBack("depth")(""), 1.5);
  char buf[256] = {};
  FindPostStringCallBack("NAME")("NAME", buf);
  EXPECT_STREQ(buf, "ok");
  ASSERT_NE(FindCustomCommandCallBack("custom"), nullptr);
  EXPECT_EQ(FindCustomCommandCallBack("custom")(), 3);

  // The registries are separate: a name of one is unknown to the others.
  EXPECT_EQ(FindPostNumberCallBack("IsReady"), nullptr);
  EXPECT_EQ(FindPostBooleanFunction("Depth"), nullptr);
}

TEST_F(NamedFunctions, EmptyNamesAndNullFunctionsAreRefusedAndStringCallbacksCanBeCleared) {
  EXPECT_FALSE(AddPostNumberCallBack("", [](const char*) { return 1.0; }));
  EXPECT_FALSE(AddPostNumberCallBack("X", nullptr));
  EXPECT_EQ(FindPostNumberCallBack("X"), nullptr);
  qv_SetPostStringCallBack("Name", [](const char*, char* buf) { buf[0] = 0; });
  qv_ClearPostStringCallBack("name");
  EXPECT_EQ(FindPostStringCallBack("Name"), nullptr);
  qv_ClearPostStringCallBack(nullptr);
  qv_SetPostStringCallBack(nullptr, nullptr);
}

}  // namespace
