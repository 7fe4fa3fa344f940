// The faces and edges plug-ins read from the current selection of one solid: counts, packed and
// whole ids, the order of selection and the mode kept with each, and the refusals.
#include "plugins/api/api_solid_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class ApiSolidSelection : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    GetSolidSelectList().ClearQuiet();
    SetApiHandleFacetBodies(false);
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SetApiHandleFacetBodies(false);
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
  // Selects the entity with the mode value given.
  static void Select(int32_t solid, const CBiGeometry& g, int32_t kind, int32_t mode) {
    GetSolidSelectList().Add(solid, g.entity(), kind, false);
    CSolidListBody* body = GetSolidSelectList().LocateBody(solid);
    ASSERT_NE(body, nullptr);
    int index = -1;
    ASSERT_TRUE(body->Find(int32_t(g.entity()), &index));
    body->SetValueAt(index, mode);
  }
};

TEST_F(ApiSolidSelection, EachWalkWritesOneValuePerSelectedEntityOfTheKind) {
  const int32_t solid = AddBlock("block");
  const CBiTopology top = CBiBody(GetSolidBiId(solid)).first_topology();
  const CBiFace f1 = top.first_face(), f2 = f1.next();
  const CBiEdge e1 = top.first_edge();
  // The second face first: the order numbers tell the sequence of selection.
  Select(solid, f2, kSolidListFace, 5);
  Select(solid, e1, kSolidListEdge, 7);
  Select(solid, f1, kSolidListFace, 2);

  int32_t count = -9;
  ASSERT_EQ(SolSelCount(solid, 0, &count), 0);
  ASSERT_EQ(count, 2);
  std::vector<int32_t> ids(2), order(2), modes(2);
  std::vector<int64_t> ids64(2);
  ASSERT_EQ(SolSelIds(solid, 0, ids.data()), 0);
  ASSERT_EQ(SolSelIds64(solid, 0, ids64.data()), 0);
  ASSERT_EQ(SolSelOrder(solid, 0, order.data()), 0);
  ASSERT_EQ(SolSelModes(solid, 0, modes.data()), 0);
  // The walk's order is the list's; find which slot holds which face by its whole id.
  const int64_t id1 = int64_t(uint64_t(f1.id())), id2 = int64_t(uint64_t(f2.id()));
  ASSERT_NE(id1, id2);
  const int a = ids64[0] == id1 ? 0 : 1, b = 1 - a;
  ASSERT_EQ(ids64[a], id1);
  ASSERT_EQ(ids64[b], id2);
  EXPECT_EQ(UnpackBodyId(ids[a]), f1.id());
  EXPECT_EQ(UnpackBodyId(ids[b]), f2.id());
  EXPECT_EQ(modes[a], 2);
  EXPECT_EQ(modes[b], 5);
  EXPECT_GT(order[a], order[b]) << "the face selected last has the later order number";

  ASSERT_EQ(SolSelCount(solid, 1, &count), 0);
  ASSERT_EQ(count, 1);
  int64_t edge = 0;
  int32_t edgeMode = 0;
  ASSERT_EQ(SolSelIds64(solid, 1, &edge), 0);
  ASSERT_EQ(SolSelModes(solid, 1, &edgeMode), 0);
  EXPECT_EQ(edge, int64_t(uint64_t(e1.id())));
  EXPECT_EQ(edgeMode, 7);
}

TEST_F(ApiSolidSelection, AnUnknownKindASolidWithNothingOfTheKindOrAnUnhandledFacetBodyIsRefused) {
  const int32_t plain = AddBlock("plain");
  bi::SetTestKitFacetBlocks(true);
  const int32_t faceted = AddBlock("faceted");
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(faceted));
  const CBiFace face = CBiBody(GetSolidBiId(plain)).first_topology().first_face();
  Select(plain, face, kSolidListFace, 0);
  Select(faceted, CBiBody(GetSolidBiId(faceted)).first_topology().first_face(), kSolidListFace, 0);

  struct Case {
    int32_t solid, kind;
    bool handleFacets;
    int32_t result, count;
  } cases[] = {
      {plain, 0, false, 0, 1},    {plain, 1, false, -1, 0},  // no edge selected
      {plain, 2, false, -1, 0},   {plain, -1, false, -1, 0},
      {faceted, 0, false, -1, 0}, {faceted, 0, true, 0, 1},
      {9999, 0, false, -1, 0},
  };
  for (const Case& c : cases) {
    SetApiHandleFacetBodies(c.handleFacets);
    int32_t count = -9, id = 0;
    EXPECT_EQ(SolSelCount(c.solid, c.kind, &count), c.result) << c.solid << " kind " << c.kind;
    EXPECT_EQ(count, c.count) << c.solid << " kind " << c.kind;
    EXPECT_EQ(SolSelIds(c.solid, c.kind, &id), c.result) << c.solid << " kind " << c.kind;
  }
}

}  // namespace
