// The modeller's own tessellation behind SolidsToStlFiles (the OpenCASCADE module), judged by
// Debian's admesh: a cylinder and a block with a hole, all their faces, closed and consistently
// turned, with the volume of the modeller's mass properties within 0.5 %.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "exchange/stl/binary_stl.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/exchange/admesh_check.h"
#include "solids/tests/exchange/stl_read.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BinaryStlOcctTest : public solidtest::OcctSolidsTest {};

TEST_F(BinaryStlOcctTest, SolidsToStlFilesOfRealBodiesPassAdmesh) {
  ASSERT_TRUE(stltest::HaveAdmesh()) << "admesh is not installed (scripts/deps.sh installs it)";
  const double in = 0.0254;
  const int32_t cyl = Add(Cylinder(0, 0, 0.75 * in, 0, 1.5 * in), "cylinder");
  const CBiId plate = BiPrimitiveBlock({0, 0, 0}, {3 * in, 2 * in, 0.5 * in});
  const CBiId hole = Cylinder(1.5 * in, 1 * in, 0.4 * in, -0.1 * in, 0.6 * in);
  const int32_t holed = Add(BiBoolean(plate, hole, kBiSubtraction), "holed");
  const double cubic = std::pow(ModellerToFactor(), 3);
  const std::string header(80, 'k');
  for (int32_t s : {cyl, holed}) {
    const std::string marked = dir_ + "m.stl", all = dir_ + "a.stl";
    ASSERT_EQ(SolidsToStlFiles({s}, 100, 1, marked.c_str(), header.data(), all.c_str(),
                               header.data(), 1e-5, 0),
              0);
    const size_t ours = stltest::ReadBinaryStl(Slurp(all)).size();
    // No face of the solid is listed in the selection: the marked file has its header alone.
    EXPECT_EQ(Slurp(marked).size(), 84u);
    const stltest::Admesh a = stltest::RunAdmesh(all);
    SCOPED_TRACE(Name(s) + "\n" + a.text);
    ASSERT_TRUE(a.ran);
    EXPECT_GT(ours, 12u);
    EXPECT_EQ(a.Number("Number of facets"), long(ours));
    EXPECT_EQ(a.Number("Normals fixed"), 0);
    EXPECT_EQ(a.Number("Backwards edges"), 0);
    EXPECT_EQ(a.Number("Facets with 1 disconnected edge"), 0);
    EXPECT_EQ(a.Number("Facets with 2 disconnected edges"), 0);
    EXPECT_EQ(a.Number("Facets with 3 disconnected edges"), 0);
    const double volume = Volume(s) / cubic;
    EXPECT_NEAR(a.Volume(), volume, 0.005 * volume);
  }
}

}  // namespace
