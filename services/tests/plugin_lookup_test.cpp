// The plug-in look-up: an installed look-up before the stand-in, indices checked against the
// count, and every plug-in call inside the dialog flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/in_win_dialog.h"
#include "services/plugin_lookup.h"

namespace {

std::vector<bool> gFlagSeen;

PlugInLookup Named(int32_t (*count)()) {
  PlugInLookup l;
  l.count = count;
  l.entry = [](int32_t i, PlugInEntryInfo* info) {
    info->name = "m" + std::to_string(i);
    info->path = "/p/m" + std::to_string(i) + ".so";
    return true;
  };
  l.call = [](int32_t i, int32_t message, int64_t argument, void*) -> int64_t {
    gFlagSeen.push_back(bInWinDialog);
    return int64_t(i) * 1000 + message + argument;
  };

  return l;
}

class PlugInLookupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetPlugInLookup(nullptr);
    SetPlugInLookupStandIn(nullptr);
    bInWinDialog = false;
  }
};

TEST_F(PlugInLookupTest, AnInstalledLookupComesBeforeTheStandIn) {
  EXPECT_EQ(GetNumPlugIns(), 0);  // neither: no plug-ins
  const PlugInLookup standIn = Named([] { return int32_t(1); });
  const PlugInLookup host = Named([] { return int32_t(3); });
  SetPlugInLookupStandIn(&standIn);
  EXPECT_EQ(GetNumPlugIns(), 1);
  SetPlugInLookup(&host);
  EXPECT_EQ(GetNumPlugIns(), 3);
  PlugInEntryInfo info;
  ASSERT_TRUE(GetPlugInEntryInfo(2, &info));
  EXPECT_EQ(info.name, "m2");
  EXPECT_EQ(info.path, "/p/m2.so");
  SetPlugInLookup(nullptr);  // the stand-in again
  EXPECT_EQ(GetNumPlugIns(), 1);
  // An installed look-up without plug-ins hides the stand-in.
  const PlugInLookup empty{[] { return int32_t(0); }, nullptr, nullptr};
  SetPlugInLookup(&empty);
  EXPECT_EQ(GetNumPlugIns(), 0);
}

TEST_F(PlugInLookupTest, IndicesOutsideTheLoadedPlugInsAreRefused) {
  const PlugInLookup host = Named([] { return int32_t(2); });
  SetPlugInLookup(&host);
  PlugInEntryInfo info;
  for (int32_t i : {-1, 2, 99}) {
    EXPECT_FALSE(GetPlugInEntryInfo(i, &info)) << i;
    EXPECT_EQ(CallPlugInGetInfo(i, 4096, 1, nullptr), 0) << i;
  }
  EXPECT_FALSE(GetPlugInEntryInfo(0, nullptr));
}

TEST_F(PlugInLookupTest, CallsRunInsideTheDialogFlagAndRestoreIt) {
  const PlugInLookup host = Named([] { return int32_t(2); });
  SetPlugInLookup(&host);
  gFlagSeen.clear();
  for (bool before : {false, true}) {
    bInWinDialog = before;
    EXPECT_EQ(CallPlugInGetInfo(1, 4100, 5, nullptr), 1000 + 4100 + 5);
    EXPECT_EQ(bInWinDialog, before);
  }
  EXPECT_EQ(gFlagSeen, (std::vector<bool>{true, true}));
}

}  // namespace
