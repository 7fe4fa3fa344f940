// Script files of boundaries over a manager: entries in order, empty paths skipped, and no file
// for no entries.
#include "document/tests/ops_fixture.h"
#include "geometry/plane_geom.h"
#include "toolpaths/adv3d/adv3d_boundary_script.h"
#include "toolpaths/adv3d/adv3d_managers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes boundary entries to script files in the test's folder and compares the whole file with
// the expected text. Paths are built from plain line elements, and SquareText gives the entity
// that one square must produce, so a file of several entries is the sum of such texts. The counter
// passed in supplies the entity numbers and shows how many boundaries were written.
class BoundaryFile : public opstest::OpsTest {
 protected:
  // A temporary path of the elements.
  static std::shared_ptr<CPath> PathOf(const std::vector<CFeature>& elements) {
    auto p = std::make_shared<CPath>();
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form.
    EXPECT_TRUE(p->open(2, -1));
    for (const CFeature& f : elements) p->append(f);
    return p;
  }
  static CFeature Line(const TPt3d& a, const TPt3d& b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    return f;
  }
  static std::vector<CFeature> Square() {
    return {Line({0, 0, 0}, {10, 0, 0}), Line({10, 0, 0}, {10, 10, 0}),
            Line({10, 10, 0}, {0, 10, 0}), Line({0, 10, 0}, {0, 0, 0})};
  }
  // Read in binary so that line ends are compared as written; a missing file gives an empty
  // string.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The square's entity text under a number, with its closing argument.
  static std::string SquareText(int n, const char* closingArg) {
    const std::string d(16, ' ');
    // Four lines give five points, the start and each end, and the indices 0 to 4.
    return "// 2D boundary\n  entity ekBoundary" + std::to_string(n) + " = Create2DBoundary(\n" +
           d + "[r: 0.000000, 0.000000,\n" + d + "    10.000000, 0.000000,\n" + d +
           "    10.000000, 10.000000,\n" + d + "    0.000000, 10.000000,\n" + d +
           "    0.000000, 0.000000],\n" + d + "[i: 0,\n" + d + "    1,\n" + d + "    2,\n" + d +
           "    3,\n" + d + "    4],\n" + d + closingArg + ");\n\n";
  }
};

TEST_F(BoundaryFile, EntriesInOrderAndPathsWithoutMovesSkipped) {
  const bool inches = PartUnitsInches();
  SetPartUnits(false);
  CAdv3DInputBoundaryMgr mgr;
  const std::string name = dir_ + "bnd.txt";
  // Two real squares around an empty path and a missing one. The 1 in the last entry does not show
  // in the text.
  const std::vector<Adv3DBoundaryEntry> entries{
      {PathOf(Square()), 0}, {PathOf({}), 0}, {nullptr, 0}, {PathOf(Square()), 1}};
  // Both rounds use the same file name, so the second also shows that an existing file is replaced
  // and not appended to.
  for (const int32_t closing : {0, 1}) {
    // The squares take the numbers 3 and 4, which leaves 5; a skipped entry uses up no number.
    int32_t counter = 3;
    ASSERT_TRUE(WriteBoundaryScript(mgr, name, entries, &counter, closing));
    const char* arg = closing == 1 ? "false" : "true";
    EXPECT_EQ(Read(name), SquareText(3, arg) + SquareText(4, arg)) << closing;
    EXPECT_EQ(counter, 5);  // only written boundaries are counted
  }
  SetPartUnits(inches);
}

TEST_F(BoundaryFile, NoEntriesOrNoFileGivesFalse) {
  CAdv3DInputBoundaryMgr mgr;
  int32_t counter = 0;
  const std::string name = dir_ + "none.txt";
  EXPECT_FALSE(WriteBoundaryScript(mgr, name, {}, &counter, 0));
  EXPECT_FALSE(std::filesystem::exists(name));
  // The folder does not exist, so the file cannot be created, and the counter must stay as it was.
  EXPECT_FALSE(WriteBoundaryScript(mgr, dir_ + "missing/dir/x.txt", {{PathOf(Square()), 0}},
                                   &counter, 0));
  EXPECT_EQ(counter, 0);
}

}  // namespace
