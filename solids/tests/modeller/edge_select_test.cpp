// Edges of a solid into the solid selection, on the test kit. Oracle: the selection list's own
// lookups after each call.
#include <gtest/gtest.h>

#include "solids/modeller/edge_select.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class EdgeSelectTest : public SolidTableTest {
 protected:
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
  }
};

TEST_F(EdgeSelectTest, ToggleTakesAListedEdgeOutAndAddingTwiceKeepsOne) {
  const int32_t a = AddBlock("a");
  const CBiBody b(GetSolidBiId(a));
  const UBiEntity e0 = b.edge_n(0).entity(), e1 = b.edge_n(1).entity();
  CSolidList& list = GetSolidSelectList();
  struct Step {
    UBiEntity edge;
    bool toggle;
    bool e0Listed, e1Listed;
  };
  const Step steps[] = {
      {e0, true, true, false},   // toggled in
      {e1, false, true, true},   // added
      {e1, false, true, true},   // added again: still once
      {e0, true, false, true},   // toggled out again
      {e1, true, false, false},  // an added edge toggles out too
  };
  int i = 0;
  for (const Step& s : steps) {
    SelectSolidEdge(a, s.edge, s.toggle, false);
    EXPECT_EQ(list.Contains(a, e0), s.e0Listed) << "step " << i;
    EXPECT_EQ(list.Contains(a, e1), s.e1Listed) << "step " << i;
    EXPECT_EQ(list.Count(kSolidListEdge), int(s.e0Listed) + int(s.e1Listed)) << "step " << i;
    if (list.Contains(a, s.edge)) EXPECT_EQ(list.GetKind(a, s.edge), kSolidListEdge) << "step " << i;
    ++i;
  }
}

}  // namespace
}  // namespace solidtest
