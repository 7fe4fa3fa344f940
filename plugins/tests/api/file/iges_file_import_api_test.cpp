// A real IGES file imported through the export, with the solid options a plug-in sets: the sheets
// it makes and their faces and area as OpenCASCADE's own IGES reader reads the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/entity_access.h"
#include "platform/quickdraw.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/exchange/import_kinds.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr const char* kHammer = "/usr/share/opencascade/data/iges/hammer.iges";

// OpenCASCADE's reading of a file in metres: its faces and their summed area (m^2).
struct OcctFaces {
  int faces = 0;
  double area = 0;
  std::string output;
};

OcctFaces ReadFacesWithOcct(const std::string& path) {
  OcctFaces r;
#if defined(KV_IGES_CHECK)
  const std::string cmd = std::string(KV_IGES_CHECK) + " '" + path + "' M faces 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    r.output += buf;
    std::istringstream in(buf);
    std::string what;
    double area = 0;
    if (in >> what && what == "face" && in >> area) {
      ++r.faces;
      r.area += area;
    }
  }
  pclose(p);
#else
  (void)path;
#endif
  return r;
}

class IgesFileImportApi : public solidpart::OcctSolidPart {
 protected:
  void SetUp() override {
    solidpart::OcctSolidPart::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetSolidImportOptions(savedOptions_);
    // The hammer is 39 m long: at a new part's facet tolerance the mesher alone takes half a
    // minute, so its sheets are faceted at 10 mm.
    savedFacets_ = BiFacetToleranceDefault();
    BiFacetToleranceDefault(0.01);
  }
  void TearDown() override {
    if (started_) {
      SetSolidImportOptions(savedOptions_);
      BiFacetToleranceDefault(savedFacets_);
      QDShutdown();  // the reader's stop poll opened the screen port
    }
    solidpart::OcctSolidPart::TearDown();
  }
  uint8_t savedOptions_[kSolidImportOptionsSize] = {};
  double savedFacets_ = 0;
};

TEST_F(IgesFileImportApi, TheHammerComesInAsOpenCascadeReadsIt) {
#if !defined(KV_IGES_CHECK)
  KV_SKIP_MISSING("OpenCASCADE's IGES reader is not built");
#else
  ASSERT_TRUE(std::ifstream(kHammer).good()) << kHammer << " is missing (occt-misc, scripts/deps.sh)";
  // One sheet per trimmed surface: the solid options that would knit or merge them are off.
  ASSERT_EQ(qv_SetSolidImportSolidify(0), 0);
  ASSERT_EQ(qv_SetSolidImportRemoveUnTopology(0), 0);
  ASSERT_EQ(qv_SetSolidImportSimplify(0), 0);
  qv_ImportFilterRec filter;
  ASSERT_EQ(qv_InitImportFilter(&filter), 0);

  std::set<int32_t> before;
  for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
    if (GetSolidBiId(s)) before.insert(s);
  char here[4096] = {};
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(qv_ImportIgesFile(kHammer, &filter, 0, nullptr), 0);
  char after[4096] = {};
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, here) << "the current folder is put back";

  int32_t solids = 0, faces = 0;
  double area = 0;
  for (int32_t s = 1; s <= GetSolidSlotCount(); ++s) {
    if (!GetSolidBiId(s) || before.count(s)) continue;
    ++solids;
    const CBiBody body(GetSolidBiId(s));
    faces += body.n_faces();
    double a = 0;
    EXPECT_EQ(body.mass_props(1e-9, &a, nullptr, nullptr, nullptr), 0);
    area += a;
  }
  const OcctFaces occt = ReadFacesWithOcct(kHammer);
  ASSERT_GT(occt.faces, 0) << occt.output.substr(0, 2000);
  EXPECT_EQ(solids, occt.faces);
  EXPECT_EQ(faces, occt.faces);
  EXPECT_NEAR(area, occt.area, 1e-3 * occt.area);
#endif
}

}  // namespace
