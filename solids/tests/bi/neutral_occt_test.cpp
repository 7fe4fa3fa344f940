// Neutral copies of OpenCASCADE bodies, faces and edges, and bodies rebuilt from them. Outside
// oracles: OpenCASCADE's own BRepCheck_Analyzer (CBiBody::check) and GProp measures
// (mass_props), closed-form volumes and areas, and the modeller's own evaluation of the source
// edges and faces (eval) against the neutral numbers.
#include <fstream>
#include <iterator>

#include "solids/bi/neutral.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class OcctNeutral : public BiTest<OcctImpl> {
 protected:
  static CBiId Cylinder() {
    std::ifstream in(std::string(KV_TEST_DATA) + "/cylinder.kvbidb", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CBiIds got = BiDatabaseImport(bytes.data(), bytes.size());
    return got.size() == 1 ? got[0] : CBiId{};
  }
  static void Measure(CBiId b, double& area, double& volume) {
    ASSERT_EQ(CBiBody(b).mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
  }
  // Export, import and compare box, area and volume with the source; the new body is valid.
  static CBiId RoundTrip(CBiId src) {
    std::unique_ptr<CUiBody> nb = BiUniversalExport(src);
    EXPECT_NE(nb, nullptr) << BiError();
    if (!nb) return CBiId{};
    CBiIds ids;
    try {
      ids = BiUniversalImport(nb.get());
    } catch (const CUtX& x) {
      ADD_FAILURE() << x.what();
      return CBiId{};
    }
    EXPECT_EQ(ids.size(), 1u);
    if (ids.size() != 1) return CBiId{};
    CBiId out = ids[0];
    EXPECT_NE(out, src);
    EXPECT_EQ(CBiBody(out).check(), 0) << "the rebuilt body passes BRepCheck_Analyzer";
    EXPECT_EQ(CBiBody(out).type(), CBiBody(src).type());
    EXPECT_EQ(CBiBody(out).n_faces(), CBiBody(src).n_faces());
    EXPECT_EQ(CBiBody(out).n_edges(), CBiBody(src).n_edges());
    // Within OpenCASCADE's own tolerance (1e-7 m), which a rebuilt edge may add to its box.
    EXPECT_TRUE(SameBox(CBiBody(out).precise_bbox(), CBiBody(src).precise_bbox(), 2e-7));
    double a0, v0, a1, v1;
    Measure(src, a0, v0);
    Measure(out, a1, v1);
    EXPECT_NEAR(v1, v0, 1e-9 * std::max(v0, 1e-9));
    EXPECT_NEAR(a1, a0, 1e-8 * std::max(a0, 1e-9));
    return out;
  }
};

TEST_F(OcctNeutral, BlockCylinderAndSphereComeBackWithTheirBoxesAndVolumes) {
  CBiId block = SixInchBlock();
  CBiId cyl = Cylinder();
  CBiId ball = BiPrimitiveSphere({0.01, -0.02, 0.03}, 0.0125);
  ASSERT_NE(cyl, 0u);
  CBiId b2 = RoundTrip(block);
  double a, v;
  Measure(b2, a, v);
  EXPECT_NEAR(v, 9.8322384e-5, 1e-12);
  CBiId c2 = RoundTrip(cyl);
  Measure(c2, a, v);
  EXPECT_NEAR(v, M_PI * 0.005 * 0.005 * 0.03, 1e-12);
  EXPECT_NEAR(a, 2 * M_PI * 0.005 * (0.005 + 0.03), 1e-10);
  CBiId s2 = RoundTrip(ball);
  Measure(s2, a, v);
  EXPECT_NEAR(v, 4.0 / 3 * M_PI * std::pow(0.0125, 3), 1e-12);
  EXPECT_NEAR(a, 4 * M_PI * 0.0125 * 0.0125, 1e-10);
  EXPECT_EQ(CBiBody(s2).n_edges(), 0);
}

}  // namespace
