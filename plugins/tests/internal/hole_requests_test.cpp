// Requests that hand a record to the hole recognition module's "cbRunHoleFr": the compound hole
// editor opened and refreshed, and the hole's aligned coordinate system asked for. The module sees
// the request code and the record; its answer comes back as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/api/qv_plugin.h"

namespace {

struct Seen {
  int32_t request;
  int32_t first;
};
std::vector<Seen> gSeen;
int32_t gAnswer = 0;
int32_t gCs = 0, gFlag = 0;

// A module's procedure: the record's address comes as a pointer-wide second argument.
int32_t Module(int32_t request, intptr_t record) {
  auto* fields = reinterpret_cast<int32_t*>(record);
  gSeen.push_back({request, fields ? fields[0] : -999});
  if (request == 1021 && gAnswer == 0) {
    fields[1] = gCs;
    fields[2] = gFlag;
  }
  return gAnswer;
}

class HoleRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    gAnswer = 0;
    gCs = 0;
    gFlag = 0;
    qv_RemoveNamedCallback("cbRunHoleFr");
  }
  void TearDown() override { qv_RemoveNamedCallback("cbRunHoleFr"); }
  static void Register() {
    ASSERT_EQ(qv_AddNamedCallback("cbRunHoleFr", reinterpret_cast<qv_named_callback_proc>(&Module)), 0);
  }
};

TEST_F(HoleRequests, WithoutTheModuleEveryRequestAnswersMinusOneAndWritesNothing) {
  int32_t cs = 77;
  uint8_t flag = 9;
  EXPECT_EQ(qv_OpenCompoundHoleEditor(3), -1);
  EXPECT_EQ(qv_UpdateCompoundHoleEditor(3), -1);
  EXPECT_EQ(qv_ActivateHoleAlignedCS(3, &cs, &flag), -1);
  EXPECT_EQ(cs, 77);
  EXPECT_EQ(flag, 9);
}

TEST_F(HoleRequests, TheEditorRequestsCarryTheHoleAndReturnTheModulesAnswer) {
  Register();
  EXPECT_EQ(qv_OpenCompoundHoleEditor(4), 0);
  gAnswer = 6;
  EXPECT_EQ(qv_UpdateCompoundHoleEditor(12), 6);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].request, 1001);
  EXPECT_EQ(gSeen[0].first, 4);
  EXPECT_EQ(gSeen[1].request, 1002);
  EXPECT_EQ(gSeen[1].first, 12);
}

TEST_F(HoleRequests, TheAlignedCSComesBackFromTheRecordUnlessTheModuleRefuses) {
  Register();
  struct Case {
    int32_t answer, csIn, flagIn;
    int32_t rc, cs;
    uint8_t flag;
  };
  // A refusal keeps the caller's values; only a record flag of exactly 1 reads as set.
  const Case cases[] = {{0, 9, 1, 0, 9, 1}, {0, 5, 0, 0, 5, 0}, {0, 5, 2, 0, 5, 0}, {-3, 9, 1, -3, 77, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer * 100 + c.flagIn);
    gAnswer = c.answer;
    gCs = c.csIn;
    gFlag = c.flagIn;
    int32_t cs = 77;
    uint8_t flag = 7;
    EXPECT_EQ(qv_ActivateHoleAlignedCS(2, &cs, &flag), c.rc);
    EXPECT_EQ(cs, c.cs);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(gSeen.back().request, 1021);
    EXPECT_EQ(gSeen.back().first, 2);
  }
  // Both outputs are optional.
  gAnswer = 0;
  EXPECT_EQ(qv_ActivateHoleAlignedCS(2, nullptr, nullptr), 0);
}

}  // namespace
