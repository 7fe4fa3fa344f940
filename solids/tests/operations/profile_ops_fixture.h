#pragma once
// A part with geometry of its own CS, the OpenCASCADE module as the modeller (skipped when it is
// not built), the solid table, history and undo in place, and the language file's texts, for
// the commands that make solids from selected profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/tests/shape_test_support.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/build/profile_shapes.h"
#include "solids/build/solid_history.h"
#include "solids/operations/loft_ops.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace profiletest {

struct Mass {
  double area = 0, volume = 0;
};
inline Mass MassOf(int32_t solid) {
  Mass m;
  EXPECT_EQ(CBiBody(GetSolidBiId(solid)).mass_props(1e-7, &m.area, &m.volume, nullptr, nullptr), 0);
  return m;
}

// The solid table without the groups' changed-since-saved flags, which an undo rightly sets.
inline std::vector<uint8_t> Table() {
  std::vector<uint8_t> t = CaptureSolidTable();
  if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
  return t;
}

class ProfileOpsTest : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
#ifdef KV_LANGUAGE_FILE
    const int16_t keep = CurResFile();
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    UseResFile(keep);
    refnums.lumStrRefNum = lang_;
#endif
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(0);
    BiHookErrorSet(nullptr);
    BiErrorSet(0);
    ResetModellerScale();
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    OSKClearMessageBoxLog();
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      CommitUndoStates();
      ResetUndoManager();
      GetGeoSelectList().Clear(false);
      ResetSolidHistoryState();
      DisposeSolidTable();
      BiDatabaseClose();
      for (CPath& p : paths_) p.close();
    }
    shapetest::ShapeGeoTest::TearDown();
  }

  // A closed polygon of lines through new points at the corners; the lines are returned and
  // the points kept in pts.
  std::vector<GeoRef> Polygon(const std::vector<TPt3d>& corners, std::vector<GeoRef>* pts = nullptr) {
    std::vector<GeoRef> p, lines;
    for (const TPt3d& c : corners) p.push_back(Point(c));
    for (size_t i = 0; i < p.size(); ++i) lines.push_back(Line(p[i], p[(i + 1) % p.size()]));
    if (pts) *pts = p;
    return lines;
  }
  // The unit square at height z, its sides split into pieces where extra points are given
  // (points along the sides, in order round the square).
  std::vector<GeoRef> Square(double z, std::vector<GeoRef>* pts = nullptr, bool splitTwoSides = false) {
    if (!splitTwoSides) return Polygon({{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}}, pts);
    return Polygon({{0, 0, z}, {0.5, 0, z}, {1, 0, z}, {1, 1, z}, {0.5, 1, z}, {0, 1, z}}, pts);
  }
  void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  int16_t Collect() {
    for (CPath& p : paths_) p.close();
    paths_.clear();
    cs_list_.clear();
    return CollectProfilePaths(true, true, nullptr, true, nullptr, cs_list_, paths_);
  }
  ProfileSplitLists Lists(size_t i) {
    ProfileSplitLists l;
    FindProfileSplitPoints(paths_[i], cs_list_[i], &l.joints, &l.points, &l.corners);
    return l;
  }
  static std::string Text(int16_t list, int16_t index) {
    char t[256];
    getlocalresstr(t, list, index);
    return t;
  }
  void ExpectAlert(int16_t list, int16_t index) {
    const std::string want = Text(list, index);
    EXPECT_FALSE(want.empty()) << list << "/" << index;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, want);
    OSKClearMessageBoxLog();
  }
  // The solids of the table in number order.
  static std::vector<int32_t> Solids() {
    std::vector<int32_t> s;
    for (int32_t i = 1; i <= SolidCount(); ++i)
      if (GetSolidBiId(i) != 0) s.push_back(i);
    return s;
  }

  bool started_ = false;
  int16_t lang_ = -1;
  std::vector<CPath> paths_;
  std::vector<int16_t> cs_list_;
};

}  // namespace profiletest
