/*
 * Runs each dialog test on top of the solid table fixture, adding the window and dialog managers,
 * two resource files and an undo recorder. SetUp lets the base class start first, then points the
 * global refnums at the opened files; TearDown undoes this layer before the base class ends. In
 * between, a test makes geometry with Line or Circle, presses a dialog item with Hit, and reads
 * the outcome through Text, LineNow or gUndoKinds.
 */
#pragma once
// A part with the modeller up and the program's own dialog and language files open, for the
// selection filters, the absolute moves, the contour tool tab and the debug dialog made
// headless from their resources. Geometry helpers make lines and circles in the current
// workgroup; the pushed undo kinds are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace smalldlg {

// Filled by the hook that SetUp installs and emptied there before each test, so it holds one
// test's kinds in push order.
inline std::vector<int32_t> gUndoKinds;

class SmallDialogsTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Taken before the opens, because gtest still runs TearDown when an ASSERT here fails, and it
    // restores from this copy.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    gUndoKinds.clear();
    UndoCommandHooks u;
    u.pushUndoState = [](int32_t kind) { gUndoKinds.push_back(kind); };
    SetUndoCommandHooks(u);
    OSKClearMessageBoxLog();
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    ClearWindowTable();
    SetUndoCommandHooks(UndoCommandHooks{});
    GetSolidSelectList().ClearQuiet();
    GetGeoSelectList().Clear(false);
    QDShutdown();
    // These three keep the values they have at the end of the test, not those in saved_, so the
    // base TearDown works with the current numbers.
    const int16_t doc = refnums.docRefNum, user = refnums.userDefaultsRefNum, defaults = refnums.defaultRefNum;
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.userDefaultsRefNum = user;
    refnums.defaultRefNum = defaults;
    SolidTableTest::TearDown();
  }

  static std::string Text(int16_t window, int16_t item) {
    char t[1100] = {};
    TKGetItemTextN(window, item, t, int32_t(sizeof t));
    return t;
  }
  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    // A failed ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_NE(d, nullptr) << "window " << window;
    EventRecord e{};
    e.what = mouseDown;
    d->ItemHit(item, e);
  }
  static std::string LocalText(int16_t list, int16_t index) {
    char t[256] = {};
    getlocalresstr(t, list, index);
    return t;
  }

  static GeoRef Line(double x0, double y0, double x1, double y1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.end[0] = x1;
    l.end[1] = y1;
    // Every reference is set to none explicitly, so the new line starts with no links to other
    // geometry.
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    return MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
  }
  static GeoRef Circle(double x, double y, double r) {
    trCircle c{};
    c.centre[0] = x;
    c.centre[1] = y;
    c.radius = r;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return MakeGeoRef(CreateCircle(GetCurWG(), c, false), kGeoCircle);
  }
  // Reads the record again by slot, so a test sees the line's present coordinates rather than
  // those it was made with.
  static trLine LineNow(const GeoRef& l) {
    trLine out{};
    EXPECT_TRUE(GetLineRecord(l.slot, false, out));
    return out;
  }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

}  // namespace smalldlg
