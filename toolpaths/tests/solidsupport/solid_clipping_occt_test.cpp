// Solids cut to boxes on OpenCASCADE: one box, two disjoint boxes and none. Oracles: the volumes
// and boxes OpenCASCADE measures on the pieces against the closed-form blocks, and the faces
// selected before the cut.
#include "toolpaths/solidsupport/solid_clipping.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "toolpaths/tests/occt_bodies.h"

namespace {

constexpr double mm = 0.001;  // metres

double Volume(CBiId body) {
  double area = 0, volume = 0, ab = 0, vb = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-6, &area, &volume, &ab, &vb), 0);
  return volume;
}

int SelectedFaces(CBiId body) {
  int n = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) n += f.selected() != 0;
  return n;
}

int MarkedFaces(CBiId body) {
  int n = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) n += f.mark_attached() != 0;
  return n;
}

BoxList Boxes(std::initializer_list<CBox3d> boxes) {
  BoxList l;
  for (const CBox3d& b : boxes) l.boxes.push_back(b);
  return l;
}

// An XY box in millimetres (max corner first, as CBox3d keeps it).
CBox3d Box(double x0, double y0, double x1, double y1) { return CBox3d{{x1, y1, 0}, {x0, y0, 0}}; }

class SolidClippingOcct : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenOcctBodies(&maker_);
    if (IsSkipped() || HasFatalFailure()) return;
    open_ = true;
    inches_ = PartUnitsInches();
    SetPartUnits(false);
    SetModellerScale(false);  // a millimetre part over the module's metres
    // A block 30 x 10 x 10 mm with its top face selected.
    block_ = BiPrimitiveBlock({0, 0, 0}, {30 * mm, 10 * mm, 10 * mm});
    ASSERT_NE(uint64_t(block_), 0u);
    for (CBiTopology t = CBiBody(block_).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        if (std::fabs(f.precise_bbox().minpnt.z - 10 * mm) < 1e-12) f.select();
    ASSERT_EQ(SelectedFaces(block_), 1);
  }
  void TearDown() override {
    if (!open_) return;
    ResetModellerScale();
    SetPartUnits(inches_);
    BiDatabaseClose();
    BiFreeLibrary();
  }
  OcctBodyMaker maker_ = nullptr;
  bool open_ = false;
  bool inches_ = true;
  CBiId block_{0};
};

TEST_F(SolidClippingOcct, OneBoxCutsTheBlockAndKeepsTheSelectedFaceCut) {
  const CBiId piece = ClipSolid(block_, Boxes({Box(-5, -5, 10, 15)}), 0, 0);
  ASSERT_NE(uint64_t(piece), 0u);
  EXPECT_NE(piece, block_);
  EXPECT_EQ(CBiBody(piece).check(), 0);
  EXPECT_NEAR(Volume(piece), 10 * 10 * 10 * mm * mm * mm, 1e-12);
  EXPECT_NEAR(CBiBody(piece).precise_bbox().maxpnt.x, 10 * mm, 1e-9);
  // The top face crosses the box's side: its piece on the cut body is selected.
  EXPECT_EQ(SelectedFaces(piece), 1);
  EXPECT_EQ(MarkedFaces(piece), 0);
  // The solid itself is whole and carries no mark.
  EXPECT_NEAR(Volume(block_), 3000 * mm * mm * mm, 1e-12);
  EXPECT_EQ(MarkedFaces(block_), 0);
  EXPECT_EQ(SelectedFaces(block_), 1);
}

TEST_F(SolidClippingOcct, TwoDisjointBoxesGiveTwoLumps) {
  const CBiId piece = ClipSolid(block_, Boxes({Box(0, 0, 5, 10), Box(20, -1, 25, 11)}), 0, 0);
  ASSERT_NE(uint64_t(piece), 0u);
  EXPECT_EQ(CBiBody(piece).n_solidregions(), 2);
  EXPECT_NEAR(Volume(piece), 2 * 500 * mm * mm * mm, 1e-12);
  EXPECT_EQ(SelectedFaces(piece), 2);
}

TEST_F(SolidClippingOcct, NoBoxGivesAWholeCopy) {
  const CBiId copy = ClipSolid(block_, BoxList{}, 0, 0);
  ASSERT_NE(uint64_t(copy), 0u);
  EXPECT_NE(copy, block_);
  EXPECT_NEAR(Volume(copy), 3000 * mm * mm * mm, 1e-12);
  EXPECT_EQ(uint64_t(UniteBlocks(BoxList{})), 0u);
}

TEST_F(SolidClippingOcct, TheBlockStandsAHundredFeetEachWay) {
  const CBiId block = BlockFromBox(Box(1, 2, 3, 4));
  ASSERT_NE(uint64_t(block), 0u);
  const CBiBBox b = CBiBody(block).precise_bbox();
  EXPECT_NEAR(b.minpnt.x, 1 * mm, 1e-9);
  EXPECT_NEAR(b.maxpnt.y, 4 * mm, 1e-9);
  EXPECT_NEAR(b.minpnt.z, -30480 * mm, 1e-6);
  EXPECT_NEAR(b.maxpnt.z, 30480 * mm, 1e-6);
}

}  // namespace
