// The attribute manager module as the program reaches it once the user attributes are wired:
// a new workgroup sends it selector 3, the geometry context menu's attribute items selector 1
// with event 3 and the clicked entity (or none), and the attribute items are enabled only
// while the module is there.
#include "app/user_attributes_wiring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/opmods_wiring.h"
#include "document/op_kinds.h"
#include "document/op_services.h"
#include "document/partio/part_document.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_context_menu.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/menus.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_table.h"
#include "services/folders.h"
#include "solids/windows/solid_context_menus.h"
#include "ui/processdlg/attr_links.h"

namespace {

namespace fs = std::filesystem;

class UserAttributesWiring : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    UseResFile(partRef_);
    ASSERT_TRUE(LoadWorkgroupTable());
    savedCommands_ = GetGeoCommandHooks();
    savedActions_ = GetActionsPaletteHooks();
    savedSolidMenus_ = GetSolidMenuHooks();
    savedOps_ = GetOpServiceHooks();
    SetGeoCommandHooks(GeoCommandHooks{});
    record_ = fs::path(dir_) / "record.txt";
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    fs::create_directories(fs::path(dir_) / "prog" / "Plugins");
    SetProgramFolder((dir_ + "prog/").c_str());
    ResetPlugInTable();
    GetFeatureColorState().Reset();
    WireUserAttributes();
    menu_ = newmenu(9, "Entity");
    appendmenu(menu_, "Join;Two;CS;Air;Direction;Shaper;Seven;Position;Nine;Attributes;All");
  }
  void TearDown() override {
    DisposeMenu(menu_);
    // The flow steps go with the wiring: later tests' parts close without them.
    for (const char* step : {"NotifyPartLoaded", "NotifyAttrsReloaded", "ResetFeatureColorState"})
      RegisterPartFlowStep(step, nullptr);
    SetGeoCommandHooks(savedCommands_);
    SetActionsPaletteHooks(savedActions_);
    SetSolidMenuHooks(savedSolidMenus_);
    SetOpServiceHooks(savedOps_);
    SetAttrLinkHooks(AttrLinkHooks{});
    GetFeatureColorState().Reset();
    // The picks of the attribute walks stay in the one selection list: a later test's new part
    // starts with nothing selected.
    GetGeoSelectList().Clear(false);
    UnloadAllPlugIns();
    ResetPlugInTable();
    SetProgramFolder(nullptr);
    unsetenv("KV_PLUGIN_RECORD");
    GeoTest::TearDown();
  }
  void InstallModule() {
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "CustomTagMgr.so", fs::path(dir_) / "prog" / "Plugins" / "CustomTagMgr.so");
    InitPlugInHost();
  }
  std::string Record() const {
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  GeoRef NewLine() {
    trLine r{};
    r.end[0] = 1;
    return MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  }
  fs::path record_;
  GeoCommandHooks savedCommands_;
  ActionsPaletteHooks savedActions_;
  SolidMenuHooks savedSolidMenus_;
  OpServiceHooks savedOps_;
  MenuHandle menu_ = nullptr;
};

}  // namespace

TEST_F(UserAttributesWiring, WorkgroupsAndTheContextMenuReachTheModule) {
  InstallModule();
  const GeoRef line = NewLine();
  SetContextMenuEntity(line);
  BuildGeoContextMenu(menu_);
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 10));
  // The editor without geometry is offered while everything is selected.
  GetGeoSelectList().SetAllSelected(1);
  BuildGeoContextMenu(menu_);
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 11));
  GetGeoSelectList().SetAllSelected(0);
  EXPECT_TRUE(HandleGeoContextMenu(10, menu_));
  EXPECT_TRUE(HandleGeoContextMenu(11, menu_));
  int16_t index = 0;
  ASSERT_GT(NewWorkgroup(&index), 0);
  const std::string wg = std::to_string(GetCurWG());
  EXPECT_EQ(Record(), "edit owner " + wg + " id " + std::to_string(PackGeoId(line)) +
                          " kind 0x10000 attrs 0\n"
                          "edit owner -1 id 0 kind 0xffffffff attrs 0\n"
                          // The store names the new workgroup (2), then reports it made (0).
                          "workgroup 2\n"
                          "workgroup 0\n");
}

TEST_F(UserAttributesWiring, WithoutTheModuleTheAttributeItemsAreDisabled) {
  SetContextMenuEntity(NewLine());
  GetGeoSelectList().SetAllSelected(1);
  BuildGeoContextMenu(menu_);
  GetGeoSelectList().SetAllSelected(0);
  EXPECT_FALSE(IsMenuItemEnabled(menu_, 10));
  EXPECT_FALSE(IsMenuItemEnabled(menu_, 11));
  int16_t index = 0;
  ASSERT_GT(NewWorkgroup(&index), 0);
  EXPECT_EQ(Record(), "");
}

// The operation predicates and the heights group's attribute links see the features that count as
// selected: none before the feature's line is selected, then that feature with its own value of
// the real attribute "Depth" (0.75, where the definition holds 0.5).
TEST_F(UserAttributesWiring, TheSelectedFeaturesReachTheOperationsAndTheHeightLinks) {
  ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
  UATR::Attr depth;
  depth.key = ":Attr-Real:1";
  depth.name = u"Depth";
  depth.type = UATR::eAttReal;
  depth.SetReal(0.5);
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  FeatureColorState& s = GetFeatureColorState();
  int32_t feature = 0;
  ASSERT_EQ(s.CreateFeature("pocket", 0, nullptr, &feature), 0);
  const GeoRef line = NewLine();
  ASSERT_EQ(s.AddGeometryToFeature(feature, 3, GetCurWG(), PackGeoId(line)), 0);
  UATR::Attr own = depth;
  own.SetReal(0.75);
  EXPECT_EQ(UATR::AddAttrsToFeature(feature, {own}, false, false, true), -1) << "changed";

  std::vector<int32_t> listed;
  GetOpKindHooks().featureAttrList(&listed);
  EXPECT_TRUE(listed.empty());
  EXPECT_FALSE(AnyFeatureListed());
  EXPECT_DOUBLE_EQ(FindAttrValue("Depth", true), 0.5) << "without a listed feature: the definition's value";

  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(feature)}, true, false, false, false), 0);
  ASSERT_TRUE(GetGeoSelectList().Contains(line));
  GetOpKindHooks().featureAttrList(&listed);
  EXPECT_EQ(listed, std::vector<int32_t>{feature});
  EXPECT_TRUE(AnyFeatureListed());
  EXPECT_DOUBLE_EQ(ListedFeatureAttrValue("Depth", true), 0.75);
  EXPECT_DOUBLE_EQ(FindAttrValue("Depth", true), 0.75);
  EXPECT_EQ(ListAttrNames(true), std::vector<std::u16string>{u"Depth"});
  EXPECT_TRUE(ListAttrNames(false).empty()) << "no integer definition";
}

// The menu and palette commands hand the module their own event codes, each with value 0: the
// features menu's items 4 and 5 send 1 and 2, the edit menu's command 145 sends 8 and the CAM
// palette going off sends 5 (beside its other plug-in messages, which are not the module's).
// Without the module the same commands tell nothing.
TEST_F(UserAttributesWiring, TheMenuAndPaletteCommandsSendTheirEventsToTheModule) {
  const auto send = [] {
    RunPendingMenuCommand("MenuItem", (320 << 16) | 4);
    RunPendingMenuCommand("MenuItem", (320 << 16) | 5);
    RunPendingMenuCommand("GetFeatureColorState", 145);
    ASSERT_NE(GetActionsPaletteHooks().tellPlugin, nullptr);
    GetActionsPaletteHooks().tellPlugin(5);
    GetActionsPaletteHooks().tellPlugin(4097);
  };
  send();
  EXPECT_EQ(Record(), "");
  // A second start-up in the process wires the palette's plug-in messages again after the
  // operation modifiers' own chained hook: the message still reaches each once.
  WireOpModifiers();
  WireUserAttributes();
  // The module's look-up is once a run: the test starts the run again with the module there.
  GetFeatureColorState().Reset();
  InstallModule();
  send();
  EXPECT_EQ(Record(),
            "event 1 value 0\n"
            "event 2 value 0\n"
            "event 8 value 0\n"
            "event 5 value 0\n");
}

// An operation record's attribute set is copied with the record: the copy holds the same values,
// and a change to one leaves the other as it was; no set (-1) stays none.
TEST_F(UserAttributesWiring, AnOperationsCopiedRecordTakesItsOwnAttributeSet) {
  ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(InstallAttDef("Op Depth", kAttrReal));
  const int32_t def = FindAttrDefKey("Op Depth");
  ASSERT_GE(def, 0);
  const int32_t set = NewAttList();
  ASSERT_GE(set, 0);
  ASSERT_TRUE(SetAttrReal(AddAttribute(GetAttrSet(set), def), 0.5));
  const auto dup = GetOpServiceHooks().dupAttrSet;
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup(-1), -1);
  const int32_t copy = dup(set);
  ASSERT_GE(copy, 0);
  ASSERT_NE(copy, set);
  const auto value = [def](int32_t n) {
    double v = -1;
    const Attribute* a = FindAttrDef(GetAttrSet(n), def);
    return a && GetAttrReal(a, &v) ? v : -1.0;
  };
  EXPECT_EQ(value(copy), 0.5);
  ASSERT_TRUE(SetAttrReal(FindAttrDef(GetAttrSet(copy), def), 2.0));
  EXPECT_EQ(value(set), 0.5);
  EXPECT_EQ(value(copy), 2.0);
}
