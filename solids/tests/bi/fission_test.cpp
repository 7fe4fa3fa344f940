// Splitting a body into its disjoint lumps in both implementations: a mesh body of two blocks in
// the test kit, a compound of two boxes over OpenCASCADE. Outside oracles: the blocks' own
// closed-form volumes and boxes.
#include <dlfcn.h>

#include <algorithm>
#include <memory>

#include "solids/bi/body_store.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

bi::MeshBodySpec TwoBlocks() {
  bi::MeshBodySpec a = bi::MeshBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  const bi::MeshBodySpec b = bi::MeshBlock({0.02, 0, 0}, {0.03, 0.02, 0.01});
  const int points = int(a.points.size()), faces = int(a.faces.size());
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  for (auto t : b.triangles) {
    for (int& p : t) p += points;
    a.triangles.push_back(t);
  }
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  for (int f : b.triangleFace) a.triangleFace.push_back(f + faces);
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return a;
}

template <class Impl>
class Fission : public BiTest<Impl> {
 protected:
  CBiId TwoLumps() {
    if constexpr (Impl::kModels) {
#ifdef KV_BI_MODULE
      void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
      auto make = reinterpret_cast<bi::Shape* (*)(int)>(dlsym(m, "BiTestOcctBody"));
      dlclose(m);
      return bi::AddShapeBody(std::unique_ptr<bi::Shape>(make(7)));  // two boxes 10 mm apart
#else
      return CBiId{0};
#endif
    } else {
      return bi::MakeMeshBody(TwoBlocks());
    }
  }
  // The second lump of each implementation: OpenCASCADE's is a cube like the first.
  static double SecondVolume() { return Impl::kModels ? 1e-6 : 2e-6; }
};
using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(Fission, Impls);

TYPED_TEST(Fission, TwoLumpsBecomeTwoBodiesWithTheirFacesMarks) {
  const CBiId body = this->TwoLumps();
  ASSERT_NE(uint64_t(body), 0u);
  CBiBody b(body);
  EXPECT_EQ(b.n_solidregions(), 2);
  // Every face marked with its own number; the marks go with the faces into the lumps.
  int mark = 1;
  for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) ASSERT_EQ(f.mark_attach(mark++), 1);
  CBiIds lumps;
  ASSERT_EQ(BiSetFission(body, &lumps), 2) << BiError();
  ASSERT_EQ(lumps.size(), 2u);
  const double volumes[2] = {1e-6, this->SecondVolume()};
  std::vector<int> seen;
  for (size_t i = 0; i < 2; ++i) {
    CBiBody l(lumps[i]);
    EXPECT_EQ(l.n_solidregions(), 1);
    EXPECT_EQ(l.n_faces(), 6);
    double area = 0, volume = 0;
    ASSERT_EQ(l.mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
    EXPECT_NEAR(volume, volumes[i], 1e-12);
    const CBiBBox box = l.precise_bbox();
    EXPECT_NEAR(box.minpnt.x, i == 0 ? 0 : 0.02, 1e-9);
    for (CBiFace f = l.first_topology().first_face(); f.is(); f = f.next()) {
      int32_t m = 0;
      ASSERT_EQ(f.mark_attached(&m), 1);
      seen.push_back(m);
    }
  }
  std::sort(seen.begin(), seen.end());
  std::vector<int> all(12);
  for (int i = 0; i < 12; ++i) all[size_t(i)] = i + 1;
  EXPECT_EQ(seen, all) << "each face of the body is in exactly one lump, with its mark";
  // The body stays as it was.
  EXPECT_EQ(CBiBody(body).n_faces(), 12);
}

TYPED_TEST(Fission, OneLumpGivesNoPieces) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  CBiIds lumps{CBiId{99}};
  EXPECT_EQ(BiSetFission(block, &lumps), 0);
  EXPECT_TRUE(lumps.empty());
  EXPECT_EQ(BiError(), 0);
}

class FissionKit : public BiTest<TestKitImpl> {
 protected:
  void TearDown() override {
    bi::SetTestKitFissionFails(false);
    BiTest<TestKitImpl>::TearDown();
  }
};

TEST_F(FissionKit, AFailedSplitMakesNothingAndSaysSo) {
  const CBiId body = bi::MakeMeshBody(TwoBlocks());
  const size_t before = bi::TheStore().bodies.size();
  bi::SetTestKitFissionFails(true);
  CBiIds lumps;
  BiErrorSilent(1);
  EXPECT_EQ(BiSetFission(body, &lumps), 0);
  BiErrorSilent(0);
  EXPECT_EQ(BiError(), kBiErrNotDone);
  EXPECT_TRUE(lumps.empty());
  EXPECT_EQ(bi::TheStore().bodies.size(), before) << "no half-made lump is left in the database";
}

}  // namespace
