// The solid roles of a process from the current selection's role marks (0 part, 1 fixture,
// 2 stock) and, failing a pick, from the solid types of the current work piece. Oracle: the
// selection and the solid types the test sets up.
#include "solids/profiles/solid_roles.h"

#include <gtest/gtest.h>

#include "document/opcreate/proc_geo_sources.h"
#include "geometry/coord_systems.h"
#include "geometry/solid_marks.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class SolidRoles : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    GetSolidSelectList().Clear(false);
    wp_ = CurrentOpWorkpiece();
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
  static int32_t Solid(int32_t type, bool faceted = false) {
    bi::SetTestKitFacetBlocks(faceted);
    const int32_t s = AddBlock("s", int16_t(GetCurOpCS()));
    bi::SetTestKitFacetBlocks(false);
    SetSolidType(s, type);
    return s;
  }
  // Every face of the solid picked with the mark.
  static void PickWhole(int32_t s, int32_t mark) {
    CBiBody b(GetSolidBiId(s));
    for (int i = 0; i < b.n_faces(); ++i) GetSolidSelectList().AddWithValue(s, b.face_n(i).entity(), kSolidListFace, mark, false);
  }
  static void PickFace(int32_t s, int32_t face, int32_t mark) {
    GetSolidSelectList().AddWithValue(s, CBiBody(GetSolidBiId(s)).face_n(face).entity(), kSolidListFace, mark, false);
  }
  static std::vector<int32_t> Stock(bool faceted = false) {
    std::vector<int32_t> v;
    GetStockSolids(v, faceted);
    return v;
  }
  static std::vector<int32_t> Fixtures() {
    std::vector<int32_t> v;
    GetFixtureSolids(v);
    return v;
  }
  static std::vector<int32_t> Parts() {
    std::vector<int32_t> v;
    GetPartSolids(v);
    return v;
  }
  int32_t wp_ = 0;
};

TEST_F(SolidRoles, AStockPickedWholeIsStockUnlessItsEntryAlsoHoldsPartMarks) {
  const int32_t part = Solid(0), picked = Solid(0), wpStock = Solid(1);
  EXPECT_FALSE(SelectionHasPartSolids());
  EXPECT_FALSE(HasSolidSelection());
  PickWhole(picked, 2);
  EXPECT_FALSE(HasSolidSelection()) << "stock marks alone are no solid selection";
  PickFace(part, 0, 0);
  EXPECT_TRUE(SelectionHasPartSolids());
  EXPECT_TRUE(HasSolidSelection()) << "the process geometry asks the same rule";
  EXPECT_EQ(Stock(), std::vector<int32_t>{picked});
  EXPECT_EQ(Parts(), std::vector<int32_t>{part});
  EXPECT_TRUE(HasStockSelection(false));
  // A part mark in the stock's own entry: the entry is a part; the work piece's stock answers.
  PickFace(picked, 1, 0);
  EXPECT_EQ(Stock(), std::vector<int32_t>{wpStock});
  EXPECT_EQ(Parts(), (std::vector<int32_t>{part, picked}));
  EXPECT_TRUE(HasStockSelection(false));
  EXPECT_EQ(FindWPStockSolid(wp_, false), wpStock);
}

TEST_F(SolidRoles, WithoutAPickTheWorkPiecesFixturesAnswerInGroupOrderLeavingOutFacetedAndDeletedOnes) {
  Solid(0);
  EXPECT_FALSE(HasFixtureSelection());
  EXPECT_FALSE(HasMarkedSolid());
  EXPECT_TRUE(Fixtures().empty());
  const int32_t a = Solid(2), faceted = Solid(2, true), gone = Solid(2), b = Solid(2);
  SetSolidStatus(gone, 2);
  ASSERT_TRUE(IsFacetSolid(faceted));
  EXPECT_EQ(Fixtures(), (std::vector<int32_t>{a, b}));
  EXPECT_TRUE(HasFixtureSelection());
  EXPECT_TRUE(HasMarkedSolid()) << "the geometry layer's question has the same answer";
  EXPECT_TRUE(WPHasFixtureSolid(wp_));
  std::vector<int32_t> wpf;
  GetWPFixtureSolids(wp_, wpf);
  EXPECT_EQ(wpf, (std::vector<int32_t>{a, b}));
  EXPECT_FALSE(WPHasFixtureSolid(wp_ + 1));
}

TEST_F(SolidRoles, APickedFixtureCountsOnlyWithFixtureMarksAlone) {
  const int32_t wpFixture = Solid(2), x = Solid(0), y = Solid(0), z = Solid(0);
  PickWhole(x, 1);
  PickWhole(y, 1);
  PickFace(y, 0, 2);  // fixture and stock marks: neither
  PickWhole(z, 1);
  PickFace(z, 2, 0);  // and a part mark: a part
  EXPECT_EQ(Fixtures(), std::vector<int32_t>{x});
  EXPECT_TRUE(HasFixtureSelection());
  EXPECT_EQ(Parts(), std::vector<int32_t>{z});
  // y holds stock marks without part marks: it is the stock.
  EXPECT_EQ(Stock(), std::vector<int32_t>{y});
  // Only the ambiguous entries left: the work piece's fixture answers.
  GetSolidSelectList().RemoveBody(x, false);
  EXPECT_EQ(Fixtures(), std::vector<int32_t>{wpFixture});
}

TEST_F(SolidRoles, TheWorkPieceStockIsTheFirstLiveStockFacetedOnlyWhenAllowed) {
  Solid(0);
  EXPECT_EQ(FindWPStockSolid(wp_, true), 0);
  EXPECT_FALSE(HasStockSelection(true));
  EXPECT_TRUE(Stock(true).empty());
  const int32_t gone = Solid(1), faceted = Solid(1, true), plain = Solid(1);
  SetSolidStatus(gone, 3);
  EXPECT_EQ(FindWPStockSolid(wp_, false), plain);
  EXPECT_EQ(FindWPStockSolid(wp_, true), faceted);
  EXPECT_EQ(Stock(false), std::vector<int32_t>{plain});
  EXPECT_EQ(Stock(true), std::vector<int32_t>{faceted});
  EXPECT_EQ(FindWPStockSolid(wp_ + 1, true), 0) << "another work piece";
}

}  // namespace
}  // namespace solidtest
