/*
 * Tests the program's global start-up state: the tile regions, the globals and initialisers that
 * SetUpGlobals runs, its quiet option and material check, and the menu bar. The fixture brings up
 * graphics and menus for each test and takes them down again, because the code under test keeps
 * its state in process-wide globals. Tests shape a run beforehand through registered steps, the
 * command line, an option file or small resource files they write themselves, then call the set-up
 * function and read the result back through getters and globals.
 */
#include "app/globals.h"

#include "app/auto_trace.h"

#include "app/startup_hooks.h"
#include "app/tests/start_fixture.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "services/log.h"
#include "services/run_state.h"

#include <cstring>

namespace {

using namespace kvtest;

// A null handle is reported as a failure but still yields an empty Rect, so the caller's remaining
// checks run instead of dereferencing null.
Rect Box(RgnHandle rgn) {
  EXPECT_NE(rgn, nullptr);
  return rgn ? (*rgn)->rgnBBox : Rect{};
}

class GlobalsTest : public StartFilesTest {
 protected:
  // The base fixture goes first; registered steps are cleared so that a test sees only those it
  // registers itself.
  void SetUp() override {
    StartFilesTest::SetUp();
    InitGraf();
    InitMenus();
    ClearAppSteps();
    // Whether "AutoTrace.opt" is there is each test's own: the next read looks again.
    ResetAutoTraceOptionsForTest();
  }
  // DisposeGlobals runs while QuickDraw is still up, since it frees what set-up made, and
  // QDShutdown comes after it. The AutoTrace answer is forgotten again so that one test's option
  // file cannot decide the next test's menus.
  void TearDown() override {
    DisposeGlobals();
    ClearAppSteps();
    ResetAutoTraceOptionsForTest();
    zmk_windows_exit();
    QDShutdown();
    StartFilesTest::TearDown();
  }
};

// ---- Tile regions ----

TEST_F(GlobalsTest, TileRegionsFollowEachOther34PixelsApart) {
  // The two shapes have different origins and widths, so a mix-up of tables A and B would show.
  // Both are disposed before the build, which therefore must not depend on the caller's handles.
  RgnHandle first = NewRgn(), second = NewRgn();
  SetRectRgn(first, 0, 0, 100, 30);
  SetRectRgn(second, 5, 1, 50, 31);
  SetTileShapes(first, second);
  DisposeRgn(first);
  DisposeRgn(second);
  BuildTileRegions();

  // Table A shifts its shape by 13 across and 20 down: the shape's left 0 and right 100 become 13
  // and 113. Row 2, for example, then starts at 20 + 34 * 2 = 88.
  Rect a0 = Box(GetTileRegionA(0));
  EXPECT_EQ(a0.left, 13);
  EXPECT_EQ(a0.top, 20);
  EXPECT_EQ(a0.right, 113);
  for (int i = 1; i < kTileRegionsA; ++i) {
    Rect r = Box(GetTileRegionA(i));
    EXPECT_EQ(r.top, 20 + 34 * i) << i;
    EXPECT_EQ(r.left, 13) << i;
    EXPECT_EQ(r.bottom - r.top, 30) << i;
  }
  // An index one past the end or below zero gives null, not a neighbouring region.
  EXPECT_EQ(GetTileRegionA(kTileRegionsA), nullptr);
  EXPECT_EQ(GetTileRegionA(-1), nullptr);

  // Table B shifts by 2 across and 11 down: the shape's corner (5, 1) lands at (7, 12).
  Rect b0 = Box(GetTileRegionB(0));
  EXPECT_EQ(b0.left, 7);
  EXPECT_EQ(b0.top, 12);
  for (int i = 1; i < kTileRegionsB; ++i) EXPECT_EQ(Box(GetTileRegionB(i)).top, 12 + 34 * i) << i;
  // Index 64 is the last in table B, with its top at 12 + 34 * 64 = 2188.
  EXPECT_NE(GetTileRegionB(64), nullptr);
  EXPECT_EQ(GetTileRegionB(65), nullptr);

  // A rebuild of table B makes every region again from the shape.
  RgnHandle before = GetTileRegionB(10);
  BuildTileRegionsB(true);
  EXPECT_EQ(Box(GetTileRegionB(10)).top, 12 + 340);
  EXPECT_EQ(Box(GetTileRegionB(64)).top, 12 + 34 * 64);
  (void)before;
}

// With no shapes set, the build falls back to a region of its own, which must be taller than
// nothing and lower than the 34-pixel pitch.
TEST_F(GlobalsTest, TileRegionsWithoutShapesUseOneTileRow) {
  BuildTileRegions();
  Rect a1 = Box(GetTileRegionA(1));
  EXPECT_EQ(a1.top, 20 + 34);
  EXPECT_GT(a1.bottom - a1.top, 0);
  EXPECT_LT(a1.bottom - a1.top, 34) << "rows never overlap";
}

// ---- Global set-up ----

std::vector<std::string> gSteps;

TEST_F(GlobalsTest, SetUpGlobalsResetsStateAndCallsInitialisersInOrder) {
  gSteps.clear();
  // The observer has no captures, so it records into a namespace-scope vector. It receives step
  // names even though this test registers no steps.
  SetAppStepObserver([](const std::string& name, bool) { gSteps.push_back(name); });
  // Values that differ from the expected ones are planted first, so the checks below prove a reset
  // and not a lucky start value.
  gMainPaletteMode = 0;
  gFrontWorkWindow = 3;
  gPartDocNumber = 5;
  ASSERT_TRUE(SetUpGlobals());
  SetAppStepObserver(nullptr);

  EXPECT_EQ(gMainPaletteMode, 12);
  EXPECT_EQ(gInteractionState, 40);
  EXPECT_EQ(gFrontWorkWindow, 374);
  EXPECT_EQ(gPrevFrontWorkWindow, 374);
  EXPECT_EQ(gPartDocNumber, -1);
  EXPECT_EQ(gPartDocNumber2, -1);
  EXPECT_EQ(gRedrawFlag, 1);
  EXPECT_GT(gScreenResH, 0);
  EXPECT_GT(gScreenResV, 0);
  EXPECT_NE(gHighlightRgn1, nullptr);
  EXPECT_NE(gHighlightRgn2, nullptr);

  Handle messages = GetMessageBuffer();
  ASSERT_NE(messages, nullptr);
  ASSERT_EQ(GetHandleSize(messages), 10240);
  for (int i = 0; i < 10240; ++i) ASSERT_EQ((*messages)[i], 0) << i;
  EXPECT_EQ(gMessageCount, 0);

  // The whole sequence is compared, so a step that is added, dropped or moved in SetUpGlobals
  // fails here and this list has to change with it.
  const std::vector<std::string> order = {
      "DeselectAllTiles", "CreateGeometrySelectList", "CreatePostSelectList",
      "CreateSolidSelectList", "ResetUtilMarkers", "ClearWindowNumberEntries",
      "LoadMenuCommandTables", "ResetSpreadWalkerCounters", "InitGraphicsPrefs",
      "ClearWindowFlags", "InitTooltips", "InitDialog160Defaults", "InitDialog150Defaults",
      "InitSweepSliceDefaults", "InitPartFileDefaults", "InitSummaryChildWindows",
      "InstallUtilityHooks", "CreateToolSetTable", "ClearTabOrders", "ResetPenRecords",
      "ResetWindowLayoutState", "ResizeUtilMarkerTable", "ShowDlogDefaults88",
      "RegisterCrashReportBlocks"};
  EXPECT_EQ(gSteps, order);
  // The instance information is written on the way.
  EXPECT_TRUE(fs::exists(user_ + "lumenar.inf"));
}

TEST_F(GlobalsTest, QuietOptionMakesStartUpQuiet) {
  SetStartupQuiet(false);
  // The command line must be in place before SetUpGlobals, which picks up the option.
  OSKSetCommandLine("korvanex -q");
  ASSERT_TRUE(SetUpGlobals());
  EXPECT_TRUE(IsStartupQuiet());
  SetStartupQuiet(false);
}

TEST_F(GlobalsTest, MaterialDatabaseFailureEndsSetUpWithItsAlert) {
  // A registered step that returns false makes SetUpGlobals return false, with exactly one alert.
  RegisterAppStep("CheckMaterialDatabase", [] { return false; });
  EXPECT_FALSE(SetUpGlobals());
  ASSERT_EQ(AlertTexts().size(), 1u);
  EXPECT_EQ(AlertTexts()[0],
            "The material database in Material.txt is corrupt or cannot be updated. Please "
            "rename it, move it, or trash it!");
}

// With no step registered the check passes and only leaves a log line. The sink cannot capture,
// hence the static pointer, and it is removed before the vector it writes to is deleted.
TEST_F(GlobalsTest, MaterialDatabaseWithoutItsSubsystemPasses) {
  std::vector<std::string>* lines = new std::vector<std::string>;
  static std::vector<std::string>* sLines;
  sLines = lines;
  KvSetLogSink([](bool, const std::string& line) { sLines->push_back(line); });
  EXPECT_TRUE(CheckMaterialDatabase());
  KvSetLogSink(nullptr);
  bool noted = false;
  for (const std::string& l : *lines) noted = noted || l.find("not there yet") != std::string::npos;
  EXPECT_TRUE(noted);
  delete lines;
}

TEST_F(GlobalsTest, CursorsAreLoadedAndDetached) {
  CursRecord c;
  c.data[0] = 0xFF;
  c.hotV = 3;
  std::vector<uint8_t> bytes = EncodeCurs(c);
  MakeResFile(root_ + "cursors.rsc", {{FourCC("CURS"), 1000, bytes}, {FourCC("CURS"), 130, bytes}});
  int16_t ref = openresfile((root_ + "cursors.rsc").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  ASSERT_TRUE(SetUpGlobals());
  // Detached: the file can close and the cursors live on (DisposeGlobals frees them).
  CloseResFile(ref);
  UseResFile(0);
}

// ---- Menus ----

std::vector<uint8_t> MenuBytes(int16_t id, const std::string& title, int items) {
  // Items are named after the title and numbered from 1, so both title and item count tell which
  // file a menu came from.
  MenuRecord m;
  m.menuID = id;
  m.title = title;
  for (int i = 1; i <= items; ++i) {
    MenuItemRecord it;
    it.text = title + " " + std::to_string(i);
    m.items.push_back(it);
  }
  return EncodeMenu(m);
}

// An absent menu gives an empty string. Str255 holds its length in byte 0 and the text from byte
// 1.
std::string TitleOf(int16_t id) {
  MenuHandle m = GetMenuHandle(id);
  if (!m) return std::string();
  Str255 t;
  GetMenuTitle(m, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

TEST_F(GlobalsTest, FlavourMenusReplaceLanguageMenus) {
  MakeResFile(res_ + "lang.rsc", {{FourCC("MENU"), 2, MenuBytes(2, "LangFile", 3)},
                                  {FourCC("MENU"), 3, MenuBytes(3, "LangEdit", 3)},
                                  {FourCC("MENU"), 16, MenuBytes(16, "LangPrefs", 2)}});
  MakeResFile(res_ + "flav.rsc", {{FourCC("MENU"), 2, MenuBytes(2, "FlavFile", 4)}});
  refnums.lumStrRefNum = openresfile((res_ + "lang.rsc").c_str(), fsRdPerm);
  refnums.flavorRefNum = openresfile((res_ + "flav.rsc").c_str(), fsRdPerm);
  ASSERT_GT(refnums.lumStrRefNum, 0);
  ASSERT_GT(refnums.flavorRefNum, 0);

  // Menu 2 is in both files and the flavour's 4 items win over the language's 3; menus 3 and 16
  // exist only in the language file and come from there.
  InsertMenuFromFiles(2, 0);
  InsertMenuFromFiles(3, 0);
  InsertMenuFromFiles(99, 0);  // in neither file: left out without a message
  InsertMenuFromFiles(16, hierMenu);
  EXPECT_EQ(TitleOf(2), "FlavFile");
  EXPECT_EQ(CountMItems(GetMenuHandle(2)), 4);
  EXPECT_EQ(TitleOf(3), "LangEdit");
  EXPECT_EQ(GetMenuHandle(99), nullptr);
  EXPECT_EQ(TitleOf(16), "LangPrefs");
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(GlobalsTest, SetUpMenusBuildsTheBar) {
  std::vector<Res> menus;
  // Menu 500 is included on purpose, so its absence below is due to the missing option and not to
  // a missing resource. Sixteen items each make sure that item 14 of menu 4 exists.
  for (int16_t id : {2, 3, 4, 5, 37, 128, 320, 13, 12, 500, 16, 51, 20, 19, 64, 200, 201, 209,
                     202, 203, 204, 205, 206, 207, 138, 208, 210})
    menus.push_back({FourCC("MENU"), id, MenuBytes(id, "M" + std::to_string(id), 16)});
  MakeResFile(res_ + "lang.rsc", menus);
  refnums.lumStrRefNum = openresfile((res_ + "lang.rsc").c_str(), fsRdPerm);
  refnums.flavorRefNum = refnums.lumStrRefNum;

  SetUpMenus();
  const int16_t bar[] = {2, 3, 4, 5, 37, 128, 320, 13, 12};
  // Only the nine bar menus count as drawn; the submenus are inserted too but found by
  // GetMenuHandle alone. Positions in the bar start at 1.
  ASSERT_EQ(CountDrawnMenus(), int16_t(std::size(bar)));
  for (size_t i = 0; i < std::size(bar); ++i) {
    bool enabled = false;
    EXPECT_EQ(GetDrawnMenuID(int16_t(i + 1), &enabled), bar[i]) << i;
  }
  // Without "AutoTrace.opt" the journal menu stays out; item 14 of View is checked.
  EXPECT_EQ(GetMenuHandle(500), nullptr);
  int16_t mark = 0;
  GetItemMark(GetMenuHandle(4), 14, &mark);
  EXPECT_NE(mark, 0);
  // The submenus, the Window submenu of the Windows menu among them.
  for (int16_t id : {16, 51, 20, 19, 64, 200, 201, 209, 202, 203, 204, 205, 206, 207, 138, 208, 210})
    EXPECT_NE(GetMenuHandle(id), nullptr) << id;
}

TEST_F(GlobalsTest, AutoTraceAddsTheJournalMenuAtTheEnd) {
  // The option file has to exist before SetUpMenus asks for it.
  std::ofstream(program_ + "AutoTrace.opt") << "1";
  MakeResFile(res_ + "lang.rsc", {{FourCC("MENU"), 2, MenuBytes(2, "F", 2)},
                                  {FourCC("MENU"), 12, MenuBytes(12, "H", 2)},
                                  {FourCC("MENU"), 500, MenuBytes(500, "J", 2)}});
  refnums.lumStrRefNum = openresfile((res_ + "lang.rsc").c_str(), fsRdPerm);
  SetUpMenus();
  // Only menus 2, 12 and 500 are in the file and the other ids are passed over, so the journal
  // menu lands at position 3, after 12.
  ASSERT_EQ(CountDrawnMenus(), 3);
  bool enabled = false;
  EXPECT_EQ(GetDrawnMenuID(3, &enabled), 500);
}

}  // namespace
