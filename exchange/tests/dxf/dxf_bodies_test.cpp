// DXF faces and thick entities as bodies of the real modeller. Outside oracles: OpenCASCADE's
// BRepCheck_Analyzer (CBiBody::check) and closed-form areas and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "exchange/dxf/dxf_reader.h"
#include "geometry/entity_access.h"
#include "platform/quickdraw.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

constexpr double kInch = 0.0254;  // modeller metres per part unit

class DxfBodies : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportIntoNewPart(false);
    SolidImportOptions none;
    none.Solidify = none.RemoveUnTopology = none.Simplify = 0;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(none, block);
    SetSolidImportOptions(block);
  }
  void TearDown() override {
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    solidtest::OcctSolidsTest::TearDown();
    QDShutdown();
  }
  // The solids the import added.
  std::vector<int32_t> Import(const std::string& entities) {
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
    std::set<int32_t> before;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s)) before.insert(s);
    EXPECT_EQ(DxfImportFile(path.c_str(), "bodies.dxf", nullptr, nullptr), 1);
    std::vector<int32_t> made;
    for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
      if (GetSolidBiId(s) && !before.count(s)) made.push_back(s);
    return made;
  }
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
  const auto made = ImportPath(std::string(dir ? dir : "exchange/tests/data") + "/faces.dxf");
  ASSERT_EQ(made.size(), 4u);
  std::multiset<long> areas;
  for (int32_t s : made) {
    Checks(s);
    const double a = Area(s) / (kInch * kInch);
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
  EXPECT_NEAR(box.maxpnt.x - box.minpnt.x, 2 * kInch, 1e-9);
  EXPECT_NEAR(box.maxpnt.y - box.minpnt.y, 2 * kInch, 1e-9);
  EXPECT_NEAR(box.maxpnt.z - box.minpnt.z, 2 * kInch, 1e-9);
}

}  // namespace
