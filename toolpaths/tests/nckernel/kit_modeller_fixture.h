#pragma once
// A fresh modeller database on the test kit for each tessellation test, quiet about its errors,
// with no selection codes left over from an earlier test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/nc_tess.h"

namespace edgetest {

class KitModellerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ClearSelCodeCache();
  }
  void TearDown() override { BiDatabaseClose(); }
  // The mesh body made from s and its tessellation record created in t for the cutter.
  static void CreateTess(const bi::MeshBodySpec& s, const NC_Tool* tool, double floorZ, double tol, NC_Tess& t) {
    std::string why;
    const CBiId b = bi::MakeMeshBody(s, &why);
    ASSERT_NE(uint64_t(b), 0u) << why;
    const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(b, 0);
    ASSERT_EQ(NC_Tess_Create(&t, floorZ, faces.data(), int32_t(faces.size()), tool, tol), 0);
  }
};

}  // namespace edgetest
