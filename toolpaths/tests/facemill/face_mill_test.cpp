#include "toolpaths/facemill/face_mill.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/op_info.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/regions/path_region_table.h"
#include "toolpaths/tests/facemill/face_test_support.h"

using namespace facetest;

namespace {

// A square loop of side d from (x, y), counter-clockwise at z.
void AddSquare(CPathRgn& r, double x, double y, double d, double z, bool outer) {
  using readtest::Line;
  r.begin_shape(true, outer);
  const TPt3d c[4] = {{x, y, z}, {x + d, y, z}, {x + d, y + d, z}, {x, y + d, z}};
  for (int k = 0; k < 4; ++k) r.add(Line(c[k], c[(k + 1) % 4]));
  r.end_shape();
}

trOpInfo FaceInfo(bool maxX = false, bool maxY = false) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoCut::kFaceCornerMaxX, uint8_t(maxX ? 1 : 0));
  info.set(OpInfoCut::kFaceCornerMaxY, uint8_t(maxY ? 1 : 0));
  info.set(OpInfoCut::kCutDepth, 0.25);
  return info;
}

// What the level loop handed to the boundary routine.
struct BoundaryCall {
  double z;
  CBox3d box;
  bool linkPending;
  int32_t linkStyle;
  double clearance;
};
std::vector<BoundaryCall>& Calls() {
  static std::vector<BoundaryCall> calls;
  return calls;
}
// Records the call and cuts once along the boundary's lower side, so the path holds motion.
void RecordBoundary(FaceMoveWriter& w, int32_t, const trOpInfo&, double z, CPath& boundary,
                    CPath& opPath, bool draw) {
  BoundaryCall c{z, {}, w.linkPending, w.linkStyle, w.clearancePlane};
  boundary.bbox_2d(c.box);
  Calls().push_back(c);
  WriteFaceMove(w, FaceMove{{c.box.min.x, c.box.min.y, z}, {c.box.max.x, c.box.min.y, z}, 1},
                opPath, draw);
}

class FaceMillLevelsTest : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    if (HasFatalFailure()) return;
    Calls().clear();
    OpenRgnPath(&regions_, 2, -1, 1, true);
    ASSERT_NE(regions_, nullptr);
  }
  void TearDown() override {
    CloseRgnPath(&regions_);
    PathFixture::TearDown();
  }
  // Level 0: two outer squares, far one first in region order, and an island; level -2: one.
  void Fill() {
    CPathRgn top(1, 0.0);
    AddSquare(top, 5, 5, 1, 0, true);
    AddSquare(top, 0, 0, 1, 0, true);
    AddSquare(top, 0.25, 0.25, 0.5, 0, false);
    RgnContainerAdd(regions_, top);
    CPathRgn low(1, -2.0);
    AddSquare(low, 2, 2, 3, -2, true);
    RgnContainerAdd(regions_, low);
  }
  CRgnContainer* regions_ = nullptr;
};

TEST_F(FaceMillLevelsTest, OrderFaceShapesTakesUsedOuterShapesNearestTheStartCornerFirst) {
  Fill();
  CPathRgn* top = regions_->find_level(0.0);
  ASSERT_NE(top, nullptr);
  std::vector<int32_t> order;
  OrderFaceShapes(*top, FaceInfo(), order);
  ASSERT_EQ(order.size(), 2u);  // the island is left out
  EXPECT_DOUBLE_EQ(top->shapes()[order[0]].bbox(top->path()).min.x, 0.0);
  EXPECT_DOUBLE_EQ(top->shapes()[order[1]].bbox(top->path()).min.x, 5.0);
  OrderFaceShapes(*top, FaceInfo(true, true), order);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_DOUBLE_EQ(top->shapes()[order[0]].bbox(top->path()).min.x, 5.0);
  // A shape that is not closed is not used.
  top->shapes()[order[0]].closed = 0;
  OrderFaceShapes(*top, FaceInfo(), order);
  ASSERT_EQ(order.size(), 1u);
  EXPECT_DOUBLE_EQ(top->shapes()[order[0]].bbox(top->path()).min.x, 0.0);
}

TEST_F(FaceMillLevelsTest, LevelsRunTheirShapesInOrderWithLinksAndALowerClearanceEachLevel) {
  Fill();
  FaceMoveWriter w;
  w.clearancePlane = 10;
  // The first level is cut below its region's Z, as a single level is; the second at its own.
  const std::vector<FaceLevel> levels = {{0.0, -0.3}, {-2.0, -2.0}, {-7.0, -7.0}};
  FaceMillLevels(w, 1, FaceInfo(), levels, regions_, path_, false, RecordBoundary);
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_DOUBLE_EQ(Calls()[0].z, -0.3);
  EXPECT_DOUBLE_EQ(Calls()[0].box.min.x, 0.0);
  EXPECT_FALSE(Calls()[0].linkPending);  // nothing written yet
  EXPECT_DOUBLE_EQ(Calls()[1].box.min.x, 5.0);
  EXPECT_TRUE(Calls()[1].linkPending);
  EXPECT_EQ(Calls()[1].linkStyle, 0);
  EXPECT_DOUBLE_EQ(Calls()[1].clearance, 10.0);
  EXPECT_DOUBLE_EQ(Calls()[2].z, -2.0);
  EXPECT_DOUBLE_EQ(Calls()[2].box.min.x, 2.0);
  EXPECT_TRUE(Calls()[2].linkPending);
  EXPECT_DOUBLE_EQ(Calls()[2].clearance, 9.75);  // lowered by the face depth
  // A level without a region is skipped but still lowers the clearance plane.
  EXPECT_DOUBLE_EQ(w.clearancePlane, 10 - 3 * 0.25);
  // The links between the boundaries were written before the next cut.
  int links = 0;
  CFeature f;
  for (int32_t i = 0; i < path_.count(); ++i)
    if (path_.get(i, f) && f.type == kFeatCTool && f.u.ctool.code == RetractStartCT) ++links;
  EXPECT_EQ(links, 2);
}

TEST_F(FaceMillLevelsTest, ANewLevelOfASpecialDrillRecordLinksAcross) {
  Fill();
  trOpInfo info = FaceInfo();
  info.set(OpInfoCommon::kSpecialDrill, uint8_t(1));
  FaceMoveWriter w;
  FaceMillLevels(w, 1, info, {{0.0, 0.0}, {-2.0, -2.0}}, regions_, path_, false, RecordBoundary);
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Calls()[1].linkStyle, 0);  // between boundaries of one level
  EXPECT_EQ(Calls()[2].linkStyle, 1);  // into the next level
}

TEST_F(FaceMillLevelsTest, TheBoundaryIsWidenedIntoOneLoopBeforeThePasses) {
  CPath boundary;
  ASSERT_TRUE(boundary.open(2, -1));
  AppendWidenedBox(Box(0, 0, 10, 4), 0.0, 0.0, boundary);
  CPath widened;
  ASSERT_TRUE(widened.open(2, -1));
  ASSERT_TRUE(WidenFaceBoundary(boundary, 0.5, widened));
  CBox3d box;
  ASSERT_TRUE(widened.bbox_2d(box));
  EXPECT_NEAR(box.min.x, -0.5, 1e-6);
  EXPECT_NEAR(box.min.y, -0.5, 1e-6);
  EXPECT_NEAR(box.max.x, 10.5, 1e-6);
  EXPECT_NEAR(box.max.y, 4.5, 1e-6);
  CPathReader reader(&widened);
  EXPECT_TRUE(reader.is_closed(1e-6));
  // The passes run over the widened loop.
  trOpInfo info = FaceInfo();
  info.set(OpInfoCut::kFaceStepOver, 1.0);
  info.set(OpInfoCut::kFacePattern, int32_t(1));
  FaceMoveWriter w;
  FaceMillBoundary(w, 0, info, 0.0, boundary, path_, false);
  EXPECT_GT(path_.count(), 0);
  widened.close();
  boundary.close();
}

TEST(FacePassSettingsOf, ReadsTheRecordAndWidensByRadiusAndOverhang) {
  trOpInfo info = FaceInfo(true, false);
  info.set(OpInfoCut::kFacePattern, int32_t(3));
  info.set(OpInfoCut::kFacePassAlongX, uint8_t(1));
  info.set(OpInfoCut::kFaceStepOver, 0.6);
  info.set(OpInfoCut::kFaceOverhang, 0.2);
  const FacePassSettings s = FacePassSettingsOf(info, 0.5, 0.45, -1.5);
  EXPECT_EQ(s.pattern, 3);
  EXPECT_TRUE(s.passesAlongX);
  EXPECT_TRUE(s.cornerMaxX);
  EXPECT_FALSE(s.cornerMaxY);
  EXPECT_DOUBLE_EQ(s.stepover, 0.6);
  EXPECT_DOUBLE_EQ(s.overhang, 0.2);
  EXPECT_DOUBLE_EQ(s.r0, 0.45);
  EXPECT_DOUBLE_EQ(s.widening, 0.7);
  EXPECT_DOUBLE_EQ(s.z, -1.5);
}

}  // namespace
