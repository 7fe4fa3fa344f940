// The selection of the visible solids on test-kit blocks: only the faces of the solid that is
// neither deleted, hidden nor in the body bag are listed, each once; the script checks' counts
// then run on it, and selecting again brings back the faces a check took out.
#include <gtest/gtest.h>

#include "solids/exchange/body_checks.h"
#include "solids/selection/machining_checks.h"
#include "solids/selection/solid_list.h"
#include "solids/selection/visible_solids.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class VisibleSolids : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
};

TEST_F(VisibleSolids, OnlyTheShownSolidsFacesAreListedOnceAndTheChecksCountThem) {
  const int32_t shown = AddBlock("shown"), gone = AddBlock("gone"), hidden = AddBlock("hidden"),
                bagged = AddBlock("bagged");
  SetSolidStatus(gone, 3);
  GetSolidRecPtr(hidden)->attributes |= 0x08;
  GetSolidRecPtr(bagged)->stashed = 1;
  const CBiBody body(GetSolidBiId(shown));
  ASSERT_EQ(body.n_faces(), 6);
  CSolidList& list = GetSolidSelectList();
  list.Add(shown, body.face_n(2).entity(), kSolidListFace, false);
  SelectAllVisibleSolids();
  EXPECT_EQ(list.Count(kSolidListFace), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(list.Contains(shown, body.face_n(i).entity())) << i;
  for (const int32_t s : {gone, hidden, bagged}) {
    const CBiBody other(GetSolidBiId(s));
    for (int i = 0; i < other.n_faces(); ++i) EXPECT_FALSE(list.Contains(s, other.face_n(i).entity())) << s;
  }
  // The script's order: a selection before each count. The block's planar faces all fail the
  // machining check, which takes them out; the next selection brings them back.
  EXPECT_EQ(CheckSelectedBodies(1), 0);
  SelectAllVisibleSolids();
  EXPECT_EQ(CheckSelectedFaces(1), 0);
  SelectAllVisibleSolids();
  EXPECT_EQ(CheckFacesForMachining(true), 6);
  EXPECT_EQ(list.Count(kSolidListFace), 0);
  SelectAllVisibleSolids();
  EXPECT_EQ(list.Count(kSolidListFace), 6);
}

}  // namespace
