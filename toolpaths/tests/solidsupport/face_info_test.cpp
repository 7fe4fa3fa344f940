// The accept-all face filter over a test-kit block, and the tessellation debug display's
// visitor, counted at the drawing seam: a facet drawn is its three sides, an edge facet one
// segment.
#include "toolpaths/solidsupport/face_info.h"

#include <gtest/gtest.h>

#include "document/opcreate/debug_switches.h"
#include "solids/bi/testkit/mesh_body.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

class FaceInfo : public edgetest::KitModellerTest {
 protected:
  void SetUp() override {
    saved_ = GetDebugSwitches();
    GetDebugSwitches() = DebugSwitches{};
    ASSERT_NO_FATAL_FAILURE(KitModellerTest::SetUp());
  }
  void TearDown() override {
    GetDebugSwitches() = saved_;
    KitModellerTest::TearDown();
  }
  DebugSwitches saved_;
};

TEST_F(FaceInfo, AnyFaceInfoTakesEveryFaceAsADriveFaceUngrown) {
  std::string why;
  const CBiId body = bi::MakeMeshBody(bi::MeshBlock({0, 0, 0}, {1, 2, 3}), &why);
  ASSERT_NE(uint64_t(body), 0u) << why;
  // One face selected, the others not: the filter asks nothing of the selection.
  CBiFace first = CBiBody(body).first_topology().first_face();
  ASSERT_TRUE(first.is());
  first.select();
  const CAnyFaceInfo any;
  const CFaceInfo& info = any;
  int faces = 0;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      ++faces;
      EXPECT_EQ(info.FaceClass(f), kFaceClassDrive);
      EXPECT_EQ(info.FaceOffset(f), 0.0);
    }
  EXPECT_EQ(faces, 6);
  // Not even an entity that names nothing is refused.
  EXPECT_EQ(info.FaceClass(CBiEntity()), kFaceClassDrive);
}

int gDrawn = 0;
void CountDrawn(const CFeature&) { ++gDrawn; }

OffsetFacet Facet(int32_t kind) {
  OffsetFacet f;
  OffsetFacet_Init(&f);
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  OffsetFacet_Set(&f, a, b, c, 0, kind, 1, 2, 3);
  return f;
}

TEST_F(FaceInfo, DisplayProcessorDrawsAFacetOnlyUnderItsKindsSwitch) {
  struct Case {
    const char* path;
    int32_t kind;
    int drawn;
  } cases[] = {
      {"/P/", 0, 0},                            // no debug mode
      {"/P/_VXQ_DEBUG/", 0, 0},                 // debug mode, no display switch
      {"/P/_VXQ_DEBUG/SHOW3_J/", 0, 3},         // kind 0's own switch
      {"/P/_VXQ_DEBUG/SHOW3_J/", 1, 0},         // not kind 1's
      {"/P/_VXQ_DEBUG/SHOW3_K/", 1, 3},
      {"/P/_VXQ_DEBUG/SHOW3_O/", 8, 3},
      {"/P/_VXQ_DEBUG/SHOW3_I/", 4, 3},         // every kind
      {"/P/_VXQ_DEBUG/SHOW3_I/", 5, 1},         // an edge facet: one segment
      {"/P/_VXQ_DEBUG/SHOW3_J/", 5, 0},         // edge facets only under SHOW3_I
      {"/P/_VXQ_DEBUG/SHOW3_I/", 6, 0},         // kinds without a display
      {"/P/_VXQ_DEBUG/SHOW3_J/SHOW3_P/", 0, 4}, // and the plane normal
  };
  const DebugFeatureSink saved = SetDebugFeatureSink(CountDrawn);
  CDisplayProcessor display;
  NC_FacetVisitor& visitor = display;
  for (const Case& c : cases) {
    DebugSwitches r;
    ScanDebugPath(r, c.path);
    GetDebugSwitches() = r;
    gDrawn = 0;
    visitor.Visit(Facet(c.kind));
    EXPECT_EQ(gDrawn, c.drawn) << c.path << " kind " << c.kind;
  }
  SetDebugFeatureSink(saved);
}

}  // namespace
