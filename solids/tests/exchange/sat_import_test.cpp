// The SAT import over a translator module of the tests (tests/exchange/module/sat_module.cpp):
// which entry point reads which kind of file, when the bodies are rescaled, what the unit
// decision takes in a script and in ask mode, and what the bodies become in the part.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "solids/exchange/import_kinds.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/bi/neutral.h"
#include "document/partio/file_dialogs.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/exchange/sat_import_dialog.h"
#include "toolkit/table/window_table.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/item_real.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "platform/tests/support/test_skip.h"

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
    KV_SKIP_MISSING("the test translator module is not built");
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
  PostDialogItemHit(48);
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

// The bodies' box goes to the body interface in metres: the module's (-1, -2, -3)-(4, 5, 6)
// in file units of 25.4 mm.
TEST_F(SatImportTest, TheFilesBoxIsHandedOnInMetres) {
  SetScriptRunning(true);
  Give({true}, 25.4);
  ASSERT_TRUE(ImportSatFile("/d/inch.sat", -1, 1, true, 0));
  CBiBBox hint;
  ASSERT_TRUE(BiUniversalGetImportBox(&hint));
  const double lo[3] = {-1, -2, -3}, hi[3] = {4, 5, 6};
  const double got_lo[3] = {hint.minpnt.x, hint.minpnt.y, hint.minpnt.z};
  const double got_hi[3] = {hint.maxpnt.x, hint.maxpnt.y, hint.maxpnt.z};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got_lo[i], lo[i] * 0.0254, 1e-12) << i;
    EXPECT_NEAR(got_hi[i], hi[i] * 0.0254, 1e-12) << i;
  }
}

std::string ItemText(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, item, &type, &h, &r);
  char text[256] = {};
  if (h) getdialogitemtext(h, text);
  return text;
}

// What the unit dialog shows of a header, in both part units, and without a file unit.
TEST_F(SatImportTest, TheUnitDialogShowsTheHeaderAndTheBox) {
  SatHeaderInfo header;
  header.version = 2100;
  const int32_t numbers[4] = {11, 22, 33, 44};
  std::memcpy(header.numbers, numbers, sizeof numbers);
  const std::string longText(300, 'x');
  header.texts[0] = "Product";
  header.texts[2] = longText.c_str();
  header.fileUnit = 25.4;
  header.reals[0] = 0.5;
  header.reals[1] = 0.25;
  const double box[6] = {-1, -2, -3, 4, 5, 6};
  const SatImportDisplay display = MakeSatImportDisplay(header, box);
  EXPECT_DOUBLE_EQ(display.version, 21.0);
  const int32_t order[5] = {44, 11, 33, 44, 22};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(display.numbers[i], order[i]) << i;
  EXPECT_STREQ(display.texts[0], "Product");
  EXPECT_STREQ(display.texts[1], "");
  EXPECT_EQ(std::strlen(display.texts[2]), 255u);

  struct Case {
    bool inch;
    double fileUnit;
    const char* unitText;
    const char* boxText[6];  // maximum x, minimum x, maximum y, ...
    const char* real0;
  } cases[] = {
      {false, 25.4, "25.400", {"4.000", "-1.000", "5.000", "-2.000", "6.000", "-3.000"}, "0.500"},
      {true, 25.4, "25.40000", {"4.00000", "-1.00000", "5.00000", "-2.00000", "6.00000", "-3.00000"}, "0.50000"},
      {false, -1, nullptr, {"4.000", "-1.000", "5.000", "-2.000", "6.000", "-3.000"}, "0.500"},
  };
  const bool wasInch = PartUnitsInches();
  const auto wasFlag = rPart.info.units;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inch);
    rPart.info.units = c.inch ? 1 : 0;  // the open part's own flag answers
    SetPartUnits(c.inch);
    SatImportDisplay shown = display;
    shown.fileUnit = c.fileUnit;
    DialogPtr d = nullptr;
    {
      CResFileSaver lang(refnums.lumStrRefNum, true);
      d = GetNewDialog(3162, nullptr, reinterpret_cast<WindowPtr>(-1));
    }
    ASSERT_NE(d, nullptr);
    ShowSatImportDisplay(d, shown, 2.5);
    EXPECT_EQ(ItemText(d, 30), "2.5");
    EXPECT_EQ(ItemText(d, 3), "21.00");
    EXPECT_EQ(ItemText(d, 4), "Product");
    EXPECT_EQ(ItemText(d, 5), "");
    EXPECT_EQ(ItemText(d, 7), c.real0);
    EXPECT_EQ(ItemText(d, 41), "11");
    EXPECT_EQ(ItemText(d, 42), "33");
    EXPECT_EQ(ItemText(d, 43), "44");
    for (int16_t i = 0; i < 6; ++i) EXPECT_EQ(ItemText(d, int16_t(16 + i)), c.boxText[i]) << i;
    if (c.unitText) {
      EXPECT_EQ(ItemText(d, 28), c.unitText);
    } else {
      char none[256] = {};
      getlocalresstr(none, 5, 38);
      EXPECT_STRNE(none, "");
      EXPECT_EQ(ItemText(d, 28), none) << "a file without a unit says so";
    }
    DisposeDialog(d);
  }
  rPart.info.units = wasFlag;
  SetPartUnits(wasInch);
}

// An inch file read into a new metric part takes the part to inches when the solid import
// options keep the file's units, and leaves it metric otherwise; the bodies are scaled either way.
TEST_F(SatImportTest, ANewPartTakesAnInchFilesUnitsWhenTheOptionSaysSo) {
  SetScriptRunning(true);
  const auto wasFlag = rPart.info.units;
  const bool wasInch = PartUnitsInches();
  for (const uint8_t keep : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(keep));
    rPart.info.units = 0;
    SetPartUnits(false);
    ASSERT_FALSE(PartUnitsInches());
    SetImportIntoNewPart(true);
    SolidImportOptions o;
    o.PreserveFileUnits = keep;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(o, block);
    SetSolidImportOptions(block);
    Give({true}, 25.4);
    EXPECT_TRUE(ImportSatFile("/d/inch.sat", -1, 1, true, 0));
    EXPECT_EQ(Log(), "init;heal 0;sat 1;scale 0.025400;export 0 1;exit;");
    EXPECT_EQ(PartUnitsInches(), keep == 1);
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    SetImportIntoNewPart(false);
  }
  rPart.info.units = wasFlag;
  SetPartUnits(wasInch);
}

// The inch and millimetre buttons set the unit the file is read with.
TEST_F(SatImportTest, TheUnitButtonsChooseTheScale) {
  struct Case {
    int16_t button;
    const char* log;
  } cases[] = {
      {33, "init;heal 0;sat 1;scale 0.025400;export 0 1;exit;"},
      {34, "init;heal 0;sat 1;scale 0.001000;export 0 1;exit;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Give({true}, 1000);
    PostDialogItemHit(c.button);
    PostDialogItemHit(kOkItem);
    EXPECT_TRUE(ImportSatFile("/d/a.sat", -1, 1, true, 0));
    EXPECT_EQ(Log(), c.log);
  }
}

// The dialog object: its items from a display record, the unit buttons, the conversion box,
// and the answers of OK and Cancel; the last accepted scale is what a file without units shows.
TEST_F(SatImportTest, TheImportDialogAnswersItsScaleAndRemembersIt) {
  SatHeaderInfo header;
  header.version = 700;
  header.texts[1] = "modeller 7";
  const double box[6] = {0, 0, 0, 1, 2, 3};
  const SatImportDisplay noUnit = MakeSatImportDisplay(header, box);
  char none[256] = {};
  getlocalresstr(none, 5, 38);
  struct Case {
    std::vector<int16_t> hits;
    const char* typed;  // the scale field before the hits (null: as shown)
    double scale;       // the answer
    uint8_t flag;
    bool done;
    double shown;  // the field at opening: the scale the previous case closed with (0: unchecked)
  } cases[] = {
      {{33, 1}, nullptr, 25.4, 1, true, 0},
      {{34, 1}, nullptr, 1.0, 1, true, 25.4},
      {{48, 1}, "2.5", 2.5, 0, true, 1.0},
      {{48, 48, 1}, "0.5", 0.5, 1, true, 2.5},
      {{33, 2}, nullptr, -1, 1, true, 0.5},
      {{1}, "0", -1, 1, false, 25.4},  // no scale above 0: the dialog stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hits.size() * 10 + c.hits.front());
    auto* d = new CSATImport(noUnit, -1);
    ASSERT_TRUE(d->HasWindow());
    EXPECT_EQ(d->GetSATScale(), -1);
    EXPECT_EQ(ItemText(d->GetWindow(), 28), none);
    EXPECT_EQ(ItemText(d->GetWindow(), 5), "modeller 7");
    EXPECT_EQ(ItemText(d->GetWindow(), 3), "7.00");
    if (c.shown > 0) EXPECT_NEAR(GetItemReal(kSatImportWindow, 30), c.shown, 1e-9);
    if (c.typed) TKSetItemText(kSatImportWindow, 30, c.typed);
    EventRecord e{};
    for (int16_t hit : c.hits) d->ItemHit(hit, e);
    EXPECT_DOUBLE_EQ(d->GetSATScale(), c.scale);
    EXPECT_EQ(d->GetSATFlag(), c.flag);
    EXPECT_EQ(d->IsModalDone(), c.done);
    delete d;
  }
  // The last field shown at close was 0, which is not kept: the last good value is.
  auto* again = new CSATImport(noUnit, -1);
  ASSERT_TRUE(again->HasWindow());
  EXPECT_NEAR(GetItemReal(kSatImportWindow, 30), 25.4, 1e-9) << "the scale shown when the dialog last closed";
  delete again;
  // A file that states its unit shows it, in item 28 and in the field.
  header.fileUnit = 1000;
  const SatImportDisplay metres = MakeSatImportDisplay(header, box);
  auto* file = new CSATImport(metres, -1);
  ASSERT_TRUE(file->HasWindow());
  EXPECT_NEAR(GetItemReal(kSatImportWindow, 30), 1000, 1e-9);
  EXPECT_NE(ItemText(file->GetWindow(), 28), none);
  delete file;
}

// While a script runs the unit is decided without the dialog: a pending Cancel is not taken.
TEST_F(SatImportTest, NoUnitDialogWhileAScriptRuns) {
  SatHeaderInfo header;
  const double box[6] = {};
  uint8_t convert = 1;
  SetScriptRunning(true);
  PostDialogItemHit(kCancelItem);
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, -1, convert, true), 1.0);
  EXPECT_EQ(GetWindowOfNumber(kSatImportWindow), nullptr);
  SetScriptRunning(false);
  // The same Cancel now reaches the dialog.
  EXPECT_DOUBLE_EQ(GetSatImportUnits(header, box, -1, convert, true), -1.0);
  EXPECT_EQ(GetWindowOfNumber(kSatImportWindow), nullptr);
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
