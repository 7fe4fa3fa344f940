#pragma once
// A geometry window (200 x 150, world origin at local (100, 75), 8 pixels per unit, window top at
// global v 20) over a workgroup for the pick and Select Other tests, with the program's string
// table and geometry picking on. Things made to overlap at the world origin: points there, lines
// through it, circles whose rim passes through it.
#include "display/geowindow/display_options.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "platform/menu_tracking.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "services/text_files.h"
#include "ui/framework/pick_searches.h"
#include "ui/framework/select_other.h"

#include <cmath>
#include <string>
#include <vector>

// The program's string table: the ui tests name it; other areas' tests find it in the program folder.
#ifndef KV_STRING_TABLE_FILE
#define KV_STRING_TABLE_FILE KV_PROGRAM_DIR "/uitext.rsc"
#endif

namespace pickstest {

// The world origin in local and global coordinates.
constexpr Point kOriginLocal{75, 100};
constexpr Point kOriginGlobal{95, 100};

class PickTest : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    const int16_t saved = CurResFile();
    gTextFileRefs.uiText = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    UseResFile(saved);
    ASSERT_GT(gTextFileRefs.uiText, 0);
    SetDisplayBarItem(5, 1);
    SetPointsShown(true);
    InitMenus();
    ResetSelectOther(false, false, false, false);
  }
  void TearDown() override {
    ResetSelectOther(false, false, false, false);
    ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, nullptr);
    for (uint32_t bit : {0x800u, 0x1000u, 0x40u, 0x80u, 0x10u, 0x400u}) SetPickSearch(bit, nullptr);
    SetSelectOtherHooks(SelectOtherHooks{});
    for (MenuHandle m : menus_) DisposeMenu(m);
    menus_.clear();
    InitMenus();
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    gTextFileRefs.uiText = -1;
    AnnotationTest::TearDown();
  }

  GeoRef PointAtOrigin() { return Point3(0, 0); }
  // Lines through the origin, 4 units each way, at angles spread over a half turn.
  GeoRef LineThroughOrigin(int k, int of) {
    const double a = M_PI * (k + 0.5) / of;
    return Line(-4 * std::cos(a), -4 * std::sin(a), 4 * std::cos(a), 4 * std::sin(a));
  }
  // Circles of radius r centred at (-r, 0): their rims pass through the origin.
  GeoRef CircleThroughOrigin(double r) { return Circle(-r, 0, r); }

  // points, lines and circles overlapping at the origin.
  void Overlap(int points, int lines, int circles) {
    for (int i = 0; i < points; ++i) ASSERT_GT(PointAtOrigin().slot, 0);
    for (int i = 0; i < lines; ++i) ASSERT_GT(LineThroughOrigin(i, lines).slot, 0);
    for (int i = 0; i < circles; ++i) ASSERT_GT(CircleThroughOrigin(1 + i).slot, 0);
  }

  MenuHandle NewContextMenu(int items) {
    MenuHandle m = newmenu(311, "Geometry");
    for (int i = 0; i < items; ++i) appendmenu(m, ("Entry " + std::to_string(i + 1)).c_str());
    menus_.push_back(m);
    return m;
  }

  static std::string ItemText(MenuHandle m, int16_t item) {
    char text[256];
    getmenuitemtext(m, item, text);
    return text;
  }
  static std::vector<std::string> Items(MenuHandle m) {
    std::vector<std::string> out;
    for (int16_t i = 1; i <= CountMItems(m); ++i) out.push_back(ItemText(m, i));
    return out;
  }
  // The submenu id of a hierarchical item, 0 when the item opens none.
  static int16_t SubmenuOf(MenuHandle m, int16_t item) {
    int16_t cmd = 0, id = 0;
    GetItemCmd(m, item, &cmd);
    if (cmd != hMenuCmd) return 0;
    GetMenuItemHierarchicalID(m, item, &id);
    return id;
  }
  static bool Checked(MenuHandle m, int16_t item) {
    int16_t mark = 0;
    GetItemMark(m, item, &mark);
    return mark == checkMark;
  }

  std::vector<MenuHandle> menus_;
};

}  // namespace pickstest
