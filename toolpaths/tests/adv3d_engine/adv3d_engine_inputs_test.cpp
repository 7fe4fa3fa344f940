// The engine's readers of the host's files, given whole, short, long and damaged files.
#include "toolpaths/adv3d/engine/adv3d_engine_inputs.h"
#include "toolpaths/tests/adv3d_engine/adv3d_engine_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Adv3DEngine;
using namespace adv3dengine;
namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own, removed with its contents afterwards, so files of one test
// can't be read by another.
class Adv3DEngineInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place with the name it made, so it needs a writable string,
    // and `tmpl` holds the real path only after the call.
    std::string tmpl = (fs::temp_directory_path() / "kv-inputs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const char* leaf) const { return dir_ + "/" + leaf; }
  // A file that can't be opened gives an empty string, which the size check in the STL test would
  // catch.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Put(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the reader opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string dir_;
};

TEST_F(Adv3DEngineInputs, AnStlFileIsReadWholeOrRefusedWhole) {
  const SurfEngine::DropMesh mesh = DomeMesh(10, 2);  // 8 triangles
  ASSERT_TRUE(WriteStl(File("good.stl"), mesh));
  const std::string good = Bytes(File("good.stl"));
  // 80 header bytes and a 4-byte count, then per triangle 12 floats and a 2-byte attribute: 84 + 8
  // * 50 = 484.
  ASSERT_EQ(good.size(), 84u + 8 * 50);

  SurfEngine::DropMesh read;
  ASSERT_EQ(AppendStl(File("good.stl"), read), ReadResult::kOk);
  ASSERT_EQ(read.TriangleCount(), 8u);
  EXPECT_TRUE(read.IsValid());
  // Compared corner by corner through the indices, because the reader may number its vertices
  // differently from the grid, which shares them between triangles.
  for (size_t i = 0; i < read.indices.size(); ++i) {
    const TPt3d& a = read.vertices[read.indices[i]];
    const TPt3d& b = mesh.vertices[mesh.indices[i]];
    EXPECT_EQ(a.x, double(float(b.x)));
    EXPECT_EQ(a.z, double(float(b.z)));
  }
  // A second file appends behind the first.
  ASSERT_EQ(AppendStl(File("good.stl"), read), ReadResult::kOk);
  EXPECT_EQ(read.TriangleCount(), 16u);
  // The second file's indices must be shifted by the vertices already there; unshifted ones would
  // point back into the first file's triangles.
  EXPECT_EQ(read.indices.back(), uint32_t(read.vertices.size() - 1));

  std::string nan = good;
  const float bad = NAN;
  // 84 + 3 * 50 is the start of the fourth record, 12 bytes skip its normal and 4 more the first
  // corner's x, so byte 250 starts that corner's y.
  std::memcpy(&nan[84 + 3 * 50 + 12 + 4], &bad, 4);
  std::string more = good;
  const uint32_t nine = 9;
  // The count follows the 80-byte header. Nine triangles would need 534 bytes, but the file still
  // has 484.
  std::memcpy(&more[80], &nine, 4);
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {{"one byte short", good.substr(0, good.size() - 1)},
                 {"one byte long", good + "x"},
                 {"count above the records", more},
                 {"header only", good.substr(0, 80)},
                 {"empty", ""},
                 {"coordinate not a number", nan}};
  for (const auto& d : damaged) {
    Put(File("bad.stl"), d.bytes);
    // Starts from the 16 triangles already read, so a reader that appended some records before
    // finding the damage would change the counts.
    SurfEngine::DropMesh m = read;
    EXPECT_EQ(AppendStl(File("bad.stl"), m), ReadResult::kDamaged) << d.what;
    EXPECT_EQ(m.TriangleCount(), 16u) << d.what;
    EXPECT_EQ(m.vertices.size(), read.vertices.size()) << d.what;
  }
  SurfEngine::DropMesh m;
  EXPECT_EQ(AppendStl(File("none.stl"), m), ReadResult::kMissing);
  EXPECT_EQ(m.TriangleCount(), 0u);
}

TEST_F(Adv3DEngineInputs, BoundariesWithArcsBecomeLoopsWithinTheTolerance) {
  // A rectangle, then a circle of radius 5 about (20, 0) from (25, 0) through (15, 0) as two
  // counter-clockwise half arcs, each with its centre numbered 0x5000000 on, as the host writes.
  const std::string text =
      "// 2D boundary\n  entity ekBoundary0 = Create2DBoundary(\n"
      "                [r: 0.000000, 0.000000,\n                    10.000000, 0.000000,\n"
      "                    10.000000, 4.000000,\n                    0.000000, 4.000000,\n"
      "                    0.000000, 0.000000],\n"
      "                [i: 0,\n                    1,\n                    2,\n                    3,\n"
      "                    4],\n                true);\n\n"
      "// 2D boundary\n  entity ekBoundary1 = Create2DBoundary(\n"
      "                [r: 25.000000, 0.000000,\n                    20.000000, 0.000000,\n"
      "                    15.000000, 0.000000,\n                    20.000000, 0.000000,\n"
      "                    25.000000, 0.000000],\n"
      "                [i: 0,\n                    83886081,\n                    2,\n"
      "                    83886083,\n                    4],\n                true);\n\n";
  Put(File("cnt.txt"), text);
  std::vector<Loop> loops;
  const double tol = 0.01;
  ASSERT_EQ(ReadBoundaryScript(File("cnt.txt"), 2, tol, loops), ReadResult::kOk);
  ASSERT_EQ(loops.size(), 2u);
  ASSERT_EQ(loops[0].size(), 4u);  // the closing point dropped
  EXPECT_EQ(loops[0][2].x, 10);
  EXPECT_EQ(loops[0][2].y, 4);
  const Loop& c = loops[1];
  // A chord of a circle of radius 5 may stray 0.01 from it, which allows about 0.1265 radians per
  // chord, so a full turn takes about 50 of them.
  ASSERT_GT(c.size(), 20u);
  double area = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const XY& a = c[i];
    const XY& b = c[(i + 1) % c.size()];
    EXPECT_NEAR(std::hypot(a.x - 20, a.y), 5, 1e-9);
    // Each chord's middle lies within the tolerance of the circle.
    EXPECT_GE(std::hypot((a.x + b.x) / 2 - 20, (a.y + b.y) / 2), 5 - tol - 1e-12);
    // The shoelace sum adds up to twice the signed area, positive when the loop runs
    // counter-clockwise.
    area += a.x * b.y - b.x * a.y;
  }
  EXPECT_GT(area, 0);  // counter-clockwise
  // Inscribed, and holding the circle of the radius less the tolerance.
  EXPECT_LE(area / 2, M_PI * 25);
  // 4.99 squared times pi is about 78.23, against 78.54 for the full circle, so a missing or
  // doubled half arc falls outside these bounds.
  EXPECT_GE(area / 2, M_PI * (5 - tol) * (5 - tol));
  EXPECT_GT(c[c.size() / 4].y, 0);  // the first half runs above the centre's line

  // Numbers from 83886080 (0x5000000) up mark arc centres: 83886081 is a centre at place 1. The
  // first case is a sound text that fails only because 3 boundaries are expected and it holds 2.
  const struct {
    const char* what;
    std::string text;
    int32_t expected;
  } damaged[] = {
      {"a count other than the host's", text, 3},
      {"point list longer than the numbers", "Create2DBoundary([r: 0, 0, 1, 0, 1, 1], [i: 0, 1], true);", 1},
      {"a number out of its place", "Create2DBoundary([r: 0, 0, 1, 0, 1, 1], [i: 0, 2, 1], true);", 1},
      {"a centre first", "Create2DBoundary([r: 0, 0, 1, 0], [i: 83886080, 1], true);", 1},
      {"a centre without its end", "Create2DBoundary([r: 0, 0, 1, 0], [i: 0, 83886081], true);", 1},
      {"an unclosed list", "Create2DBoundary([r: 0, 0, 1, 0, [i: 0, 1], true);", 1},
      {"a word in a list", "Create2DBoundary([r: 0, 0, 1, x], [i: 0, 1], true);", 1},
      {"a fractional number", "Create2DBoundary([r: 0, 0, 1, 0, 1, 1], [i: 0, 1.5, 2], true);", 1},
  };
  for (const auto& d : damaged) {
    Put(File("bad.txt"), d.text);
    // The one loop put in beforehand must survive, which shows that damaged text leaves the
    // caller's list untouched.
    std::vector<Loop> l{Loop{{1, 1}}};
    EXPECT_EQ(ReadBoundaryScript(File("bad.txt"), d.expected, tol, l), ReadResult::kDamaged) << d.what;
    EXPECT_EQ(l.size(), 1u) << d.what;
  }
  std::vector<Loop> none;
  EXPECT_EQ(ReadBoundaryScript(File("none.txt"), 1, tol, none), ReadResult::kMissing);
}

}  // namespace
