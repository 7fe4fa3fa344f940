// The compaction of attribute lists reaches the solid records and the faces and edges of their
// bodies.
#include "geometry/attr_lists.h"
#include "solids/table/solid_attr_lists.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using solidtest::SolidTableTest;

TEST_F(SolidTableTest, CompactionRenumbersSolidRecordsAndTheirFacesAndEdges) {
  SetModellerLoaded(true);
  ASSERT_TRUE(InstallSolidAttDefInModeller());
  // Starting from an empty store makes the numbers predictable: the lists below get 0 to 4 in the
  // order they are made.
  FreeAttStore();
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(InstallAttDef("Tag", kAttrInt));
  auto tagged = [](int32_t v) {
    const int32_t n = NewAttList();
    SetAttrInt(AddAttribute(GetAttrSet(n), 0), v);
    return n;
  };
  const int32_t a = AddBlock("a");
  const int32_t gone = AddBlock("gone");
  tagged(100);  // list 0: nobody's
  CBiBody body(GetSolidBiId(a));
  const CBiFace face = body.first_topology().first_face();
  const CBiEdge edge = body.first_topology().first_edge();
  ASSERT_TRUE(SetBiEntityAttList(face, tagged(1)));
  // List 2 loses its owner when the solid is deleted. It lies between the face's list 1 and the
  // edge's list 3, so the edge's number has to drop by two.
  const int32_t goneList = tagged(101);
  SetSolidAttrSet(gone, goneList);
  SetSolidStatus(gone, 2);  // deleted: its list is nobody's now
  ASSERT_TRUE(SetBiEntityAttList(edge, tagged(2)));
  SetAttrInt(AddAttribute(AddSolidAttList(a), 0), 3);

  // Lists 1, 3 and 4 survive and close up to 0, 1 and 2; the number held by each owner must change
  // with them.
  CompactAttLists();
  EXPECT_EQ(GetBiEntityAttList(face), 0);
  EXPECT_EQ(GetBiEntityAttList(edge), 1);
  EXPECT_EQ(GetSolidAttrSet(a), 2);
  EXPECT_EQ(GetAttrSet(3), nullptr) << "the unowned and the deleted solid's lists are gone";
  // The values prove that the contents moved too, which the numbers alone would not show.
  for (auto [list, v] : {std::pair{0, 1}, {1, 2}, {2, 3}}) {
    int32_t got = -1;
    EXPECT_TRUE(GetAttrInt(FindAttrDef(GetAttrSet(list), 0), &got));
    EXPECT_EQ(got, v) << "list " << list;
  }
  FreeAttStore();
}

}  // namespace
