// The first and last motion elements of a stored toolpath, off-part elements and park tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/operations.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "pathdata/store/stored_path.h"
#include "post/flow/post_step_states.h"
#include "post/flow/toolpath_end_elements.h"
#include "post/tests/run/posted_part_fixture.h"
#include "services/run_mode.h"

namespace {

namespace fs = std::filesystem;
using posttest::PostedPart;

// Stores short toolpaths for operations of a temporary part and reads their first and last motion
// elements back by operation and instance. Store registers the operation first, because the path
// it then opens is chosen by the operation's data index. Move builds the elements from a type and
// two end points. The off-part and park tests need no stored path: they work on elements in memory
// and on a step state.
CFeature Move(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}

class ToolpathEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder;
    // leftovers under a reused id are removed next.
    dir_ = fs::temp_directory_path() / ("kv_tpends_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    qvi_SetSilent(1);
    part_.Open(dir_);
  }
  void TearDown() override {
    // Step states outlive the fixture, so the one a test sets is cleared here, and the part is
    // closed before its folder is deleted.
    ClearStepStates();
    qvi_SetSilent(0);
    part_.Close();
    fs::remove_all(dir_);
  }
  static void Store(int16_t op, const std::vector<CFeature>& elements) {
    PostedPart::AddOp(op, PostedPart::Info(0, 1), 1);
    CPath p;
    // A failed ASSERT leaves only Store, not the test that called it.
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0));
    for (const CFeature& f : elements) p.append(f);
    ASSERT_TRUE(p.close());
  }
  fs::path dir_;
  PostedPart part_;
};

TEST_F(ToolpathEnds, TheLastMotionElementKeepsTheToolpathsDirection) {
  CFeature marker;
  Store(1, {MakeMarkerFeature("MRK.PI.Start", marker), Move(kFeatLine, {0, 0, -1}, {2, 0, -1}),
            Move(kFeatLine, {2, 0, -1}, {2, 3, -1}), Move(kFeatRapid, {2, 3, -1}, {2, 3, 1}),
            MakeMarkerFeature("MRK.PI.End", marker)});
  CFeature f;
  ASSERT_TRUE(FirstMotionElement(OpInstID{1, 1}, f));
  EXPECT_EQ(int32_t(f.type), kFeatLine);
  EXPECT_DOUBLE_EQ(f.point_at(0).x, 0.0);
  // An element read from the end and left reversed would start at z 1 and end at z -1.
  ASSERT_TRUE(LastMotionElement(OpInstID{1, 1}, f));
  EXPECT_EQ(int32_t(f.type), kFeatRapid);
  EXPECT_DOUBLE_EQ(f.point_at(0).z, -1.0);  // starts at the cut's end
  EXPECT_DOUBLE_EQ(f.point_at(1).z, 1.0);  // ends at the retract point
}

TEST_F(ToolpathEnds, MarkersAloneHaveNoMotionElement) {
  CFeature marker;
  Store(2, {MakeMarkerFeature("MRK.PI.Start", marker), MakeMarkerFeature("MRK.PI.End", marker)});
  CFeature f;
  EXPECT_FALSE(FirstMotionElement(OpInstID{2, 1}, f));
  EXPECT_FALSE(LastMotionElement(OpInstID{2, 1}, f));
  EXPECT_FALSE(FirstMotionElement(OpInstID{7, 1}, f));  // no such operation
}

TEST_F(ToolpathEnds, OffPartElementsByPhaseAndMoveAttributes) {
  CFeature on = Move(kFeatRapid, {0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(on.set_nibble(5, 12, true));
  CFeature off = on;
  ASSERT_TRUE(off.set_nibble(5, 0, true));
  struct Case {
    int32_t phase;
    const CFeature* f;
    bool offPart;
  };
  // The same element is off the part in phase 3 and not in phase 0, so the attribute alone does
  // not decide.
  for (const Case& c : {Case{3, &on, false}, Case{3, &off, true}, Case{0, &off, false}})
    EXPECT_EQ(IsOffPartElement(c.phase, *c.f), c.offPart) << c.phase << " " << c.f->nibble(5);
}

TEST_F(ToolpathEnds, AMillingWorkPieceWithoutAParkLocationParksNoAxis) {
  AxisStateRecord r;
  r.axisValues.push_back({"X", 0});
  r.partSpindle = 1;
  SetStepState(17, r);
  for (int32_t axis : {0, 1, 2}) EXPECT_FALSE(AxisAtParkPosition(axis, 17)) << axis;
}

}  // namespace
