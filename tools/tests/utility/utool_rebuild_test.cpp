// Utility tools rebuilt from the control features of a freshly generated toolpath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "tools/tests/utility/utool_test_support.h"
#include "tools/utility/utool_rebuild.h"

using namespace utooltest;

namespace {

// Runs RebuildOpUTools on small hand-made paths and compares two strings: the tools it made and
// the features it left in the path. Control features, dwells and offset markers are taken out of
// the path and become tools attached to the motion next to them, except for the angle minimum,
// which stays. The spindle direction, the call without recreation, operations that are passed over
// and the change tracker have tests of their own.
class UToolRebuild : public UToolPartTest {
 protected:
  // "kind:mode@feature/parameter=value,integer" per tool.
  static std::string Tools(int16_t op) {
    std::string s;
    const UtilToolSet* set = GetToolSetByIndex(op);
    // An operation without a set is told apart from one whose set is empty, which gives an empty
    // string.
    if (!set) return "<none>";
    for (int32_t i = 0; i < set->CountTools(); ++i) {
      const UTool* t = set->At(i);
      // The starting values stay in the output for kinds that have no such field, so compensation
      // on reads "=-1,1": no value, integer 1.
      int32_t mode = 0, integer = -1;
      double value = -1;
      switch (t->kind()) {
        case kUFeedRate:
          mode = static_cast<const UFeedRate*>(t)->mode;
          value = static_cast<const UFeedRate*>(t)->value;
          break;
        case kUSpindleSpeed:
          value = static_cast<const USpindleSpeed*>(t)->speed;
          integer = static_cast<const USpindleSpeed*>(t)->reverse;
          break;
        case kUTlOffsetNum: integer = static_cast<const UTlOffsetNum*>(t)->number; break;
        case kUCRC: integer = static_cast<const UCRC*>(t)->mode; break;
        case kUDwell:
          value = static_cast<const UDwell*>(t)->value;
          integer = static_cast<const UDwell*>(t)->flag;
          break;
        default: break;
      }
      if (!s.empty()) s += ' ';
      char buf[96];
      std::snprintf(buf, sizeof buf, "%d:%d@%d/%g=%g,%d", t->kind(), mode, t->featureIndex(),
                    t->parameter(), value, integer);
      s += buf;
    }
    return s;
  }
  static CFeature Marker(int32_t number) {
    CFeature f;
    MakeMarkerFeature(kUToolTlOffsetMarker, f);
    f.set_marker_data(4, &number);
    return f;
  }
};

// The second line starts where the first ends, so a feature between them stands at the end of the
// first: element 0, parameter 1.
const CFeature kA = Line({0, 0, 0}, {1, 0, 0});
const CFeature kB = Line({1, 0, 0}, {1, 1, 0});

TEST_F(UToolRebuild, ControlFeaturesBecomeToolsWhereTheyStood) {
  struct Case {
    const char* name;
    std::vector<CFeature> path;
    std::string tools;
    std::string left;
  };
  // Tool positions count in the path that is left, not in the one given. In "compensation on and
  // off" the second line is element 2 at first, but once the leading control is gone it is element
  // 1, so the tool reads 1/1. A feature ahead of the first motion goes to that motion's start,
  // 0/0. For feeds only the net change between two motions counts: 20 then 30 gives one tool of
  // 30, and 20 followed by the operation's own feed gives none.
  const Case cases[] = {
      {"operation feed at the start: already in force", {Ctl(16), kA}, "", "L"},
      {"explicit feeds in a row: the last one", {kA, Ctl(37, 20.0), Ctl(37, 30.0), kB},
       "0:0@0/1=30,-1", "L L"},
      {"a feed that returns to the operation's", {kA, Ctl(37, 20.0), Ctl(16), kB}, "", "L L"},
      {"second feed 1.0 at the start", {Ctl(17, 1.0), kA}, "", "L"},
      {"second feed, entry feed, start of path", {Ctl(17, 0.5), Ctl(15), kA},
       "0:1@0/0=0,-1 0:3@0/0=0.5,-1", "L"},
      {"angle minimum stays in the path", {kA, Ctl(5), kB}, "", "L C5 L"},
      {"compensation on and off", {Ctl(11), kA, kB, Ctl(13), kB},
       "4:0@0/0=-1,1 4:0@1/1=-1,0", "L L L"},
      {"opposite side", {kA, Ctl(12), kB}, "4:0@0/1=-1,2", "L L"},
      {"offset marker", {kA, Marker(7), kB}, "2:0@0/1=-1,7", "L L"},
      {"dwell between moves", {kA, Dwell(1, 2.5), kB}, "5:0@0/1=2.5,1", "L L"},
  };
  int16_t op = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePathOp(op, c.path);
    RebuildOpUTools(op, true);
    const std::string tools = Tools(op);
    // No set and an empty set count as the same here, since a case without tools may end in
    // either.
    EXPECT_EQ(tools == "<none>" ? std::string() : tools, c.tools);
    EXPECT_EQ(Kinds(ReadPath(op)), c.left);
    ++op;
  }
}

TEST_F(UToolRebuild, SpindleReverseComparesWithTheOperationsDirection) {
  trOpInfo info = Info(1, 0);
  info.set(OpInfoField<uint8_t>{537}, uint8_t(1));
  // The operation turns in direction 1. The first spindle feature carries 1 and gets reverse 0;
  // the second carries 0 and gets reverse 1.
  info.set(OpInfoLathe::kSpindleDirection, int32_t(1));
  MakeOp(2, info, 3);
  WritePath(2, {kA, Ctl(53, 0, 1, 900), kB, Ctl(4, 0, 0, 1200), kB});
  RebuildOpUTools(2, true);
  EXPECT_EQ(Tools(2), "1:0@0/1=900,0 1:0@1/1=1200,1");
}

TEST_F(UToolRebuild, WithoutRecreateTheFeaturesLeaveButNoToolIsMade) {
  MakePathOp(2, {Ctl(11), kA, Dwell(0, 1), Ctl(37, 5), kB, Ctl(5)});
  RebuildOpUTools(2, false);
  EXPECT_FALSE(HasOpUTools(2));
  // Compensation, dwell and feed are stripped even though no tool replaces them, while the angle
  // minimum stays just as it does with recreation.
  EXPECT_EQ(Kinds(ReadPath(2)), "L L C5");
}

TEST_F(UToolRebuild, OnlyOperationsWithAStoredToolpathAreRebuilt) {
  MakeOp(2, Info(0, 1), 3);  // no path
  RebuildOpUTools(2, true);
  EXPECT_FALSE(HasOpUTools(2));
  MakePathOp(3, {Ctl(37, 5), kA});
  // The path is still stored, but the status no longer says so. The operation must be passed over
  // before anything is stripped, which is why the feed control is still there below.
  SetOpStatus(3, 1);
  RebuildOpUTools(3, true);
  EXPECT_FALSE(HasOpUTools(3));
  EXPECT_EQ(Kinds(ReadPath(3)), "C37 L");
}

TEST_F(UToolRebuild, TrackedValueLeavesOneNetChange) {
  UToolTracked<int32_t> t;
  t.Update(1);
  t.Update(2);
  EXPECT_TRUE(t.changed);
  EXPECT_EQ(t.current, 2);
  // The previous value is the one before the first update, 0, and not the 1 in between.
  EXPECT_EQ(t.previous, 0);
  // Coming back to that starting value cancels the change, which is how a feed that is set and
  // reset between two motions leaves no tool.
  t.Update(0);
  EXPECT_FALSE(t.changed);
  EXPECT_EQ(t.current, 0);
}

}  // namespace
