// The toolpath check of drilling operations: the points the drilling creator made for holes of
// several heights pass, each judged by its own hole's levels (a drill record keeps no single
// bottom level in its relative depth modes); a point lower than its hole's bottom is reported.
#include "plugins/script/test_harness.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "services/qa_log.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/holes/drill_op.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/tests/holes/holes_test_support.h"

namespace {

using holetest::HolePartTest;

class HoleCheck : public HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    // The QA log in the part's folder; string list 148's item 5 as the part holds it.
    qv_Log_FileName("QA_Log.txt");
    qv_Log_FilePath(dir_.c_str());
    std::string list{char(5), char(0)};
    for (const char* t : {"m1", "m2", "m3", "m4", "below"}) list += char(std::strlen(t)) + std::string(t);
    PutPartRes("STR#", kHarnessStrings, list);
  }
  std::string QaLog() const {
    std::ifstream in(dir_ + "QA_Log.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A plain drilling cycle 0.75 below each hole's geometry; the record's own bottom stays at 0,
  // as the drilling process dialog leaves it in this mode.
  static trOpInfo DrillInfo(int32_t depthMode) {
    trOpInfo info = MillInfo(0);
    info.set(OpInfoDrill::kCycle, int32_t(1));
    info.set(OpInfoMill::kTopZ, 0.0);
    info.set(OpInfoMill::kBottomZ, depthMode == 6 ? -1.0 : 0.0);
    info.set(OpInfoHole::kDepthMode, depthMode);
    info.set(OpInfoHole::kDepthBelow, -0.75);
    return info;
  }
  int16_t DrillHoles(const trOpInfo& info) {
    for (const TPt3d& p : {TPt3d{1, 2, 0}, TPt3d{3, 2, 0.25}, TPt3d{5, 2, -0.5}}) Select(Point(p));
    MakeProcess(1, info);
    return CreateDrillOp(1, nullptr, nullptr, nullptr);
  }
  static int16_t Check(int16_t op) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return ToolpathCheck(op, info, false);
  }
  // Moves the z of the toolpath's point number `n` (0-based among the points).
  static void MovePoint(int16_t op, int n, double z) {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    CFeature f;
    for (int32_t i = 0, seen = 0; i < path.count(); ++i) {
      path.get(i, f);
      if (f.type != kFeatPoint || seen++ != n) continue;
      TPt3d s = f.start();
      s.z = z;
      f.set_start(s);
      f.set_end(s);
      path.put(i, f);
    }
    ASSERT_EQ(path.commit(), noErr);
    path.close();
  }
};

TEST_F(HoleCheck, TheCreatorsPointsPassEachAtItsOwnHolesDepth) {
  const int16_t op = DrillHoles(DrillInfo(0));
  ASSERT_GT(op, 0);
  ASSERT_EQ(GetOpStatus(op), 2);
  // Bottoms -0.75, -0.5 and -1.25, all below the record's 0; the holes far apart.
  EXPECT_EQ(Check(op), kPathOk);
  EXPECT_EQ(QaLog(), "");
  // The third hole is drilled deeper than its geometry and the depth below it ask.
  MovePoint(op, 2, -1.3);
  EXPECT_EQ(Check(op), kPathBelowBottom);
  EXPECT_EQ(QaLog(), "Error: below\n");
  // At its hole's bottom it passes again; the second hole's bottom is not the first's.
  MovePoint(op, 2, -1.25);
  MovePoint(op, 1, -0.75);
  EXPECT_EQ(Check(op), kPathBelowBottom);
}

TEST_F(HoleCheck, AnAbsoluteDepthIsTheRecordsBottom) {
  const int16_t op = DrillHoles(DrillInfo(6));
  ASSERT_GT(op, 0);
  EXPECT_EQ(Check(op), kPathOk);
  MovePoint(op, 0, -1.01);
  EXPECT_EQ(Check(op), kPathBelowBottom);
}

}  // namespace
