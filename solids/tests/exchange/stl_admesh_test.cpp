// The STL files of real bodies (the OpenCASCADE module) judged by Debian's admesh: a block, a
// cylinder and a block with a hole, in ASCII and binary, written at a fine tolerance. admesh
// reads the same number of facets, fixes no normal, finds no open edge and no backwards edge,
// and its volume agrees with the modeller's mass properties within 0.5 %.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "pathdata/curves/modeller_units.h"
#include "solids/exchange/stl_files.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/exchange/admesh_check.h"
#include "solids/tests/exchange/stl_read.h"

namespace {

using stltest::HaveAdmesh;
using stltest::RunAdmesh;
using stltest::Admesh;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StlAdmeshTest : public solidtest::OcctSolidsTest {};

TEST_F(StlAdmeshTest, BlockCylinderAndBlockWithHolePassAdmesh) {
  ASSERT_TRUE(HaveAdmesh()) << "admesh is not installed (scripts/deps.sh installs it)";
  const double in = 0.0254;
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {2 * in, 1 * in, 0.5 * in});
  const CBiId cylinder = Cylinder(0, 0, 0.75 * in, 0, 1.5 * in);
  const CBiId plate = BiPrimitiveBlock({0, 0, 0}, {3 * in, 2 * in, 0.5 * in});
  const CBiId hole = Cylinder(1.5 * in, 1 * in, 0.4 * in, -0.1 * in, 0.6 * in);
  const CBiId holed = BiBoolean(plate, hole, kBiSubtraction);
  ASSERT_NE(uint64_t(holed), 0u);
  struct Case {
    const char* name;
    CBiId body;
  } cases[] = {{"block", block}, {"cylinder", cylinder}, {"holed", holed}};
  const double cubic = std::pow(ModellerToFactor(), 3);  // cubic metres per cubic part unit
  for (const Case& c : cases) {
    const int32_t s = Add(c.body, c.name);
    ASSERT_GT(s, 0);
    const double volume = Volume(s) / cubic;
    for (bool binary : {false, true}) {
      const std::string path = dir_ + c.name + (binary ? ".bin.stl" : ".txt.stl");
      const double tol = 0.0005;  // part units
      ASSERT_TRUE(binary ? ExportSolidStlBinaryWithTolerance(path.c_str(), s, tol)
                         : ExportSolidStlWithTolerance(path.c_str(), s, tol));
      const std::string bytes = Slurp(path);
      const size_t ours = binary ? stltest::ReadBinaryStl(bytes).size() : stltest::ReadAsciiStl(bytes).size();
      const Admesh a = RunAdmesh(path);
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ascii") + "\n" + a.text);
      ASSERT_TRUE(a.ran);
      EXPECT_GE(ours, 12u);
      EXPECT_EQ(a.Number("Number of facets"), long(ours));
      EXPECT_EQ(a.Number("Normals fixed"), 0);
      EXPECT_EQ(a.Number("Backwards edges"), 0);
      EXPECT_EQ(a.Number("Degenerate facets"), 0);
      EXPECT_EQ(a.Number("Edges fixed"), 0);
      EXPECT_EQ(a.Number("Facets added"), 0);
      // Every facet meets a neighbour along each of its three edges.
      EXPECT_EQ(a.Number("Facets with 1 disconnected edge"), 0);
      EXPECT_EQ(a.Number("Facets with 2 disconnected edges"), 0);
      EXPECT_EQ(a.Number("Facets with 3 disconnected edges"), 0);
      EXPECT_NEAR(a.Volume(), volume, 0.005 * volume);
    }
  }
}

}  // namespace
