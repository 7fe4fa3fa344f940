/*
 * Checks the layer that reads and writes single named fields inside custom data blocks, using
 * descriptions registered under a type or stream name. A test registers a description, makes an
 * operation or process with the matching custom name, stores a block and then goes through the
 * field calls. The tests also cover the flag that a registered name gives an operation, the events
 * sent on field writes, and the 5-axis drill values, which come from a stream or from the drill
 * record.
 */
#include "document/custom_fields.h"

#include "document/custom_data.h"
#include "document/op_persist.h"
#include "ops_fixture.h"
#include "services/custom_op_registries.h"

#include <gtest/gtest.h>

namespace {

using opstest::OpsTest;

int32_t Callback(int32_t, int64_t) { return 0; }

class CustomFields : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // The registries are shared by the whole program, so they are emptied on both sides of a test;
    // a name left registered would change the flag and the field lookups of the next one.
    CustomOpEventCallbacks::ClearAll();
    CustomDataDescriptors::ClearAll();
    InitProcessList();
  }
  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    CustomDataDescriptors::ClearAll();
    OpsTest::TearDown();
  }
  static void Describe(const char* name) {
    const char* names[] = {"Depth", "Flag", "Beyond"};
    // Depth takes bytes 0 to 7 and Flag 8 to 11, so both fit the 12-byte blocks used below. Beyond
    // starts at 10 and would end at 14, which makes it the field that lies partly outside.
    const int32_t types[] = {1, 2, 2}, offsets[] = {0, 8, 10}, lengths[] = {8, 4, 4};
    ASSERT_TRUE(CustomDataDescriptors::Set(name, 3, names, types, offsets, lengths));
  }
  static void MakeProcess(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 2);
    SetProcessOpInfo(n, info);
  }
};

TEST_F(CustomFields, NamesAreCutAndCarryTheRegisteredFlag) {
  MakeOp(1, Info(0, 1), 1);
  SetOpCustomName(1, std::string(300, 'n').c_str());
  EXPECT_EQ(GetOpCustomName(1), std::string(255, 'n'));
  EXPECT_EQ(HasOpCustomName(1), 1);
  OpRecord r;
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.registeredFlag(), 0);
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Probe", 5, Callback));
  // A second callback for the same name and event is refused; the first registration stays.
  EXPECT_FALSE(CustomOpEventCallbacks::Register("Probe", 5, [](int32_t, int64_t) { return 1; }));
  SetOpCustomName(1, "Probe");
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.registeredFlag(), 1);
  CustomOpEventCallbacks::Clear("Probe", 5);  // the only slot: the name goes
  SetOpCustomName(1, "Probe");
  GetOpRecord(1, r);
  EXPECT_EQ(r.info.registeredFlag(), 0);
  EXPECT_EQ(HasOpCustomName(0), 0);
}

TEST_F(CustomFields, FieldSizesOfOperationsNeedABlockAndOfProcessesOnlyTheDescription) {
  Describe("Probe");
  trOpInfo info = Info(0, 1);
  info.setCustomName("Probe");
  MakeOp(1, info, 1);
  MakeProcess(1, info);
  int32_t size = 0, offset = 0, flag = 0;
  // The description is registered, but the operation has no block yet and so gets no answer, while
  // the process is answered from the description alone. The lookup ignores case: "flag" and "FLAG"
  // both find "Flag".
  EXPECT_FALSE(GetOpCustomDataFieldSize(1, "Flag", &size, &offset, &flag));
  EXPECT_TRUE(GetProcessCustomDataFieldSize(1, "flag", &size, &offset, &flag));
  EXPECT_EQ(size, 4);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(flag, 1);
  // Bytes 8 to 11 hold a little-endian 1, which is Flag's value.
  const uint8_t block[12] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  SetOpCustomData(1, 12, block);
  EXPECT_TRUE(GetOpCustomDataFieldSize(1, "FLAG", &size, &offset, &flag));
  EXPECT_TRUE(GetOpCustomBool(1, "Flag", false));
  EXPECT_TRUE(GetOpCustomBool(1, "Depth", true));  // not 4 bytes: the default
}

TEST_F(CustomFields, AFieldOutsideTheBlockIsNeitherReadNorWritten) {
  Describe("Probe");
  trOpInfo info = Info(0, 1);
  info.setCustomName("Probe");
  MakeOp(1, info, 1);
  const uint8_t block[12] = {};
  SetOpCustomData(1, 12, block);
  int32_t v = 77;
  // The write needs bytes 10 to 13 of a 12-byte block. It is refused, and the block is not grown
  // to make room.
  EXPECT_FALSE(SetOpCustomDataField(1, "Beyond", &v));
  EXPECT_FALSE(GetOpCustomDataField(1, "Beyond", &v));
  EXPECT_EQ(GetOpCustomDataSize(1), 12);
  // v still has to be 77 here: had the failed read of Beyond changed it, the value read back from
  // Flag would differ.
  EXPECT_TRUE(SetOpCustomDataField(1, "Flag", &v));
  int32_t back = 0;
  EXPECT_TRUE(GetOpCustomDataField(1, "flag", &back));
  EXPECT_EQ(back, 77);
}

TEST_F(CustomFields, FieldWritesAreAnnouncedToTheType) {
  Describe("Probe");
  // Static because the callback is a plain function pointer and cannot capture; it outlives the
  // test and is therefore cleared first.
  static std::vector<int32_t> events;
  events.clear();
  for (int32_t e : {17, 18, 19, 20})
    CustomOpEventCallbacks::Register("Probe", e, [](int32_t, int64_t field) {
      // The 64-bit argument carries the address of the field name.
      events.push_back(std::string(reinterpret_cast<const char*>(field)) == "Flag" ? 1 : 0);
      return 0;
    });
  trOpInfo info = Info(0, 1);
  info.setCustomName("Probe");
  MakeProcess(1, info);
  const uint8_t block[12] = {};
  SetProcessCustomData(1, 12, block);
  const int32_t v = 5;
  EXPECT_TRUE(SetProcessCustomDataField(1, "Flag", &v));
  int32_t back = 0;
  EXPECT_TRUE(GetProcessCustomDataField(1, "Flag", &back));
  EXPECT_EQ(back, 5);
  // Four events are listened for, but the write and the read back together send two, both naming
  // Flag.
  EXPECT_EQ(events, (std::vector<int32_t>{1, 1}));
}

TEST_F(CustomFields, StreamFieldsAreDescribedByTheStreamName) {
  Describe("Geo");
  MakeOp(1, Info(0, 1), 1);
  EXPECT_EQ(GetOpCustomStreamDataField(1, "Geo", "Depth", nullptr), 0);
  const uint8_t bytes[12] = {};
  SetOpCustomDataEx(1, "Geo", 12, bytes);
  const double depth = 2.5;
  EXPECT_TRUE(SetOpCustomStreamDataField(1, "Geo", "depth", &depth));
  double back = 0;
  EXPECT_EQ(GetOpCustomStreamDataField(1, "Geo", "Depth", &back), 1);
  EXPECT_EQ(back, 2.5);
  int32_t size = 0;
  // Needs no operation: the stream name alone leads to the description.
  EXPECT_TRUE(GetCustomStreamDataFieldSize("Geo", "Depth", &size, nullptr, nullptr));
  EXPECT_EQ(size, 8);
}

TEST_F(CustomFields, FiveAxisDrillValuesFromTheStreamOrTheDrillRecord) {
  // A mill drill with a milled cycle and no stream: the neutral values.
  trOpInfo drill = Info(0, 0);
  // With cycle 13 the getters give 0 and 100 percent instead of the record's own values; with
  // cycle 2 below they use the record.
  drill.set(OpInfoDrill::kCycle, int32_t(13));
  MakeOp(1, drill, 1);
  EXPECT_EQ(GetOp5AxisCycleType(1), 0);
  EXPECT_EQ(GetOp5AxisTapPercent(1), 100.0);
  // A standard drill reads and writes its own record.
  drill.set(OpInfoDrill::kCycle, int32_t(2));
  drill.set(OpInfoDrill::kDwell, 0.5);
  MakeOp(2, drill, 1);
  EXPECT_EQ(GetOp5AxisCycleType(2), 2);
  EXPECT_EQ(GetOp5AxisDwell(2), 0.5);
  SetOp5AxisDwell(2, 0.75);
  EXPECT_EQ(GetOp5AxisDwell(2), 0.75);
  // A 5-axis surface record reads its drill stream.
  const char* names[] = {"CycleType", "Dwell"};
  // A 32-bit cycle at 0 and a real at 4, 12 bytes in all. The real is not aligned, so the stream
  // below is filled through WriteLE and not through a struct.
  const int32_t types[] = {0, 0}, offsets[] = {0, 4}, lengths[] = {4, 8};
  ASSERT_TRUE(CustomDataDescriptors::Set(k5AxisDrillStream, 2, names, types, offsets, lengths));
  trOpInfo surface = Info(0, 4);
  surface.setCustomName(k5AxisTypeName);
  MakeOp(3, surface, 1);
  EXPECT_EQ(GetOp5AxisDrillInfoD(3, 32, nullptr), -2);  // no stream yet
  uint8_t stream[12] = {};
  WriteLE<int32_t>(stream, 7);
  WriteLE<double>(stream + 4, 1.25);
  SetOpCustomDataEx(3, k5AxisDrillStream, 12, stream);
  EXPECT_TRUE(IsOp5Axis(3));
  EXPECT_EQ(GetOp5AxisCycleType(3), 7);
  EXPECT_EQ(GetOp5AxisDwell(3), 1.25);
  SetOp5AxisDwell(3, 3.0);
  double d = 0;
  EXPECT_EQ(GetOp5AxisDrillInfoD(3, 32, &d), 0);
  EXPECT_EQ(d, 3.0);
  // The error codes differ: -1 for an operation that is not 5-axis, -2 when the stream or the
  // field's description is missing, -3 for a selector that is not known. 32 selects the dwell.
  EXPECT_EQ(GetOp5AxisDrillInfoD(3, 99, &d), -3);
  EXPECT_EQ(GetOp5AxisDrillInfoD(3, 21, &d), -2);  // not described
  EXPECT_EQ(GetOp5AxisDrillInfoD(2, 32, &d), -1);  // not 5-axis
}

}  // namespace
