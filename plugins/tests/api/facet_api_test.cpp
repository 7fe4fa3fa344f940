// The plug-in API's facet file entries over a file the test writes.
#include "plugins/api/solid/facet_api.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(FacetApi, EntriesReadChosenFormsAndFree) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-facetapi-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/t.stl";
  std::ofstream(path) << "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid t\n";
  FacetRep r{};
  ASSERT_EQ(qv_FiletoFacetRep(path.c_str(), &r), 0);
  EXPECT_EQ(r.numFacets, 1);
  ASSERT_EQ(r.numVertices, 3);
  EXPECT_EQ(r.vertices[3], 1.0f);
  EXPECT_EQ(r.normals[8], 1.0f);
  EXPECT_EQ(qv_FreeFacetRep(&r), 0);
  FacetRep s{};
  EXPECT_EQ(qv_FiletoFacetRep2(path.c_str(), &s, kFacetFormStl), 0);
  EXPECT_EQ(qv_FreeFacetRep(&s), 0);
  // An STL file is no facet-body file, and the record stays as it was.
  FacetRep t{};
  EXPECT_EQ(qv_FiletoFacetRep2(path.c_str(), &t, kFacetFormBody), -1);
  EXPECT_EQ(t.vertices, nullptr);
  EXPECT_EQ(qv_FiletoFacetRep(path.c_str(), nullptr), -2);
  EXPECT_EQ(qv_FreeFacetRep(nullptr), -1);
  std::filesystem::remove_all(tmpl);
}

}  // namespace
