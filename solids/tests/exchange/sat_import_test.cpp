// The SAT import over a translator module of the tests (tests/exchange/module/sat_module.cpp):
// which entry point reads which kind of file, when the bodies are rescaled, what the unit
// decision takes in a script and in ask mode, and what the bodies become in the part.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/bi/neutral.h"
#include "document/partio/file_dialogs.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/tests/build/occt_solids_fixture.h"

namespace {

class SatImportTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#if defined(KV_SAT_MODULE_FOLDER) && defined(KV_LANGUAGE_FILE)
    SetSatModuleFolder(KV_SAT_MODULE_FOLDER);
    module_ = dlopen((std::string(KV_SAT_MODULE_FOLDER) + kSatModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr);
    setup_ = reinterpret_cast<SetupProc>(dlsym(module_, "KvTestSatSetup"));
    log_ = reinterpret_cast<LogProc>(dlsym(module_, "KvTestSatLog"));
    ASSERT_NE(setup_, nullptr);
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
#else
    GTEST_SKIP() << "the test translator module is not built";
#endif
  }
  void TearDown() override {
    SetScriptRunning(false);
    SetSatModuleFolder(nullptr);
    for (void* b : bodies_) delete static_cast<CUiBody*>(b);
    bodies_.clear();
    QDShutdown();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    if (module_) dlclose(module_);
    solidtest::OcctSolidsTest::TearDown();
  }
  // The translator gives out these bodies (null: one that fails conversion), in metres.
  void Give(const std::vector<bool>& converts, double fileUnit) {
    for (void* b : bodies_) delete static_cast<CUiBody*>(b);
    bodies_.clear();
    for (size_t i = 0; i < converts.size(); ++i) {
      if (!converts[i]) {
        bodies_.push_back(nullptr);
        continue;
      }
      const CBiId b = BiPrimitiveBlock({0.01 * double(i), 0, 0}, {0.01 * double(i) + 0.005, 0.005, 0.005});
      bodies_.push_back(BiUniversalExport(b).release());
      BiBodyDestroy(b);
    }
    setup_(bodies_.data(), int32_t(bodies_.size()), fileUnit);
  }
  std::string Log() const { return log_(); }
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (IsSolidLive(s)) out.push_back(s);
    return out;
  }

  using SetupProc = void (*)(void**, int32_t, double);
  using LogProc = const char* (*)();
  void* module_ = nullptr;
  SetupProc setup_ = nullptr;
  LogProc log_ = nullptr;
  std::vector<void*> bodies_;
  int16_t lang_ = -1, savedLang_ = -1;
};

TEST_F(SatImportTest, EachKindOfFileGoesToItsEntryAndOnlyOtherUnitsAreRescaled) {
  SetScriptRunning(true);  // the unit comes from the file, no dialog
  struct Case {
    const char* path;
    double fileUnit;
    const char* log;
  } cases[] = {
      {"/d/a.sab", 1000, "init;heal 0;sat 0;export 0 1;exit;"},
      {"/d/a.SAB", 1000, "init;heal 0;sat 0;export 0 1;exit;"},
      {"/d/a.Sab", 999.9, "init;heal 0;sat 0;scale 0.999900;export 0 1;exit;"},
      {"/d/a.asat", 1000.1, "init;heal 0;asat 1;scale 1.000100;export 0 1;exit;"},
      {"/d/a.asab", 25.4, "init;heal 0;asat 0;scale 0.025400;export 0 1;exit;"},
      {"/d/plain", 1, "init;heal 0;sat 1;scale 0.001000;export 0 1;exit;"},
      {"/d/a.sat", -1, "init;heal 0;sat 1;scale 0.001000;export 0 1;exit;"},  // no unit: mm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Give({true}, c.fileUnit);
    EXPECT_TRUE(ImportSatFile(c.path, -1, 1, true, SatFileKind(c.path)));
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(SatImportTest, BodiesThatConvertBecomeSelectedSolidsInOneUndoStep) {
  SetScriptRunning(true);
  Give({true, false, true}, 1000);
  ASSERT_TRUE(ImportSatFile("/d/three.sat", -1, 1, true, 0));
  const std::vector<int32_t> live = Live();
  ASSERT_EQ(live.size(), 2u);
  std::vector<int32_t> selected;
  GetSolidSelectList().GetSolidsInOrder(selected);
  EXPECT_EQ(selected, live);
  for (int32_t s : live) {
    char name[256];
    EXPECT_STREQ(GetSolidName(s, name), "Import_ACIS");
  }
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_TRUE(Live().empty());
}

TEST_F(SatImportTest, AskModeCancelImportsNothingAndSaysNothing) {
  Give({true}, 25.4);
  OSKClearMessageBoxLog();
  PostDialogItemHit(kCancelItem);
  EXPECT_FALSE(ImportSatFile("/d/a.sat", -1, 1, true, 0));
  EXPECT_EQ(Log(), "init;heal 0;sat 1;exit;");
  EXPECT_TRUE(Live().empty());
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // OK takes the unit shown (the file's) and the box turned over: no conversion.
  Give({true}, 25.4);
  PostDialogItemHit(4);
  PostDialogItemHit(kOkItem);
  EXPECT_TRUE(ImportSatFile("/d/a.sat", -1, 1, true, 0));
  EXPECT_EQ(Log(), "init;heal 0;sat 1;scale 0.025400;export 0 0;exit;");
}

TEST_F(SatImportTest, ARefusedFileLeavesTheUsersSelectionAlone) {
  // Merge and simplify would give the selected solid a new body: the refusal must not run them.
  const int32_t mine = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "mine");
  GetSolidSelectList().AddBody(mine, false);
  const uint64_t body = uint64_t(GetSolidBiId(mine));
  {
    std::FILE* f = std::fopen((dir_ + "foreign.x_t").c_str(), "w");
    std::fputs("**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789**\n", f);
    std::fclose(f);
  }
  SetScriptRunning(true);
  SetCurrentImportKind(kImportBodyFile);
  Str255 name;
  name[0] = uint8_t(std::strlen("foreign.x_t"));
  std::memcpy(name + 1, "foreign.x_t", name[0]);
  ImportFileOfKind(name, TakeChosenFolder(dir_.c_str()), nullptr);
  EXPECT_EQ(uint64_t(GetSolidBiId(mine)), body);
  EXPECT_EQ(Live().size(), 1u);
}

TEST_F(SatImportTest, UnitDecisionOutsideTheDialog) {
  SatHeaderInfo header;
  const double box[6] = {};
  uint8_t convert = 1;
  SetScriptRunning(true);
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, 25.4, convert, true), 25.4);
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, -1, convert, true), 1.0);
  header.fileUnit = 1000;
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, -1, convert, true), 1000);
  SetScriptRunning(false);
  // Not asked: the caller's unit, else the file's.
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, 2, convert, false), 2);
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, -1, convert, false), 1000);
}

}  // namespace

namespace {
TEST(SatSettings, AutoHealAndMendBodyAreKeptForTheRun) {
  const int32_t heal = GetSatAutoHeal();
  SetSatAutoHeal(3);
  EXPECT_EQ(GetSatAutoHeal(), 3);
  SetSatAutoHeal(heal);
  const int mend = BiUniversalGetMendBody();
  BiUniversalSetMendBody(1);
  EXPECT_EQ(BiUniversalGetMendBody(), 1);
  BiUniversalSetMendBody(mend);
  EXPECT_EQ(BiUniversalGetMendBody(), mend);
}
}  // namespace
