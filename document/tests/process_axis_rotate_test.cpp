// The rotation block of mill processes: its place by kind, read against the record's raw
// little-endian bytes, switched off when the machine does not allow it, and written back into
// the process and the defaults section of its kind.
#include "document/process_axis_rotate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/defaults/process_sections.h"
#include "geometry/plane_geom.h"
#include "ops_fixture.h"

namespace {

using opstest::OpsTest;

bool gAllowed = true;

int16_t I16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
double F64(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

class AxisRotate : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    SetPartUnits(true);
    gAllowed = true;
    AxisRotateHooks h;
    h.machineAllowsRotation = [] { return gAllowed; };
    SetAxisRotateHooks(h);
    // Records are read with their rotation cleared on a machine without a rotary axis.
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return true; };
    SetMachineDefHooks(m);
    defaultsPath_ = dir_ + "sysdef.rsc";
    createresfile(defaultsPath_.c_str());
    defaults_ = openresfile(defaultsPath_.c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
  }
  void TearDown() override {
    SetAxisRotateHooks(AxisRotateHooks{});
    CloseResFile(defaults_);
    refnums.defaultRefNum = -1;
    OpsTest::TearDown();
  }
  static void Make(int16_t n, int32_t machine, int32_t kind) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, Info(machine, kind));
  }
  std::string defaultsPath_;
  int16_t defaults_ = -1;
};

TEST_F(AxisRotate, TheBlockLiesWhereTheKindPutsItAndComesBackAsWritten) {
  struct Case {
    int32_t kind;
    int32_t offset;
    int16_t section;
  };
  for (const Case c : {Case{0, 426, 0}, Case{1, 426, 1}, Case{2, 426, 2}, Case{3, 426, 3}, Case{4, 496, 17}}) {
    Make(1, 0, c.kind);
    const AxisRotateBlock written{1, 12.345, 0, 4, 22.5};
    WriteAxisRotateBlock(1, written);
    const uint8_t* raw = ProcessInfoBytes(1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(I16(raw + c.offset), 1) << c.kind;
    EXPECT_EQ(F64(raw + c.offset + 2), 12.345) << c.kind;
    EXPECT_EQ(I16(raw + c.offset + 12), 4) << c.kind;
    EXPECT_EQ(F64(raw + c.offset + 14), 22.5) << c.kind;
    AxisRotateBlock out{};
    const AxisRotateBlock read = ReadAxisRotateBlock(&out, 1);
    EXPECT_EQ(read, written) << c.kind;
    EXPECT_EQ(out, written) << c.kind;
    // The kind's defaults section was stored.
    EXPECT_NE(ProcessDefaultsSlot(c.section), nullptr) << c.kind;
  }
}

TEST_F(AxisRotate, AMachineThatDoesNotAllowItReadsTheRotationOff) {
  Make(2, 0, 1);
  WriteAxisRotateBlock(2, AxisRotateBlock{1, 30, 0, 2, 15});
  gAllowed = false;
  const AxisRotateBlock b = ReadAxisRotateBlock(nullptr, 2);
  EXPECT_EQ(b.flag, 0);
  EXPECT_EQ(b.value1, 30);  // the rest of the block as stored
  EXPECT_EQ(b.index2, 2);
  EXPECT_EQ(I16(ProcessInfoBytes(2) + 426), 1);  // the record keeps what it holds
}

TEST_F(AxisRotate, ProcessesWithoutTheBlockAreLeftAlone) {
  // No process: a zeroed block.
  EXPECT_EQ(ReadAxisRotateBlock(nullptr, 7), (AxisRotateBlock{0, 0, 0, 0, 0}));
  WriteAxisRotateBlock(7, AxisRotateBlock{1, 5, 0, 1, 1});
  EXPECT_EQ(GetProcessStatus(7), 0);
  // A lathe process's bytes at 426 are its chain flag, never an axis rotation.
  Make(3, 1, 2);
  const std::string before(reinterpret_cast<const char*>(ProcessInfoBytes(3)), kOpInfoSize);
  WriteAxisRotateBlock(3, AxisRotateBlock{1, 5, 0, 1, 1});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ProcessInfoBytes(3)), kOpInfoSize), before);
  EXPECT_EQ(MillDefaultsSection(5), -1);
}

}  // namespace
