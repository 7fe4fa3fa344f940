#pragma once
// Part document set-up for the operation path tests: a language file with the default
// workgroup name, a part file as the document, the workgroup store and the path tables.
// Kept apart from the element record's header, whose source reference type is its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"

namespace wgtest {

struct PointSpec {
  double x, y, z;
  int32_t kind = 0;      // 0 an ordinary point
  bool deleted = false;
};

// dir must exist. False when a file could not be made or a table not loaded.
bool OpenDocument(const std::string& dir);
void CloseDocument();
// A new workgroup holding the points in order; the current workgroup is left as it was.
int16_t NewWorkgroupWithPoints(const std::vector<PointSpec>& points);
int16_t CurrentWorkgroup();

// A part document in a private folder with the stored-curve hooks installed, for the tests that
// make entities and read them back as curves and shapes; wg_ is the current workgroup.
class CurveDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-curvedoc-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    ASSERT_TRUE(OpenDocument(dir_));
    InstallCurveStoreHooks();
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
  }
  void TearDown() override {
    CloseDocument();
    SetCurveSplineHooks({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // An unjoined point in the current workgroup.
  GeoRef Point(double x, double y, double z = 0) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.z = z;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(wg_, p, false, false), kGeoPoint);
  }
  // An unjoined line in the current workgroup.
  GeoRef Line(double x0, double y0, double x1, double y1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.end[0] = x1;
    l.end[1] = y1;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
  }

  std::string dir_;
  int16_t wg_ = -1;
};

}  // namespace wgtest
