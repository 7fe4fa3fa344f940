// Removing utility tools from an operation's set: a set of listed feed-rate items mixed with
// items the list does not show (a text item, a feed-rate item of position kind 3).
#include "plugins/api/api_util_tool_delete.h"

#include <gtest/gtest.h>

#include <string>

#include "document/tests/ops_fixture.h"
#include "plugins/api/api_op_functions.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/util_tools_fixture.h"
#include "tools/utility/utool.h"

namespace {

constexpr int32_t kFlow = 5;

class UtilToolDelete : public utiltest::UtilToolsTest {
 protected:
  // Raw order: feed A (listed), text, feed B of kind 3 (not listed), feed C, feed D (listed).
  static void Fill() {
    int32_t at = 0;
    ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 0, 1, 0.1, 10, 0, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUText, 0, 2, 0.1, 0, 0, "M08", &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 3, 3, 0.1, 30, 0, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 1, 4, 0.1, 40, 0, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 0, 5, 0.1, 50, 0, nullptr, &at), 0);
  }
  // The features of the set's items in raw order, "" for no set.
  static std::string Items() {
    const UtilToolSet* s = GetToolSetByIndex(kFlow);
    if (!s) return "none";
    std::string out;
    for (int32_t i = 0; i < s->CountTools(); ++i) out += char('0' + s->At(i)->featureIndex());
    return out;
  }
};

TEST_F(UtilToolDelete, ByRawIndexTheFollowingItemsMoveDown) {
  Fill();
  ASSERT_EQ(Items(), "12345");
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow, 5), -2);  // the item count
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow, -1), -2);
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow, 1), 0);
  EXPECT_EQ(Items(), "1345");
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow + 1, 0), -1);  // no set
  EXPECT_EQ(qv_DeleteUtilToolEx(-1, 0), -1);
}

TEST_F(UtilToolDelete, ByPositionAmongTheListedItems) {
  Fill();
  // Listed: 1, 4, 5. Position 1 is the feature-4 item.
  EXPECT_EQ(qv_DeleteUtilTool(kFlow, 1), 0);
  EXPECT_EQ(Items(), "1235");
  EXPECT_EQ(qv_DeleteUtilTool(kFlow, 2), -1);  // only two listed items left
  EXPECT_EQ(Items(), "1235");
}

TEST_F(UtilToolDelete, TheListGoesTheUnlistedItemsStay) {
  EXPECT_EQ(qv_DeleteUtilToolList(kFlow), -1);  // no set yet
  Fill();
  EXPECT_EQ(qv_DeleteUtilToolList(kFlow), 0);
  EXPECT_EQ(Items(), "23");
  // Listed items next to each other all go.
  int32_t at = 0;
  ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 0, 6, 0.1, 60, 0, nullptr, &at), 0);
  ASSERT_EQ(qv_AddUtilToolEx(kFlow, kUFeedRate, 0, 7, 0.1, 70, 0, nullptr, &at), 0);
  ASSERT_EQ(Items(), "2367");
  EXPECT_EQ(qv_DeleteUtilToolList(kFlow), 0);
  EXPECT_EQ(Items(), "23");
  EXPECT_EQ(qv_DeleteUtilToolListEx(kFlow), 0);
  EXPECT_EQ(Items(), "none");
  EXPECT_EQ(qv_DeleteUtilToolListEx(kFlow), -1);
}

TEST_F(UtilToolDelete, NothingWhileTheMarkersDialogIsOpen) {
  Fill();
  utiltest::gMarkerDialogOpen = true;
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow, 0), -10);
  EXPECT_EQ(qv_DeleteUtilTool(kFlow, 0), -10);
  EXPECT_EQ(qv_DeleteUtilToolList(kFlow), -10);
  EXPECT_EQ(qv_DeleteUtilToolListEx(kFlow), -10);
  EXPECT_EQ(qv_DeleteUtilToolEx(kFlow + 1, 0), -10);
  utiltest::gMarkerDialogOpen = false;
  EXPECT_EQ(Items(), "12345");
}

}  // namespace
