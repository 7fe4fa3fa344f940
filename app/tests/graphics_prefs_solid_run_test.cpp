// End to end: a facet accuracy applied in the graphics preferences window (102) during one run,
// with a part open and one of its solids selected, re-facets that solid as one undo step and is
// kept in the part and in the user's graphics record; the next run with the same user folder
// shows it in the window again. The oracle for what was kept is the settings file on disk read
// by the resource manager alone, and the modeller's own tolerance of the body.
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app_test_support.h"
#include "document/partio/defaults_store.h"
#include "document/undo/undo_manager.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "ui/prefs/graphics_prefs_window.h"

#include <cmath>
#include <cstring>
#include <string>

namespace apptest {
namespace {

constexpr int16_t kW = kGraphicsPrefsWindow;
constexpr int16_t kPrefsMenu = 16;
// Inside the slider's range in both unit systems, and not the default of either.
constexpr double kNewAccuracy = 0.005;
constexpr char kNewAccuracyText[] = "0.005";

// What the first run saw; NaN or -1 until its step ran that far.
struct FirstRun {
  bool reached = false;
  std::string partsFolder;
  double bodyBefore = NAN, bodyAfter = NAN, modellerDefault = NAN;
  double partAccuracy = NAN, recordAccuracy = NAN;
  int32_t undoBefore = -1, undoAfter = -1, latestUndoKind = -1;
  ResType recordType = 0;
  bool closed = false;
} gFirst;
double gShownInSecondRun = NAN;

double BodyTolerance(int32_t solid) {
  double v = NAN;
  GetBodyFacetTolerance(GetSolidBiId(solid), &v);
  return v;
}

// Preferences > Graphics... as the menu bar gives it.
bool OpenWindowFromMenu() {
  const int16_t item = CommandToMenuItem(kPrefsMenu, kOpenGraphicsPrefsCommand);
  if (item <= 0) return false;
  DoMenuCommand((int32_t(kPrefsMenu) << 16) | item, false, false, false);
  return GetWindowOfNumber(kW) != nullptr;
}

double LeDouble(Handle h) {
  if (!h || !*h || GetHandleSize(h) < 8) return NAN;
  return GetLEDouble(reinterpret_cast<const uint8_t*>(*h));
}

bool ApplyToSelectedSolid() {
  gFirst.reached = true;
  Str255 name;
  const std::string n = "facets.ekvx";
  name[0] = uint8_t(n.size());
  std::memcpy(name + 1, n.data(), n.size());
  if (!CreateNewPart(name, zmk_storeWD(gFirst.partsFolder.c_str()), false)) return true;
  const int32_t solid = solidtest::AddSmallBlock(0);
  if (solid <= 0) return true;
  GetSolidSelectList().AddBody(solid, false);
  gFirst.bodyBefore = BodyTolerance(solid);
  gFirst.undoBefore = UndoHistoryCount();
  if (!OpenWindowFromMenu()) return true;

  TKSetItemText(kW, 10, kNewAccuracyText);
  StoreItemByWindow(kW, 10);
  StoreItemByWindow(kW, 1);

  gFirst.bodyAfter = BodyTolerance(solid);
  GetDefaultFacetTolerance(&gFirst.modellerDefault);
  gFirst.undoAfter = UndoHistoryCount();
  if (const UndoState* s = LatestUndoStep()) gFirst.latestUndoKind = s->kind();
  gFirst.partAccuracy = LeDouble(GetDocRes(FourCC("FacA"), 0, true));
  gFirst.recordAccuracy = LeDouble(GraphicsPrefsRecord());
  gFirst.recordType = DefaultsResType(FourCC("EngV"), FourCC("MetV"));
  // The user closes the window, then the part without saving it, before quitting; the graphics
  // record is kept all the same.
  TKCloseDialog(kW);
  CloseCurrentPart(true, false);
  gFirst.closed = !rPart.open;
  return true;
}

bool ReadShownAccuracy() {
  if (!OpenWindowFromMenu()) return true;
  gShownInSecondRun = GetItemReal(kW, 10);
  TKCloseDialog(kW);
  return true;
}

class GraphicsPrefsSolidRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gFirst = FirstRun{};
    gFirst.partsFolder = root_ + "parts/";
    fs::create_directories(gFirst.partsFolder);
    gShownInSecondRun = NAN;
  }
  void TearDown() override {
    AppTest::TearDown();
    BiFreeLibrary();
  }
  // A run with the modeller's test kit as the loaded modeller.
  int Run(const char* step, bool (*proc)()) {
    bi::InstallTestKit();
    BiErrorSilent(1);
    RegisterAppStep(step, proc);
    return RunProcess({"-h", "-p", "none"});
  }
};

TEST_F(GraphicsPrefsSolidRunTest, AnAppliedAccuracyRefacetsTheSelectedSolidAndIsShownInTheNextRun) {
  ASSERT_EQ(Run("ShowFirstStartDialog", ApplyToSelectedSolid), kExitOk);
  ASSERT_TRUE(gFirst.reached);
  ASSERT_FALSE(std::isnan(gFirst.bodyBefore)) << "no part with a solid and no window";
  ASSERT_NE(gFirst.bodyBefore, kNewAccuracy) << "the re-facet would not show";
  EXPECT_NEAR(gFirst.modellerDefault, kNewAccuracy, 1e-12);
  EXPECT_NEAR(gFirst.bodyAfter, gFirst.modellerDefault, 1e-12);
  EXPECT_DOUBLE_EQ(gFirst.partAccuracy, kNewAccuracy);
  EXPECT_DOUBLE_EQ(gFirst.recordAccuracy, kNewAccuracy);
  EXPECT_EQ(gFirst.undoAfter, gFirst.undoBefore + 1);
  EXPECT_EQ(gFirst.latestUndoKind, 10);
  ASSERT_TRUE(gFirst.closed);

  // The record the run left in the user's settings file.
  const std::vector<uint8_t> stored = ReadResource(user_ + "user_prefs.rsc", gFirst.recordType, 102);
  ASSERT_EQ(stored.size(), 21u);
  EXPECT_DOUBLE_EQ(GetLEDouble(stored.data()), kNewAccuracy);

  // A new process under the same user folder.
  ResetRunState();
  BiFreeLibrary();
  SetProgramFolder(program_.c_str());
  OSKSetCurrentDirectory(program_.c_str());
  ASSERT_EQ(Run("ShowFirstStartDialog", ReadShownAccuracy), kExitOk);
  EXPECT_DOUBLE_EQ(gShownInSecondRun, kNewAccuracy);
}

}  // namespace
}  // namespace apptest
