// The sweep dialogs headless on the OpenCASCADE module: their first values and the 25 bytes kept
// across closing, the radio groups and the enabling they drive, the clamp of the ease value, the
// record shown by a history edit, the rail markers placed by drags, by a record handle and taken
// by clicks, their forgetting when the workgroup is left and their return on undo, and the sweep
// run from the solid palette's item as a user presses it, measured against its closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/undo/dialog_undo_hooks.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/toolbox_util.h"
#include "solids/build/operation_edit.h"
#include "solids/dialogs/sweep_dialog.h"
#include "solids/tests/operations/profile_ops_fixture.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

namespace fs = std::filesystem;
using profiletest::MassOf;
constexpr double kPi = 3.14159265358979323846;

// The geometry window as the markers see it: 10 pixels a unit about (200, 200), y upwards; a
// drop picks from the table of places the test fills.
std::map<std::pair<int16_t, int16_t>, GeoRef> gPicks;
// Point takes the vertical coordinate first, so (2, 5) becomes v = 200 - 50 = 150 and h = 200 + 20
// = 220. The keys of gPicks follow the same order, v then h.
Point Screen(double x, double y) { return Point{int16_t(200 - 10 * y), int16_t(200 + 10 * x)}; }

// The fixture points process-wide state (toolkit hooks, resource file numbers, tool services) at
// test doubles and saves what it must put back. A drag is played without a mouse: DropAt scripts
// the release point, the dialog converts through the services set here, and gPicks decides which
// entity lies there. Inside the class the plain name Point is the helper that makes a point
// entity, so the screen type has to be written ::Point.
class SweepDialog : public profiletest::ProfileOpsTest {
 protected:
  void SetUp() override {
    ProfileOpsTest::SetUp();
    // Returning here leaves ready_ false, and TearDown then skips its own restoring and goes
    // straight to the base class.
    if (!started_ || HasFatalFailure()) return;
    ClearWindowTable();
    savedToolkit_ = GetToolkitHooks();
    // The hooks are copied and one member is replaced, so the other toolkit hooks keep working as
    // the base fixture left them.
    ToolkitHooks tk = savedToolkit_;
    tk.closeWindowByNumber = solidtest::CloseForTest;
    SetToolkitHooks(tk);
    // Opening a resource file makes it the current one, so the number is remembered here and
    // selected again once both files are open.
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    // mkdtemp writes the unique name over the Xs in place. The path must therefore be a writable
    // array, and it is read again afterwards to build dir_.
    char tmpl[] = "/tmp/kv-sweep-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    createresfile((dir_ + "sysdef.rsc").c_str());
    savedDefaults_ = refnums.defaultRefNum;
    // The defaults file is a fresh one in the scratch directory, opened for writing, so each test
    // starts without kept dialog values and leaves none to the next.
    defaults_ = openresfile((dir_ + "sysdef.rsc").c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    UseResFile(keepRes_);

    // The table is global and outlives a test, so places filled by an earlier one must go.
    gPicks.clear();
    GeoToolServices g;
    g.isValid = [](GeoToolEntity e) { return IsValidGeo(GeoRef{e.slot, e.type}); };
    g.position = [](GeoToolEntity e, double t, TPt3d* out) {
      return EvalGeoPointAt(GeoRef{e.slot, e.type}, t, GetCurCS(), *out);
    };
    // The match is exact to the pixel, with no catch radius: a drop hits only at a point the test
    // entered through Screen. The parameter is 0.5 for each hit, which is the rail position the
    // drag tests expect, and on a miss the outputs stay untouched.
    g.pickAt = [](::Point pt, GeoToolEntity* e, double* t) {
      const auto it = gPicks.find({pt.v, pt.h});
      if (it == gPicks.end()) return false;
      *e = GeoToolEntity{it->second.slot, it->second.type};
      *t = 0.5;
      return true;
    };
    SetGeoToolServices(g);
    CToolDrawServices d;
    d.worldToScreen = [](const TPt3d& w, bool* clamped) {
      *clamped = false;
      // The z coordinate is dropped, so a line along z shrinks to one pixel. The cylinder tests
      // use this: their rail from (0, 0, 0) to (0, 0, 10) lies wholly at v = 200, h = 200.
      return Screen(w.x, w.y);
    };
    SetCToolDrawServices(d);
    SetSweepTrackDrop(nullptr);
    InstallSweepDialogs();
    // Set last, so it stands for a complete set-up with every saved value filled in.
    ready_ = true;
  }
  // Order matters here. The windows close while the hooks and the defaults file are still in
  // place, then the hooks are reset, then the resource files are closed. The earlier current file
  // is selected after that, because closing a file can change the current one, and the scratch
  // directory goes only once its file is closed.
  void TearDown() override {
    if (ready_) {
      for (int16_t n = 0; n < kNoWindow; ++n) solidtest::CloseForTest(n);
      SetSweepTrackDrop(nullptr);
      SetSweepRailUndoHooks(SweepRailUndoHooks{});
      SetGeoServiceHooks(GeoServiceHooks{});
      SetSolidPaletteHooks(SolidPaletteHooks{});
      SetAdvSolidsHooks(AdvSolidsHooks{});
      SetGeoToolServices(GeoToolServices{});
      SetCToolDrawServices(CToolDrawServices{});
      SetToolkitHooks(savedToolkit_);
      CloseResFile(defaults_);
      refnums.defaultRefNum = savedDefaults_;
      if (program_ > 0) CloseResFile(program_);
      refnums.appRefNum = savedApp_;
      if (keepRes_ > 0) UseResFile(keepRes_);
      fs::remove_all(dir_);
      QDShutdown();
    }
    ProfileOpsTest::TearDown();
  }
  // The reference is good only while that dialog stays open. After a close OpenSweep gives null
  // for the slot, so tests call Open again instead of reusing the old reference.
  static CSweep& Open(int16_t slot) {
    if (slot == kSweepSolidSlot) OpenSweepSolidDialog(true);
    else OpenSweepSheetDialog(true);
    CSweep* d = OpenSweep(slot);
    EXPECT_NE(d, nullptr) << "DLOG " << (slot == kSweepSolidSlot ? 15018 : 15008);
    return *d;
  }
  // The item is delivered straight to the dialog, with no modifier keys and a zero mouse position.
  static void Hit(CSweep& d, int16_t item) {
    EventRecord e{};
    e.what = mouseDown;
    d.ItemHit(item, e);
  }
  static bool On(CSweep& d, int16_t item) { return TKGetItemValue(d.GetWindowNumber(), item) != 0; }
  static std::string ItemText(CSweep& d, int16_t item) {
    char t[256] = {};
    TKGetItemText(d.GetWindowNumber(), item, t);
    return t;
  }
  // The drop of the next marker dragged from item 5 or 6.
  static void DropAt(::Point p) {
    // The location is static because the lambda captures nothing and runs after DropAt has
    // returned. The drop stays installed until it is replaced, so a second drag without a new
    // DropAt lands on the same place.
    static ::Point where;
    where = p;
    SetSweepTrackDrop([](SweepDrop* out) {
      out->where = where;
      return true;
    });
  }
  // GetRails hands over a handle that the caller disposes of, or leaves it null when there are no
  // rails, which becomes an empty vector here. The number of rails is not stored; it follows from
  // the handle's size divided by the record size.
  static std::vector<SweepRail> Rails(CSweep& d) {
    Handle h = nullptr;
    d.GetRails(&h);
    std::vector<SweepRail> out;
    if (!h) return out;
    out.resize(size_t(GetHandleSize(h)) / sizeof(SweepRail));
    std::memcpy(out.data(), *h, out.size() * sizeof(SweepRail));
    DisposeHandle(h);
    return out;
  }
  // The caller disposes of the handle. The position 0.25 differs on purpose from the 0.5 of a
  // dragged marker, so a test can see that a position came from the record.
  static Handle RailRecords(const std::vector<GeoRef>& refs) {
    Handle h = NewHandle(Size(refs.size() * sizeof(SweepRail)));
    for (size_t i = 0; i < refs.size(); ++i) {
      const SweepRail r{refs[i], 0.25};
      std::memcpy(*h + i * sizeof r, &r, sizeof r);
    }
    return h;
  }

  bool ready_ = false;
  std::string dir_;
  // A value of -1 means not opened or not saved, and TearDown checks for a positive number before
  // it closes the program file or selects the kept one.
  int16_t keepRes_ = -1, program_ = -1, savedApp_ = -1, defaults_ = -1, savedDefaults_ = -1;
  ToolkitHooks savedToolkit_;
};

TEST_F(SweepDialog, BothDialogsStartAtTheirDefaultsAndKeepWhatWasChosenAcrossClosing) {
  // Both slots go through the same steps, so the second pass also shows that the choices made in
  // the sheet dialog do not leak into the solid one, which must still start at its defaults.
  for (int16_t slot : {kSweepSheetSlot, kSweepSolidSlot}) {
    SCOPED_TRACE(slot);
    CSweep& d = Open(slot);
    const int16_t s = d.GetWindowNumber();
    EXPECT_EQ(d.MakesSolid(), slot == kSweepSolidSlot);
    // These are the chosen members of the four radio groups. The options read below follow from
    // them: item 8 gives frameKind 1, 13 gives railsMode 3, 15 gives sectionBlend 0 and 17 gives
    // blendKind 0.
    for (int16_t item : {8, 13, 15, 17}) EXPECT_TRUE(On(d, item)) << item;
    for (int16_t item : {7, 9, 11, 12, 16, 18, 19, 24}) EXPECT_FALSE(On(d, item)) << item;
    EXPECT_DOUBLE_EQ(GetItemReal(s, kSweepValue1), 0.1);
    EXPECT_DOUBLE_EQ(GetItemReal(s, kSweepValue2), 0.1);
    EXPECT_EQ(ItemText(d, kSweepValue1), "0.1");
    // Linear blending: the smooth kinds and the ease value are off.
    for (int item : {17, 18, 19, int(kSweepValue2), int(kSweepValue2Label)}) EXPECT_FALSE(TKIsItemEnabled(s, int16_t(item))) << item;
    const SweepOptions o = d.GetValues();
    EXPECT_EQ(o.frameKind, 1);
    EXPECT_EQ(o.railsMode, 3);
    EXPECT_EQ(o.sectionBlend, 0);
    EXPECT_EQ(o.blendKind, 0);
    EXPECT_EQ(o.mitreCorners, 0);

    // Smooth: the kinds come on; the ease value only for a kind other than the first.
    Hit(d, 16);
    EXPECT_TRUE(TKIsItemEnabled(s, 18));
    // Item 17, the first kind, is still the chosen one at this point, so turning smooth blending
    // on is not enough to enable the ease value.
    EXPECT_FALSE(TKIsItemEnabled(s, kSweepValue2));
    Hit(d, 19);
    EXPECT_TRUE(TKIsItemEnabled(s, kSweepValue2));
    EXPECT_TRUE(TKIsItemEnabled(s, kSweepValue2Label));
    Hit(d, 9);
    Hit(d, 11);
    Hit(d, kSweepRailVariant);
    // Ten decimals are typed so that rounding to a shorter display, or keeping the value in single
    // precision, would show after reopening.
    SetItemRealValue(s, kSweepValue1, 0.1234567891);
    SetItemRealValue(s, kSweepValue2, 0.75);
    slot == kSweepSolidSlot ? OpenSweepSolidDialog(false) : OpenSweepSheetDialog(false);
    ASSERT_EQ(OpenSweep(slot), nullptr);

    CSweep& again = Open(slot);
    const SweepOptions k = again.GetValues();
    // Traced from the hits above: item 9 gives frameKind 2, 11 gives railsMode 1, 16 gives
    // sectionBlend 1 and 19 gives blendKind 2.
    EXPECT_EQ(k.frameKind, 2);
    EXPECT_EQ(k.railsMode, 1);
    EXPECT_EQ(k.sectionBlend, 1);
    EXPECT_EQ(k.blendKind, 2);
    EXPECT_DOUBLE_EQ(k.tolerance, 0.1234567891);
    EXPECT_EQ(ItemText(again, kSweepValue1), "0.1234567891") << "shown with ten decimals";
    EXPECT_DOUBLE_EQ(k.easePower, 0.75);
    EXPECT_EQ(k.mitreCorners, 1);
    // Enabling is worked out again at opening from the kept choice; no item has been hit in the
    // new window.
    EXPECT_TRUE(TKIsItemEnabled(again.GetWindowNumber(), 18));
  }
}

TEST_F(SweepDialog, TheEaseValueIsKeptBetweenZeroAndOne) {
  CSweep& d = Open(kSweepSheetSlot);
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"-3", "0"}, Case{"2.5", "1"}, Case{"0.4", "0.4"}}) {
    SCOPED_TRACE(c.typed);
    TKSetItemText(d.GetWindowNumber(), kSweepValue2, c.typed);
    // Setting the text alone does not clamp it; the dialog checks the value when the item is hit.
    // So -3 turns into 0 and 2.5 into 1, while 0.4 is in range and its text is not rewritten.
    Hit(d, kSweepValue2);
    EXPECT_DOUBLE_EQ(GetItemReal(d.GetWindowNumber(), kSweepValue2), std::atof(c.shown));
    if (std::string(c.typed) == "0.4") EXPECT_EQ(ItemText(d, kSweepValue2), "0.4") << "left as typed";
  }
}

TEST_F(SweepDialog, ARecordShownByTheHistoryComesBackFromTheItems) {
  CSweep& d = Open(kSweepSolidSlot);
  // Each field is given a value other than its default, for example railsMode 2 against 3 and
  // tolerance 0.002 against 0.1, so a field that SetValues or GetValues passed over would be
  // noticed.
  SweepOptions o;
  o.frameKind = 0;
  o.railsMode = 2;
  o.sectionBlend = 1;
  o.blendKind = 1;
  o.tolerance = 0.002;
  o.easePower = 0.5;
  o.mitreCorners = 1;
  d.SetValues(o);
  const SweepOptions back = d.GetValues();
  EXPECT_EQ(back.frameKind, 0);
  EXPECT_EQ(back.railsMode, 2);
  EXPECT_EQ(back.sectionBlend, 1);
  EXPECT_EQ(back.blendKind, 1);
  EXPECT_DOUBLE_EQ(back.tolerance, 0.002);
  EXPECT_DOUBLE_EQ(back.easePower, 0.5);
  EXPECT_EQ(back.mitreCorners, 1);
  EXPECT_TRUE(TKIsItemEnabled(d.GetWindowNumber(), 18));
  // A record of no rail mode leaves the rail group with nothing chosen.
  o.railsMode = 0;
  o.sectionBlend = 0;
  d.SetValues(o);
  for (int16_t item : {11, 12, 13}) EXPECT_FALSE(On(d, item)) << item;
  // blendKind is still 1 in the record, but with sectionBlend back at 0 the kinds are switched off
  // again: SetValues updates the enabling in both directions.
  EXPECT_FALSE(TKIsItemEnabled(d.GetWindowNumber(), 18));
}

TEST_F(SweepDialog, MarkersDraggedFromTheDialogBecomeTheRailsInOrder) {
  // The pick places are the midpoints of the lines. The second runs from (1, 0) to (3, 10), so its
  // middle is (2, 5), at v = 150 and h = 220.
  const GeoRef rail1 = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  const GeoRef rail2 = Line(Point({1, 0, 0}), Point({3, 10, 0}));
  gPicks[{Screen(0, 5).v, Screen(0, 5).h}] = rail1;
  gPicks[{Screen(2, 5).v, Screen(2, 5).h}] = rail2;
  CSweep& d = Open(kSweepSheetSlot);
  // No second rail before a first.
  DropAt(Screen(2, 5));
  // The drop would land on rail2, so what refuses the marker is the missing first rail and not a
  // failed pick.
  Hit(d, kSweepRail2Source);
  EXPECT_EQ(d.CountRails(), 0);
  EXPECT_EQ(d.RailPictureId(kSweepRail2Source), 31543);
  // A drop on nothing deletes the new marker.
  DropAt(Screen(7, 7));
  Hit(d, kSweepRail1Source);
  EXPECT_EQ(d.CountRails(), 0);
  EXPECT_FALSE(d.Rail1Placed());
  DropAt(Screen(0, 5));
  Hit(d, kSweepRail1Source);
  ASSERT_EQ(d.CountRails(), 1);
  EXPECT_TRUE(d.Rail1Placed());
  EXPECT_EQ(d.RailPictureId(kSweepRail1Source), 31541);
  // The picture of the second source changes from 31543 to 31542 as soon as a first rail is there.
  EXPECT_EQ(d.RailPictureId(kSweepRail2Source), 31542);
  // Item 5 again does nothing while a first rail is placed.
  Hit(d, kSweepRail1Source);
  EXPECT_EQ(d.CountRails(), 1);
  DropAt(Screen(2, 5));
  Hit(d, kSweepRail2Source);
  ASSERT_EQ(d.CountRails(), 2);
  EXPECT_TRUE(d.Rail2Placed());
  Hit(d, kSweepRail2Source);
  EXPECT_EQ(d.CountRails(), 2) << "one second rail only";
  const std::vector<SweepRail> r = Rails(d);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].entity.slot, rail1.slot);
  EXPECT_EQ(r[1].entity.slot, rail2.slot);
  // This is the parameter returned by the pickAt service, carried through the marker into the
  // record.
  EXPECT_DOUBLE_EQ(r[0].position, 0.5);
  EXPECT_EQ(d.Markers().GetTool(0)->toolKind(), kSweepRail1Kind);
  EXPECT_EQ(d.Markers().GetTool(1)->toolKind(), kSweepRail2Kind);
}

TEST_F(SweepDialog, RailRecordsSkipWhatIsGoneAndALoneSecondRailGoesAtTheFirstClick) {
  const GeoRef gone = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  const GeoRef second = Line(Point({4, 0, 0}), Point({4, 10, 0}));
  const GeoRef loose = Point({9, 9, 0});
  // The line is deleted after the other entities are made, so none of them can have taken its slot
  // and made the stale reference valid again.
  DeleteGeo(gone, false, false, true);
  CSweep& d = Open(kSweepSolidSlot);
  Handle h = RailRecords({gone, second, loose});
  d.SetRails(h);
  DisposeHandle(h);
  ASSERT_EQ(d.CountRails(), 1) << "the deleted line and the loose point are skipped";
  // The kind follows the place in the record, not the place among the markers: the second record
  // stays a second rail although it is now tool 0.
  EXPECT_EQ(d.Markers().GetTool(0)->toolKind(), kSweepRail2Kind);
  EXPECT_FALSE(d.Rail1Placed());
  EXPECT_TRUE(d.Rail2Placed());
  const std::vector<SweepRail> r = Rails(d);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].entity.slot, second.slot);
  EXPECT_DOUBLE_EQ(r[0].position, 0.25);

  // A click beside it misses; on it, the lone second rail goes.
  TPt3d at;
  ASSERT_TRUE(EvalGeoPointAt(second, 0.25, GetCurCS(), at));
  EventRecord miss{};
  miss.what = mouseDown;
  // Five units to the left are 50 pixels on this screen, well away from the marker.
  miss.where = Screen(at.x - 5, at.y);
  EXPECT_FALSE(d.HandleToolClick(miss));
  EXPECT_EQ(d.CountRails(), 1);
  EventRecord hit = miss;
  hit.where = Screen(at.x, at.y);
  EXPECT_TRUE(d.HandleToolClick(hit));
  EXPECT_EQ(d.CountRails(), 0);
  EXPECT_FALSE(d.Rail2Placed());
  Handle none = nullptr;
  // With no rails left the handle stays null; callers have to test for that before reading its
  // size.
  d.GetRails(&none);
  EXPECT_EQ(none, nullptr);
}

// A mouse-down in the geometry window goes to the open dialogs' rails in their turn: the sheet
// sweep's before the solid sweep's; a closed dialog takes none. A lone second rail goes at the
// click that reaches it, which shows who took it.
TEST_F(SweepDialog, TheGeometryWindowOffersAMouseDownToTheSheetSweepsRailsBeforeTheSolidSweeps) {
  const GeoRef gone = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  const GeoRef rail = Line(Point({4, 0, 0}), Point({4, 10, 0}));
  DeleteGeo(gone, false, false, true);
  CSweep& sheet = Open(kSweepSheetSlot);
  CSweep& solid = Open(kSweepSolidSlot);
  // The first record names the deleted line and is skipped, which leaves a single marker of the
  // second kind. Such a marker disappears when clicked, so the rail counts tell which dialog took
  // the click.
  auto loneSecondRail = [&](CSweep& d) {
    Handle h = RailRecords({gone, rail});
    d.SetRails(h);
    DisposeHandle(h);
  };
  loneSecondRail(sheet);
  loneSecondRail(solid);
  ASSERT_EQ(sheet.CountRails(), 1);
  ASSERT_EQ(solid.CountRails(), 1);
  TPt3d at;
  ASSERT_TRUE(EvalGeoPointAt(rail, 0.25, GetCurCS(), at));
  const ::Point on = Screen(at.x, at.y);
  EXPECT_FALSE(OfferClickToToolSets(Screen(at.x - 5, at.y), false, false)) << "beside the rails";
  ASSERT_TRUE(OfferClickToToolSets(on, false, false));
  EXPECT_EQ(sheet.CountRails(), 0);
  EXPECT_EQ(solid.CountRails(), 1);
  // The same click again: the sheet sweep has no markers left at this point, so the offer goes on
  // to the solid sweep.
  ASSERT_TRUE(OfferClickToToolSets(on, false, false));
  EXPECT_EQ(solid.CountRails(), 0);
  loneSecondRail(solid);
  OpenSweepSolidDialog(false);
  ASSERT_EQ(OpenSweep(kSweepSolidSlot), nullptr);
  EXPECT_FALSE(OfferClickToToolSets(on, false, false)) << "both sets empty or gone";
}

TEST_F(SweepDialog, LeavingTheWorkgroupForgetsTheRailsOfBothDialogs) {
  const GeoRef rail = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  CSweep& sheet = Open(kSweepSheetSlot);
  CSweep& solid = Open(kSweepSolidSlot);
  for (CSweep* d : {&sheet, &solid}) {
    Handle h = RailRecords({rail});
    d->SetRails(h);
    DisposeHandle(h);
    ASSERT_EQ(d->CountRails(), 1);
  }
  ASSERT_NE(GetGeoServiceHooks().forgetSweepGeometry, nullptr);
  // One call through the geometry hooks has to clear both open dialogs, and the placed flags along
  // with the markers.
  GetGeoServiceHooks().forgetSweepGeometry();
  EXPECT_EQ(sheet.CountRails(), 0);
  EXPECT_EQ(solid.CountRails(), 0);
  EXPECT_FALSE(sheet.Rail1Placed());
}

TEST_F(SweepDialog, TheSolidPalettesItemSweepsACircleIntoACylinderAndUndoBringsTheRailBack) {
  // As a user works: the creation palette's item 6 opens the solid sweep, the frame that follows
  // the rail chosen (the rail runs along the pull direction), a marker dragged onto the rail
  // line, the circle selected, Sweep pressed.
  const GeoRef rail = Line(Point({0, 0, 0}), Point({0, 0, 10}));
  gPicks[{Screen(0, 0).v, Screen(0, 0).h}] = rail;
  ToggleSolidModelingPalette(true);
  SolidModelingItemHit(1, false);
  ASSERT_NE(GetWindowOfNumber(kSolidCreateWindow), nullptr) << "DLOG 15001";
  SolidCreateItemHit(6);
  CSweep* d = OpenSweep(kSweepSolidSlot);
  ASSERT_NE(d, nullptr);
  Hit(*d, 9);
  DropAt(Screen(0, 0));
  Hit(*d, kSweepRail1Source);
  ASSERT_EQ(d->CountRails(), 1);
  Select({Circle({0, 0, 0}, 1, 1)});
  // Counted just before the run, so that the sweep can be shown to add exactly one undo step.
  const int32_t steps = UndoHistoryCount();
  Hit(*d, kSweepRun);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<int32_t> made = Solids();
  ASSERT_EQ(made.size(), 1u) << BiError();
  const CBiBody body(GetSolidBiId(made[0]));
  // For radius 1 and height 10 the volume is 10 pi, about 31.4. The allowance is 0.1 times the
  // side area of 20 pi, about 6.3.
  EXPECT_EQ(body.check(), 0);
  // Within the fitting tolerance (the dialog's 0.1 by default) times the side area.
  EXPECT_NEAR(MassOf(made[0]).volume, 10 * kPi, 0.1 * 2 * kPi * 10);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);

  // The rail given up after the sweep comes back with its undo, and the solid goes.
  d->SetRails(nullptr);
  ASSERT_EQ(d->CountRails(), 0);
  UndoLastStep();
  EXPECT_TRUE(Solids().empty());
  // The marker set was empty just before, so the rail can only have come from what was kept with
  // the undone step.
  ASSERT_EQ(d->CountRails(), 1);
  EXPECT_EQ(Rails(*d)[0].entity.slot, rail.slot);

  // Closing the dialog brings the palette's item up.
  SolidCreateItemHit(6);
  EXPECT_EQ(OpenSweep(kSweepSolidSlot), nullptr);
  EXPECT_EQ(TKGetItemValue(kSolidCreateWindow, 6), 0);
}

TEST_F(SweepDialog, TheEditOfARecordedSweepShowsItsValuesAndRailsAndRemakesTheSameSolid) {
  InstallOperationEdit();
  for (const bool solidMode : {true, false}) {
    SCOPED_TRACE(solidMode ? "solid sweep" : "sheet sweep");
    const int16_t slot = solidMode ? kSweepSolidSlot : kSweepSheetSlot;
    // The circle selected in the first pass would otherwise still be selected and become part of
    // the second pass's section.
    GetGeoSelectList().Clear(false);
    const GeoRef rail = Line(Point({0, 0, 0}), Point({0, 0, 10}));
    gPicks[{Screen(0, 0).v, Screen(0, 0).h}] = rail;
    CSweep& d = Open(slot);
    SweepOptions o;
    o.frameKind = 2;
    o.railsMode = 3;
    // Tighter than the default 0.1, because the size checks at the end allow only a thousandth
    // times the side area.
    o.tolerance = 0.001;
    o.mitreCorners = 1;
    d.SetValues(o);
    DropAt(Screen(0, 0));
    Hit(d, kSweepRail1Source);
    Select({Circle({0, 0, 0}, 1, 1)});
    // The solid of the first pass is still there in the second, so results are counted relative to
    // this number.
    const size_t before = Solids().size();
    Hit(d, kSweepRun);
    ASSERT_EQ(Solids().size(), before + 1) << BiError();
    const int32_t solid = Solids().back();
    SolidRec r;
    ASSERT_TRUE(GetSolidRec(r, solid));
    EXPECT_EQ(r.opKind, solidMode ? kOpSweep : kOpSweptSheet);
    // The dialog is closed so that the edit has to open it itself and fill it from the recorded
    // step.
    solidMode ? OpenSweepSolidDialog(false) : OpenSweepSheetDialog(false);
    ASSERT_EQ(OpenSweep(slot), nullptr);

    // The edit brings the dialog up with the step's values and its rail.
    EditSolidOperation(solid);
    ASSERT_TRUE(IsEditing());
    CSweep* e = OpenSweep(slot);
    ASSERT_NE(e, nullptr) << "the palette's sweep item opens it";
    const SweepOptions shown = e->GetValues();
    EXPECT_EQ(shown.frameKind, 2);
    EXPECT_EQ(shown.railsMode, 3);
    EXPECT_DOUBLE_EQ(shown.tolerance, 0.001);
    EXPECT_EQ(shown.mitreCorners, 1);
    ASSERT_EQ(e->CountRails(), 1);
    EXPECT_EQ(Rails(*e)[0].entity.slot, rail.slot);
    // A wider section swept again goes into the same solid.
    GetGeoSelectList().Clear(false);
    Select({Circle({0, 0, 0}, 2, 1)});
    // During an edit the run replaces the body of the edited solid: the count stays at before + 1
    // and the last solid keeps its number. It also ends the editing state.
    Hit(*e, kSweepRun);
    EXPECT_FALSE(IsEditing());
    ASSERT_EQ(Solids().size(), before + 1);
    EXPECT_EQ(Solids().back(), solid);
    // The side area at radius 2 and height 10 is 40 pi, about 125.7. At this radius the volume is
    // also 40 pi, so both modes share one allowance of about 0.13. The sheet has no end caps, so
    // its area is the side alone.
    const double side = 2 * kPi * 2 * 10;
    if (solidMode) EXPECT_NEAR(MassOf(solid).volume, 40 * kPi, 1e-3 * side);
    else EXPECT_NEAR(MassOf(solid).area, side, 1e-3 * side);
    EndSolidEdit();
    // Closing every window makes the second pass start with no dialog or palette open.
    for (int16_t n = 0; n < kNoWindow; ++n) solidtest::CloseForTest(n);
  }
}

TEST_F(SweepDialog, AfterADeletionTheMarkersOfGoneEntitiesGoAndTheFlagsFollowWhatIsLeft) {
  const GeoRef first = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  const GeoRef second = Line(Point({4, 0, 0}), Point({4, 10, 0}));
  CSweep& d = Open(kSweepSheetSlot);
  Handle h = RailRecords({first, second});
  d.SetRails(h);
  DisposeHandle(h);
  ASSERT_EQ(d.CountRails(), 2);
  ASSERT_TRUE(d.Rail1Placed() && d.Rail2Placed());
  DeleteGeo(first, false, false, true);
  // Called here directly after the deletion, as the step that drops markers whose entity is no
  // longer valid.
  RemoveInvalidSweepRails();
  ASSERT_EQ(d.CountRails(), 1);
  // The remaining marker moves up to index 0 but keeps its kind; it does not become a first rail,
  // and the two placed flags are set to match.
  EXPECT_EQ(d.Markers().GetTool(0)->toolKind(), kSweepRail2Kind);
  EXPECT_FALSE(d.Rail1Placed());
  EXPECT_TRUE(d.Rail2Placed());
  EXPECT_EQ(d.Markers().GetCurrent(), 0);
  // Without a first rail no second one can be dragged out.
  DropAt(Screen(0, 5));
  Hit(d, kSweepRail2Source);
  EXPECT_EQ(d.CountRails(), 1);
}

TEST_F(SweepDialog, EveryRailPictureTheDialogsShowIsInTheImagesFile) {
  CSweep& d = Open(kSweepSheetSlot);
  const int16_t keep = CurResFile();
  const int16_t images = openresfile(KV_IMAGES_FILE, fsRdPerm);
  ASSERT_GT(images, 0) << KV_IMAGES_FILE;
  // Get1Resource looks only in the current file, so the images file is made current; a picture of
  // the same number in another open file cannot satisfy the check.
  UseResFile(images);
  std::vector<int16_t> ids;
  const GeoRef first = Line(Point({0, 0, 0}), Point({0, 10, 0}));
  const GeoRef second = Line(Point({4, 0, 0}), Point({4, 10, 0}));
  // No rail, one rail and two rails, with both sources asked in each state, give six picture
  // numbers; some may repeat, which does no harm here.
  for (const std::vector<GeoRef>& rails : {std::vector<GeoRef>{}, {first}, {first, second}}) {
    Handle h = rails.empty() ? nullptr : RailRecords(rails);
    d.SetRails(h);
    if (h) DisposeHandle(h);
    for (int16_t item : {kSweepRail1Source, kSweepRail2Source}) ids.push_back(d.RailPictureId(item));
  }
  // The markers of both kinds, their masks.
  for (int16_t id : {7008, 7508, 7010, 7510}) ids.push_back(id);
  for (int16_t id : ids) EXPECT_NE(Get1Resource(FourCC("PICT"), id), nullptr) << id;
  // The file is closed before the earlier one is selected again, since closing the current file
  // changes which one is current.
  CloseResFile(images);
  UseResFile(keep);
}

}  // namespace
