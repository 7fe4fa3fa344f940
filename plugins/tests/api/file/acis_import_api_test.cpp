// SAT and SAB imports through the export, over the tests' translator module: the file kind taken
// from the extension whatever its case, and the answers without a part and without the module.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "document/part_io.h"
#include "platform/os.h"
#include "plugins/api/qv_plugin.h"
#include "services/run_mode.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/table/solid_table.h"

namespace {

class AcisImportApi : public ::testing::Test {
 protected:
  void SetUp() override {
    savedOpen_ = rPart.open;
    rPart.open = 1;
    SetScriptRunning(true);  // no unit dialog; what the user is told goes to the log
    // The module is loaded and unloaded by every import: held open here, its log lives on.
    module_ = dlopen((std::string(KV_SAT_MODULE_FOLDER) + kSatModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    setup_ = reinterpret_cast<SetupProc>(dlsym(module_, "KvTestSatSetup"));
    log_ = reinterpret_cast<LogProc>(dlsym(module_, "KvTestSatLog"));
    ASSERT_NE(setup_, nullptr);
    ASSERT_NE(log_, nullptr);
  }
  void TearDown() override {
    SetSatModuleFolder(nullptr);
    SetScriptRunning(false);
    rPart.open = savedOpen_;
    if (module_) dlclose(module_);
  }
  using SetupProc = void (*)(void**, int32_t, double);
  using LogProc = const char* (*)();
  void* module_ = nullptr;
  SetupProc setup_ = nullptr;
  LogProc log_ = nullptr;
  uint8_t savedOpen_ = 0;
};

TEST_F(AcisImportApi, TheExtensionChoosesTheReadingWhateverItsCase) {
  SetSatModuleFolder(KV_SAT_MODULE_FOLDER);
  const int32_t solids = SolidCount();
  // The module's entry and text form name the kind: "asat" for 2 and 3, text form 0 for 1 and 3.
  const struct {
    const char* path;
    const char* read;
  } cases[] = {{"/d/a.asab", "asat 0"}, {"/d/a.ASAB", "asat 0"}, {"/d/a.AsAt", "asat 1"},
               {"/d/a.sab", "sat 0"},   {"/d/a.SAT", "sat 1"},   {"/d/a.step", "sat 1"},
               {"/d/plain", "sat 1"}};
  for (const auto& c : cases) {
    setup_(nullptr, 0, 1000);  // a file of no bodies
    EXPECT_EQ(qv_ImportAcisFile(c.path, 1, 1, 0), 0) << c.path;
    EXPECT_EQ(std::string(log_()), std::string("init;heal 0;") + c.read + ";exit;") << c.path;
  }
  EXPECT_EQ(SolidCount(), solids);
}

TEST_F(AcisImportApi, WithoutTheTranslatorOrAPartNothingIsImported) {
  const std::string empty = std::filesystem::temp_directory_path() / "kv_no_translator/";
  std::filesystem::create_directories(empty);
  SetSatModuleFolder(empty.c_str());
  setup_(nullptr, 0, 1000);
  const int32_t solids = SolidCount();
  EXPECT_EQ(qv_ImportAcisFile("/d/a.sat", 1, 1, 0), -1) << "the format is not available";
  EXPECT_STREQ(log_(), "") << "no translator ran";
  SetSatModuleFolder(KV_SAT_MODULE_FOLDER);
  rPart.open = 0;
  EXPECT_EQ(qv_ImportAcisFile("/d/a.sat", 1, 1, 0), -1);
  rPart.open = 1;
  EXPECT_EQ(qv_ImportAcisFile(nullptr, 1, 1, 0), -1);
  EXPECT_EQ(qv_ImportAcisFile("", 1, 1, 0), -1);
  EXPECT_STREQ(log_(), "") << "refused before the translator";
  EXPECT_EQ(SolidCount(), solids);
  std::filesystem::remove_all(empty);
}

}  // namespace
