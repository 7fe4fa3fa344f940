// Dialogs that follow their palette when a script moves it, open ones on screen and closed ones
// in their 'DLOG', and the palettes' item maps.
#include "app/attached_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

#include "app/script_wiring.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "plugins/script/script_hooks.h"
#include "services/callback_lists.h"
#include "ui/dialogs/cad_palette.h"
#include "services/res_access.h"
#include "toolkit/wind/cwind.h"

namespace {

// Each test of this fixture runs against a scratch resource file that stands in as the application
// file and holds 'DLOG' records 15006 and 15008 with the same bounds. The move tests open windows
// by number, send a move through the script's shell hook, then compare window frames and stored
// bounds with what the shift should give. The resource file numbers and the hooks are shared by
// the whole process, so whatever is changed is saved first and put back afterwards. The item map
// test at the end calls plain functions and needs none of this setup.
class AttachedDialogs : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    saved_ = refnums;
    file_ = std::make_unique<ScratchResFile>("attached.rsc");
    refnums.flavorRefNum = -1;
    refnums.lumStrRefNum = -1;
    refnums.appRefNum = file_->Ref();
    for (int16_t id : {15006, 15008}) {
      DlogRecord d;
      d.bounds = {50, 60, 150, 260};
      d.procID = movableDBoxProc;
      d.itemsID = id;
      d.title = "Dialog";
      file_->Add("DLOG", id, EncodeDlog(d));
    }
    // Run again for each test because one of them points dialog 109 at record 15999, while the
    // table test expects 15006.
    InitAttachedDialogs();
    WireScriptPlayer();
  }
  void TearDown() override {
    // The global numbers are restored before the file goes, so they never name a closed file; the
    // scratch file outlives the base class's teardown.
    refnums = saved_;
    ShellWindowTest::TearDown();
    file_.reset();
  }
  // The bounding box of the window's content region, or an all-zero Rect when the window or its
  // region is missing, so a lost window fails a comparison instead of crashing.
  static Rect Frame(int16_t n) {
    WindowPtr w = GetWindowOfNumber(n);
    return w && w->contRgn && *w->contRgn ? (**w->contRgn).rgnBBox : Rect{};
  }
  static Rect Stored(int16_t dlogId) {
    Rect r{};
    EXPECT_TRUE(ReadStoredBounds(FourCC("DLOG"), dlogId, &r));
    return r;
  }
  // MOVE_WINDOW of the script: the window's top-left to (h, v).
  static void ScriptMove(int16_t window, int16_t h, int16_t v) {
    // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
    ASSERT_NE(GetScriptShellHooks().moveWindow, nullptr);
    GetScriptShellHooks().moveWindow(window, h, v);
  }
  RefNums saved_{};
  std::unique_ptr<ScratchResFile> file_;
};

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
// Rect lists top and left first, so dv goes to the first and third fields and dh to the second and
// fourth.
Rect Moved(const Rect& r, int16_t dh, int16_t dv) {
  return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

TEST_F(AttachedDialogs, AnOpenDialogMovesWithItsPalette) {
  Open(105, Rect{100, 100, 300, 160});                // the solids palette
  OpenDialog(109, 2, Rect{100, 200, 220, 400});       // its extrude dialog
  OpenDialog(111, 2, Rect{300, 200, 400, 400});       // the surfaces palette's sweep dialog
  // The frames are read back after opening, so the checks don't depend on where OpenDialog really
  // puts a window.
  const Rect extrude = Frame(109), sweep = Frame(111);
  ScriptMove(105, 120, 130);  // by (20, 30)
  EXPECT_TRUE(Same(Frame(105), (Rect{130, 120, 330, 180})));
  EXPECT_TRUE(Same(Frame(109), Moved(extrude, 20, 30)));
  EXPECT_TRUE(Same(Frame(111), sweep)) << "another palette's dialog stays";
  EXPECT_TRUE(Same(Stored(15008), (Rect{50, 60, 150, 260}))) << "and so does its closed record";
}

TEST_F(AttachedDialogs, AClosedDialogOpensWhereItsPaletteTookIt) {
  Open(105, Rect{100, 100, 300, 160});
  ScriptMove(105, 120, 130);
  // The palette went from left 100, top 100 to left 120, top 130, so the record {50, 60, 150, 260}
  // gains 30 down and 20 across.
  EXPECT_TRUE(Same(Stored(15006), (Rect{80, 80, 180, 280})));
  // A move the palette did not make (the same place) moves nothing.
  ScriptMove(105, 120, 130);
  // Had the first shift been applied again, the record would read {110, 100, 210, 300}.
  EXPECT_TRUE(Same(Stored(15006), (Rect{80, 80, 180, 280})));
  // No file with the record: nothing to move, nothing breaks.
  SetAttachedDialog(105, 109, 15999);
  // Called directly with a shift that isn't zero, so the missing record 15999 is really looked
  // for; 15006 stays put because dialog 109 no longer names it.
  MoveAttachedDialogs(105, Point{5, 5});
  EXPECT_TRUE(Same(Stored(15006), (Rect{80, 80, 180, 280})));
}

// The CAD and annotation palettes' drags take their dialogs along when byte 2 of the dialog
// preferences is set, whatever the other bytes hold.
uint8_t gPrefs[8] = {};
TEST_F(AttachedDialogs, PalettesDragTheirDialogsAsTheDialogPreferenceSays) {
  const ModifierKeyHooks savedKeys = GetModifierKeyHooks();
  const CADPalHooks savedPal = GetCADPalHooks();
  ModifierKeyHooks keys = savedKeys;
  keys.dlogPrefsByte = [](int32_t offset) { return offset >= 0 && offset < 8 ? gPrefs[offset] : uint8_t(0); };
  SetModifierKeyHooks(keys);
  WireAttachedDialogs();
  const auto follow = GetCADPalHooks().attachedWindowsFollow;
  ASSERT_NE(follow, nullptr);
  struct Case {
    uint8_t prefs[8];
    bool follows;
  };
  // The first case sets byte 2 alone and the second leaves it clear among set bytes, so reading
  // byte 0 instead would turn both answers round.
  const Case cases[] = {{{0, 0, 1, 0, 0, 0, 0, 0}, true},
                        {{1, 1, 0, 2, 0, 1, 1, 1}, false},
                        {{0, 0, 0, 0, 0, 0, 0, 0}, false}};
  for (const Case& c : cases) {
    // The hook obtained above must read the preferences at each call, since they change here after
    // the wiring.
    std::copy(std::begin(c.prefs), std::end(c.prefs), gPrefs);
    EXPECT_EQ(follow(), c.follows) << int(c.prefs[2]);
  }
  SetCADPalHooks(savedPal);
  SetModifierKeyHooks(savedKeys);
}

TEST_F(AttachedDialogs, TheTableNamesEachPalettesDialogs) {
  struct Case {
    int16_t window;
    int32_t parent;
    int16_t dlog;
  };
  // Windows 3 and 374 have a parent but no record (-1), and 374 is its own parent.
  const Case cases[] = {{114, 10, 15005}, {164, 10, 15031}, {109, 105, 15006}, {50, 105, 15023},
                        {99, 116, 43},    {163, 116, 15030}, {3, 374, -1},     {374, 374, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(AttachedDialogParent(c.window), c.parent) << c.window;
    EXPECT_EQ(AttachedDialogResource(c.window), c.dlog) << c.window;
  }
  EXPECT_EQ(AttachedDialogParent(400), kNoAttachedParent);
}

TEST(PaletteItemMaps, EachSlotLeadsBackToItsItemButTheOneWayItems) {
  struct Map {
    const char* name;
    int16_t (*toSlot)(int16_t);
    int16_t (*toItem)(int16_t);
    // The slot returned for an item that has no place on the palette.
    int16_t otherSlot;
    std::set<int16_t> oneWay;  // items whose slot leads back to another item
  };
  const Map maps[] = {{"A", PaletteSlotOfItemA, PaletteItemOfSlotA, 15, {}},
                      {"B", PaletteSlotOfItemB, PaletteItemOfSlotB, 13, {9}},
                      {"B2", PaletteSlotOfItemB2, PaletteItemOfSlotB, 13, {}},
                      {"C", PaletteSlotOfItemC, PaletteItemOfSlotC, 18, {4, 6, 8, 10}},
                      {"D", PaletteSlotOfItemD, PaletteItemOfSlotD, 9, {}},
                      {"E", PaletteSlotOfItemE, PaletteItemOfSlotE, 14, {}}};
  for (const Map& m : maps) {
    // The failure messages carry only the item number; this adds which map it belongs to.
    SCOPED_TRACE(m.name);
    for (int16_t item = -1; item <= 40; ++item) {
      const int16_t slot = m.toSlot(item);
      if (slot == m.otherSlot) continue;  // not on the palette
      // The way back may also end at no item: in map C item 4 goes to slot 14, and slot 14 gives
      // -1.
      if (m.oneWay.count(item)) EXPECT_NE(m.toItem(slot), item) << item;
      else EXPECT_EQ(m.toItem(slot), item) << item;
    }
    EXPECT_EQ(m.toItem(-1), -1);
    EXPECT_EQ(m.toItem(30), -1);
  }
  // Fixed pairs back up the loop, which skips items without a place and would check nothing if a
  // map sent them all to its other slot.
  EXPECT_EQ(PaletteSlotOfItemC(4), 14);
  EXPECT_EQ(PaletteItemOfSlotC(14), -1);
  EXPECT_EQ(PaletteSlotOfItemB(9), 8);
  // B and B2 share the way back but differ on item 9: B puts it in slot 8, B2 leaves it off with
  // 13.
  EXPECT_EQ(PaletteSlotOfItemB2(9), 13);
  EXPECT_EQ(PaletteSlotOfItemA(19), 12);
  EXPECT_EQ(PaletteSlotOfItemE(5), 7);
  EXPECT_EQ(PaletteSlotLimitA(), 13);
}

}  // namespace
