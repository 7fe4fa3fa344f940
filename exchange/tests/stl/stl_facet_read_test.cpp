// A binary STL that the stock mesh writer makes reads back through the facet file reader with
// every facet: its corners on the mesh's points, its normals the polygons' and its volume the
// box's, judged by the divergence theorem over the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "exchange/stl/binary_stl.h"
#include "services/facets/facet_reader.h"

namespace {

TEST(StlFacetRead, TheStockMeshWritersFileReadsBack) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-stlread-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/box.stl";

  // A 0.3 x 0.7 x 1.1 box at (0.1, 0.2, 0.3): six quadrilaterals, twelve facets.
  const double lo[3] = {0.1, 0.2, 0.3}, size[3] = {0.3, 0.7, 1.1};
  StockMesh box;
  for (int i = 0; i < 8; ++i)
    StockMeshAppend(box.points, TPt3d{lo[0] + size[0] * (i & 1), lo[1] + size[1] * (i >> 1 & 1),
                                      lo[2] + size[2] * (i >> 2 & 1)});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int q = 0; q < 6; ++q) {
    StockMeshPolygon poly;
    for (int k = 0; k < 3; ++k) poly.normal[k] = normals[q][k];
    for (int k = 0; k < 4; ++k) {
      StockMeshAppend(box.edges, StockMeshEdge{quads[q][(k + 3) % 4], quads[q][k], {0, 0}});
      StockMeshAppend(poly.coedges, StockMeshCoedge{box.edges.count - 1, 0});
    }
    StockMeshAppend(box.polygons, poly);
  }
  // A header that starts with "solid" must not make it an ASCII file.
  std::string header = "solid box";
  header.resize(80, ' ');
  ASSERT_EQ(MeshToStlFile(box, 1, path.c_str(), header.data()), 0);

  FacetRep r{};
  ASSERT_EQ(FacetFileToRep(path.c_str(), &r, kFacetFormAuto), 0);
  ASSERT_EQ(r.numFacets, 12);
  ASSERT_EQ(r.numVertices, 36);
  double volume = 0;
  for (int f = 0; f < 12; ++f) {
    const float* v = r.vertices + 9 * f;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(r.indices[3 * f + c], 3 * f + c);
      for (int k = 0; k < 3; ++k) {
        const float x = v[3 * c + k];
        EXPECT_TRUE(x == float(lo[k]) || x == float(lo[k] + size[k])) << "facet " << f << " corner " << c;
      }
    }
    // Every corner carries the facet's normal, an axis of the box pointing out of it.
    const float* n = r.normals + 9 * f;
    for (int c = 1; c < 3; ++c)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(n[3 * c + k], n[k]);
    const double ux = v[3] - v[0], uy = v[4] - v[1], uz = v[5] - v[2];
    const double wx = v[6] - v[0], wy = v[7] - v[1], wz = v[8] - v[2];
    const double cx = uy * wz - uz * wy, cy = uz * wx - ux * wz, cz = ux * wy - uy * wx;
    EXPECT_GT(cx * n[0] + cy * n[1] + cz * n[2], 0) << "facet " << f;
    volume += (v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) +
               v[2] * (v[3] * v[7] - v[4] * v[6])) /
              6.0;
  }
  EXPECT_NEAR(volume, size[0] * size[1] * size[2], 1e-6);
  EXPECT_EQ(FreeFacetRep(&r), 0);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
