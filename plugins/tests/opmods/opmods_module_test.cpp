// The modifier module found in the plug-in folder: greeted once with the host's callback, opened
// from the operation tile menu's item, and reading and writing an operation's list through the
// callback; without it the item is missing and every module message gives -1.
#include "document/custom_data.h"
#include "document/op_kinds.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "plugins/opmods/opmods_install.h"
#include "plugins/opmods/tpt_manager.h"
#include "services/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test starts with an empty plug-in folder, an emptied plug-in table, menu list and manager,
// and one operation, number 1. The module is absent until InstallModule copies it in, and it is
// looked for only when the test calls InitPlugInHost.
class OpModModule : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    // A folder of its own for every run of a test: a module the process still holds under an
    // earlier run's path would answer for this one.
    static int runs = 0;
    root_ = fs::temp_directory_path() / ("kv_opmods_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                         std::to_string(++runs));
    fs::remove_all(root_);
    fs::create_directories(root_ / "prog" / "Plugins");
    fs::create_directories(root_ / "config");
    // The value is copied because setenv below may invalidate the pointer, and the flag keeps an
    // unset variable apart from an empty one, so that TearDown can unset it again.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config ? config : "";
    hadConfig_ = config != nullptr;
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    record_ = root_ / "record.txt";
    setenv("KV_PLUGIN_RECORD", record_.c_str(), 1);
    SetProgramFolder(((root_ / "prog").string() + "/").c_str());
    ResetPlugInTable();
    ResetPlugInMenus();
    ResetTptManager();
    // Taken before InstallOpModifierHooks, so that TearDown puts back the hooks which stood before
    // the test.
    savedKinds_ = GetOpKindHooks();
    InstallOpModifierHooks();
    MakeProcess(1);
    CreateOpsForProcessGroup();
    ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));
  }
  void TearDown() override {
    // Modules are unloaded first, while the table still lists them and their files still exist.
    UnloadAllPlugIns();
    ResetPlugInTable();
    ResetPlugInMenus();
    ResetTptManager();
    SetOpKindHooks(savedKinds_);
    SetCurrentProcessListener(nullptr);
    SetProgramFolder(nullptr);
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    unsetenv("KV_PLUGIN_RECORD");
    // With an error code remove_all does not throw, so a folder that can't be deleted still lets
    // the base class tear down.
    std::error_code ec;
    fs::remove_all(root_, ec);
    CreationTest::TearDown();
  }
  void InstallModule() {
    // Must run before InitPlugInHost. The directory macro is joined to the file name as it is, so
    // it has to end with a separator.
    fs::copy_file(std::string(KV_TEST_PLUGIN_DIR) + "TpxManager.so", root_ / "prog" / "Plugins" / "TpxManager.so");
  }
  std::string Record() const {
    // A module that never wrote leaves no file; the stream then yields nothing and the result is
    // an empty string.
    std::ifstream in(record_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_, record_;
  std::string savedConfig_;
  bool hadConfig_ = false;
  OpKindHooks savedKinds_;
};

TEST_F(OpModModule, TheTileMenuOpensTheModuleWhichWritesTheListThroughTheCallback) {
  InstallModule();
  InitPlugInHost();
  ASSERT_GE(LookupPlugInEntry("TpxManager.so", nullptr, nullptr), 0);
  // One record is there beforehand, so the module reads a count of 1 and its own record lands in
  // second place.
  ASSERT_EQ(qv_TPTAddOpMod(1, "SMOOTH", 1, "\x01", 1), 0);

  MenuHandle menu = newmenu(3001, "Op");
  appendmenu(menu, "Open");
  const int16_t item = AddOpModifiersMenuItem(menu);
  ASSERT_EQ(item, 3) << "after a separator";
  char text[256] = {};
  getmenuitemtext(menu, item, text);
  EXPECT_STREQ(text, "Operation Modifiers...");
  // Operation 1 reaches the module as message 4097 with (1, 1), the one form for which it rewrites
  // the list.
  EXPECT_TRUE(HandleOpModifiersCommand(item, 0, 1));
  // A second look-up does not greet the module again.
  EXPECT_EQ(qv_TPTMgrSendMsg(4097, 0, 0), 7);
  // The single hello line shows that 4096 was sent once. The final open has 0 as its first
  // argument, so the module answers 7 without reading or setting the list.
  EXPECT_EQ(Record(),
            "tpx hello 1 callback 1\n"
            "tpx open 1 1\n"
            "tpx list 0 count 1\n"
            "tpx set 0\n"
            "tpx open 0 0\n");
  const std::vector<OpModRecord> r = GetTptManager().ReadOpMods(1);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].name, "SMOOTH");
  EXPECT_EQ(r[1].name, "FROM_MODULE");
  // The module wrote -1 here; as the second of two records it reads back as 2.
  EXPECT_EQ(r[1].identifier, 2) << "assigned from its place";
  EXPECT_EQ(r[1].config, (std::vector<uint8_t>{0x4d, 0x4f}));
  DisposeMenu(menu);
}

TEST_F(OpModModule, AnEditTellsTheModuleWhenItBeginsAndEnds) {
  InstallModule();
  InitPlugInHost();
  ASSERT_EQ(qv_TPTAddOpMod(1, "SMOOTH", 1, "\x01", 1), 0);
  // The list must outlive both edits, as each is begun with a pointer to its first entry; it is
  // released at the end of the test.
  OpModAttrList list{};
  ASSERT_EQ(qv_TPTGetAttrList(1, &list), 0);
  ASSERT_EQ(TptHostCallback(kTptHostBeginEdit, 1, &list.entries[0]), 0);
  EXPECT_EQ(qv_TPTEndEdit(1, 1, "\x05", nullptr), 0);
  // The module logs "edit changed" for message 4110. The open between the two has -3 as its first
  // argument, so the module leaves the list alone.
  EXPECT_EQ(Record(), "tpx hello 1 callback 1\ntpx edit changed\ntpx open -3 0\ntpx edit changed\n");
  // A change of the current process ends an edit too.
  ASSERT_EQ(TptHostCallback(kTptHostBeginEdit, 1, &list.entries[0]), 0);
  // Checked before the process changes, so that the false below can only come from that change.
  EXPECT_TRUE(GetTptManager().Editing());
  SetCurrentProcess(int16_t(GetCurrentProcess() + 1));
  EXPECT_FALSE(GetTptManager().Editing());
  EXPECT_EQ(TptHostCallback(4111, 1, nullptr), 0) << "other messages answer 0";
  qv_TPTDeleteAttrList(&list);
}

TEST_F(OpModModule, WithoutTheModuleThereIsNoItemAndNoAnswer) {
  InitPlugInHost();
  MenuHandle menu = newmenu(3002, "Op");
  appendmenu(menu, "Open");
  EXPECT_EQ(AddOpModifiersMenuItem(menu), 0);
  // Still just "Open": no separator is left behind either.
  EXPECT_EQ(CountMItems(menu), 1);
  // The module itself would answer 7 here and 0 to 4110, so -1 can't be mistaken for its reply.
  EXPECT_EQ(qv_TPTMgrSendMsg(4097, 1, 1), -1);
  EXPECT_EQ(GetTptManager().SendModuleMsg(4110, 0, 0), -1);
  DisposeMenu(menu);
}

}  // namespace
