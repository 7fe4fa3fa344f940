// Face and lump tessellations handed to plug-ins: the record, the facets in part units of the
// chosen CS, the lump and face refusals, and the facet body's own triangles. Oracles: the
// blocks' planes and corners (metres over 0.0254 in an inch part), the quarter turn of the
// test's CS by its own formula, and the test kit's facet block's corners in millimetres.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/solid/api_solid_tess.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;

int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }
// The modeller keeps its facets in single precision: a few parts in 1e8 of a position.
constexpr double kFacetTol = 1e-5;

struct Pt {
  double x, y, z;
};
// The positions and normals of the record's point table (kind 6 first in the chain).
void Points(const qv_tess_record* rec, std::vector<Pt>& pos, std::vector<Pt>& nor) {
  pos.clear(), nor.clear();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->modellerData, nullptr);
  ASSERT_EQ(rec->modellerData->kind, 6);
  const auto* t = static_cast<const qv_tess_points*>(rec->modellerData->data);
  ASSERT_NE(t, nullptr);
  ASSERT_GT(t->count, 2);
  for (int32_t i = 0; i < t->count; ++i) {
    pos.push_back({t->positions[3 * i], t->positions[3 * i + 1], t->positions[3 * i + 2]});
    nor.push_back({t->normals[3 * i], t->normals[3 * i + 1], t->normals[3 * i + 2]});
  }
}

class ApiSolidTess : public OcctSolidPart {
 protected:
  static int16_t TurnedCS() {
    trMatrix m;
    const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }
};

TEST_F(ApiSolidTess, AFacesFacetsComeInPartUnitsOfTheChosenCS) {
  Units(true);
  const double in = 0.0254;
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {in, 2 * in, 3 * in}), "block");
  const CBiFace top{UBiEntity(FaceNear(GetSolidBiId(solid), {in / 2, in, 3 * in}))};

  qv_tess_record* rec = nullptr;
  ASSERT_EQ(qv_GetFaceTessLM(solid, Whole(top), -1, 0.001, &rec), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->solid, solid);
  EXPECT_EQ(rec->face, Whole(top));
  EXPECT_EQ(rec->facetBody, nullptr);
  std::vector<Pt> pos, nor;
  Points(rec, pos, nor);
  // The top of a 1 x 2 x 3 inch block: z 3, x in [0, 1], y in [0, 2], normal +Z.
  for (size_t i = 0; i < pos.size(); ++i) {
    EXPECT_NEAR(pos[i].z, 3, kFacetTol);
    EXPECT_GE(pos[i].x, -kFacetTol);
    EXPECT_LE(pos[i].x, 1 + kFacetTol);
    EXPECT_LE(pos[i].y, 2 + kFacetTol);
    EXPECT_NEAR(nor[i].z, 1, kFacetTol);
  }
  EXPECT_EQ(qv_FreeTess(rec), 0);

  // The packed form and the kind form give the same facets.
  rec = nullptr;
  ASSERT_EQ(qv_GetFaceTess(solid, PackBodyId(top.id()), -1, 0.001, &rec), 0);
  std::vector<Pt> again, againN;
  Points(rec, again, againN);
  EXPECT_EQ(again.size(), pos.size());
  qv_FreeTess(rec);
  rec = nullptr;
  ASSERT_EQ(qv_GetFaceTess2LM(solid, Whole(top), -1, 0.001, 7, &rec), 0);
  Points(rec, again, againN);
  EXPECT_EQ(again.size(), pos.size());
  qv_FreeTess(rec);

  // In the turned CS a world point (x, y) reads (y, 10 - x); the normal stays +Z.
  const int16_t turned = TurnedCS();
  ASSERT_GT(turned, 1);
  rec = nullptr;
  ASSERT_EQ(qv_GetFaceTessLMEx(solid, Whole(top), turned, 0.001, 1, &rec), 0);
  Points(rec, again, againN);
  ASSERT_EQ(again.size(), pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    EXPECT_NEAR(again[i].x, pos[i].y, 1e-9);
    EXPECT_NEAR(again[i].y, 10 - pos[i].x, 1e-9);
    EXPECT_NEAR(againN[i].z, 1, kFacetTol);
  }
  qv_FreeTess(rec);
}

TEST_F(ApiSolidTess, TheInterpretFlagDecidesWhatCSZeroMeans) {
  Units(false);
  const int16_t turned = TurnedCS();
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), "block", turned);
  ASSERT_TRUE(SetCurCS(1, false));
  const CBiFace top{UBiEntity(FaceNear(GetSolidBiId(solid), {0.005, 0.01, 0.03}))};
  auto first = [&](int32_t cs, int32_t interpret) {
    qv_tess_record* rec = nullptr;
    EXPECT_EQ(qv_GetFaceTessLMEx(solid, Whole(top), cs, 0.1, interpret, &rec), 0);
    std::vector<Pt> p, n;
    Points(rec, p, n);
    qv_FreeTess(rec);
    return p;
  };
  // Flag set: 0 is the solid's own CS, the block's own millimetres; -1 the current CS (world).
  const std::vector<Pt> own = first(0, 1), byNumber = first(turned, 0), world = first(-1, 1), one = first(1, 0);
  ASSERT_FALSE(own.empty());
  ASSERT_EQ(own.size(), byNumber.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_NEAR(own[i].z, 30, kFacetTol);
    EXPECT_NEAR(own[i].x, byNumber[i].x, 1e-9);
    EXPECT_NEAR(own[i].y, byNumber[i].y, 1e-9);
    EXPECT_NEAR(world[i].x, one[i].x, 1e-9);
    EXPECT_NEAR(world[i].x, 10 - own[i].y, kFacetTol);
    EXPECT_NEAR(world[i].y, own[i].x, kFacetTol);
  }
  // Flag clear: 0 is CS number 0, not the solid's own.
  const std::vector<Pt> zero = first(0, 0);
  ASSERT_EQ(zero.size(), own.size());
  bool differs = false;
  for (size_t i = 0; i < own.size(); ++i)
    differs = differs || std::fabs(zero[i].x - own[i].x) > 1e-6 || std::fabs(zero[i].y - own[i].y) > 1e-6;
  EXPECT_TRUE(differs);
}

TEST_F(ApiSolidTess, LumpsAndRefusals) {
  Units(false);
  const int32_t pair = Add(TwoBlocks(), "pair");
  ASSERT_EQ(CBiBody(GetSolidBiId(pair)).n_topologies(), 2);
  qv_tess_record* rec = nullptr;
  // The second lump: the block from x = 20 mm.
  ASSERT_EQ(TessellateSolidPart(pair, 1, 0, 3, -1, 0.1, &rec, true), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->face, 0);
  std::vector<Pt> pos, nor;
  Points(rec, pos, nor);
  for (const Pt& p : pos) EXPECT_GE(p.x, 20 - kFacetTol);
  qv_FreeTess(rec);
  // A lump index equal to the lump count, or below 0: -3, the record still handed out.
  for (int32_t lump : {2, -1}) {
    rec = nullptr;
    EXPECT_EQ(TessellateSolidPart(pair, lump, 0, 3, -1, 0.1, &rec, true), -3) << lump;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->modellerData, nullptr);
    EXPECT_EQ(qv_FreeTess(rec), 0);
  }
  // A face the body lacks: -2 with the record handed out.
  rec = nullptr;
  EXPECT_EQ(qv_GetFaceTessLM(pair, 0x7ffffff0, -1, 0.1, &rec), -2);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->modellerData, nullptr);
  qv_FreeTess(rec);
  // An invalid or deleted solid: -1 and no record.
  const int32_t gone = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  SetSolidStatus(gone, 1);
  for (int32_t s : {gone, 0, 999}) {
    rec = nullptr;
    EXPECT_EQ(qv_GetFaceTessLM(s, 0, -1, 0.1, &rec), -1) << s;
    EXPECT_EQ(rec, nullptr);
  }
  EXPECT_EQ(qv_FreeTess(nullptr), -1);
}

class ApiSolidTessKit : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
};

// A facet body gives its own triangles: a corner per index, millimetres over 25.4 in an inch
// part, normals of unit length.
TEST_F(ApiSolidTessKit, AFacetBodysTrianglesInPartUnits) {
  SetPartUnits(true);
  SetModellerScale(true);
  bi::SetTestKitFacetBlocks(true);
  const int32_t solid = AddBlock("faceted", 1, 0.0254);
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(CBiBody(GetSolidBiId(solid)).is_facet_body());
  qv_tess_record* rec = nullptr;
  ASSERT_EQ(qv_GetFaceTessLM(solid, 0, 0, 0.01, &rec), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->modellerData, nullptr);
  const qv_facet_body_tess* t = rec->facetBody;
  ASSERT_NE(t, nullptr);
  // A block: 12 triangles, 36 corners.
  ASSERT_EQ(t->count, 36);
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int32_t i = 0; i < t->count; ++i) {
    EXPECT_EQ(t->indices[i], i);
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], t->positions[3 * i + k]);
      hi[k] = std::max(hi[k], t->positions[3 * i + k]);
    }
    const double* n = t->normals + 3 * i;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 1e-6);
  }
  // The block is 1 x 2 x 3 inches.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], 0, 1e-6);
    EXPECT_NEAR(hi[k], k + 1, 1e-6);
  }
  EXPECT_EQ(qv_FreeTess(rec), 0);
}

}  // namespace
