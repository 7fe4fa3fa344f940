// The solid selection as the layers below read it once the solid table is installed: the
// process tests, creation readiness, the solid undo states, the selection snapshot, a process
// group's stored lists, and the close step that empties it. Oracle: what the test put into the current list.
#include <gtest/gtest.h>

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/solid_bodies.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/entity_access.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class SelectionHooksTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    for (int i = 0; i < 3; ++i) AddBlock("b");
    GetSolidSelectList().Clear(false);
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    SolidTableTest::TearDown();
  }
  static UBiEntity Face(int32_t s, int n = 0) { return CBiBody(GetSolidBiId(s)).face_n(n).entity(); }
  static UBiEntity Edge(int32_t s, int n = 0) { return CBiBody(GetSolidBiId(s)).edge_n(n).entity(); }
};

TEST_F(SelectionHooksTest, TheLayersBelowSeeTheCurrentSelection) {
  EXPECT_FALSE(HasSolidSelection());
  EXPECT_FALSE(AnySelectedFacetBody(true));
  CSolidList& l = GetSolidSelectList();
  l.Add(2, Face(2), kSolidListFace, false);
  l.Add(3, Edge(3), kSolidListEdge, false);
  EXPECT_TRUE(HasSolidSelection());
  std::vector<SolidSelectionBody> bodies;
  GetSolidBodyHooks().selectionBodies(bodies);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].solid, 2);
  EXPECT_TRUE(bodies[0].hasKind0);
  EXPECT_FALSE(bodies[0].hasKind2);
  EXPECT_FALSE(bodies[1].hasKind0);
  EXPECT_TRUE(bodies[1].hasKind2);
  EXPECT_FALSE(AnySelectedFacetBody(true));  // blocks are not facet bodies
  int32_t solid = 0, key = 0;
  ASSERT_TRUE(GetSolidUndoHooks().nthSelectedSolid(1, &solid, &key));
  EXPECT_EQ(solid, 3);
  EXPECT_EQ(key, l.BodySerial(1));
  EXPECT_FALSE(GetSolidUndoHooks().nthSelectedSolid(2, &solid, &key));
}

TEST_F(SelectionHooksTest, TheSelectionSnapshotExchangesTheSolidList) {
  CSolidList& l = GetSolidSelectList();
  l.Add(1, Face(1), kSolidListFace, false);
  SelectionSnapshot snap;
  snap.Capture();
  EXPECT_GE(snap.MemorySize(), 32 + 83 + 16 * 16);
  l.Clear(false);
  l.Add(2, Face(2, 1), kSolidListFace, false);
  snap.Swap();
  EXPECT_TRUE(l.HasBody(1));
  EXPECT_FALSE(l.HasBody(2));
  EXPECT_TRUE(IsGeoSelected(GeoRef{1, kGeoSolid}, false));
  EXPECT_FALSE(IsGeoSelected(GeoRef{2, kGeoSolid}, false));
  snap.Swap();
  EXPECT_TRUE(l.HasBody(2));
  EXPECT_FALSE(IsGeoSelected(GeoRef{1, kGeoSolid}, false));
}

TEST_F(SelectionHooksTest, ClosingThePartEmptiesTheSelection) {
  GetSolidSelectList().Add(1, Face(1), kSolidListFace, false);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(GetSolidSelectList().Count(0), 0);
  ASSERT_TRUE(NewPart("again.ekvx"));
}

TEST_F(SelectionHooksTest, AGroupsStoredListsBecomeTheSelectionInTheirOrder) {
  CSolidList picked;
  picked.ClearHighlightFlag();
  picked.AddWithValue(3, Face(3, 2), kSolidListFace, 1, false);
  picked.AddWithValue(1, Face(1, 0), kSolidListFace, 2, false);
  picked.AddWithValue(2, Edge(2, 0), kSolidListEdge, 3, false);
  Handle faces = nullptr, edges = nullptr;
  picked.store_to(&faces, kSolidListFace, true);
  picked.store_to(&edges, kSolidListEdge, true);
  GetSolidSelectList().Add(2, Face(2), kSolidListFace, false);
  RestoreSolidSelection(faces, edges);
  CSolidList& l = GetSolidSelectList();
  EXPECT_EQ(l.Count(kSolidListFace), 2);
  EXPECT_EQ(l.Count(kSolidListEdge), 1);
  EXPECT_EQ(l.GetValue(2, Edge(2, 0)), 3);
  EXPECT_EQ(l.store_to_bytes(kSolidListFace, true), picked.store_to_bytes(kSolidListFace, true));
  EXPECT_TRUE(IsGeoSelected(GeoRef{3, kGeoSolid}, false));
  DisposeHandle(faces);
  DisposeHandle(edges);
}

}  // namespace
}  // namespace solidtest
