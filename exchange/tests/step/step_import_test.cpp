// STEP files through the Import command, headless: the file dialog's queue picks the file and the
// STEP entry, the solid options dialog is answered, and the solids that come in are compared
// with OpenCASCADE's own reading of the same file (its reader, BRepGProp, BRepBndLib and
// BRepCheck_Analyzer, reached in the module through dlsym) and, for a file of known size, with
// the size itself.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/partio/file_dialogs.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "exchange/step/step_import.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_kinds.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr const char* kSampleFolder = "/usr/share/opencascade/data/step/";

struct Reference {
  std::vector<double> volumes;  // cubic metres
  std::vector<std::vector<double>> boxes;  // min x, y, z, max x, y, z in metres
  std::vector<int> valid;
};

// One solid of the part as the test reads it.
struct Got {
  double volume;  // cubic metres
  CBox3d box;     // part units, base CS
  bool valid;
};

class StepImportTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
#if defined(KV_BI_MODULE) && defined(KV_LANGUAGE_FILE) && defined(KV_FILE_DIALOG_MODULE)
    module_ = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr);
    reference_ = reinterpret_cast<ReferenceProc>(dlsym(module_, "BiStepReference"));
    writeBlock_ = reinterpret_cast<WriteBlockProc>(dlsym(module_, "BiStepWriteBlock"));
    ASSERT_NE(reference_, nullptr);
    ASSERT_NE(writeBlock_, nullptr);
    savedLang_ = refnums.lumStrRefNum;
    savedExchange_ = refnums.exchangeRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    refnums.exchangeRefNum = -1;  // SAT, body files and the handlers are offered
    ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
    InstallStepImport();
#else
    KV_SKIP_MISSING("the modeller module, language file or file-dialog module is not built");
#endif
  }
  void TearDown() override {
    // The parts of the tests after these are inch parts again.
    if (rPart.open) ClosePart(true, false);
    SetPartUnits(true);
    ClearFileDialogModuleAnswers();
    UnloadFileDialogModule();
    QDShutdown();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    refnums.exchangeRefNum = savedExchange_;
    if (module_) dlclose(module_);
    solidtest::OcctSolidsTest::TearDown();
  }

  Reference Read(const std::string& path) const {
    Reference r;
    const int room = 64;
    std::vector<double> volumes(room), boxes(6 * room);
    std::vector<int> valid(room);
    const int n = reference_(path.c_str(), room, volumes.data(), boxes.data(), valid.data());
    EXPECT_GE(n, 1) << path;
    EXPECT_LE(n, room);
    for (int i = 0; i < std::min(n, room); ++i) {
      r.volumes.push_back(volumes[size_t(i)]);
      r.boxes.emplace_back(boxes.begin() + 6 * i, boxes.begin() + 6 * i + 6);
      r.valid.push_back(valid[size_t(i)]);
    }
    return r;
  }

  // The Import command with the file and the STEP entry chosen, merge and simplify turned off
  // in the options dialog (so the bodies stay as the file gives them).
  void ImportThroughCommand(const std::string& folder, const std::string& name) {
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    DoImportCommand();  // only to learn where the handlers' entries begin
    int32_t count = 0;
    GetImportFilterCount(&count);
    int32_t step = -1;
    for (int32_t i = 0; i < count; ++i) {
      char n[256], e[256];
      GetImportFilterEntry(i, n, e, nullptr);
      if (std::string(n) == kStepHandlerName) step = i;
    }
    ASSERT_GE(step, 0);
    QueueFileDialogModuleAnswer(kKvAnswerChoose, folder.c_str(), name.c_str(),
                                LastImportDialogState().handlerBase + 1 + step);
    for (int16_t hit : {4, 5, 1}) PostDialogItemHit(hit);
    DoImportCommand();
    EXPECT_EQ(GetCurrentImportKind(), kImportHandler);
  }

  static std::vector<Got> Solids() {
    std::vector<Got> out;
    const int16_t base = WPStdCS(1, kStdXY);
    for (int32_t s = 1; s <= SolidCount(); ++s) {
      if (!IsSolidLive(s)) continue;
      Got g{};
      CBiBody body{GetSolidBiId(s)};
      double area = 0, areaBound = 0, volumeBound = 0;
      EXPECT_EQ(body.mass_props(1e-6, &area, &g.volume, &areaBound, &volumeBound), 0);
      GetSolidPreciseBox(s, base, g.box);
      g.valid = body.check() == 0;
      out.push_back(g);
    }
    std::sort(out.begin(), out.end(), [](const Got& a, const Got& b) { return a.volume < b.volume; });
    return out;
  }

  void ExpectAsOpenCascadeReadsIt(const Reference& ref, double metresPerUnit) {
    std::vector<size_t> order(ref.volumes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ref.volumes[a] < ref.volumes[b]; });
    const std::vector<Got> got = Solids();
    ASSERT_EQ(got.size(), ref.volumes.size());
    for (size_t k = 0; k < got.size(); ++k) {
      SCOPED_TRACE(k);
      const size_t i = order[k];
      EXPECT_NEAR(got[k].volume, ref.volumes[i], 1e-6 * std::fabs(ref.volumes[i]));
      const std::vector<double>& b = ref.boxes[i];
      const double lo[3] = {got[k].box.min.x, got[k].box.min.y, got[k].box.min.z};
      const double hi[3] = {got[k].box.max.x, got[k].box.max.y, got[k].box.max.z};
      for (int a = 0; a < 3; ++a) {
        const double size = (b[size_t(a) + 3] - b[size_t(a)]) / metresPerUnit;
        EXPECT_NEAR(lo[a], b[size_t(a)] / metresPerUnit, 1e-6 * size) << "axis " << a;
        EXPECT_NEAR(hi[a], b[size_t(a) + 3] / metresPerUnit, 1e-6 * size) << "axis " << a;
      }
      if (ref.valid[i]) EXPECT_TRUE(got[k].valid);
    }
  }

  // The sample file into a new part of that unit through the Import command, compared with the
  // reference before and after a save and a reopen.
  void Sample(const char* file, bool inches) {
    const std::string path = std::string(kSampleFolder) + file;
    if (!std::filesystem::exists(path)) KV_SKIP_MISSING(path << " is missing (occt-misc)");
    if (rPart.open) ASSERT_TRUE(ClosePart(true, false));
    SetPartUnits(inches);
    const char* part = inches ? "inch.ekvx" : "mm.ekvx";
    ASSERT_TRUE(NewPart(part));
    SetUpPartModellerScale();
    const Reference ref = Read(path);
    ImportThroughCommand(kSampleFolder, file);
    const double unit = inches ? 0.0254 : 0.001;
    ExpectAsOpenCascadeReadsIt(ref, unit);
    // All of them selected, in one undo step.
    std::vector<int32_t> selected;
    GetSolidSelectList().GetSolidsInOrder(selected);
    EXPECT_EQ(selected.size(), ref.volumes.size());
    EXPECT_TRUE(CanUndo());
    SetPartChanged(true);
    ASSERT_TRUE(SaveCurrentPart(1, true, 0));
    ASSERT_TRUE(ClosePart(true, false));
    ASSERT_TRUE(Open(part));
    ExpectAsOpenCascadeReadsIt(ref, unit);
  }

  using ReferenceProc = int (*)(const char*, int, double*, double*, int*);
  using WriteBlockProc = int (*)(const char*, double, double, double);
  void* module_ = nullptr;
  ReferenceProc reference_ = nullptr;
  WriteBlockProc writeBlock_ = nullptr;
  int16_t lang_ = -1, savedLang_ = -1, savedExchange_ = -1;
};

TEST_F(StepImportTest, SampleFileComesInAsOpenCascadeReadsItAndSurvivesASave) {
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches ? "inch part" : "mm part");
    Sample("screw.step", inches);
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

// About twelve seconds a part under the sanitizers: run when KV_LONG_TESTS is set.
TEST_F(StepImportTest, LargeSampleFileComesInAsOpenCascadeReadsIt) {
  if (!std::getenv("KV_LONG_TESTS")) KV_SKIP_TEST("set KV_LONG_TESTS to read linkrods.step");
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches ? "inch part" : "mm part");
    Sample("linkrods.step", inches);
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

TEST_F(StepImportTest, AFileOfKnownSizeComesInAtThatSizeInEitherUnit) {
  const std::string path = dir_ + "block.step";
  ASSERT_EQ(writeBlock_(path.c_str(), 10, 20, 30), 0);  // millimetres
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches);
    if (rPart.open) ASSERT_TRUE(ClosePart(true, false));
    SetPartUnits(inches);
    ASSERT_TRUE(NewPart("block.ekvx"));
    SetUpPartModellerScale();
    ImportThroughCommand(dir_, "block.step");
    const std::vector<Got> got = Solids();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].volume, 10e-3 * 20e-3 * 30e-3, 1e-12);
    const double perUnit = inches ? 25.4 : 1.0;  // millimetres per part unit
    EXPECT_NEAR(got[0].box.max.x - got[0].box.min.x, 10 / perUnit, 1e-6);
    EXPECT_NEAR(got[0].box.max.y - got[0].box.min.y, 20 / perUnit, 1e-6);
    EXPECT_NEAR(got[0].box.max.z - got[0].box.min.z, 30 / perUnit, 1e-6);
    EXPECT_TRUE(got[0].valid);
    char name[256];
    EXPECT_FALSE(std::string(GetSolidName(1, name)).empty());
  }
}

TEST_F(StepImportTest, AFileThatIsNoStepIsRefusedAndChangesNothing) {
  const std::string path = dir_ + "broken.step";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("ISO-10303-21;\nHEADER;\nthis is not a step file\n", f);
    std::fclose(f);
  }
  OSKClearMessageBoxLog();
  EXPECT_EQ(ImportStepFile(path.c_str()), -1);
  EXPECT_EQ(ImportStepFile((dir_ + "missing.step").c_str()), -1);
  EXPECT_EQ(LiveSolidCount(), 0);
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);  // one report for each
}

// A corpus block whose first VECTOR has no direction: OpenCASCADE's translation dereferences the
// missing direction (StepToGeom::MakeLine, StepGeom_Vector::Orientation) and the process dies.
// The import runs it where that cannot reach the program, and refuses the file with its reason.
TEST_F(StepImportTest, AFileThatCrashesTheTranslationIsRefusedAndTheProgramLivesOn) {
  const std::string path = std::string(KV_EXCHANGE_DATA) + "/null_vector_direction.step";
  // The fixture does crash OpenCASCADE's own reader, run unguarded in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto unguarded = [&] {
    std::vector<double> volumes(64), boxes(6 * 64);
    std::vector<int> valid(64);
    reference_(path.c_str(), 64, volumes.data(), boxes.data(), valid.data());
  };
  EXPECT_DEATH(unguarded(), "");
  OSKClearMessageBoxLog();
  EXPECT_EQ(ImportStepFile(path.c_str()), -1);
  EXPECT_EQ(LiveSolidCount(), 0);
  EXPECT_FALSE(CanUndo());
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::string text = OSKMessageBoxLog()[0].text;
  EXPECT_NE(text.find("No solid could be read from the STEP file"), std::string::npos) << text;
  EXPECT_NE(text.find("the file is damaged"), std::string::npos) << text;
  // The program goes on: a good file imports after it.
  const std::string good = dir_ + "block.step";
  ASSERT_EQ(writeBlock_(good.c_str(), 10, 20, 30), 0);
  EXPECT_EQ(ImportStepFile(good.c_str()), 0);
  EXPECT_EQ(LiveSolidCount(), 1);
}

}  // namespace
