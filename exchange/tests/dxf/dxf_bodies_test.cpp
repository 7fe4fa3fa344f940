// DXF faces and thick entities as bodies of the real modeller. Outside oracles: OpenCASCADE's
// BRepCheck_Analyzer (CBiBody::check) and closed-form areas and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "exchange/dxf/dxf_reader.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "platform/quickdraw.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/table/solid_table.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

constexpr double kInch = 0.0254;  // modeller metres per part unit

class DxfBodies : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip or a fatal failure in the base SetUp ends that function alone, so it is asked for
    // here before the import state is touched.
    if (IsSkipped() || HasFatalFailure()) return;
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportIntoNewPart(false);
    SolidImportOptions none;
    // These three steps are switched off so that the bodies checked are the ones the DXF reader
    // built, not healed or simplified ones.
    none.Solidify = none.RemoveUnTopology = none.Simplify = 0;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(none, block);
    SetSolidImportOptions(block);
  }
  void TearDown() override {
    uint8_t block[kSolidImportOptionsSize];
    // The options are shared by later imports, so the defaults are put back.
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    solidtest::OcctSolidsTest::TearDown();
    QDShutdown();
  }
  // The solids the import added.
  std::vector<int32_t> Import(const std::string& entities) {
    // Wraps the entities in the smallest file the tests need. DXF is pairs of lines, a group code
    // and then its value, so each entity string must end after a value.
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
    const std::string path = dir_ + "bodies.dxf";
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return ImportPath(path);
  }
  std::vector<int32_t> ImportPath(const std::string& path) {
    ImportFilter f = DefaultImportFilter();
    f.WriteErrorLog = 0;
    f.EndPointMode = 0;
    ImportPlacementFilter() = f;
    // The solids present before the import are noted, and those found afterwards and not noted are
    // the new ones. This also finds a solid that took a free slot between older ones.
    std::set<int32_t> before;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s)) before.insert(s);
    EXPECT_EQ(DxfImportFile(path.c_str(), "bodies.dxf", nullptr, nullptr), 1);
    std::vector<int32_t> made;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s) && !before.count(s)) made.push_back(s);
    return made;
  }
  // The modeller measures in metres, so the result is in square metres and the expected square
  // inches are multiplied by kInch twice.
  static double Area(int32_t solid) {
    double a = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-9, &a, nullptr, nullptr, nullptr), 0);
    return a;
  }
  static void Checks(int32_t solid) {
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).check(), 0) << "BRepCheck_Analyzer";
  }
};

TEST_F(DxfBodies, ThickCircleBecomesACylinder) {
  const int32_t arcsBefore = GetCircleCount(false);
  const auto made = Import("0\nCIRCLE\n8\n0\n10\n1\n20\n1\n30\n0\n40\n1\n39\n2\n");
  ASSERT_EQ(made.size(), 1u);
  Checks(made[0]);
  // Radius 1 (code 40) and thickness 2 (code 39) give pi * 1 * 1 * 2, about 6.283 cubic inches, or
  // 1.03e-4 cubic metres.
  EXPECT_NEAR(Volume(made[0]), M_PI * 2 * std::pow(kInch, 3), 1e-12);
  EXPECT_EQ(GetCircleCount(false), arcsBefore);  // no circle entity
}

TEST_F(DxfBodies, FacesAndSolidsBecomeSheets) {
  const struct {
    const char* entity;
    double area;  // in square inches
  } cases[] = {
      {"0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n2\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n",
       2},
      // No fourth corner: a triangle.
      {"0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n22\n3\n32\n0\n", 3},
      // SOLID corners go 1, 2, then 3 below 1 and 4 below 2.
      {"0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n2\n23\n1\n33\n0\n",
       2},
      {"0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n",
       1},
  };
  for (const auto& c : cases) {
    // The sheets of earlier cases stay in the part; Import returns the new one alone. In the third
    // case the corners taken in file order would cross over, so an area of 2 needs the order 1, 2,
    // 4, 3. In the last case corners 3 and 4 coincide, which leaves a triangle of 2 * 1 / 2 = 1.
    const auto made = Import(c.entity);
    ASSERT_EQ(made.size(), 1u) << c.entity;
    Checks(made[0]);
    EXPECT_NEAR(Area(made[0]), c.area * kInch * kInch, 1e-12) << c.entity;
  }
}

TEST_F(DxfBodies, FaceFixtureGivesOneSheetPerEntity) {
  // faces.dxf: a 3DFACE quadrilateral (2) and triangle (3), a SOLID (4) and a TRACE (6) raised
  // to z = 5, areas in square inches.
  const char* dir = std::getenv("KV_TEST_DATA");
  // The environment variable names the data folder; without it the path is relative and the test
  // has to run from the source root.
  const auto made = ImportPath(std::string(dir ? dir : "exchange/tests/data") + "/faces.dxf");
  ASSERT_EQ(made.size(), 4u);
  std::multiset<long> areas;
  for (int32_t s : made) {
    Checks(s);
    const double a = Area(s) / (kInch * kInch);
    // The area must be a whole number before it is rounded, or lround would hide an error. The
    // multiset then compares the four areas whatever order the solids were made in.
    EXPECT_NEAR(a, std::round(a), 1e-9);
    areas.insert(std::lround(a));
  }
  EXPECT_EQ(areas, (std::multiset<long>{2, 3, 4, 6}));
}

TEST_F(DxfBodies, ThickTriangleSolidIsAPrism) {
  const auto made = Import(
      "0\nSOLID\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n"
      "33\n0\n39\n3\n");
  ASSERT_EQ(made.size(), 1u);
  Checks(made[0]);
  // Corners 3 and 4 coincide, so the base is a triangle of area 1, and thickness 3 makes 3 cubic
  // inches.
  EXPECT_NEAR(Volume(made[0]), 1 * 3 * std::pow(kInch, 3), 1e-12);
}

TEST_F(DxfBodies, ThickCircleInATiltedSystemStandsAlongItsNormal) {
  // Extrusion direction +X: the circle lies in the YZ plane and the cylinder runs along X.
  const auto made =
      Import("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n39\n2\n210\n1\n220\n0\n230\n0\n");
  ASSERT_EQ(made.size(), 1u);
  Checks(made[0]);
  EXPECT_NEAR(Volume(made[0]), M_PI * 2 * std::pow(kInch, 3), 1e-12);
  const CBiBBox box = CBiBody(GetSolidBiId(made[0])).precise_bbox();
  // The X extent is the thickness of 2; the Y and Z extents are the diameter, twice the radius of
  // 1.
  EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, 2 * kInch, 1e-9);
  EXPECT_NEAR(box.maxpnt.y - box.minpnt.y, 2 * kInch, 1e-9);
  EXPECT_NEAR(box.maxpnt.z - box.minpnt.z, 2 * kInch, 1e-9);
}

// The body's box in world coordinates, in part units: the body lies in the CS its solid names.
struct WorldBox {
  // Starts inside out, so the first corner replaces both limits.
  TPt3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};
WorldBox BoxInWorld(int32_t solid) {
  const CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
  const int16_t cs = GetSolidCS(solid);
  WorldBox w;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: i = 5 takes the largest x, the smallest y and the largest
    // z. All eight are needed, since under a turned CS any of them can become an extreme. The
    // division comes first because the CS matrix works in part units.
    TPt3d p{(i & 1 ? b.maxpnt.x : b.minpnt.x) / kInch, (i & 2 ? b.maxpnt.y : b.minpnt.y) / kInch,
            (i & 4 ? b.maxpnt.z : b.minpnt.z) / kInch};
    if (cs > 0 && IsValidCS(cs)) TransformPos(p, *GetCSMatrix(cs));
    w.lo = {std::min(w.lo.x, p.x), std::min(w.lo.y, p.y), std::min(w.lo.z, p.z)};
    w.hi = {std::max(w.hi.x, p.x), std::max(w.hi.y, p.y), std::max(w.hi.z, p.z)};
  }
  return w;
}

// Thick entities land where the same entities without thickness land: under an INSERT's
// placement once, and in the OCS of their extrusion (closed-form boxes).
TEST_F(DxfBodies, ThickEntitiesArePlacedOnceUnderInsertAndOcs) {
  // A closed rectangle of 10 by 6 with thickness 2, used both inside a block and directly.
  const std::string rect =
      "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n39\n2\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n6\n"
      "10\n0\n20\n6\n";
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nr\n10\n0\n20\n0\n" + rect +
                             "0\nENDBLK\n0\nENDSEC\n";
  // The first INSERT moves the rectangle by (10, 10); applied twice it would start at 20. The
  // second turns it by 90 degrees, (x, y) to (-y, x), so 10 by 6 becomes x from -6 to 0 and y from
  // 0 to 10. In the mirrored OCS the circle's centre 5 becomes -5 and the thickness runs down to z
  // = -2.
  const struct {
    std::string file;
    TPt3d lo, hi;
  } cases[] = {
      {blocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nr\n10\n10\n20\n10\n", {10, 10, 0}, {20, 16, 2}},
      {blocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nr\n10\n0\n20\n0\n50\n90\n", {-6, 0, 0}, {0, 10, 2}},
      // The OCS of (0, 0, -1): X = -x, Z = -z.
      {"0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n5\n20\n0\n30\n0\n40\n1\n39\n2\n210\n0\n220\n0\n230\n-1\n",
       {-6, -1, -2}, {-4, 1, 0}},
      {"0\nSECTION\n2\nENTITIES\n" + rect.substr(0, rect.size()) + "210\n0\n220\n0\n230\n-1\n", {-10, 0, -2}, {0, 6, 0}},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "thick.dxf";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The cases leave their ENTITIES section open, and the common ending closes it.
    const std::string text = c.file + "0\nENDSEC\n0\nEOF\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    const auto made = ImportPath(path);
    ASSERT_EQ(made.size(), 1u) << c.file;
    Checks(made[0]);
    const WorldBox w = BoxInWorld(made[0]);
    EXPECT_NEAR(w.lo.x, c.lo.x, 1e-6) << c.file;
    EXPECT_NEAR(w.lo.y, c.lo.y, 1e-6) << c.file;
    EXPECT_NEAR(w.lo.z, c.lo.z, 1e-6) << c.file;
    EXPECT_NEAR(w.hi.x, c.hi.x, 1e-6) << c.file;
    EXPECT_NEAR(w.hi.y, c.hi.y, 1e-6) << c.file;
    EXPECT_NEAR(w.hi.z, c.hi.z, 1e-6) << c.file;
  }
}

}  // namespace
