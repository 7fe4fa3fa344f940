// Tips and balloons of the CAM palette's custom tiles over dialog 44 of the program's own file:
// the owner's texts for the tip (event 0) and the balloon (event 1), the help number the query
// answers (the tile's own, else 130000 and the lathe flag), and the tail variant by position.
#include <gtest/gtest.h>

#include "app/cam_palette.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/events.h"
#include "platform/tooltips.h"
#include "platform/windows.h"
#include "services/custom_op_registries.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/dialogs/cam_pal_link.h"
#include "ui/framework/tooltips.h"
#include "ui/framework/tooltips_dialog.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"

#include <cstring>
#include <string>

namespace {

int32_t gHelp[2] = {0, 0};

int32_t Owner(int32_t event, void* data, void* user) {
  const int32_t tile = int32_t(reinterpret_cast<intptr_t>(user));
  if (event == kCamPalTileVisible) {
    *static_cast<int32_t*>(data) = -1;
  } else if (event == kCamPalTileHelpID) {
    *static_cast<int32_t*>(data) = gHelp[tile];
  } else if (event == kCamPalTileToolTip || event == kCamPalTileBalloon) {
    const std::string text = std::string(event == kCamPalTileToolTip ? "Tip " : "Balloon ") + char('A' + tile);
    std::memcpy(static_cast<char*>(data), text.c_str(), text.size() + 1);
  }
  return 0;
}

class CamPalHelpTest : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gHelp[0] = 4242;
    gHelp[1] = 0;
    UseProgramDialogs();
    ASSERT_FALSE(HasFatalFailure());
    ResetCamPalCustomTables();
    LinkCamPalCustomTiles();
    ResetTooltipState();
    ResetBalloonHelpState();
    ASSERT_TRUE(OpenNewDialog(new CCAMPal(false)));
    ShowWindowSlot(kCamPalWindow, false);
    ASSERT_EQ(qv_InsertCamPalCustomProcEx(0, -1, "A", Owner, reinterpret_cast<void*>(intptr_t(0))), 0);
    ASSERT_EQ(qv_InsertCamPalCustomProcEx(0, -1, "B", Owner, reinterpret_cast<void*>(intptr_t(1))), 1);
    SelectWindow(GetWindowOfNumber(kCamPalWindow));
  }
  void TearDown() override {
    ResetTooltipState();
    ResetBalloonHelpState();
    if (CurrentCAMPal()) CloseSlotWindow(kCamPalWindow);
    SetCamPalCustomTiles(CamPalCustomTiles{});
    SetCamPalWindowLink(CamPalWindowLink{});
    ResetCamPalCustomTables();
    CustomOpEventCallbacks::ClearAll();
    SetRememberedCamPalLathe(false);
    ShellWindowTest::TearDown();
    ReleaseProgramDialogs();
  }
  // The mouse over the centre of custom tile i.
  static void OverTile(int32_t i) {
    const Rect r = CamPalCustomTileRect(i);
    Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    GrafPtr saved = GetQDPort();
    SetPort(GetWindowPort(GetWindowOfNumber(kCamPalWindow)));
    LocalToGlobal(&p);
    SetPort(saved);
    SetMouseState(p, false);
  }
};

TEST_F(CamPalHelpTest, ACustomTileTellsItsOwnTipBalloonAndHelpNumber) {
  for (int32_t i : {0, 1}) {
    ResetTooltipState();
    SetTooltipDelay(0);
    OverTile(i);
    TooltipIdle(kCamPalWindow);
    TooltipIdle(kCamPalWindow);
    ZMKXToolTipShown tip;
    ASSERT_TRUE(ZMKXGetShownToolTip(&tip)) << i;
    EXPECT_EQ(tip.text, std::string("Tip ") + char('A' + i));
    CloseTooltip();
    char buffer[256] = {};
    EXPECT_EQ(GetHelpIndexAtMouse(buffer), i == 0 ? 4242 : 130000) << i;

    WindowPtr w = nullptr;
    GrafPtr saved = GetQDPort();
    const Rect r = CamPalCustomTileRect(i);
    const Point centre{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    SetPort(GetWindowPort(GetWindowOfNumber(kCamPalWindow)));
    Point g = centre;
    LocalToGlobal(&g);
    SetPort(saved);
    EXPECT_EQ(FindHelpItem(g, &w, nullptr), -100 - i);
    unsigned char text[256] = {};
    int32_t variant = -1;
    Point tail{0, 0};
    ASSERT_TRUE(GetHelpText(w, int16_t(-100 - i), text, &variant, &tail));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), std::string("Balloon ") + char('A' + i));
    // Every tile but the last has the balloon leaning left of its tail.
    EXPECT_EQ(variant, i == 0 ? 6 : 5);
    EXPECT_EQ(tail.h, g.h);
    EXPECT_EQ(tail.v, g.v);
    // The balloon that follows the mouse shows the same text.
    TrackBalloonHelp(kCamPalWindow);
    ZMKXBalloonShown b;
    ASSERT_TRUE(ZMKXGetShownBalloon(0, &b)) << i;
    EXPECT_EQ(b.text, std::string("Balloon ") + char('A' + i));
  }
}

// The program's own files: the tooltip options dialog of the language file, the palette's tips
// of the tooltip file, the alert text of the prompt file and the texts the help rules read.
TEST_F(CamPalHelpTest, TheProgramsFilesHoldTheDialogTheTipsAndTheHelpTexts) {
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  const int16_t tips = openresfile(KV_PROGRAM_DIR "/../Res/tooltip.rsc", fsRdPerm);
  const int16_t prompts = openresfile(KV_PROGRAM_DIR "/../Res/prompt.rsc", fsRdPerm);
  ASSERT_GT(language, 0);
  ASSERT_GT(tips, 0);
  ASSERT_GT(prompts, 0);
  const RefNums saved = refnums;
  refnums.lumStrRefNum = language;
  refnums.promptRefNum = prompts;
  static int16_t tipFile = -1;
  tipFile = tips;
  TooltipHooks hooks;
  hooks.tooltipFile = [] { return tipFile; };
  SetTooltipHooks(hooks);

  char text[256] = {};
  getlocalresstr(text, 50, 22);
  EXPECT_STREQ(text, "Op");
  getlocalresstr(text, 60, 1);
  EXPECT_STREQ(text, "Ctrl");
  getlocalresstr(text, 60, 3);
  EXPECT_STREQ(text, "Command");
  unsigned char alert[256] = {};
  ASSERT_TRUE(GetHelpString(-105, alert));
  EXPECT_GT(alert[0], 0);

  // Item 3 of the palette, a process tile, has its tip.
  SetTooltipDelay(0);
  const Rect r = CamPalItemRect(3);
  Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  GrafPtr port = GetQDPort();
  SetPort(GetWindowPort(GetWindowOfNumber(kCamPalWindow)));
  LocalToGlobal(&p);
  SetPort(port);
  SetMouseState(p, false);
  TooltipIdle(kCamPalWindow);
  TooltipIdle(kCamPalWindow);
  ZMKXToolTipShown tip;
  ASSERT_TRUE(ZMKXGetShownToolTip(&tip));
  EXPECT_EQ(tip.text, "Process tile");

  // On a lathe the process tiles take help numbers 53 to 57 and the standard solid modes
  // (items 11 to 13) have no tip, not even an item number.
  struct Case {
    bool lathe, numbers;
    int16_t item;
    bool shown;
    const char* text;
  } const cases[] = {
      {false, false, 3, true, "Process tile"}, {true, false, 3, true, "Lathe process tile"},
      {false, true, 11, true, nullptr},         {true, true, 11, false, nullptr},
  };
  for (const Case& c : cases) {
    SetCamPalMachineType(c.lathe, false);
    ASSERT_EQ(CurTypeLathe(), c.lathe);
    ResetTooltipState();
    SetTooltipDelay(0);
    SetShowItemNumbers(c.numbers);
    const Rect box = CamPalItemRect(c.item);
    Point at{int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2)};
    SetPort(GetWindowPort(GetWindowOfNumber(kCamPalWindow)));
    LocalToGlobal(&at);
    SetPort(port);
    SetMouseState(at, false);
    TooltipIdle(kCamPalWindow);
    TooltipIdle(kCamPalWindow);
    ZMKXToolTipShown shownTip;
    EXPECT_EQ(ZMKXGetShownToolTip(&shownTip), c.shown) << c.lathe << " " << c.item;
    if (c.shown && c.text) EXPECT_EQ(shownTip.text, c.text);
  }
  SetShowItemNumbers(false);
  SetCamPalMachineType(false, false);

  ASSERT_TRUE(OpenTooltipDialog());
  EXPECT_EQ(TKGetLastItem(kTooltipPrefsWindow), 6);
  EXPECT_EQ(TKGetItemKind(kTooltipPrefsWindow, CTooltip::kDelayItem), kTKNumericEditText);
  EXPECT_EQ(TKGetItemKind(kTooltipPrefsWindow, CTooltip::kOnItem), kTKCheck);
  EXPECT_EQ(TKGetItemKind(kTooltipPrefsWindow, CTooltip::kItemNumbersItem), kTKCheck);
  CloseSlotWindow(kTooltipPrefsWindow);

  SetTooltipHooks(TooltipHooks{});
  refnums = saved;
  CloseResFile(prompts);
  CloseResFile(tips);
  CloseResFile(language);
}

// Every switch of the display-options toolbar that says what it shows has its tip in the
// program's tooltip file ('STR ' 12100 + item).
TEST(DisplayToolbarTips, TheProgramsTooltipFileNamesEachSwitch) {
  const int16_t tips = openresfile(KV_PROGRAM_DIR "/../Res/tooltip.rsc", fsRdPerm);
  ASSERT_GT(tips, 0);
  struct Case {
    int16_t item;
    const char* text;
  } const cases[] = {
      {4, "Pick faces of solids"}, {5, "Show geometry"},     {6, "Show solids"},
      {7, "Solid display style"},  {9, "Coordinate system markers"},
      {10, "Stop the computation"}, {11, "Pick solid edges"}, {14, "Show annotations"},
      {15, "Machine axis letters"}, {16, "Solid profiler"},   {19, "Pre-selection highlight"},
      {20, "Viewports"},           {21, "Attribute colours"}, {22, "Context help"},
      {23, "Show hole features"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(Get1StringInFile(tips, int16_t(12100 + c.item), &text)) << c.item;
    EXPECT_EQ(text, c.text) << c.item;
  }
  CloseResFile(tips);
}

}  // namespace
