// The binary STL writers: facet bodies (matrix, scale, append), solids through the modeller's
// tessellation (mark values, facet bodies, the files it writes), and the stock mesh's fans with
// their skipped and swapped triangles. Volumes are judged by the divergence theorem.
#include "exchange/stl/binary_stl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/exchange/stl_read.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using stltest::ReadBinaryStl;
using stltest::StlFacet;

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// must tell the two apart also call Exists.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Opening for reading creates nothing, so the check leaves the folder as it found it.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class BinaryStlTest : public solidtest::SolidTableTest {
 protected:
  // The facet block switch and the selection list are shared beyond one test, so both are put back
  // before the base fixture is torn down. Otherwise the next test could start with facet bodies or
  // with faces still listed.
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
  std::string Out(const char* name) const { return dir_ + name; }
  // Pads or cuts the text to exactly 80 bytes. The writers get only a bare pointer from data(), so
  // the buffer itself has to supply the full header length.
  static std::string Header(const char* text) {
    std::string h(text);
    h.resize(80, '.');
    return h;
  }
};

TEST_F(BinaryStlTest, FacetBodyIsMovedScaledAndAppended) {
  // The block is given by two opposite corners, here a cube of side 1 at the origin.
  const CBiBody unit(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}));
  trMatrix shift;
  TranslationMatrix(shift, {1, 0, 0});
  const std::string h1 = Header("first"), h2 = Header("second");
  // The matrix applies before the scale: x runs 0..1, then 1..2 after the shift, then 2..4 after
  // doubling. The other order would give 1..3 and fail the range check on x below.
  ASSERT_EQ(FacetBodyToStlFile(Out("f.stl").c_str(), h1.data(), unit, shift, 2.0, false), 0);
  const std::string one = Slurp(Out("f.stl"));
  // 80 header bytes and a 4-byte count, then 50 bytes for each facet. Six square faces of two
  // triangles make 12 facets, 684 bytes in all.
  ASSERT_EQ(one.size(), 84u + 12u * 50u);
  EXPECT_EQ(one.substr(0, 80), h1);
  std::vector<StlFacet> f = ReadBinaryStl(one);
  ASSERT_EQ(f.size(), 12u);
  EXPECT_NEAR(stltest::SignedVolume(f), 8.0, 1e-9);  // (2 x 1)^3 after the scale
  for (const StlFacet& x : f)
    for (const TPt3d& v : x.v) EXPECT_TRUE(v.x > 1.99 && v.x < 4.01) << v.x;  // (0..1 + 1) x 2

  // Appended: the count grows, the first file's bytes and header stay.
  trMatrix none;
  GetIdentityMatrix(none);
  ASSERT_EQ(FacetBodyToStlFile(Out("f.stl").c_str(), h2.data(), unit, none, 1.0, true), 0);
  const std::string two = Slurp(Out("f.stl"));
  // Appending adds 12 x 50 = 600 bytes and no second header, so h2 must not turn up anywhere. The
  // count in the file has to be rewritten from 12 to 24, or the reader would stop at the first
  // body.
  ASSERT_EQ(two.size(), 84u + 24u * 50u);
  EXPECT_EQ(two.substr(0, 80), h1);
  EXPECT_EQ(two.substr(84, 600), one.substr(84, 600));
  f = ReadBinaryStl(two);
  ASSERT_EQ(f.size(), 24u);
  // The signed volumes add up: 8 from the scaled cube and 1 from the unscaled one.
  EXPECT_NEAR(stltest::SignedVolume(f), 9.0, 1e-9);

  // A folder that does not exist: 0, and nothing is made.
  EXPECT_EQ(FacetBodyToStlFile(Out("no/f.stl").c_str(), h1.data(), unit, none, 1.0, false), 0);
  // The result is 0 here as it is after a written file, so only the missing file tells the two
  // apart.
  EXPECT_FALSE(Exists(Out("no/f.stl")));
}

// Each case is turned down with its own code before any file is opened. Marks run up to 100, and
// -1 falls outside because it is compared as unsigned and so becomes a huge number.
TEST_F(BinaryStlTest, SolidsToStlFilesResultsBeforeTheModeller) {
  const std::string h = Header("h");
  struct Case {
    const char* what;
    int32_t mark;
    bool withSolid;
    bool facet;
    int32_t result;
  } cases[] = {
      {"mark 101", 101, true, false, -4},
      {"negative mark, unsigned", -1, true, false, -4},
      {"no solids", 0, false, false, -1},
      {"only facet bodies", 100, true, true, -2},
  };
  for (const Case& c : cases) {
    // Set before AddBlock, since the switch decides what kind of body the next block becomes.
    // Setting it in each round also undoes the previous case.
    bi::SetTestKitFacetBlocks(c.facet);
    std::vector<int32_t> solids;
    if (c.withSolid) solids.push_back(AddBlock("b"));
    // Clears leftovers, so that the Exists check below speaks for this call alone.
    std::remove(Out("1.stl").c_str());
    std::remove(Out("2.stl").c_str());
    EXPECT_EQ(SolidsToStlFiles(solids, c.mark, 1, Out("1.stl").c_str(), h.data(),
                               Out("2.stl").c_str(), h.data(), 1e-4, 0),
              c.result)
        << c.what;
    // No modeller call: neither file was made.
    EXPECT_FALSE(Exists(Out("1.stl")) || Exists(Out("2.stl"))) << c.what;
  }
}

TEST_F(BinaryStlTest, SolidsToStlFilesWritesMarkedAndAllFaces) {
  const int32_t a = AddBlock("a");  // 1 x 2 x 3 inch
  SolidRec r;
  // Lengths are in metres: x runs from 0.0254 to 0.0508, which is 1 to 2 inches.
  r.bodyId = uint64_t(BiPrimitiveBlock({0.0254, 0, 0}, {0.0508, 0.0254, 0.0254}));
  r.cs = 1;
  const int32_t b = AddSolidToList(r, "b");  // 1 inch cube
  const CBiBody ba(GetSolidBiId(a)), bb(GetSolidBiId(b));
  CSolidList& sel = GetSolidSelectList();
  // The fourth argument is the value that a mark is compared with. Value 3 is given to one face of
  // each solid and value 4 to another face of a, so mark 3 has to pick across solids and still
  // leave a listed face out.
  sel.AddWithValue(a, ba.face_n(0).entity(), kSolidListFace, 3, false);
  sel.AddWithValue(a, ba.face_n(1).entity(), kSolidListFace, 4, false);
  sel.AddWithValue(b, bb.face_n(2).entity(), kSolidListFace, 3, false);
  const std::string h1 = Header("marked"), h2 = Header("all");
  ASSERT_EQ(SolidsToStlFiles({a, b}, 3, 1, Out("1.stl").c_str(), h1.data(), Out("2.stl").c_str(),
                             h2.data(), 1e-4, 0),
            0);
  const std::string one = Slurp(Out("1.stl")), two = Slurp(Out("2.stl"));
  EXPECT_EQ(one.substr(0, 80), h1);
  EXPECT_EQ(two.substr(0, 80), h2);
  EXPECT_EQ(ReadBinaryStl(one).size(), 4u);  // two faces of value 3, two facets each
  const std::vector<StlFacet> all = ReadBinaryStl(two);
  // Two blocks of six faces, two facets each, whatever the faces' values are.
  ASSERT_EQ(all.size(), 24u);
  EXPECT_NEAR(stltest::SignedVolume(all), 6.0 + 1.0, 1e-4);  // in cubic inches
  // The selection of the bodies follows the mark: faces 0 of a and 2 of b, nothing else.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ba.face_n(i).selected() != 0, i == 0) << i;
    EXPECT_EQ(bb.face_n(i).selected() != 0, i == 2) << i;
  }
  // Mark 100: every listed face; only the second file asked for.
  ASSERT_EQ(SolidsToStlFiles({a, b}, 100, 1, Out("3.stl").c_str(), h1.data(), nullptr, nullptr, 1e-4, 0), 0);
  // Mark 100 ignores the values: three listed faces of two facets each. The null second path and
  // header leave that file out.
  EXPECT_EQ(ReadBinaryStl(Slurp(Out("3.stl"))).size(), 6u);
  // The selected solids through SelectedSolidsToStl (mark 0: none of these faces).
  ASSERT_EQ(SelectedSolidsToStl(1, Out("4.stl").c_str(), h1.data(), Out("5.stl").c_str(), h2.data(), 1e-4), 0);
  // With no matching face the marked file is still written, with a count of 0, while the other
  // file holds both solids in full.
  EXPECT_EQ(ReadBinaryStl(Slurp(Out("4.stl"))).size(), 0u);
  EXPECT_EQ(ReadBinaryStl(Slurp(Out("5.stl"))).size(), 24u);
}

// A mesh of the given points with one polygon through them in order (edges p[k] -> p[k+1]).
StockMesh Polygon(const std::vector<TPt3d>& pts, TPt3d normal, bool reverseEdges = false) {
  StockMesh m;
  // Points go in by position, so vertex index k is pts[k].
  for (const TPt3d& p : pts) StockMeshAppend(m.points, p);
  StockMeshPolygon poly;
  poly.normal[0] = normal.x, poly.normal[1] = normal.y, poly.normal[2] = normal.z;
  const int32_t n = int32_t(pts.size());
  // Co-edge k ends at vertex k: the edge from k-1 to k, or stored the other way and reversed.
  for (int32_t k = 0; k < n; ++k) {
    StockMeshEdge e;
    // With four points, co-edge 0 has the edge 3 -> 0. Reversed, the edge is stored as 0 -> 3 with
    // the co-edge flag 1, so walking it still ends at vertex 0 and both forms describe the same
    // outline.
    e.start = reverseEdges ? k : (k + n - 1) % n;
    e.end = reverseEdges ? (k + n - 1) % n : k;
    StockMeshAppend(m.edges, e);
    StockMeshAppend(poly.coedges, StockMeshCoedge{k, reverseEdges ? 1 : 0});
  }
  StockMeshAppend(m.polygons, poly);
  return m;
}

// A polygon is cut into triangles that share its first corner: v0 v1 v2 v3 gives (v0, v1, v2) and
// (v0, v2, v3).
TEST_F(BinaryStlTest, MeshPolygonsBecomeFans) {
  const TPt3d v0{0, 0, 0}, v1{1, 0, 0}, v2{1, 1, 0}, v3{0, 1, 0};
  struct Case {
    const char* what;
    std::vector<TPt3d> pts;
    TPt3d normal;
    bool reversed;
    // The facets expected in file order. A corner 1e-6 away from v1 adds no sliver of its own, and
    // two corners give no facet at all.
    std::vector<std::vector<TPt3d>> facets;
  } cases[] = {
      {"quadrilateral", {v0, v1, v2, v3}, {0, 0, 1}, false, {{v0, v1, v2}, {v0, v2, v3}}},
      {"co-edges walked backwards", {v0, v1, v2, v3}, {0, 0, 1}, true, {{v0, v1, v2}, {v0, v2, v3}}},
      {"coincident neighbours", {v0, v1, {1, 1e-6, 0}, v2, v3}, {0, 0, 1}, false, {{v0, v1, v2}, {v0, v2, v3}}},
      {"opposing normal", {v0, v1, v2}, {0, 0, -1}, false, {{v0, v2, v1}}},
      {"two corners", {v0, v1}, {0, 0, 1}, false, {}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, because the writer frees the mesh it is given.
    StockMesh m = Polygon(c.pts, c.normal, c.reversed);
    ASSERT_EQ(MeshToStlFile(m, 1, Out("m.stl").c_str(), nullptr), 0) << c.what;
    EXPECT_EQ(m.polygons.items, nullptr) << c.what;  // freed
    const std::string bytes = Slurp(Out("m.stl"));
    // A null header is written as 80 spaces.
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' ')) << c.what;
    const std::vector<StlFacet> f = ReadBinaryStl(bytes);
    ASSERT_EQ(f.size(), c.facets.size()) << c.what;
    for (size_t i = 0; i < f.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        // The tolerance covers single-precision rounding and lets either of the two coincident
        // corners stand for v1.
        EXPECT_NEAR((f[i].v[k] - c.facets[i][size_t(k)]).length(), 0, 1e-5) << c.what << " facet " << i;
      }
      EXPECT_NEAR(Dot(f[i].normal, c.normal), 1.0, 1e-6) << c.what;
      // The winding has to agree with the stored normal too. In the opposing case v0 v1 v2 turns
      // about +z while the polygon says -z, so the last two corners are swapped.
      EXPECT_NEAR(Dot(f[i].normal, stltest::WindingNormal(f[i])), 1.0, 1e-6) << c.what;
    }
  }
}

// Each failure has its own code: -2 for a null path, -3 for a file that cannot be made, -4 for a
// mesh without polygons. The mesh is used up on failure as well, so a caller must not touch it
// afterwards.
TEST_F(BinaryStlTest, MeshResultsAndTheClosedBox) {
  StockMesh empty;
  // One point gives the mesh something to free, so the null check after the call means something.
  StockMeshAppend(empty.points, TPt3d{});
  EXPECT_EQ(MeshToStlFile(empty, 1, nullptr, nullptr), -2);
  EXPECT_EQ(empty.points.items, nullptr);
  StockMesh m = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 0, 1});
  EXPECT_EQ(MeshToStlFile(m, 1, Out("no/m.stl").c_str(), nullptr), -3);
  EXPECT_EQ(m.points.items, nullptr);
  StockMesh none;
  StockMeshAppend(none.points, TPt3d{});
  EXPECT_EQ(MeshToStlFile(none, 1, Out("e.stl").c_str(), nullptr), -4);
  EXPECT_TRUE(Exists(Out("e.stl")));
  // The file is made before the polygons are looked at, so -4 leaves an empty file without even a
  // header.
  EXPECT_EQ(Slurp(Out("e.stl")).size(), 0u);

  // A unit cube's six quadrilaterals: twelve facets enclosing volume 1.
  StockMesh cube;
  // The bits of i are the coordinates x, y and z: point 5 is binary 101, so (1, 0, 1).
  for (int i = 0; i < 8; ++i) StockMeshAppend(cube.points, TPt3d{double(i & 1), double(i >> 1 & 1), double(i >> 2 & 1)});
  // Corners run counter-clockwise seen from outside, in step with the normals below: 4, 5, 7, 6
  // turns about +z.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const TPt3d normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int q = 0; q < 6; ++q) {
    StockMeshPolygon poly;
    poly.normal[0] = normals[q].x, poly.normal[1] = normals[q].y, poly.normal[2] = normals[q].z;
    for (int k = 0; k < 4; ++k) {
      // Edge k runs from the previous corner to corner k: for the second quadrilateral, k = 0
      // gives 6 -> 4. Neighbouring faces get edges of their own instead of sharing them.
      StockMeshAppend(cube.edges, StockMeshEdge{quads[q][(k + 3) % 4], quads[q][k], {0, 0}});
      // Refers to the edge just appended, so the two appends must stay in this order.
      StockMeshAppend(poly.coedges, StockMeshCoedge{cube.edges.count - 1, 0});
    }
    StockMeshAppend(cube.polygons, poly);
  }
  const std::string h = std::string(80, 'S');
  ASSERT_EQ(MeshToStlFile(cube, 1, Out("c.stl").c_str(), h.data()), 0);
  const std::string bytes = Slurp(Out("c.stl"));
  EXPECT_EQ(bytes.substr(0, 80), h);
  const std::vector<StlFacet> f = ReadBinaryStl(bytes);
  ASSERT_EQ(f.size(), 12u);
  EXPECT_NEAR(stltest::SignedVolume(f), 1.0, 1e-9);
}

}  // namespace
