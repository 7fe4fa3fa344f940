// The user-attribute entries of the solid and edge context menus as the program wires them:
// each choice reaches the attribute manager module with the solid, the clicked face's or edge's
// persistent id and the request's kind, and nothing reaches it while the module is missing.
#include "app/solids_wiring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/tests/geo_fixture.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_table.h"
#include "services/folders.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_context_menus.h"

namespace {

namespace fs = std::filesystem;

// Stands for item 4 of the display bar. The hook reads it at each call, so a test can flip it
// between choices without setting the hooks again; being global, it is put back to false in
// TearDown.
bool gFaceMode = false;

class SolidMenuAttributes : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be looked for here before dir_ is used.
    if (HasFatalFailure()) return;
    record_ = fs::path(dir_) / "record.txt";
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    fs::create_directories(fs::path(dir_) / "prog" / "Plugins");
    SetProgramFolder((dir_ + "prog/").c_str());
    ResetPlugInTable();
    GetFeatureColorState().Reset();
    savedMenus_ = GetSolidMenuHooks();
    SolidMenuHooks m;
    m.displayBarItem4On = [] { return gFaceMode; };
    // This puts in a whole set of hooks with just the display bar's answer filled, so the wiring
    // has to follow it; in the other order the wired entries would be replaced.
    SetSolidMenuHooks(m);
    WireSolidMenuAttributes();
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    body_ = BiPrimitiveBlock({-1, -1, -1}, {1, 1, 1});
    ASSERT_TRUE(LoadSolidTable());
    SolidRec rec;
    rec.bodyId = uint64_t(body_);
    // The block becomes solid 1, the number the tests pass to the menus and expect back as the
    // owner.
    ASSERT_EQ(AddSolidToList(rec, "block"), 1);
    const CBiBody body(body_);
    face_ = body.face_n(0);
    edge_ = body.edge_n(0);
    ASSERT_TRUE(face_.valid());
    ASSERT_TRUE(edge_.valid());
  }
  void TearDown() override {
    // The table refers to the body by id, so it goes before the database that holds the body.
    DisposeSolidTable();
    BiDatabaseClose();
    SetSolidMenuHooks(savedMenus_);
    GetFeatureColorState().Reset();
    UnloadAllPlugIns();
    ResetPlugInTable();
    SetProgramFolder(nullptr);
    unsetenv("KV_PLUGIN_RECORD");
    gFaceMode = false;
    GeoTest::TearDown();
  }
  // The copy has to be in place before the host is started. Call it once per test: copy_file
  // throws when the target already exists.
  void InstallModule() {
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "CustomTagMgr.so", fs::path(dir_) / "prog" / "Plugins" / "CustomTagMgr.so");
    InitPlugInHost();
  }
  // A record file that was never made reads as the empty string, the same as nothing sent.
  std::string Record() const {
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The line expected for one request. An invalid entity gives id 0, so Edit(1, CBiEntity{},
  // "0x20004") is "edit owner 1 id 0 kind 0x20004 attrs 0".
  static std::string Edit(int32_t owner, const CBiEntity& e, const char* kind) {
    const int64_t id = e.valid() ? int64_t(uint64_t(e.id())) : 0;
    return "edit owner " + std::to_string(owner) + " id " + std::to_string(id) + " kind " + kind + " attrs 0\n";
  }
  CBiId body_{};
  CBiEntity face_, edge_;
  fs::path record_;
  SolidMenuHooks savedMenus_;
};

}  // namespace

TEST_F(SolidMenuAttributes, EachEntryReachesTheModuleWithItsEntityAndKind) {
  InstallModule();
  ASSERT_TRUE(GetSolidMenuHooks().attribMgrAvailable());
  ASSERT_NE(uint32_t(face_.id()), face_.entity()) << "the persistent id must differ from the tag to tell them apart";
  // Entry 6 asks about the clicked face (0x20001) only with face mode on and a face given,
  // otherwise about the whole solid (0x20004) with id 0. Entry 7 sends owner -1 and id 0 even
  // though a face was clicked.
  struct Case {
    bool faceMode;
    uint64_t face;
    int16_t entry;
    std::string sent;
  } cases[] = {
      {true, face_.entity(), 6, Edit(1, face_, "0x20001")},
      {false, face_.entity(), 6, Edit(1, CBiEntity{}, "0x20004")},  // the display bar shows no faces
      {true, 0, 6, Edit(1, CBiEntity{}, "0x20004")},                // no face was clicked
      {true, face_.entity(), 7, Edit(-1, CBiEntity{}, "0xffffffff")},
  };
  std::string expected;
  for (const Case& c : cases) {
    gFaceMode = c.faceMode;
    DoSolidMenuChoice(kSolidMenuId, c.entry, 1, c.face);
    // The record grows by one line per request, so comparing the whole text also catches a request
    // sent twice or out of order.
    expected += c.sent;
    EXPECT_EQ(Record(), expected) << "entry " << c.entry << ", face mode " << c.faceMode;
  }
  DoEdgeMenuChoice(6, 1, edge_.entity());
  expected += Edit(1, edge_, "0x20002");
  EXPECT_EQ(Record(), expected);
  DoEdgeMenuChoice(6, 1, 0);  // no edge clicked: nothing asked
  EXPECT_EQ(Record(), expected);
}

TEST_F(SolidMenuAttributes, AnEntityGoneSinceTheClickAndAMissingModuleSendNothing) {
  // Entry 7 needs no entity, so only the missing module can stop it.
  DoSolidMenuChoice(kSolidMenuId, 7, 1, 0);
  EXPECT_FALSE(GetSolidMenuHooks().attribMgrAvailable());
  InstallModule();
  // Face mode is off here, yet the request is not turned into one about the solid as it is for
  // face 0: a tag that names nothing ends the choice.
  DoSolidMenuChoice(kSolidMenuId, 6, 1, uint64_t(0x7FFFFFF0));  // no such tag
  EXPECT_EQ(Record(), "");
}
