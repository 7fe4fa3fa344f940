// The attribute manager module found among the plug-ins by its file name: told of a part load,
// of workgroup changes and asked to edit an entity's attributes, it answers through the UATR
// functions the program exports, which work on the program's own tables; without the module
// every notice is skipped and the calls that answer give -1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "document/part_io.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_table.h"
#include "services/folders.h"
#include "solids/tests/table/table_fixture.h"

namespace {

namespace fs = std::filesystem;

class AttrManagerModule : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    static int runs = 0;
    root_ = fs::temp_directory_path() /
            ("kv_tagmgr_" + std::to_string(getpid()) + "_" + std::to_string(++runs));
    fs::remove_all(root_);
    fs::create_directories(root_ / "prog" / "Plugins");
    record_ = root_ / "record.txt";
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    SetProgramFolder(((root_ / "prog").string() + "/").c_str());
    ResetPlugInTable();
    GetFeatureColorState().Reset();
    trLine r{};
    r.end[0] = 2;
    line_ = MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  }
  void TearDown() override {
    GetFeatureColorState().Reset();
    UnloadAllPlugIns();
    ResetPlugInTable();
    SetProgramFolder(nullptr);
    unsetenv("KV_PLUGIN_RECORD");
    std::error_code ec;
    fs::remove_all(root_, ec);
    SolidTableTest::TearDown();
  }
  void InstallModule() {
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "CustomTagMgr.so", root_ / "prog" / "Plugins" / "CustomTagMgr.so");
    InitPlugInHost();
  }
  std::string Record() const {
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root_, record_;
  GeoRef line_{};
};

}  // namespace

TEST_F(AttrManagerModule, LoadWorkgroupAndEditNoticesReachTheModuleWhichFillsTheTables) {
  ASSERT_EQ(GetCurWG(), 1);
  ASSERT_EQ(PackGeoId(line_), 21) << "line 1 of workgroup 1";
  InstallModule();
  FeatureColorState& s = GetFeatureColorState();
  ASSERT_TRUE(s.AttribMgrAvailable());
  EXPECT_EQ(s.NotifyPartLoaded(), 0);
  s.NotifyWorkgroupChanged(2);
  UATR::Geos g;
  g.owner = 1;
  g.id = 21;
  g.kind = UATR::GEOS_GEOMETRY;
  EXPECT_EQ(s.EditGeoAttrs(&g), 3);
  UATR::Geos none;
  EXPECT_EQ(s.EditGeoAttrs(&none), 3);
  s.NotifyAttrsReloaded(false);
  EXPECT_EQ(Record(),
            "load: global table 0\n"
            "define 0\n"
            "write 0\n"
            "feature 0\n"
            "attach 0\n"
            "features 1: Tagged lines\n"
            "workgroup 2\n"
            "edit owner 1 id 21 kind 0x10000 attrs 2\n"
            "edit owner -1 id 0 kind 0xffffffff attrs 0\n"
            "reloaded 1\n");
  // The module's calls worked on the program's tables.
  ASSERT_EQ(s.globalTable.size(), 2u);
  EXPECT_EQ(s.globalTable[0].key, ":Attr-Real:1");
  EXPECT_EQ(s.CountFeatures(), 1);
  EXPECT_EQ(s.GetFeatureRecord(1).id, 1);
  std::vector<UATR::Geos> geos;
  UATR::GetFeatureGeoList(1, geos);
  ASSERT_EQ(geos.size(), 1u);
  EXPECT_EQ(geos[0].id, 21);
  const UATR::AttrTable on = UATR::GetGeosAttrs(g);
  ASSERT_EQ(on.size(), 2u);
  bool real = false;
  for (const UATR::Attr& a : on)
    if (a.key == ":Attr-Real:1") real = a.GetReal() == 0.25;
  EXPECT_TRUE(real);
}

TEST_F(AttrManagerModule, WithoutTheModuleNoticesAreSkippedAndLookedUpOnce) {
  FeatureColorState& s = GetFeatureColorState();
  EXPECT_FALSE(s.AttribMgrAvailable());
  EXPECT_EQ(s.attribMgrIndex, -2);
  EXPECT_EQ(s.NotifyPartLoaded(), -1);
  UATR::Geos g;
  EXPECT_EQ(s.EditGeoAttrs(&g), -1);
  EXPECT_EQ(s.NotifyAttribMgr(8, 0), 0);
  s.NotifyWorkgroupChanged(0);
  // A module that arrives later in the run is not looked for again.
  InstallModule();
  EXPECT_FALSE(s.AttribMgrAvailable());
  EXPECT_EQ(Record(), "");
  EXPECT_TRUE(s.globalTable.empty());
}

// A plug-in's request to map imported attributes reaches the module as the notice of reloaded
// attributes, once a call, and only while a part is open.
TEST_F(AttrManagerModule, APlugInsMappingRequestReachesTheModuleWhileAPartIsOpen) {
  InstallModule();
  ASSERT_TRUE(GetFeatureColorState().AttribMgrAvailable());
  const auto reloads = [this] {
    const std::string text = Record();
    size_t n = 0;
    for (size_t at = text.find("reloaded 1\n"); at != std::string::npos; at = text.find("reloaded 1\n", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(reloads(), 0u);
  EXPECT_EQ(qv_MapImportAttributes(), 0);
  EXPECT_EQ(reloads(), 1u);
  const auto open = rPart.open;
  rPart.open = 0;
  EXPECT_EQ(qv_MapImportAttributes(), -1);
  rPart.open = open;
  EXPECT_EQ(reloads(), 1u) << "no part, nothing asked";
}

