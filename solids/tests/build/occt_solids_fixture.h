#pragma once
// A new part open through the part document's own flows with the OpenCASCADE module as the
// modeller (skipped when it is not built) and the solid table, history and undo in place; helpers
// that add solids and read their volumes and face ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/windows/body_bag.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {

class OcctSolidsTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ResetSolidHistoryState();
    ResetUndoManager();
    RegisterUndoStateFactories();
    BodyBagViewHooks bag;
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    ClearBagRows();
    ASSERT_TRUE(NewPart("cut.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SetBodyBagViewHooks(BodyBagViewHooks{});
    ClearBagRows();
    CommitUndoStates();
    ResetSolidHistoryState();
    parttest::PartFlowTest::TearDown();
    if (IsModellerLoaded()) BiDatabaseClose();
  }
  static int32_t Add(CBiId body, const char* name) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // A cylinder along z through (x, y) of radius r from z0 to z1, swept from a circle.
  static CBiId Cylinder(double x, double y, double r, double z0, double z1) {
    EXPECT_EQ(BiShapeListBegin(), 0);
    EXPECT_EQ(BiShapeBegin(), 0);
    EXPECT_EQ(BiShapeEdgeEllipse({x, y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * M_PI), 0);
    EXPECT_EQ(BiShapeEnd(), 0);
    EXPECT_EQ(BiShapeListEnd(), 0);
    return BiShapeExtrude(1, CBiVector(0, 0, z1 - z0), 0, 1);
  }
  static double Volume(int32_t solid) {
    double v = 0;
    EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
    return v;
  }
  static std::vector<uint64_t> FaceIds(int32_t solid) {
    std::vector<uint64_t> ids;
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i) ids.push_back(uint64_t(b.face_n(i).id()));
    return ids;
  }
  static std::string Name(int32_t solid) {
    char buf[256];
    return GetSolidName(solid, buf);
  }
  static bool Has(const std::vector<uint64_t>& v, uint64_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
  }
};

}  // namespace solidtest
