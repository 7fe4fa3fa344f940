#include "machine/progitr/prog_itr_handlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/log.h"

namespace {

std::vector<std::string> g_lines;
void Capture(bool, const std::string& line) { g_lines.push_back(line); }

// Captures the log, where a lookup for a flow that does not exist is reported.
class ProgItrHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    KvSetLogDebug(true);
    KvSetLogSink(Capture);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    KvSetLogDebug(false);
  }
  static bool Logged(const std::string& text) {
    for (const std::string& l : g_lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  ProgItr itr{2};
};

TEST_F(ProgItrHandlers, TablesHoldEveryNameAndCodeOnce) {
  const char* names[] = {
      "MRK.PI.InterOp AxisSet Change", "MRK.PI.InterOp Op Switch", "MRK.PI.InterOp TC Lock",
      "MRK.PI.InterOp TC ID Change",   "MRK.UTool.TlOffset",       "MRK.UTool.SubPos",
      "MRK.PI.PolarInterpOn",          "MRK.PI.PolarInterpOff",    "MRK.PI.CylInterpOn",
      "MRK.PI.CylInterpOff",           "MRK.PI.FeedPerMin",        "MRK.PI.FeedPerRev",
      "MRK.PI.UtilOpError",            "MRK.PI.ParkLoc",           "MRK.PI.ClearIncidental",
      "MRK.PI.ModIncidental"};
  const int32_t codes[] = {7, 8, 37, 15, 16, 17, 53, 4, 59, 54, 56, 57, 58, 9, 13, 11, 12, 5, 55};
  for (int32_t i = 0; i < kMarkerHandlerCount; ++i) {
    EXPECT_STREQ(MarkerHandlerTable[i].name, names[i]) << i;
    // Every name must fit the element's 31-character marker text.
    EXPECT_LT(std::strlen(MarkerHandlerTable[i].name), kMarkerNameSize) << i;
    EXPECT_NE(MarkerHandlerTable[i].handler, nullptr);
  }
  for (int32_t i = 0; i < kCToolHandlerCount; ++i) {
    EXPECT_EQ(CToolHandlerTable[i].code, codes[i]) << i;
    EXPECT_NE(CToolHandlerTable[i].handler, nullptr);
  }
  // No duplicate key collapsed in the maps; the iterator's own code 6 is not among them.
  EXPECT_EQ(GetMarkerHandlerMap().size(), size_t(kMarkerHandlerCount));
  EXPECT_EQ(GetCToolHandlerMap().size(), size_t(kCToolHandlerCount));
  EXPECT_EQ(GetCToolHandlerMap().count(kIteratorOwnCToolCode), 0u);
  // Filled once: later calls give the same map.
  EXPECT_EQ(&GetMarkerHandlerMap(), &GetMarkerHandlerMap());
  EXPECT_EQ(GetMarkerHandlerMap().at("MRK.PI.ParkLoc"), MarkerHandlerTable[13].handler);
  EXPECT_EQ(GetCToolHandlerMap().at(55), CToolHandlerTable[18].handler);
}

TEST_F(ProgItrHandlers, MarkerLookupIsExactAndReachesTheHandler) {
  struct Case {
    const char* text;
    int32_t flow;
    bool reaches;
  };
  const Case cases[] = {
      {"MRK.PI.FeedPerRev", 1, true},
      {"MRK.PI.FeedPerRev", 2, true},
      {"MRK.PI.InterOp Approach Start", 1, false},  // not in the table: an ordinary element
      {"mrk.pi.feedperrev", 1, false},              // case matters
      {"MRK.PI.FeedPerRev ", 1, false},             // whole text only
      {"MRK.PI.Feed", 1, false},
      {"", 1, false},
      {"MRK.PI.FeedPerRev", 0, false},  // flows count from 1
      {"MRK.PI.FeedPerRev", 3, false},  // this iterator has two flows
  };
  for (const Case& c : cases) {
    for (FlowInfo& fl : itr.get_impl().Flows) fl.FeedPerRev = 0;
    CFeature f;
    MakeMarkerFeature(c.text, f);
    // The feed-per-revolution marker is consumed and sets its flow's flag; a miss is delivered
    // as an ordinary element and changes nothing.
    EXPECT_EQ(CallMarkerHandler(itr, f, c.flow), c.reaches) << c.text;
    for (const FlowInfo& fl : itr.get_impl().Flows)
      EXPECT_EQ(fl.FeedPerRev, c.reaches && fl.FlowNum == c.flow ? 1 : 0) << c.text << " flow " << fl.FlowNum;
  }
}

TEST_F(ProgItrHandlers, MarkerWithoutItsTerminatorMatchesNothing) {
  CFeature f;
  MakeMarkerFeature("MRK.PI.ParkLoc", f);
  std::memset(f.u.custom_feat.name, 'M', kMarkerNameSize);
  EXPECT_FALSE(CallMarkerHandler(itr, f, 1));
  EXPECT_TRUE(g_lines.empty());

  CFeature line;
  MakeCToolFeature(7, {0, 0, 0}, line);
  EXPECT_FALSE(CallMarkerHandler(itr, line, 1));  // not a marker
}

TEST_F(ProgItrHandlers, ToolControlLookup) {
  struct Case {
    int32_t code;
    int32_t flow;
    bool answer;
    bool reaches;
  };
  const Case cases[] = {
      {6, 1, true, false},    // the iterator's own, never looked up
      {6, 9, true, false},
      {10, 1, true, false},   // no entry: needs nothing more, changes nothing
      {0, 1, true, false},
      {-1, 1, true, false},
      {FeedPctCT, 1, true, true},  // the feed factor from the double at byte 42
      {FeedPctCT, 2, true, true},
      {FeedPctCT, 0, false, false},  // no such flow: treated like any other element
      {FeedPctCT, 3, false, false},
  };
  for (const Case& c : cases) {
    for (FlowInfo& fl : itr.get_impl().Flows) fl.FeedFactor = 1.0;
    CFeature f;
    MakeCToolFeature(c.code, {1, 2, 3}, f);
    f.u.ctool.level[0] = 2.5;
    const CFeature before = f;
    EXPECT_EQ(CallCToolHandler(itr, f, c.flow), c.answer) << c.code << " flow " << c.flow;
    for (const FlowInfo& fl : itr.get_impl().Flows)
      EXPECT_EQ(fl.FeedFactor, c.reaches && fl.FlowNum == c.flow ? 2.5 : 1.0) << c.code << " flow " << fl.FlowNum;
    EXPECT_EQ(std::memcmp(&before, &f, sizeof(trFeature)), 0);
  }

  CFeature marker;
  MakeMarkerFeature("MRK.PI.ParkLoc", marker);
  EXPECT_FALSE(CallCToolHandler(itr, marker, 1));  // not a tool-control element
}

TEST(ProgItr, FlowsCountFromOne) {
  ProgItr none(0);
  EXPECT_EQ(none.flow_count(), 0);
  EXPECT_EQ(none.flow_info(1), nullptr);
  ProgItr three(3);
  ASSERT_NE(three.flow_info(3), nullptr);
  EXPECT_EQ(three.flow_info(3)->FlowNum, 3);
  EXPECT_EQ(three.flow_info(1), &three.get_impl().Flows[0]);
  EXPECT_EQ(three.flow_info(4), nullptr);
  EXPECT_EQ(three.flow_info(-1), nullptr);
}

}  // namespace
