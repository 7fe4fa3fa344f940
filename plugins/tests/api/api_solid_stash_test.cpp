// The plug-in API's pass-through to the solid stash plug-in: nothing without the plug-in, and with
// a stand-in stash plug-in the code's message with a and the caller's data, and its answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "solids/windows/bag_plugin.h"

namespace {

struct Sent {
  int32_t message;
  intptr_t a, b;
};
std::vector<Sent> gSent;
std::vector<std::string> gPaths;

intptr_t StandIn(int32_t, int32_t message, intptr_t a, intptr_t b) {
  gSent.push_back({message, a, b});
  if (message == 4124 && b) {
    *reinterpret_cast<int32_t*>(b) = 9;
    return 1;
  }
  return 0;
}

class ApiSolidStash : public ::testing::Test {
 protected:
  void SetUp() override {
    gSent.clear();
    gPaths.clear();
    ResetBagPluginSlot();
    BagPluginTable t;
    t.count = [] { return int32_t(gPaths.size()); };
    t.path = [](int32_t i) { return gPaths[size_t(i)].c_str(); };
    t.getInfo = StandIn;
    SetBagPluginTable(t);
  }
  void TearDown() override {
    SetBagPluginTable(BagPluginTable{});
    ResetBagPluginSlot();
  }
};

TEST_F(ApiSolidStash, TheCodeGoesToTheStashPluginWithTheCallersData) {
  FindBagPlugin();
  int32_t value = -1;
  EXPECT_EQ(qv_ZizaRovSendMessage(13, 5, &value), 0) << "no stash plug-in: nothing is sent";
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(value, -1);

  ResetBagPluginSlot();
  gPaths = {"other.so", "Plugins/solidstash.so"};
  FindBagPlugin();
  gSent.clear();
  EXPECT_EQ(qv_ZizaRovSendMessage(13, 5, &value), 1);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].message, 4124);
  EXPECT_EQ(gSent[0].a, 5);
  EXPECT_EQ(gSent[0].b, reinterpret_cast<intptr_t>(&value));
  EXPECT_EQ(value, 9);
}

}  // namespace
