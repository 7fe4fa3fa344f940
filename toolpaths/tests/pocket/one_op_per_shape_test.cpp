// Whether a pocket process makes one operation per shape, from its depth cuts, its level chaining
// and its walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "document/op_info.h"
#include "document/processes.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/shape_rebuild.h"

namespace {

class OneOpPerShape : public opcreatetest::CreationTest {
 protected:
  // A mill pocket 1 deep with vertical walls, no bottom stock, one step of the given size.
  trOpInfo Pocket(double step) {
    trOpInfo info;
    std::fill(std::begin(info.bytes), std::end(info.bytes), uint8_t(0));
    info.setMachineType(0);
    info.setKind(2);
    info.set(OpInfoCut::kPocketType, int32_t(1));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, -1.0);
    info.set(OpInfoCut::kDepthStep, step);
    return info;
  }
  void Store(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
  }
};

TEST_F(OneOpPerShape, ASingleCutOrChainedLevelsKeepOneOperationPerShape) {
  struct Case {
    const char* what;
    double step;
    double stock;
    uint8_t chaining;
    bool one;
  };
  const Case cases[] = {
      {"one cut down the whole depth", 1.0, 0, 0, true},
      {"a step longer than the depth", 2.5, 0, 0, true},
      {"two cuts, levels not chained", 0.5, 0, 0, false},
      {"two cuts, levels chained", 0.5, 0, 1, true},
      {"the bottom stock leaves one cut", 0.5, 0.5, 0, true},
      {"no step given", 0.0, 0, 0, true},
  };
  int16_t n = 1;
  for (const Case& c : cases) {
    trOpInfo info = Pocket(c.step);
    info.set(OpInfoCut::kZStock, c.stock);
    info.set(OpInfoCut::kLevelChaining, c.chaining);
    Store(n, info);
    EXPECT_EQ(UseOneOpPerShape(n), c.one) << c.what;
    ++n;
  }
}

TEST_F(OneOpPerShape, WallsFromParametersAreNotVerticalAndProfileWallsNeedTheirShape) {
  struct Case {
    int32_t mode;
    uint8_t first, second;
    bool fromProfile;
  };
  // No process has a profile shape yet, so wall mode 1 keeps vertical walls.
  const Case cases[] = {{0, 1, 1, false}, {2, 0, 0, true}, {1, 1, 0, false}, {1, 0, 0, false}};
  for (const Case& c : cases) {
    trOpInfo info = Pocket(1.0);
    info.set(OpInfoCut::kWallMode, c.mode);
    info.set(OpInfoCut::kFirstWallFromProfile, c.first);
    info.set(OpInfoCut::kSecondWallFromProfile, c.second);
    Store(1, info);
    EXPECT_EQ(PocketWallsFromProfile(info, 1), c.fromProfile) << c.mode;
    // A process that does not machine its selection as it lies keeps one operation per shape.
    EXPECT_TRUE(UseOneOpPerShape(1)) << c.mode;
  }
}

// Plain walls: wall mode 0, or mode 1 while the part has no profile shape (none has one yet);
// walls from parameters are never plain, nor is a mode the tab does not offer. A process answers
// for its record only while it is valid.
TEST_F(OneOpPerShape, PlainPocketRecordsAndProcesses) {
  struct Case {
    int32_t mode;
    uint8_t first, second;
    bool plain;
  };
  const Case cases[] = {{0, 1, 1, true}, {1, 1, 0, true}, {1, 0, 0, true}, {2, 0, 0, false}, {3, 0, 0, false}};
  for (const Case& c : cases) {
    trOpInfo info = Pocket(1.0);
    info.set(OpInfoCut::kWallMode, c.mode);
    info.set(OpInfoCut::kFirstWallFromProfile, c.first);
    info.set(OpInfoCut::kSecondWallFromProfile, c.second);
    EXPECT_EQ(IsPlainPocketRecord(info), c.plain) << c.mode;
    Store(1, info);
    EXPECT_EQ(IsPlainPocketProcess(1), c.plain) << c.mode;
    SetProcessStatus(1, 1);
    EXPECT_FALSE(IsPlainPocketProcess(1)) << c.mode;
  }
  EXPECT_FALSE(IsPlainPocketProcess(40));  // no such process
}

TEST_F(OneOpPerShape, TheDirectionSettingOfContourAndPocketProcesses) {
  struct Case {
    int32_t machine, kind, setting, want;
  };
  // No tool of these processes turns the other way.
  // Ordinary drill cycles keep the same setting; lathe records have none.
  const Case cases[] = {{0, 2, 1, 1}, {0, 2, 0, 0}, {0, 1, 2, 2}, {0, 0, 1, 1}, {1, 2, 1, 2}};
  for (const Case& c : cases) {
    trOpInfo info = Pocket(1.0);
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    info.set(OpInfoCut::kSetting, c.setting);
    Store(1, info);
    EXPECT_EQ(GetProcessInfoSetting(1), c.want) << c.machine << " " << c.kind << " " << c.setting;
  }
  EXPECT_EQ(GetProcessInfoSetting(40), 0);  // no such process
}

}  // namespace
