// The wall settings of processes and the orientation of a wall profile.
#include "document/wall_settings.h"

#include "document/op_info.h"
#include "document/processes.h"
#include "ops_fixture.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace {

class WallSettings : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
  }
  void TearDown() override {
    // No process stays current while the list is disposed, so the next test does not start with
    // this one's choice.
    SetCurrentProcess(0);
    DisposeProcessList();
    OpsTest::TearDown();
  }
  // A process of a machine type and kind, pocket mode, wall mode and wall value.
  static void Process(int16_t n, int32_t machine, int32_t kind, int32_t pocketMode,
                      int32_t wallMode, int16_t wallValue = 0, int32_t status = 2) {
    // The fields are addressed by offset: pocket mode at 3213, wall mode at 3238, wall value at
    // 3290. The slot has status 2 while its tool and info are stored and takes the caller's status
    // last, which lets a case leave a filled process incomplete.
    trOpInfo info = Info(machine, kind);
    info.set(OpInfoField<int32_t>{3213}, pocketMode);
    info.set(OpInfoField<int32_t>{3238}, wallMode);
    info.set(OpInfoField<int16_t>{3290}, wallValue);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
    SetProcessStatus(n, status);
  }
};

TEST_F(WallSettings, AnyProcessUsesWallModeLooksAtCompleteContoursAndPockets) {
  struct Case {
    const char* what;
    int32_t machine, kind, pocketMode, wallMode, status;
    bool uses;
  };
  // Each pair of cases differs in what decides the answer: contour modes 1 and 2 count but 3 does
  // not, and a pocket of mode 2 does not count even with wall mode 1.
  const Case cases[] = {
      {"contour with mode 1", 0, 1, 0, 1, 2, true},
      {"contour with mode 2", 0, 1, 0, 2, 2, true},
      {"contour with mode 3", 0, 1, 0, 3, 2, false},
      {"pocket of mode 1", 0, 2, 1, 2, 2, true},
      {"pocket of mode 2", 0, 2, 2, 1, 2, false},
      {"incomplete contour", 0, 1, 0, 1, 1, false},
      {"lathe process", 1, 1, 0, 1, 2, false},
  };
  int16_t n = 0;
  for (const Case& c : cases) {
    Process(++n, c.machine, c.kind, c.pocketMode, c.wallMode, 0, c.status);
    EXPECT_EQ(GetProcessStatus(n), c.status) << c.what;
    EXPECT_EQ(AnyProcessUsesWallMode(), c.uses) << c.what;
    // The query looks at every process, so one left at status 2 would make the later false cases
    // true.
    SetProcessStatus(n, 1);  // out of the way of the next case
  }
}

TEST_F(WallSettings, TheCurrentProcessGivesItsModeAndValueWhenItHasWalls) {
  Process(1, 0, 1, 0, 2, 7);   // contour
  Process(2, 0, 2, 3, 1, 9);   // pocket of mode 3
  Process(3, 0, 2, 2, 1, 9);   // pocket of mode 2: no walls
  Process(4, 0, 0, 0, 1, 9);   // drill
  struct Case {
    int16_t process;
    int16_t mode, value;
  };
  // Process 9 was never made and must read as mode 0 and value 0, like the drill and the pocket
  // without walls.
  const Case cases[] = {{1, 2, 7}, {2, 1, 9}, {3, 0, 0}, {4, 0, 0}, {9, 0, 0}};
  for (const Case& c : cases) {
    SetCurrentProcess(c.process);
    EXPECT_EQ(GetCurProcWallMode(), c.mode) << c.process;
    EXPECT_EQ(GetCurProcWallValue(), c.value) << c.process;
  }
}

TEST_F(WallSettings, OrientingReversesOnAnOddNumberOfConditions) {
  struct Case {
    int32_t flagA, flagB;
    bool rising, towardsPlusX, reversed;
  };
  // Four things count: flagA is 0, flagB is 0, the profile is not rising, it runs towards plus X.
  // In the fourth case both flags are 0, which makes two, so the path stays. In the last, flagA,
  // the falling profile and the direction make three, so it is reversed.
  const Case cases[] = {
      {1, 1, true, false, false}, {1, 1, true, true, true},  {0, 1, true, false, true},
      {0, 0, true, false, false}, {1, 1, false, false, true}, {0, 1, false, true, true},
  };
  for (const Case& c : cases) {
    trOpInfo info = Info(0, 2);
    info.set(OpInfoField<int32_t>{3320}, c.flagA);
    info.set(OpInfoField<int32_t>{3342}, c.flagB);
    CPath p;
    ASSERT_TRUE(p.open(2, -1));
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start({0, 0, 0});
    f.set_end({c.towardsPlusX ? 1.0 : -1.0, 2, 0});
    p.append(f);
    OrientWallProfile(info, c.rising, p);
    TPt3d first;
    ASSERT_TRUE(p.first_point(&first, nullptr));
    // The line runs from y 0 to y 2, so a first point at y 2 means the path was turned round.
    EXPECT_EQ(first.y == 2.0, c.reversed) << c.flagA << c.flagB << c.rising << c.towardsPlusX;
    p.close();
  }
}

}  // namespace
