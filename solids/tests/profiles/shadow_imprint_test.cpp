// The shadow imprint of solids: the user's face selection carried to the imprinted copy, the
// source left without marks, the new faces given the visibility attribute, and the clean-up of
// selected faces without it. In the test kit a block's silhouette adds no edge; in the kit and
// over OpenCASCADE a sphere's splits its face at the equator (oracle: the shape check and the
// faces' boxes, each a hemisphere).
#include <gtest/gtest.h>

#include <cmath>

#include "solids/bi/testkit/testkit.h"
#include "solids/profiles/shadow_imprint.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

std::vector<CBiFace> Faces(CBiId body) {
  std::vector<CBiFace> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}

bool AnyMark(CBiId body) {
  for (const CBiFace& f : Faces(body))
    if (f.mark_attached()) return true;
  return false;
}

class KitShadowImprint : public SolidTableTest {};

TEST_F(KitShadowImprint, ABlockKeepsItsSelectedFacesAndTheSourceKeepsNoMarks) {
  struct Case {
    const char* name;
    std::vector<int> selected;
  };
  const Case cases[] = {{"none selected", {}}, {"one face", {4}}, {"three faces", {0, 2, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t s = AddBlock("b");
    const CBiId body = GetSolidBiId(s);
    std::vector<CBiFace> faces = Faces(body);
    ASSERT_EQ(faces.size(), 6u);
    for (int i : c.selected) faces[size_t(i)].select();
    int32_t count = -1;
    std::vector<UBiEntity> made;
    std::shared_ptr<TempSolidRef> ref = ShadowImprintSolid(s, 1, &count, &made);
    ASSERT_TRUE(ref);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(made.empty());
    EXPECT_NE(uint64_t(ref->body), uint64_t(body));
    EXPECT_EQ(GetSolidBiId(ref->solid), ref->body);
    const std::vector<CBiFace> out = Faces(ref->body);
    ASSERT_EQ(out.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      const bool want = std::find(c.selected.begin(), c.selected.end(), int(i)) != c.selected.end();
      EXPECT_EQ(out[i].selected() != 0, want) << "face " << i;
      EXPECT_EQ(faces[i].selected() != 0, want) << "source face " << i;
    }
    EXPECT_FALSE(AnyMark(body));
    // No face of a block's imprint carries the attribute: the clean-up deselects them all.
    DeselectUnattributedFaces(ref->body);
    for (const CBiFace& f : Faces(ref->body)) EXPECT_FALSE(f.selected());
    const int32_t temp = ref->solid;
    const CBiId copy = ref->body;
    ref.reset();
    EXPECT_EQ(uint64_t(GetSolidBiId(temp)), 0u);
    EXPECT_FALSE(CBiBody(copy).valid());
  }
}

// A stretched sphere's imprint is not available in the kit: nothing is made and the marks
// still go.
TEST_F(KitShadowImprint, AFailedImprintGivesNoneAndLeavesNoMarks) {
  SolidRec r;
  trMatrix m;
  m.m[0][0] = 2;
  ClassifyMatrix(m);
  const uint64_t egg = uint64_t(BiTransformNonAffine(BiPrimitiveSphere({0, 0, 0}, 0.01), CBiTransform(m)));
  ASSERT_NE(egg, 0u);
  r.bodyId = egg;
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "ball");
  Faces(CBiId(r.bodyId))[0].select();
  EXPECT_FALSE(ShadowImprintSolid(s, 1));
  EXPECT_FALSE(AnyMark(CBiId(r.bodyId)));
  EXPECT_TRUE(Faces(CBiId(r.bodyId))[0].selected());
}

class OcctShadowImprint : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("imprint.ekvx"));
    started_ = true;
#endif
  }
  void TearDown() override {
    if (!started_) return;
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }
  bool started_ = false;
};

// A round sphere, its face selected or not: two hemispheres, each selected as the sphere was,
// both with the visibility attribute; the source keeps no marks.
void CheckSphereImprint(bool selected) {
  SCOPED_TRACE(selected ? "selected" : "not selected");
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "ball");
  if (selected) Faces(CBiId(r.bodyId))[0].select();
  int32_t count = 0;
  std::vector<UBiEntity> made;
  std::shared_ptr<TempSolidRef> ref = ShadowImprintSolid(s, 1, &count, &made);
  ASSERT_TRUE(ref);
  EXPECT_EQ(CBiBody(ref->body).check(), 0);
  EXPECT_EQ(count, 2);
  const std::vector<CBiFace> out = Faces(ref->body);
  ASSERT_EQ(out.size(), 2u);
  for (const CBiFace& f : out) {
    EXPECT_EQ(f.selected() != 0, selected);
    EXPECT_TRUE(HasVisibilityAttribute(f));
    const CBiBBox b = f.precise_bbox();
    EXPECT_TRUE(std::fabs(b.minpnt.z) < 1e-7 || std::fabs(b.maxpnt.z) < 1e-7);
  }
  EXPECT_FALSE(AnyMark(CBiId(r.bodyId)));
  DeselectUnattributedFaces(ref->body);
  for (const CBiFace& f : Faces(ref->body)) EXPECT_EQ(f.selected() != 0, selected);
}

TEST_F(KitShadowImprint, ASelectedSphereComesBackAsTwoSelectedVisibleHemispheres) {
  CheckSphereImprint(true);
  CheckSphereImprint(false);
}
TEST_F(OcctShadowImprint, ASelectedSphereComesBackAsTwoSelectedVisibleHemispheres) {
  CheckSphereImprint(true);
  CheckSphereImprint(false);
}

}  // namespace
}  // namespace solidtest
