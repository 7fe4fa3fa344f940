#pragma once
// A part with a machine, workgroups and stored paths, for the stock outline tests: a mill work
// piece (or a lathe) with a stock box, and stock workgroups of full circles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_persist.h"
#include "document/operations.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/regions/path_region_pending.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolpaths/pocket/region_offset.h"

namespace stocktest {

inline Handle StrListOf(const std::vector<std::string>& items) {
  std::string data;
  data += char(items.size() & 0xFF);
  data += char((items.size() >> 8) & 0xFF);
  for (const std::string& s : items) {
    data += char(uint8_t(s.size()));
    data += s;
  }
  Handle h = NewHandle(Size(data.size()));
  std::memcpy(*h, data.data(), data.size());
  return h;
}

class StockPartTest : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    Use(lathe_ ? wp_test::SpindleLathe() : Mill());
    OpenPart();
    const std::string lang = dir_ + "/strings.LOC";
    createresfile(lang.c_str());
    refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    addresource(StrListOf({"Workgroup", "", "", "", "Stock"}), FourCC("STR#"), 15, "");
    ResetPathTables();
    ASSERT_TRUE(LoadWorkgroupTable());
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
    // Stored stock regions are offset by the pocket engine's region offsets.
    InstallRegionEngineHooks();
    // The work pieces outlive the test: their stock boxes are put back as they were afterwards.
    CopyWPStockBoxes(savedBoxes_);
    // 100 x 40 x 5 from (-20, 10, -5) up to z 0.
    ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{80, 50, 0}, {-20, 10, -5}}));
  }
  void TearDown() override {
    SwapWPStockBoxes(savedBoxes_);
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    DisposeOpList();
    ResetPathTables();
    ReleaseWGTable();
    refnums.lumStrRefNum = -1;
    MachineTablesTest::TearDown();
  }
  static CMachDef Mill() {
    CMachDef d;
    SetMachText(d.machine_name, "mill");
    d.add_component(wp_test::WP(1, ""));
    d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    return d;
  }
  // A new workgroup, made current; role 1 makes it a stock workgroup.
  int16_t NewWG(int32_t role, uint8_t revolve = 0, int32_t plane = 2) {
    int16_t index = 0;
    const int16_t wg = NewWorkgroup(&index);
    EXPECT_GT(wg, 0);
    SetCurWG(wg);
    WGRec* r = GetWGRec(wg);
    r->role = role;
    r->info3 = revolve;
    r->info1 = plane;
    return wg;
  }
  // A full circle in the current workgroup, counter-clockwise, at height z.
  static GeoRef FullCircle(double cx, double cy, double r, double z = 0) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.centre[2] = z;
    c.radius = r;
    c.start[0] = c.end[0] = cx + r;
    c.start[1] = c.end[1] = cy;
    c.start[2] = c.end[2] = z;
    c.dir = 1;
    c.cs = 0;
    c.attrSet = -1;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    c.join1 = c.join2 = kNoGeoRef;
    return MakeGeoRef(CreateCircle(GetCurWG(), c, false), kGeoCircle);
  }
  bool lathe_ = false;

 private:
  std::vector<CBox3d> savedBoxes_;
};

}  // namespace stocktest
