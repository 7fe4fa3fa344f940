// Meshes and STL files of solids through the exports on the OpenCASCADE modeller: the
// tessellation of a whole body and of each lump of a two-lump body, in the solid's CS, the
// current CS and a turned CS, read back as counts, arrays and facets; display facets for every
// solid; STL files by path (written, a missing folder, a full device, a solid that is not live)
// and the codes of the selection writer. Oracles: the blocks' own surface area
// (2 (ab + bc + ca)), their boxes and the turned CS's formula.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;
namespace fs = std::filesystem;

// Takes nine doubles, three corners of x, y, z, and halves the length of the cross product of the
// two edges leaving the first corner. Corners (0,0,0), (2,0,0), (0,1,0) give c = (0, 0, 2) and an
// area of 1; a collapsed triangle adds 0.
double TriangleArea(const double* p) {
  const double a[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, b[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// The box starts inside out so that the first point read replaces both ends. A mesh with no facets
// keeps the 1e300 values, so a later box check fails instead of passing by chance.
struct Mesh {
  int32_t facets = -1;
  std::vector<double> pos, nor;
  double area = 0, min[3] = {1e300, 1e300, 1e300}, max[3] = {-1e300, -1e300, -1e300};
};

// Copies the facets out of the record and derives area and box from the copy, so the result
// outlives the record. The record stays with the caller, who still has to free it.
Mesh Read(const qv_tess_record* rec) {
  Mesh m;
  EXPECT_EQ(qv_GetTessFacetCount(rec, &m.facets), 0);
  // A count of -1 would turn into a huge size in the assign calls below, so the mesh goes back
  // with zero area.
  if (m.facets <= 0) return m;
  m.pos.assign(size_t(9 * m.facets), 0);
  m.nor.assign(size_t(9 * m.facets), 0);
  EXPECT_EQ(qv_GetTessFacets(rec, m.pos.data(), m.nor.data()), 0);
  for (int32_t f = 0; f < m.facets; ++f) m.area += TriangleArea(&m.pos[size_t(9 * f)]);
  // Coordinates run x, y, z without gaps, so i % 3 is the axis: index 7 is the y of a facet's
  // third corner.
  for (size_t i = 0; i < m.pos.size(); ++i) {
    m.min[i % 3] = std::min(m.min[i % 3], m.pos[i]);
    m.max[i % 3] = std::max(m.max[i % 3], m.pos[i]);
  }
  return m;
}

class ApiSolidMesh : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    // Without a started modeller out_ stays empty, and TearDown relies on that to skip the
    // removal.
    if (!started_) return;
    // The process id keeps test processes running side by side out of each other's folder.
    out_ = fs::temp_directory_path() / ("kv-solid-mesh-" + std::to_string(::getpid()));
    fs::create_directories(out_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw on a failed delete, so the base TearDown still runs.
    if (!out_.empty()) fs::remove_all(out_, ec);
    OcctSolidPart::TearDown();
  }
  // A CS turned a quarter turn about Z (its X along world Y), its origin at world (10, 0, 0).
  static int16_t TurnedCS() {
    trMatrix m;
    const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
    // Only Z and X are given; Y follows as Z cross X = (-1, 0, 0), world -X. That is where the 10
    // - x in the expected boxes comes from.
    MatrixFromAxes(m, z, &x, &o);
    return NewCSFromMatrix(m, 1, "Turned");
  }
  fs::path out_;
};

TEST_F(ApiSolidMesh, TheWholeSolidIsLumpZeroAndEachLumpHasItsOwnMesh) {
  // Millimetres: blocks of 10 x 10 x 10 at x 0 and 20.
  const int32_t s = Add(TwoBlocks(), "pair");
  // One block has 600 of surface and the pair 1200, so the area alone tells whether one lump or
  // both were meshed.
  const double cube = 6 * 10.0 * 10.0;
  qv_tess_record* whole = nullptr;
  ASSERT_EQ(qv_GetSolTess(s, 0, 0.01, &whole), 0);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->solid, s);
  EXPECT_EQ(whole->face, 0);
  const Mesh m0 = Read(whole);
  // Six faces need at least two triangles each; a finer split is allowed because the area is what
  // gets compared.
  EXPECT_GE(m0.facets, 12);
  EXPECT_NEAR(m0.area, cube, 1e-3);  // the modeller keeps its points in single precision
  EXPECT_NEAR(m0.max[0], 10, 1e-6) << "lump 0 only";

  qv_tess_record* second = nullptr;
  ASSERT_EQ(qv_GetSolLumpTess2(s, 1, 0, 0.01, 3, &second), 0);
  const Mesh m1 = Read(second);
  EXPECT_NEAR(m1.area, cube, 1e-3);
  EXPECT_NEAR(m1.min[0], 20, 1e-6);
  EXPECT_NEAR(m1.max[0], 30, 1e-6);

  // The layout the arrays give: corner k of the facet block names a vertex of the vertex block.
  int32_t corners = 0, vertices = 0, value3 = -1;
  int32_t *cornerArray = nullptr, *map = nullptr;
  void *a4 = reinterpret_cast<void*>(1), *a6 = reinterpret_cast<void*>(1);
  double *positions = nullptr, *normals = nullptr;
  ASSERT_EQ(qv_GetTessFacetInfo(second, &corners, &cornerArray, &value3, &a4, &map, &a6, &vertices, &positions,
                                &normals), 0);
  EXPECT_EQ(corners, 3 * m1.facets);
  ASSERT_NE(cornerArray, nullptr);
  ASSERT_NE(positions, nullptr);
  // Corners go three to a facet, in the order of the copied positions: corner 4 is the second
  // corner of facet 1, with its x at pos[12]. When there is a map, the corner entry goes through
  // it before it names a vertex.
  for (int32_t k = 0; k < corners; ++k) {
    int32_t v = cornerArray[k];
    if (map) v = map[v];
    // These two stop the test, since v indexes the raw position array just below.
    ASSERT_GE(v, 0);
    ASSERT_LT(v, vertices);
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(positions[3 * v + c], m1.pos[size_t(3 * k + c)]) << k;
  }
  // Positions only.
  std::vector<double> onlyPos(size_t(9 * m1.facets));
  EXPECT_EQ(qv_GetTessFacets(second, onlyPos.data(), nullptr), 0);
  EXPECT_EQ(onlyPos, m1.pos);
  EXPECT_EQ(qv_FreeTess(whole), 0);
  EXPECT_EQ(qv_FreeTess(second), 0);
}

TEST_F(ApiSolidMesh, TheMeshComesInTheSolidsCSTheCurrentCSOrAnother) {
  Units(true);
  // The block is built in metres and read back in inches, so 2 * in comes out as 2.
  const double in = 0.0254;
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {2 * in, 1 * in, 0.5 * in}), "block");
  const int16_t turned = TurnedCS();
  struct Case {
    int32_t cs;
    bool turn;
  } cases[] = {{0, false}, {-1, false}, {turned, true}};
  // The -1 row reads through the current CS, so CS 1 is made current here; its expected box equals
  // that of the solid's own CS.
  ASSERT_TRUE(SetCurCS(1, false));
  for (const Case& c : cases) {
    qv_tess_record* rec = nullptr;
    ASSERT_EQ(qv_GetSolTess(s, c.cs, 0.001, &rec), 0) << c.cs;
    const Mesh m = Read(rec);
    // This is 2 * (2 + 1 + 0.5) = 7 in every row, as turning and shifting keep areas.
    EXPECT_NEAR(m.area, 2 * (2 * 1 + 2 * 0.5 + 1 * 0.5), 1e-6) << c.cs;
    // In the turned CS a world point (x, y, z) reads (y, 10 - x, z).
    const double want[2][6] = {{0, 0, 0, 2, 1, 0.5}, {0, 8, 0, 1, 10, 0.5}};
    // Each row holds three minimums, then three maximums. In the turned row world x from 0 to 2
    // becomes y from 8 to 10, and world y from 0 to 1 becomes x.
    const double* w = want[c.turn ? 1 : 0];
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.min[k], w[k], 1e-6) << c.cs << " axis " << k;
      EXPECT_NEAR(m.max[k], w[k + 3], 1e-6) << c.cs << " axis " << k;
    }
    EXPECT_EQ(qv_FreeTess(rec), 0);
  }
}

TEST_F(ApiSolidMesh, AFailedTessellationStillHandsOutARecordToFree) {
  const int32_t s = Add(TwoBlocks(), "pair");
  // The pair has lumps 0 and 1, so 2 is the first index past the end.
  struct Case {
    int32_t lump, result;
  } cases[] = {{2, -3}, {-1, -3}, {50, -3}};
  for (const Case& c : cases) {
    qv_tess_record* rec = nullptr;
    EXPECT_EQ(qv_GetSolLumpTess(s, c.lump, 0, 0.01, &rec), c.result) << c.lump;
    ASSERT_NE(rec, nullptr) << c.lump;
    int32_t n = 7;
    EXPECT_EQ(qv_GetTessFacetCount(rec, &n), -1) << c.lump;
    EXPECT_EQ(qv_FreeTess(rec), 0);
  }
  qv_tess_record* rec = reinterpret_cast<qv_tess_record*>(1);
  rec = nullptr;
  // A solid that cannot be used gives -1 and no record, unlike a bad lump, so there is nothing to
  // free here.
  EXPECT_EQ(qv_GetSolTess(SolidCount() + 1, 0, 0.01, &rec), -1);
  EXPECT_EQ(rec, nullptr);
  SetSolidStatus(s, 1);
  EXPECT_EQ(qv_GetSolTess(s, 0, 0.01, &rec), -1);
  SetSolidStatus(s, 3);
  ASSERT_EQ(qv_GetSolTess(s, 0, 0.01, &rec), 0) << "a dormant solid is tessellated";
  EXPECT_EQ(qv_FreeTess(rec), 0);
  int32_t n = 0;
  // With a null record the count reports failure, while the two array readers below return 0.
  EXPECT_EQ(qv_GetTessFacetCount(nullptr, &n), -1);
  EXPECT_EQ(qv_GetTessFacets(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(qv_GetTessFacetInfo(nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ApiSolidMesh, DisplayFacetsAreMadeForEveryLiveSolidWithoutThem) {
  const int32_t a = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "a");
  const int32_t b = Add(BiPrimitiveBlock({0, 0, 0}, {0.02, 0.01, 0.01}), "b");
  SetSolidStatus(b, 3);
  // Shows that the body starts without facets; otherwise the check after the call would prove
  // nothing.
  ASSERT_FALSE(CBiBody(GetSolidBiId(a)).has_facets());
  ASSERT_EQ(qv_TesselateSolids(), 0);
  EXPECT_TRUE(CBiBody(GetSolidBiId(a)).has_facets());
  EXPECT_FALSE(CBiBody(GetSolidBiId(b)).has_facets()) << "a dormant solid is left alone";
  EXPECT_EQ(qv_TesselateSolids(), 0);
  int32_t facet = -1;
  // Having display facets does not make a solid a facet body: a has them by now and still reads 0.
  EXPECT_EQ(qv_IsFacetBodySolid(a, &facet), 0);
  EXPECT_EQ(facet, 0);
  EXPECT_EQ(qv_IsFacetBodySolid(b, &facet), 0) << "any status";
  EXPECT_EQ(qv_IsFacetBodySolid(0, &facet), -1);
  EXPECT_EQ(qv_IsFacetBodySolid(SolidCount() + 1, &facet), -1);
}

TEST_F(ApiSolidMesh, AnSTLFileIsWrittenWholeOrReportedAsNotWritten) {
  Units(true);
  const double in = 0.0254;
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {2 * in, 1 * in, 0.5 * in}), "block");
  const std::string text = (out_ / "block.stl").string(), binary = (out_ / "block.bin.stl").string();
  ASSERT_EQ(qv_STLExportTol(text.c_str(), s, 0.001), 0);
  std::ifstream file(text);
  std::stringstream all;
  all << file.rdbuf();
  const std::string body = all.str();
  size_t facets = 0;
  // The phrase occurs once per facet, in its opening line; "endfacet" does not match it.
  for (size_t at = body.find("facet normal"); at != std::string::npos; at = body.find("facet normal", at + 1)) ++facets;
  EXPECT_EQ(facets, 12u) << "a block's six faces in two triangles each";
  EXPECT_NE(body.rfind("endsolid"), std::string::npos);

  ASSERT_EQ(qv_STLExportBinaryTol(binary.c_str(), s, 0.001), 0);
  // Binary STL has an 80-byte header, a 4-byte count and 50 bytes per triangle: 84 + 600 = 684
  // bytes.
  EXPECT_EQ(fs::file_size(binary), 84u + 50u * 12u);

  struct Case {
    const char* what;
    std::string path;
    int32_t solid, result;
  } cases[] = {
      {"missing folder", (out_ / "no-such" / "x.stl").string(), s, -1},
      {"a folder", out_.string(), s, -1},
      {"solid 0", (out_ / "zero.stl").string(), 0, -2},
      {"past the table", (out_ / "past.stl").string(), SolidCount() + 1, -2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv_STLExportTol(c.path.c_str(), c.solid, 0.001), c.result) << c.what;
    EXPECT_EQ(qv_STLExportBinaryTol(c.path.c_str(), c.solid, 0.001), c.result) << c.what;
    // A refused export must leave no file behind. The folder row is exempt because its path exists
    // anyway.
    if (c.path != out_.string()) EXPECT_FALSE(fs::exists(c.path)) << c.what;
  }
  // On Linux this device opens normally and fails writes for lack of space, which tests errors
  // that come after the open. Systems without it skip the block.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(qv_STLExportTol("/dev/full", s, 0.001), -1) << "nothing reaches a full device";
    EXPECT_EQ(qv_STLExportBinaryTol("/dev/full", s, 0.001), -1);
    EXPECT_TRUE(fs::exists("/dev/full")) << "a file that was there is left";
  }
  // A dormant solid can be tessellated, yet the STL export by path refuses it with -2.
  SetSolidStatus(s, 3);
  EXPECT_EQ(qv_STLExportTol(text.c_str(), s, 0.001), -2);
}

TEST_F(ApiSolidMesh, TheSelectionWritersRefuseMarksTheyCannotWrite) {
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "cube");
  const std::string a = (out_ / "a.stl").string();
  // The solid is live here, so -4 comes from the second argument alone; the calls below pass 0
  // there, which leaves the solid as the cause of their -1.
  EXPECT_EQ(qv_SolidToSTLEx2(s, 3, 0, a.c_str(), "x", 0.01), -4);
  EXPECT_EQ(qv_SolidToSTLEx2(s, 101, 0, a.c_str(), "x", 0.01), -4);
  EXPECT_EQ(qv_SolidToSTLEx2(0, 0, 0, a.c_str(), "x", 0.01), -1);
  EXPECT_EQ(qv_SolidToSTLEx2(SolidCount() + 1, 0, 0, a.c_str(), "x", 0.01), -1);
  SetSolidStatus(s, 3);
  EXPECT_EQ(qv_SolidToSTLEx2(s, 0, 0, a.c_str(), "x", 0.01), -1);
  // Nothing picked: no solid to write.
  EXPECT_EQ(qv_SolidToSTL(0, a.c_str(), "x", nullptr, nullptr), -1);
  EXPECT_EQ(qv_SolidToSTLEx(0, a.c_str(), "x", nullptr, nullptr, 0.01), -1);
}

}  // namespace
