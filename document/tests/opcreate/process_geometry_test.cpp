// Loading the shapes of a process geometry into a pocket shape set: order, direction and height
// of each loop, and the level regions of a multi-Z geometry appended as shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/process_geometry.h"
#include "document/processes.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace {

CFeature Side(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// Square loops of side 1 + i, counter-clockwise, at z 7.
void AppendSquare(int32_t i, CPath& out) {
  const double d = 1.0 + i;
  const TPt3d c[4] = {{0, 0, 7}, {d, 0, 7}, {d, d, 7}, {0, d, 7}};
  for (int k = 0; k < 4; ++k) out.append(Side(c[k], c[(k + 1) % 4]));
}

class SquareGeo : public CMultiZProcGeo {
 public:
  explicit SquareGeo(int32_t n) : CMultiZProcGeo(1, -1.0, false), n_(n) {}
  int32_t GetCount() const override { return n_; }
  CPath& GetPath(int32_t i, CPath& out) override {
    AppendSquare(i, out);
    return out;
  }

 private:
  int32_t n_;
};

class ProcessGeometryShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    std::fill(std::begin(info_.bytes), std::end(info_.bytes), uint8_t(0));
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(OpInfoMill::kTopZ, 2.0);
    info_.set(OpInfoCut::kCutDepth, 0.5);
  }
  void TearDown() override {
    set_.clear();
    ResetPathTables();
  }
  // True when the loop of shape i runs counter-clockwise (its first side heads along +x).
  bool Counterclockwise(int32_t i) {
    CFeature f;
    set_.path.get(set_.shape(i).first, f);
    return f.end().x > f.start().x + 0.5 || f.end().y < f.start().y - 0.5;
  }
  trPockShapes set_;
  trOpInfo info_;
};

TEST_F(ProcessGeometryShapes, LoopsAreAppendedInOrderAtTheLevelHeightAndMarkedDone) {
  SquareGeo geo(2);
  geo.LoadShapesAtZ(info_, set_);
  ASSERT_EQ(set_.count(), 2);
  EXPECT_EQ(set_.path.count(), 8);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(set_.shape(i).first, 4 * i);
    EXPECT_EQ(set_.shape(i).last, 4 * i + 3);
    EXPECT_EQ(set_.shape(i).done, 1);
  }
  for (int32_t f = 0; f < 8; ++f) {
    CFeature e;
    set_.path.get(f, e);
    EXPECT_DOUBLE_EQ(e.start().z, 1.5);
    EXPECT_DOUBLE_EQ(e.end().z, 1.5);
  }
}

TEST_F(ProcessGeometryShapes, TheDirectionFlagAndTheNestingChooseWhichLoopsTurn) {
  struct Case {
    uint8_t flag;
    int32_t parity;
    uint8_t done;
    bool reversed;
  };
  const Case cases[] = {
      {0, 0, 0, true},  {1, 0, 0, false},  // a new outer shape turns when the flag is clear
      {0, 1, 0, false}, {1, 1, 0, true},   // a new island when it is set
      {0, 0, 1, false}, {1, 1, 1, false},
  };
  for (const Case& c : cases) {
    set_.clear();
    ASSERT_TRUE(set_.open_path());
    trShape& s = AppendDefaultRegion(set_.shapes);
    s.nesting_parity = c.parity;
    s.done = c.done;
    info_.set(OpInfoCommon::kToolSide, c.flag);
    SquareGeo geo(1);
    geo.LoadShapesAtZ(info_, set_);
    EXPECT_EQ(!Counterclockwise(0), c.reversed) << int(c.flag) << " " << c.parity << " " << int(c.done);
  }
}

TEST_F(ProcessGeometryShapes, MultiZRegionsSpanTheirLoopsInThePath) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(Side({0, 0, 0}, {1, 0, 0}));  // a feature already there
  trShapeList shapes;
  AppendDefaultRegion(shapes);
  SquareGeo geo(3);
  geo.append_region_paths(shapes, path);
  ASSERT_EQ(shapes.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shapes[size_t(i)]->first, 1 + 4 * i);
    EXPECT_EQ(shapes[size_t(i)]->last, 4 + 4 * i);
  }
  EXPECT_EQ(path.count(), 13);
  CMultiZProcGeo none(1, -1.0, false);
  EXPECT_FALSE(none.has_geometry());
  none.append_region_paths(shapes, path);
  EXPECT_EQ(path.count(), 13);
  path.close();
}

}  // namespace

// The utility pass of every mill creation run asks for the geometry of process 0, which is not
// there: it has none, and asking is no reason to alert.
TEST(ProcessGeometry, AProcessThatIsNotThereHasNoGeometryAndNoAlert) {
  ASSERT_EQ(GetProcessStatus(0), 0);
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
  ProcGeoPtr primary, secondary;
  MakeProcessProcGeo(0, primary, secondary);
  ASSERT_TRUE(primary && secondary);
  EXPECT_EQ(primary->GetCount(), 0);
  EXPECT_EQ(secondary->GetCount(), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
  qvi_SetSilent(silent);
}
