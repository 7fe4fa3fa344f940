/*
 * Checks the initial values of AxisStateRecord, what Reset clears and what it keeps, how a copy
 * holds geometry and custom data, and which fields SameOpContext compares. The tests build records
 * directly and need no stepper or machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "pathdata/steppers/stepper_events.h"

namespace {

TEST(AxisStateRecord, FreshRecordIsEmptyStep) {
  AxisStateRecord s;
  EXPECT_EQ(s.op.op, 0);
  EXPECT_EQ(s.op.inst, 1);
  EXPECT_EQ(s.nextOp.inst, 1);
  EXPECT_EQ(int32_t(s.feat.feature.type), kFeatNothing);
  EXPECT_EQ(s.feedRate, -1);
  EXPECT_EQ(s.toolSpindleSpeed, -1);
  EXPECT_EQ(s.partSpindleDir, 2);
  EXPECT_EQ(s.toolSpindleDir, 2);
  EXPECT_EQ(s.targetEvent, NoAutoParkEvent);
  EXPECT_EQ(s.pathIndex, -1);
  EXPECT_EQ(s.partSpeedFixed, 1);
  EXPECT_EQ(s.interp.ids[0], MachTree::kNoneID);
  EXPECT_FALSE(HasAxisValues(s));
}

TEST(AxisStateRecord, ResetKeepsMachineValuesAndClearsTheStep) {
  AxisStateRecord s;
  // The numbers set here are all non-zero, so that a field cleared to 0 can be told from one that
  // was kept.
  s.turretGroup = 2;
  s.station = 4;
  s.partSpindle = 1;
  s.feedRate = 100;
  s.feedPerRev = 1;
  s.toolSpindleSpeed = 3000;
  s.toolSpindleDir = 1;
  s.flowWord = 7;
  s.flowValue = 2.5;
  s.partSpeedChanged = 1;
  s.flagB = 1;
  s.axisValues.push_back({"X", 5});
  s.axisSetName = "Main";
  s.feat.feature.set_type(kFeatLine);
  s.Reset();
  EXPECT_EQ(s.turretGroup, 0);
  EXPECT_EQ(s.station, 0);
  EXPECT_EQ(s.partSpindle, 0);
  // Feed, tool spindle and flow values outlive the step: the feed stays 100 rather than going back
  // to the -1 of a fresh record.
  EXPECT_EQ(s.feedRate, 100);
  EXPECT_EQ(s.feedPerRev, 1);
  EXPECT_EQ(s.toolSpindleSpeed, 3000);
  EXPECT_EQ(s.toolSpindleDir, 1);
  EXPECT_EQ(s.flowWord, 7);
  EXPECT_EQ(s.flowValue, 2.5);
  EXPECT_EQ(s.partSpeedChanged, 0);
  EXPECT_EQ(s.flagB, 0);
  EXPECT_FALSE(HasAxisValues(s));
  EXPECT_TRUE(s.axisSetName.empty());
  EXPECT_EQ(int32_t(s.feat.feature.type), kFeatNothing);
}

TEST(AxisStateRecord, CopySharesGeometryAndOwnsItsElementData) {
  auto geom = std::make_shared<int>(42);
  AxisStateRecord src;
  src.feat.geometry = geom;
  src.feat.feature.set_type(kFeatMarker);
  const char data[] = "custom";
  // sizeof counts the terminating zero, so 7 bytes are stored.
  src.feat.feature.alloc_custom(sizeof data, data);
  AxisStateRecord copy = src;
  EXPECT_EQ(copy.feat.geometry.get(), geom.get());  // shared, not duplicated
  // With src reset and geom released, the copy's own reference must keep the int alive, and its
  // custom bytes must not depend on src.
  src.Reset();
  geom.reset();
  ASSERT_TRUE(copy.feat.geometry);
  EXPECT_EQ(*static_cast<const int*>(copy.feat.geometry.get()), 42);
  ASSERT_TRUE(copy.feat.feature.has_custom());
  EXPECT_EQ(copy.feat.feature.custom_length(), int32_t(sizeof data));
  EXPECT_EQ(std::memcmp(copy.feat.feature.custom(), data, sizeof data), 0);
}

TEST(AxisStateRecord, SameOpContextComparesTheFourContextFields) {
  struct Case {
    const char* what;
    void (*change)(AxisStateRecord&);
    bool same;
  };
  // The operation number and instance count as one field, beside turret group, station and part
  // spindle. nextOp is not compared, so changing it still gives the same context.
  const Case cases[] = {
      {"identical", [](AxisStateRecord&) {}, true},
      {"next operation differs", [](AxisStateRecord& s) { s.nextOp = {9, 1}; }, true},
      {"operation differs", [](AxisStateRecord& s) { s.op.op = 4; }, false},
      {"instance differs", [](AxisStateRecord& s) { s.op.inst = 2; }, false},
      {"turret group differs", [](AxisStateRecord& s) { s.turretGroup = 2; }, false},
      {"station differs", [](AxisStateRecord& s) { s.station = 5; }, false},
      {"part spindle differs", [](AxisStateRecord& s) { s.partSpindle = 2; }, false},
  };
  for (const Case& c : cases) {
    AxisStateRecord a;
    // These base values must differ from what the cases assign, such as station 2 against 5;
    // otherwise a change would have no effect.
    a.op = {3, 1};
    a.turretGroup = 1;
    a.station = 2;
    a.partSpindle = 1;
    AxisStateRecord b = a;
    c.change(b);
    EXPECT_EQ(SameOpContext(a, b), c.same) << c.what;
  }
}

}  // namespace
