// Process groups and the custom data of their items through the exported functions, on a part
// of three stored groups.
#include "plugins/api/pgroup/pgroup_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/custom/custom_data_api.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

namespace {

std::string Le32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

// A stored process record: tool, custom data length and offset, custom name.
std::string Record(uint16_t tool, int32_t length, int32_t offset, const std::string& name = "") {
  std::string r(kStoredProcessSize, '\0');
  std::memcpy(&r[2], &tool, 2);
  std::memcpy(&r[8], Le32(length).data(), 4);
  std::memcpy(&r[12], Le32(offset).data(), 4);
  std::memcpy(&r[141], name.data(), name.size());
  return r;
}

int32_t OffsetOf(const std::string& prcs, int32_t item) {
  int32_t v = 0;
  std::memcpy(&v, prcs.data() + size_t(item) * kStoredProcessSize + 12, 4);
  return v;
}
int32_t LengthOf(const std::string& prcs, int32_t item) {
  int32_t v = 0;
  std::memcpy(&v, prcs.data() + size_t(item) * kStoredProcessSize + 8, 4);
  return v;
}

class PGroupApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    PutPartRes("prcs", 5, Record(11, 0, 0) + Record(12, 0, 0));
    // Items 0..2 hold "aa", "bbb" and "c" one after another.
    PutPartRes("prcs", 6, Record(21, 2, 0, "First") + Record(22, 3, 2) + Record(40000, 1, 5));
    PutPartRes("pcst", 6, "aabbbc");
    PutPartRes("prcs", 7, Record(31, 4, 0));  // data the group's 'pcst' does not hold
    PutPartRes("pslc", 7, std::string(8, '\0'));
  }
  void TearDown() override {
    rPart.open = 0;
    OpsTest::TearDown();
  }
};

TEST_F(PGroupApi, CountsAndTools) {
  int32_t count = -1;
  EXPECT_EQ(qv_GetNumPGroups(&count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(qv_GetPGroupNumProcesses(6, &count), 0);
  EXPECT_EQ(count, 3);
  count = 9;
  EXPECT_EQ(qv_GetPGroupNumProcesses(8, &count), -2);
  EXPECT_EQ(count, 0);

  struct Case {
    int32_t group, index, result, tool;
  };
  const Case cases[] = {{6, 0, 0, 21}, {6, 2, 0, 40000}, {5, 1, 0, 12}, {6, 3, -3, -7},
                        {6, -1, -3, -7}, {8, 0, -2, -7},  {70000, 0, -2, -7}};
  for (const Case& c : cases) {
    int32_t tool = -7;
    EXPECT_EQ(qv_GetPGroupTool(c.group, c.index, &tool), c.result) << c.group << "/" << c.index;
    EXPECT_EQ(tool, c.tool) << c.group << "/" << c.index;
  }
}

TEST_F(PGroupApi, ProfilerIsTheProfileSelectionResource) {
  int32_t flag = -1;
  EXPECT_EQ(qv_GetPGroupUsesProfiler(7, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(qv_GetPGroupUsesProfiler(6, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(qv_GetPGroupUsesProfiler(6, nullptr), -1);
}

TEST_F(PGroupApi, NoPartOpen) {
  rPart.open = 0;
  int32_t count = 4, tool = 4;
  EXPECT_EQ(qv_GetNumPGroups(&count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(qv_GetPGroupNumProcesses(6, &count), -1);
  EXPECT_EQ(qv_GetPGroupTool(6, 0, &tool), -1);
  EXPECT_EQ(qv_GetPGroupCustomDataSize(6, 0, &count), -1);
  EXPECT_EQ(qv_SetPGroupCustomData(6, 0, 1, "z"), -1);
}

TEST_F(PGroupApi, ItemDataIsReadFromItsPlaceInTheGroupData) {
  struct Case {
    int32_t group, item, result;
    std::string data;
  };
  const Case cases[] = {{6, 0, 0, "aa"}, {6, 1, 0, "bbb"}, {6, 2, 0, "c"}, {5, 0, 0, ""},
                        {6, -1, -3, ""}, {6, 3, -3, ""},   {9, 0, -2, ""}, {7, 0, -4, ""}};
  for (const Case& c : cases) {
    int32_t size = 77;
    const int32_t sizeResult = qv_GetPGroupCustomDataSize(c.group, c.item, &size);
    if (c.result == -4) {
      EXPECT_EQ(sizeResult, 0);
      EXPECT_EQ(size, 4);
    } else {
      EXPECT_EQ(sizeResult, c.result) << c.group << "/" << c.item;
      EXPECT_EQ(size, int32_t(c.data.size())) << c.group << "/" << c.item;
    }
    std::string got(8, '#');
    EXPECT_EQ(qv_GetPGroupCustomData(c.group, c.item, got.data()), c.result) << c.group << "/" << c.item;
    EXPECT_EQ(got.substr(0, c.data.size()), c.data);
    EXPECT_EQ(got.substr(c.data.size()), std::string(8 - c.data.size(), '#'));
  }
}

TEST_F(PGroupApi, GrowingAnItemMovesTheLaterItemsData) {
  ASSERT_EQ(qv_SetPGroupCustomData(6, 0, 12, "AAAAAAAAAAAA"), 0);
  EXPECT_EQ(PartResBytes("pcst", 6), "AAAAAAAAAAAAbbbc");
  const std::string prcs = PartResBytes("prcs", 6);
  EXPECT_EQ(LengthOf(prcs, 0), 12);
  EXPECT_EQ(OffsetOf(prcs, 0), 0);
  EXPECT_EQ(OffsetOf(prcs, 1), 12);
  EXPECT_EQ(OffsetOf(prcs, 2), 15);
  std::string got(3, '\0');
  EXPECT_EQ(qv_GetPGroupCustomData(6, 1, got.data()), 0);
  EXPECT_EQ(got, "bbb");

  // Shrinking the middle item to nothing pulls the last one back.
  ASSERT_EQ(qv_SetPGroupCustomData(6, 1, 0, nullptr), 0);
  EXPECT_EQ(PartResBytes("pcst", 6), "AAAAAAAAAAAAc");
  EXPECT_EQ(OffsetOf(PartResBytes("prcs", 6), 2), 12);
  EXPECT_EQ(qv_GetPGroupCustomData(6, 2, got.data()), 0);
  EXPECT_EQ(got[0], 'c');
}

TEST_F(PGroupApi, FirstDataOfAGroupMakesItsResource) {
  ASSERT_FALSE(PartHas("pcst", 5));
  ASSERT_EQ(qv_SetPGroupCustomData(5, 1, 2, "zz"), 0);
  EXPECT_EQ(PartResBytes("pcst", 5), "zz");
  int32_t size = 0;
  EXPECT_EQ(qv_GetPGroupCustomDataSize(5, 1, &size), 0);
  EXPECT_EQ(size, 2);
  // Both lengths 0: nothing to do, and no resource for a group without one.
  EXPECT_EQ(qv_SetPGroupCustomData(5, 0, 0, nullptr), 0);
  EXPECT_EQ(PartResBytes("pcst", 5), "zz");
  // Item data that lies outside the group data is not moved about.
  EXPECT_EQ(qv_SetPGroupCustomData(7, 0, 1, "q"), -4);
  EXPECT_EQ(qv_SetPGroupCustomData(6, 0, -1, "q"), -1);
}

TEST_F(PGroupApi, ItemNames) {
  char name[256] = "junk";
  EXPECT_EQ(qv_GetPGroupCustomName(6, 0, name), 0);
  EXPECT_STREQ(name, "First");
  std::strcpy(name, "junk");
  EXPECT_EQ(qv_GetPGroupCustomName(6, 5, name), -3);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(qv_SetPGroupCustomName(6, 1, std::string(300, 'n').c_str()), 0);
  EXPECT_EQ(qv_GetPGroupCustomName(6, 1, name), 0);
  EXPECT_EQ(std::string(name), std::string(255, 'n'));
  ASSERT_EQ(qv_SetPGroupCustomName(6, 1, "B"), 0);
  EXPECT_EQ(qv_GetPGroupCustomName(6, 1, name), 0);
  EXPECT_STREQ(name, "B");
}

int32_t TileProc(int32_t, void*, void*) { return 0; }
int gRelayouts = 0;

class CamPalLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCamPalCustomTables();
    CamPalWindowLink link;
    link.isOpen = [] { return true; };
    link.isLathe = [] { return false; };
    link.relayout = [] { ++gRelayouts; };
    SetCamPalWindowLink(link);
    gRelayouts = 0;
  }
  void TearDown() override {
    SetCamPalWindowLink(CamPalWindowLink{});
    ResetCamPalCustomTables();
  }
};

TEST_F(CamPalLists, InsertingIntoBothListsAnswersTheLathePosition) {
  ASSERT_EQ(qv_InsertCamPalCustomProcEx(2, 0, "L1", TileProc, nullptr), 0);
  EXPECT_EQ(CamPalOrderList(0), std::vector<int32_t>{});
  EXPECT_EQ(CamPalOrderList(1), (std::vector<int32_t>{3, 4, 5, 6, 7, -1}));
  // Into both lists: position 0 of the mill list, 1 of the lathe list; the answer is the lathe's.
  EXPECT_EQ(qv_InsertCamPalCustomProc(0, "Both", TileProc, nullptr), 1);
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -1}));
  // A requested position below the earlier entries' count goes in at position + 5.
  EXPECT_EQ(CamPalOrderList(1), (std::vector<int32_t>{3, 4, 5, 6, 7, -2, -1}));
  EXPECT_EQ(qv_InsertCamPalCustomProc(0, nullptr, TileProc, nullptr), -1);
  EXPECT_EQ(qv_InsertCamPalCustomProc(0, "NoCallback", nullptr, nullptr), -1);
}

TEST_F(CamPalLists, VisibilityChangesOnlyValidEntries) {
  ASSERT_EQ(qv_InsertCamPalCustomProcEx(1, 0, "M1", TileProc, nullptr), 0);
  EXPECT_EQ(qv_SetCamPalCustomProcVisibility(1, 0, 1), 0);  // already 1: no new layout
  EXPECT_EQ(gRelayouts, 1);                                  // the insertion's own
  EXPECT_EQ(qv_SetCamPalCustomProcVisibility(1, 0, 0), 0);
  EXPECT_EQ(gRelayouts, 2);
  EXPECT_EQ(CamPalTable(0)[0].visibility, 0);
  EXPECT_EQ(qv_SetCamPalCustomProcVisibilityMask(1, 0, 24), 0);
  EXPECT_EQ(CamPalTable(0)[0].visibilityMask, 24);
  for (int32_t index : {-1, 1}) {
    EXPECT_EQ(qv_SetCamPalCustomProcVisibility(1, index, 2), -1) << index;
    EXPECT_EQ(qv_SetCamPalCustomProcVisibilityMask(1, index, 2), -1) << index;
  }
  EXPECT_EQ(qv_SetCamPalCustomProcVisibility(2, 0, 2), -1);  // the lathe list is empty
  EXPECT_EQ(CamPalTable(0)[0].visibility, 0);
  EXPECT_EQ(CamPalTable(0)[0].visibilityMask, 24);
}

}  // namespace

namespace {

// A copy of a group the part does not hold, or without a place for the new id, copies nothing.
TEST_F(PGroupApi, CopyRefusesWhatItCannotCopy) {
  int32_t copy = -9;
  EXPECT_EQ(qv_CopyProcessGroup(8, &copy, 0, 0), -2);  // no such group
  EXPECT_EQ(qv_CopyProcessGroup(70000, &copy, 0, 0), -2);
  EXPECT_EQ(qv_CopyProcessGroup(6, nullptr, 0, 0), -1);
  EXPECT_EQ(copy, -9);
  int32_t count = -1;
  EXPECT_EQ(qv_GetNumPGroups(&count), 0);
  EXPECT_EQ(count, 3);  // nothing was copied
  rPart.open = 0;
  EXPECT_EQ(qv_CopyProcessGroup(6, &copy, 0, 0), -1);
}

// A copy holds the stored records of the processes that still have operations, under an id no
// group had; the part's current group and its (empty) process list are as before. Each list
// the copy opens takes an id as well, so the new id is a free one but not always the first.
TEST_F(PGroupApi, ACopyHoldsTheGroupsLiveProcessesUnderANewId) {
  // Lathe records: the save stamps no engine version into them, so they go out as they came in.
  auto stored = [](int16_t number, int16_t item, uint8_t seed) {
    StoredProcess p;
    p.number = number;
    p.item = item;
    p.info = Info(1, 0, seed);
    std::string bytes(kStoredProcessSize, '\0');
    EncodeStoredProcess(p, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
  };
  // Group 9: processes 1, 2 and 4 made items 11, 12 and 14; only 11 and 14 still have operations.
  PutPartRes("prcs", 9, stored(1, 11, 3) + stored(2, 12, 5) + stored(4, 14, 7));
  MakeOp(1, Info(1, 0, 3), 2, 9, 11);
  MakeOp(2, Info(1, 0, 7), 4, 9, 14);
  MakeOp(3, Info(1, 0, 9), 4, 5, 1);
  ResetProcessGroups();  // as after opening the part: ids 5 and 9 in use, the list's own taken
  const int16_t current = GetCurrentGroupId();
  ASSERT_GT(current, 0);
  ASSERT_EQ(GetProcessStatus(1), 0);

  int32_t copy = -1;
  ASSERT_EQ(qv_CopyProcessGroup(9, &copy, 0, 0), 0);
  EXPECT_NE(copy, 5);
  EXPECT_NE(copy, 9);
  EXPECT_NE(copy, current);
  EXPECT_GT(copy, 0);
  EXPECT_LT(copy, 32767);
  EXPECT_TRUE(IsProcessGroupIdInUse(int16_t(copy)));
  EXPECT_EQ(GetCurrentGroupId(), current);
  EXPECT_EQ(GetProcessStatus(1), 0) << "the current group's list is back";

  const std::string records = PartResBytes("prcs", int16_t(copy));
  ASSERT_EQ(records.size(), size_t(2 * kStoredProcessSize)) << "item 12 has no operation";
  const StoredProcess first = DecodeStoredProcess(reinterpret_cast<const uint8_t*>(records.data()));
  const StoredProcess second =
      DecodeStoredProcess(reinterpret_cast<const uint8_t*>(records.data()) + kStoredProcessSize);
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.item, 11);
  EXPECT_EQ(std::memcmp(first.info.bytes, Info(1, 0, 3).bytes, kOpInfoSize), 0);
  EXPECT_EQ(second.number, 4);
  EXPECT_EQ(second.item, 14);
  EXPECT_EQ(std::memcmp(second.info.bytes, Info(1, 0, 7).bytes, kOpInfoSize), 0);
  EXPECT_EQ(PartResBytes("prcs", 9).size(), size_t(3 * kStoredProcessSize)) << "the source stays";

  int32_t again = -1;
  ASSERT_EQ(qv_CopyProcessGroup(9, &again, 0, 0), 0);
  EXPECT_NE(again, copy);
  EXPECT_EQ(PartResBytes("prcs", int16_t(again)), records);
}

// The profile selection's solids: distinct, in order of first appearance; a record whose path
// block announces more references than it holds lists none.
TEST_F(PGroupApi, ProfileSelectionSolids) {
  auto record = [](int32_t announced, const std::vector<int32_t>& solids) {
    std::string r = Le32(1) + Le32(1) + std::string(2, '\0') + std::string(8, '\0') + Le32(announced);
    for (size_t k = 0; k < solids.size(); ++k)
      r += Le32(1) + Le32(int32_t(k)) + Le32(solids[k]) + std::string(8, '\x5A');
    return r;
  };
  PutPartRes("pslc", 5, record(4, {12, 9, 12, 3}));
  PutPartRes("pslc", 6, record(3, {12, 9}));  // one reference short
  struct Case {
    int32_t group;
    std::vector<int32_t> solids;
  } cases[] = {{5, {12, 9, 3}}, {6, {}}, {7, {}} /* too short for its header */, {8, {}}};
  for (const Case& c : cases) {
    int32_t count = -1;
    EXPECT_EQ(qv_GetPGroupNumProfileSolSel(c.group, &count), 0) << c.group;
    EXPECT_EQ(count, int32_t(c.solids.size())) << c.group;
    std::vector<int32_t> list(c.solids.size() + 1, -7);
    EXPECT_EQ(qv_GetPGroupSolProfileSelList(c.group, list.data()), 0) << c.group;
    EXPECT_EQ(list.back(), -7) << c.group;  // nothing past the count
    list.pop_back();
    EXPECT_EQ(list, c.solids) << c.group;
  }
  EXPECT_EQ(qv_GetPGroupNumProfileSolSel(5, nullptr), -1);
  EXPECT_EQ(qv_GetPGroupSolProfileSelList(5, nullptr), -1);
  rPart.open = 0;
  int32_t count = -1;
  EXPECT_EQ(qv_GetPGroupNumProfileSolSel(5, &count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
