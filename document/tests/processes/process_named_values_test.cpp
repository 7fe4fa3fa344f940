// Named values of a process's custom data and named streams, typed by the size their
// description gives, the data-field notices and the small process questions.
#include "document/processes/process_named_values.h"

#include "document/custom_data.h"
#include "document/custom_fields.h"
#include "document/op_kinds.h"
#include "document/tests/ops_fixture.h"
#include "geometry/select_list.h"
#include "services/custom_op_registries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ProcessNamedValues : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // Callbacks and descriptions are kept in global registries, so they are emptied here and again
    // in TearDown.
    CustomOpEventCallbacks::ClearAll();
    CustomDataDescriptors::ClearAll();
    InitProcessList();
    // Depth: 8 bytes at 0; Flag: 4 at 8; Short: 2 at 12; Beyond: 4 at 14 (past a 16-byte block).
    const char* names[] = {"Depth", "Flag", "Short", "Beyond"};
    // The four arrays run in parallel, so the value at one index describes one field. The lengths
    // matter most, because they decide whether a field can be read as an int or as a double.
    const int32_t types[] = {1, 2, 2, 2}, offsets[] = {0, 8, 12, 14}, lengths[] = {8, 4, 2, 4};
    // The same layout is registered twice, once for the custom type of a process and once for a
    // named stream.
    for (const char* d : {"Tool type", "Stream S"})
      ASSERT_TRUE(CustomDataDescriptors::Set(d, 4, names, types, offsets, lengths));
  }
  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    CustomDataDescriptors::ClearAll();
    SetOpKindHooks({});
    GetGeoSelectList().Clear(false);
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  // Depth fills bytes 0 to 7 and Flag bytes 8 to 11. The last four stay 0, so the block ends at 16
  // and cannot hold Beyond.
  static std::vector<uint8_t> Block(double depth, int32_t flag) {
    std::vector<uint8_t> b(16, 0);
    std::memcpy(b.data(), &depth, 8);
    std::memcpy(b.data() + 8, &flag, 4);
    return b;
  }
  // Without a type the process has no custom name, so no description can be found for its data.
  static void Process(int16_t n, int32_t machine, int32_t kind, const char* type) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, Info(machine, kind));
    if (type) SetProcessCustomName(n, type);
  }
};

TEST_F(ProcessNamedValues, NamedValuesNeedTheirSizeAndRoomInTheBlock) {
  const std::vector<uint8_t> b = Block(2.5, 7);
  int32_t v = -1;
  EXPECT_TRUE(GetNamedInt("Tool type", b, "Flag", &v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(GetNamedBool("Tool type", b, "flag")) << "names match without regard to case";
  struct Case {
    // Each name fails for its own reason: Depth has 8 bytes instead of 4, Short has 2, Beyond
    // would need bytes 14 to 17 of a 16-byte block, and Missing is not described.
    const char* name;
  } refused[] = {{"Depth"}, {"Short"}, {"Beyond"}, {"Missing"}};
  for (Case c : refused) {
    // Set back to -1 before each call, so a refused read that still wrote a value would be
    // noticed.
    v = -1;
    EXPECT_FALSE(GetNamedInt("Tool type", b, c.name, &v)) << c.name;
    EXPECT_EQ(v, -1) << "left alone: " << c.name;
  }
  // False can mean two things: here the value is there and is 0, while in the next check the
  // description does not exist.
  EXPECT_FALSE(GetNamedBool("Tool type", Block(0, 0), "Flag"));
  EXPECT_FALSE(GetNamedBool("Unknown", b, "Flag"));
}

TEST_F(ProcessNamedValues, ProcessValuesComeFromItsCustomDataAndStreams) {
  Process(1, 0, 1, "Tool type");
  const std::vector<uint8_t> b = Block(2.5, 1);
  SetProcessCustomData(1, int32_t(b.size()), b.data());
  EXPECT_TRUE(GetProcessNamedBool(1, "Flag"));
  Process(2, 0, 1, nullptr);
  SetProcessCustomData(2, int32_t(b.size()), b.data());
  // The bytes are the same as for process 1. Only the missing type makes the difference.
  EXPECT_FALSE(GetProcessNamedBool(2, "Flag")) << "no custom type";

  // The description of "Stream S" exists already, but the process must also hold a stream of that
  // name.
  EXPECT_FALSE(IsProcessStreamInt(1, "Stream S", "Flag")) << "no such stream yet";
  const std::vector<uint8_t> s = Block(-4.25, 3);
  SetProcessCustomDataEx(1, "Stream S", int32_t(s.size()), s.data());
  EXPECT_EQ(CountProcessNamedStreams(1), 1);
  EXPECT_TRUE(IsProcessStreamInt(1, "Stream S", "Flag"));
  // Depth has 8 bytes, so it is refused as an int and accepted as a double.
  EXPECT_FALSE(IsProcessStreamInt(1, "Stream S", "Depth"));
  EXPECT_TRUE(IsProcessStreamDouble(1, "Stream S", "Depth"));
  int32_t i = 0;
  double d = 0;
  ASSERT_TRUE(GetProcessStreamInt(1, "Stream S", "Flag", &i));
  EXPECT_EQ(i, 3);
  ASSERT_TRUE(GetProcessStreamDouble(1, "Stream S", "Depth", &d));
  EXPECT_DOUBLE_EQ(d, -4.25);
  EXPECT_TRUE(SetProcessStreamInt(1, "Stream S", "Flag", 11));
  EXPECT_TRUE(SetProcessStreamDouble(1, "Stream S", "Depth", 6.5));
  // A double needs 8 bytes and Flag has 4. Refusing the write protects the neighbouring bytes, and
  // Flag still reads 11 below.
  EXPECT_FALSE(SetProcessStreamDouble(1, "Stream S", "Flag", 1.0)) << "wrong size";
  GetProcessStreamInt(1, "Stream S", "Flag", &i);
  GetProcessStreamDouble(1, "Stream S", "Depth", &d);
  EXPECT_EQ(i, 11);
  EXPECT_DOUBLE_EQ(d, 6.5);
  EXPECT_EQ(CountProcessNamedStreams(2), 0);
}

TEST_F(ProcessNamedValues, NoticesGoToTheProcessTypesCallbacks) {
  static std::vector<std::pair<int32_t, int64_t>> seen;
  seen.clear();
  // Event 19 answers the call with true, event 20 the one with false. The callback's own return
  // value, here 5, comes back to the caller.
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Tool type", 19, [](int32_t a, int64_t b) {
    seen.push_back({19, b * 100 + a});
    return 5;
  }));
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Tool type", 20, [](int32_t a, int64_t b) {
    seen.push_back({20, b * 100 + a});
    return 0;
  }));
  Process(3, 0, 1, "Tool type");
  EXPECT_EQ(NotifyProcessDataField(3, 7, true), 5);
  EXPECT_EQ(NotifyProcessDataField(3, 7, false), 0);
  // 703 is 7 * 100 + 3, so the process number arrives as the first argument and the field number
  // as the second.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int64_t>>{{19, 703}, {20, 703}}));
  // The type has callbacks, but without plain custom data there is nothing to report and the
  // result is false.
  EXPECT_FALSE(NotifyProcessCustomDataChanged(3)) << "no plain custom data";
  const std::vector<uint8_t> b = Block(1, 1);
  SetProcessCustomData(3, int32_t(b.size()), b.data());
  EXPECT_TRUE(NotifyProcessCustomDataChanged(3));
}

TEST_F(ProcessNamedValues, ToolsOfUtilityProcessesAndSelectedHoles) {
  const char* names[] = {"MovesTool", "AllowTool"};
  const int32_t types[] = {2, 2}, offsets[] = {0, 4}, lengths[] = {4, 4};
  ASSERT_TRUE(CustomDataDescriptors::Set("Util", 2, names, types, offsets, lengths));
  // Either of the two values is enough to allow a tool. With both at 0 the utility process may not
  // have one.
  struct Case {
    int32_t moves, allow;
    bool may;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (Case c : cases) {
    // Number 4 is used again in each case, and the last one remains for the lathe check further
    // down.
    Process(4, 1, 4, "Util");
    int32_t block[2] = {c.moves, c.allow};
    SetProcessCustomData(4, 8, block);
    EXPECT_EQ(ProcessMayHaveTool(4), c.may) << c.moves << c.allow;
  }
  Process(5, 0, 1, nullptr);
  // A plain mill process needs no such permission, while process number 0 is refused.
  EXPECT_TRUE(ProcessMayHaveTool(5));
  EXPECT_FALSE(ProcessMayHaveTool(0));

  // A hole counts only while the hole module is loaded.
  GetGeoSelectList().SetLive(0);
  GetGeoSelectList().Add(GeoRef{2, kGeoHole}, false);
  EXPECT_FALSE(SelectionHasHoleFeature());
  OpKindHooks k;
  // Until this hook is set the selected hole does not count, as the check above shows.
  k.holeModuleLoaded = [] { return true; };
  SetOpKindHooks(k);
  EXPECT_TRUE(SelectionHasHoleFeature());
  SetCurrentProcess(5);
  EXPECT_TRUE(CurrentMillProcessHasHole());
  // The same hole is still selected, so only the machine type of process 4 changes the answer.
  SetCurrentProcess(4);
  EXPECT_FALSE(CurrentMillProcessHasHole()) << "a lathe process";
  // The selection list is shared, so the live setting changed above is put back for later tests.
  GetGeoSelectList().SetLive(1);
}

}  // namespace
