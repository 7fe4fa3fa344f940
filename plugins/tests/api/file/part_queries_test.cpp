// The program's version text, the run id, the part questions and the operation instance scheme
// a plug-in installs, through the exported functions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "machine/progitr/flow_itr.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/file/part_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/save_file_path.h"

namespace {

// Only zeros at the end go: "4, 2, 0, 0" becomes 4.2, while "4, 2, 0, 3" keeps its inner zero as
// 4.2.0.3. At most four parts are kept, so "1.2.3.4.5" loses its 5.
TEST(PluginVersionText, PartsAreJoinedWithDotsAndTrailingZerosDropped) {
  const struct {
    const char* version;
    const char* text;
  } cases[] = {
      {"4, 2, 0, 0", "4.2 64 Bit"},   {"4, 2, 1, 0", "4.2.1 64 Bit"}, {"4.2.0.7", "4.2.0.7 64 Bit"},
      {"4, 2, 0, 3", "4.2.0.3 64 Bit"}, {"5", "5 64 Bit"},          {"5.1", "5.1 64 Bit"},
      {"1.2.3.4.5", "1.2.3.4 64 Bit"}, {"4,  2", "4. 2 64 Bit"},     // only one blank goes
  };
  for (const auto& c : cases) EXPECT_EQ(PluginVersionText(c.version), c.text) << c.version;
}

TEST(PartQueries, TheExportedVersionEndsWithTheSuffixAndTheRunIdStays) {
  char text[256] = {};
  ASSERT_EQ(qv_GetVersionString(text), 0);
  const std::string v = text;
  // The suffix is 7 characters long. A shorter text would make the unsigned size() - 7 wrap round
  // and substr throw, so this must be an ASSERT.
  ASSERT_GT(v.size(), 7u);
  EXPECT_EQ(v.substr(v.size() - 7), " 64 Bit");
  EXPECT_EQ(v.find(','), std::string::npos);
  EXPECT_EQ(qv_GetVersionString(nullptr), -1);
  // The two start out different, so calls that wrote nothing could not pass the comparison.
  int32_t a = 0, b = 1;
  ASSERT_EQ(qv_GetSessionID(&a), 0);
  ASSERT_EQ(qv_GetSessionID(&b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(qv_GetSessionID(nullptr), -1);
}

TEST(PartQueries, IsPartOpenFollowsThePartRecord) {
  // rPart is shared by the tests of this process, so its flag is put back at the end.
  const uint8_t saved = rPart.open;
  rPart.open = 1;
  EXPECT_EQ(qv_IsPartOpen(), 1);
  rPart.open = 0;
  EXPECT_EQ(qv_IsPartOpen(), 0);
  rPart.open = saved;
}

int gCalls = 0;
// Called once per list entry. For op 7 the ids are 7, 7 and then 0, and the zero id ends the list;
// second carries the call number 1, 2, 3. The count is global, so it must be 0 before a listing
// starts.
void TwoInstances(int32_t op, uint8_t flag, QV_OpInstance* record, intptr_t) {
  ++gCalls;
  // The first call lists instance 1, the next instance 2, then the list ends.
  record->id = int16_t(gCalls <= 2 ? op : 0);
  record->second = int16_t(gCalls);
  (void)flag;
}

// An installed scheme outlasts a test, and a second install is refused with -2. Clearing on both
// sides lets each test install its own, whatever ran before.
class OpInstanceSchemeApi : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    ClearOpInstanceScheme();
    SetApiOpInstanceProc(nullptr);
    gCalls = 0;
  }
};

TEST_F(OpInstanceSchemeApi, OneSchemeARunAndTheFirstNameStays) {
  EXPECT_EQ(qv_OpInstanceSchemeInstalled(), 0);
  EXPECT_STREQ(qv_OpInstanceSchemeIdentity(), "");
  // A refused install must not occupy the single place, or the valid one below would get -2.
  EXPECT_EQ(qv_InstallOpInstanceScheme(nullptr, TwoInstances), -1);
  EXPECT_EQ(qv_OpInstanceSchemeInstalled(), 0);
  ASSERT_EQ(qv_InstallOpInstanceScheme("QV_MULTI_PART", TwoInstances), 0);
  EXPECT_NE(qv_OpInstanceSchemeInstalled(), 0);
  EXPECT_EQ(qv_InstallOpInstanceScheme("OTHER", TwoInstances), -2);
  EXPECT_STREQ(qv_OpInstanceSchemeIdentity(), "QV_MULTI_PART");
  EXPECT_EQ(OpInstanceSchemeName(), "QV_MULTI_PART");
}

TEST_F(OpInstanceSchemeApi, TheProgramListsThePlugInsInstancesThroughTheScheme) {
  ASSERT_EQ(qv_InstallOpInstanceScheme("pairs", TwoInstances), 0);
  OpInstanceItrMaker maker;
  // The list is read to its end inside make: the count is already 3 before the iterator is
  // stepped. The caller owns the returned iterator.
  std::unique_ptr<FlowItr> itr(maker.make(nullptr, 7));
  ASSERT_NE(itr, nullptr);
  EXPECT_EQ(gCalls, 3);  // two instances, then the call that ends the list
}

}  // namespace

namespace {

TEST(PartQueries, CoolantsNeedAPartAndTheSavedPathSlotRefusesWhatDoesNotFit) {
  const uint8_t saved = rPart.open;
  rPart.open = 0;
  // A count is never negative, so -5 surviving the call shows that a refusal leaves the output
  // alone.
  int32_t count = -5;
  EXPECT_EQ(qv_GetPartNumCoolant(&count), -1);
  EXPECT_EQ(count, -5);
  rPart.open = 1;
  ASSERT_EQ(qv_GetPartNumCoolant(&count), 0);
  EXPECT_GE(count, 0);
  EXPECT_EQ(qv_GetPartNumCoolant(nullptr), -1);
  rPart.open = saved;

  ASSERT_EQ(qv_SaveFilePath("/tmp/kept.ekvx"), 0);
  EXPECT_STREQ(qv_GetSavedFilePath(), "/tmp/kept.ekvx");
  // A path of 260 characters is refused whole, not cut short, and neither refusal disturbs the
  // path saved before.
  EXPECT_EQ(qv_SaveFilePath(std::string(260, 'p').c_str()), -1);
  EXPECT_EQ(qv_SaveFilePath(nullptr), -1);
  EXPECT_STREQ(qv_GetSavedFilePath(), "/tmp/kept.ekvx");
  qv_SaveFilePath("");
}

}  // namespace
