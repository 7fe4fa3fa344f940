// The transform palette and parameter windows, headless, through item hits, with the program's
// own dialog resources. Oracles: positions of the moved geometry worked by hand, the windows'
// frames in global coordinates, and the bytes of the stored defaults records.
#include "solids/transforms/transform_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "document/defaults/dlog_records.h"
#include "document/partio/dlog_defaults.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "platform/controls.h"
#include "solids/build/operation_edit.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_copies.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

// Each test runs on the program's own dialog resources, with the window slot table, the defaults
// registry and the current transform kind put in a known state first. Tests reach a window by its
// number: 31 is the palette, and 32 to 36 are the parameter windows for force depth, mirror,
// rotate, scale and translate.
class TransformWindows : public xformtest::XformTest {
 protected:
  // The current resource file and appRefNum are saved before the program's file takes their place,
  // so TearDown can put both back even when the open fails and the assertion leaves early.
  void SetUp() override {
    XformTest::SetUp();
    xformtest::InstallTestWindowSlots();
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    // A record stored by an earlier test would supply the starting values here, and the tests of
    // first use need none.
    ClearDlogDefaultsRegistry();
    InstallTransformWindows();
    SetCurrentTransformKind(kNoTransformWindow);
  }
  // The order matters: windows close while their resource file and slot table are still in place,
  // the registry is cleared after them so that nothing a close may store reaches the next test,
  // and the base class goes last. Each number is closed whether or not the test opened it.
  void TearDown() override {
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    ClearDlogDefaultsRegistry();
    if (program_ > 0) CloseResFile(program_);
    // This follows CloseResFile, because closing a file can change which one is current.
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();
    SetWindowSlotAccess(WindowSlotAccess{});
    XformTest::TearDown();
  }
  // The event is zeroed, so its what field is not mouseDown; a test that needs a real click builds
  // its own event. The assertion leaves only this helper, so the calling test goes on with the
  // failure recorded.
  static void Hit(int16_t window, int16_t item) {
    EventRecord event{};
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << window;
    d->ItemHit(item, event);
  }
  // The structure region covers the whole window with its border and title, in global coordinates,
  // so frames of two windows can be compared directly. A window that is not open gives an empty
  // Rect.
  static Rect Frame(int16_t window) {
    CDlog* d = DialogObjectOf(window);
    return d && d->GetWindow() ? (**d->GetWindow()->strucRgn).rgnBBox : Rect{};
  }
  // Copies made by a transform are found by walking the slots, which count from 1; slots without a
  // valid line are skipped.
  static std::vector<GeoRef> LiveLines() {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s)
      if (IsValidGeo(MakeGeoRef(s, kGeoLine))) out.push_back(MakeGeoRef(s, kGeoLine));
    return out;
  }
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0;
};

TEST_F(TransformWindows, ThePaletteOpensItsKindsWindowBesideItWithoutDoIt) {
  OpenDupAndPalette(false);
  ASSERT_NE(OpenDupAndPaletteObject(), nullptr) << "DLOG 15";
  // First use: force depth is the kind, its window opens beside the palette.
  EXPECT_EQ(CurrentTransformKind(), kXformForceDepth);
  CTransformWindow* w = OpenTransformWindowObject(32);
  ASSERT_NE(w, nullptr) << "DLOG 14";
  EXPECT_FALSE(w->MenuMode());
  // Item 1 is the window's own Do-it; beside the palette it is hidden, and kDupAndDoIt runs the
  // transform instead.
  EXPECT_FALSE(TKIsItemVisible(32, 1));
  EXPECT_FALSE(TKIsItemVisible(32, 5));
  const Rect p = Frame(31), r = Frame(32);
  // The gap is measured between outer frames: a palette whose right edge is at 200 puts the
  // window's left edge at 216.
  EXPECT_EQ(r.left, p.right + 16);
  EXPECT_EQ(r.top, p.top);
  // Force depth and mirror make no copies: the copies row is off.
  EXPECT_FALSE(TKIsItemEnabled(31, kDupAndCopies));
  HandleDupAndItem(kDupAndTranslate, true);
  EXPECT_EQ(OpenTransformWindowObject(32), nullptr) << "the kind's window changes";
  ASSERT_NE(OpenTransformWindowObject(36), nullptr);
  EXPECT_EQ(CurrentTransformKind(), kXformTranslate);
  EXPECT_TRUE(TKIsItemEnabled(31, kDupAndCopies));
  EXPECT_EQ(Frame(36).left, Frame(31).right + 16);
}

TEST_F(TransformWindows, ThePalettesDoItMakesItsRowOfCopiesFromTheWindowsValues) {
  OpenDupAndPalette(false);
  HandleDupAndItem(kDupAndTranslate, true);
  // Item 2 of window 36 is dX. With three copies the source line stays at 0 and the copies start
  // at 0.5, 1 and 1.5; these values are exact in binary, so the set can be compared for equality.
  // A multiset also shows a copy made twice in one place.
  SetItemRealValue(36, 2, 0.5);
  SetItemRealValue(31, kDupAndCopies, 3);
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  Hit(31, kDupAndDoIt);
  std::multiset<double> xs;
  for (const GeoRef& r : LiveLines()) xs.insert(Start(r, cs_).x);
  EXPECT_EQ(xs, (std::multiset<double>{0, 0.5, 1, 1.5}));
  // The values were stored: the window's record and the palette's.
  const TranslateParams t = ReadTranslate(
      [] { TranslateRecord r{}; EXPECT_TRUE(ReadTransformRecord(kXformTranslate, r.data(), r.size())); return r; }());
  EXPECT_EQ(t.dx, 0.5);
  // Both windows are closed so that the reopening below has to take its values from the stored
  // records.
  CloseTransformWindow(36);
  CloseTransformWindow(31);
  DupAndRecord pal{};
  DlogDefaults d(31);
  d.ForceEngV();
  d.Load(pal.data(), pal.size());
  EXPECT_EQ(ReadDupAnd(pal).copies, 3.0);
  EXPECT_EQ(ReadDupAnd(pal).radio, kDupAndTranslate);
  // Opened again, the palette comes back with translate and its window.
  OpenDupAndPalette(false);
  EXPECT_EQ(CurrentTransformKind(), kXformTranslate);
  EXPECT_EQ(GetItemReal(36, 2), 0.5);
}

TEST_F(TransformWindows, NoCopiesRunNothingAndMirrorAlwaysMakesOne) {
  OpenDupAndPalette(false);
  HandleDupAndItem(kDupAndTranslate, true);
  SetItemRealValue(36, 2, 1);
  // Zero copies is a valid entry: Do-it then adds no line and leaves no undo step. The line stays
  // selected for the mirror part below.
  SetItemRealValue(31, kDupAndCopies, 0);
  const GeoRef l = Line({0, 0, 0}, {1, 0, 0});
  Select({l});
  Hit(31, kDupAndDoIt);
  EXPECT_EQ(LiveLines().size(), 1u);
  EXPECT_FALSE(CanUndo());
  HandleDupAndItem(kDupAndMirror, true);
  TKSetItemValue(33, 2, 1, false);
  // The mirror plane is at x = 5, so the start at 0 lands at 2 * 5 - 0 = 10. The 4 entered as
  // copies is ignored: one copy gives two lines in all.
  SetItemRealValue(33, 3, 5);
  SetItemRealValue(31, kDupAndCopies, 4);
  Hit(31, kDupAndDoIt);
  const std::vector<GeoRef> lines = LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  std::multiset<double> xs;
  for (const GeoRef& r : lines) xs.insert(Start(r, cs_).x);
  EXPECT_EQ(xs, (std::multiset<double>{0, 10}));
}

TEST_F(TransformWindows, AMenuOpenedWindowWhileThePaletteShowsAnotherKindSwitchesThePalette) {
  OpenDupAndPalette(false);
  HandleDupAndItem(kDupAndMirror, true);
  ASSERT_NE(OpenTransformWindowObject(33), nullptr);
  // The first argument asks for menu mode, but the open palette takes precedence: the window opens
  // as the palette's own, the mirror window closes, and the palette's radio and the current kind
  // follow.
  OpenRotateWindow(true, false);
  EXPECT_EQ(OpenTransformWindowObject(33), nullptr);
  CTransformWindow* w = OpenTransformWindowObject(34);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->MenuMode());
  EXPECT_FALSE(TKIsItemVisible(34, 1));
  EXPECT_NE(TKGetItemValue(31, kDupAndRotate), 0);
  EXPECT_EQ(CurrentTransformKind(), kXformRotate);
}

TEST_F(TransformWindows, AMenuWindowsDoItIsOneUndoStepAndItsOtherItemsSetValues) {
  OpenRotateWindow(true, false);
  CTransformWindow* w = OpenTransformWindowObject(34);
  ASSERT_NE(w, nullptr) << "DLOG 17";
  EXPECT_TRUE(w->MenuMode());
  EXPECT_TRUE(TKIsItemVisible(34, 1));
  EXPECT_TRUE(TKIsItemVisible(34, 16));
  // Radio 7 (direction 0) is on at first: the angle is negated.
  SetItemRealValue(34, 8, 90);
  const GeoRef p = Point(1, 0);
  Select({p});
  // An entered 90 with direction 0 turns by -90, which takes (1, 0) to (0, -1).
  Hit(34, 1);
  ExpectPt(Start(p, cs_), {0, -1, 0});
  // Item 6 selects direction 1, so the same 90 now turns the other way and brings the point back
  // to (1, 0). One undo removes just this second turn.
  Hit(34, 6);
  Hit(34, 1);
  ExpectPt(Start(p, cs_), {1, 0, 0});
  UndoLastStep();
  ExpectPt(Start(p, cs_), {0, -1, 0});
  RotateRecord r{};
  ASSERT_TRUE(ReadTransformRecord(kXformRotate, r.data(), r.size()));
  // The record keeps the angle as entered and the direction beside it, so the sign is applied when
  // the transform runs. Undo took back the geometry but left the stored values of the last Do-it.
  EXPECT_EQ(ReadRotate(r).direction, 1);
  EXPECT_EQ(ReadRotate(r).angle, 90.0);
  // The scale window's unit buttons.
  OpenScaleWindow(true, false);
  // Items 4 and 5 put reciprocal factors in the same field. The first is compared exactly, the
  // second with a tolerance because 1 / 25.4 is rounded.
  Hit(35, 4);
  EXPECT_EQ(GetItemReal(35, 2), 25.4);
  Hit(35, 5);
  EXPECT_NEAR(GetItemReal(35, 2), 1 / 25.4, 1e-12);
  Hit(35, 6);
  EXPECT_NE(TKGetItemValue(35, 6), 0);
}

TEST_F(TransformWindows, AShortStoredRecordFillsOnlyItsOwnBytes) {
  // A translate record of dX alone: dY and dZ keep the values the window shows first.
  uint8_t dx[8];
  const TranslateRecord full = WriteTranslate({2.5, 0, 0, 0});
  // dX occupies the first 8 bytes of the record, so copying just those gives a valid but short
  // record.
  std::memcpy(dx, full.data(), 8);
  DlogDefaults(36).Load(dx, sizeof dx);  // made at 8 bytes
  OpenTranslateWindow(true, false);
  ASSERT_NE(OpenTransformWindowObject(36), nullptr);
  EXPECT_EQ(GetItemReal(36, 2), 2.5);
  EXPECT_EQ(GetItemReal(36, 4), 0.0);
  EXPECT_EQ(GetItemReal(36, 6), 0.0);
  TranslateRecord r{};
  // The fill exposes bytes that the read would leave alone: dY and byte 24 lie beyond the 8 stored
  // bytes and must still come back as zero, not 0xAB.
  r.fill(0xAB);
  ASSERT_TRUE(ReadTransformRecord(kXformTranslate, r.data(), r.size()));
  EXPECT_EQ(ReadTranslate(r).dx, 2.5);
  EXPECT_EQ(ReadTranslate(r).dy, 0.0);
  EXPECT_EQ(r[24], 0);
}

// The palette's record 31 ("DupAnd.Eng"): the radio on is stored at +8 with the copies at +0;
// a store with no radio on keeps the stored choice and takes the copies.
TEST_F(TransformWindows, ThePalettesStoreKeepsItsChoiceWhenNoRadioIsOn) {
  OpenDupAndPalette(false);
  ASSERT_NE(OpenDupAndPaletteObject(), nullptr);
  const int16_t radios[] = {3, 4, 5, 6, 7, 11, 12};
  // Every radio is written each time, so exactly one is on afterwards. No radio has item number 0,
  // so only(0) turns them all off.
  auto only = [&](int16_t on) {
    for (int16_t r : radios) TKSetItemValue(31, r, r == on ? 1 : 0, false);
  };
  // The copy is limited to the shorter of the two sizes; bytes that a short record lacks stay
  // zero.
  auto stored = [] {
    const std::vector<uint8_t> rec = GetDlogRecord(31);
    DupAndRecord r{};
    std::memcpy(r.data(), rec.data(), std::min(r.size(), rec.size()));
    return ReadDupAnd(r);
  };
  for (int16_t radio : {int16_t(5), int16_t(11), int16_t(3)}) {
    SCOPED_TRACE(radio);
    only(radio);
    SetItemRealValue(31, kDupAndCopies, 4.0);
    ChangedDefaults(31);
    EXPECT_EQ(stored().radio, radio);
    EXPECT_EQ(stored().copies, 4.0);
    only(0);
    // The count changes from 4 to 6 so that this store can be told from the one before it, while
    // the radio must stay the same.
    SetItemRealValue(31, kDupAndCopies, 6.0);
    ChangedDefaults(31);
    EXPECT_EQ(stored().radio, radio) << "no radio on: the choice stays";
    EXPECT_EQ(stored().copies, 6.0);
  }
}

// It lives outside the test because the hook's lambda captures nothing; the test sets it to zero
// before use.
int gFlows = 0;

TEST_F(TransformWindows, AClickOnDoItWithTheCheckOnRunsEveryWorkgroupTheReturnKeyTheWindowAlone) {
  // The hooks are read, changed and set again so that the fixture's copySelectedToWorkgroup stays
  // installed. The fixture's TearDown resets the whole set.
  TransformHooks h = GetTransformHooks();
  // This double counts the flow and runs the step once, so a click moves the point by a single dY
  // of 1.
  h.allWorkgroups = [](bool (*step)(void*), void* arg) {
    ++gFlows;
    return step(arg);
  };
  SetTransformHooks(h);
  gFlows = 0;
  OpenTranslateWindow(true, true);
  CTransformWindow* w = OpenTransformWindowObject(36);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(TKGetItemValue(36, 14), 0);
  SetItemRealValue(36, 4, 1);
  const GeoRef p = Point(0, 0);
  Select({p});
  EventRecord click{};
  // The event kind separates the two routes: with the check on, a mouse click goes through the
  // hook, while PressDefaultItem goes straight to the step. The point's y runs 1, 2, 3 over the
  // three presses, and the flow count stays at 1 after the first.
  click.what = mouseDown;
  w->ItemHit(1, click);
  EXPECT_EQ(gFlows, 1);
  ExpectPt(Start(p, cs_), {0, 1, 0});
  ASSERT_TRUE(w->PressDefaultItem());
  EXPECT_EQ(gFlows, 1) << "the default key runs the window's step alone";
  ExpectPt(Start(p, cs_), {0, 2, 0});
  // The check off: a click runs the step alone too.
  Hit(36, 14);
  w->ItemHit(1, click);
  EXPECT_EQ(gFlows, 1);
  ExpectPt(Start(p, cs_), {0, 3, 0});
}

// Opened from the menu, each parameter window's Do-it is a push button whose title is drawn by
// the toolbox: the title the resource gives, and the edit's retitling, reach the control.
TEST_F(TransformWindows, AMenuWindowsDoItIsAPushButtonThatTheEditRetitles) {
  // Str255 is a Pascal string: byte 0 holds the length and the text starts at byte 1. A missing
  // control gives a readable text, so the comparison fails with a clear message.
  auto title = [](int16_t w) -> std::string {
    ControlHandle c = TKGetItemControl(w, 1);
    if (!c) return "(no control)";
    Str255 t;
    GetControlTitle(c, t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  };
  auto text = [](int16_t list, int16_t item) {
    char buf[256] = {};
    getlocalresstr(buf, list, item);
    return std::string(buf);
  };
  const struct {
    int16_t window;
    void (*open)(bool, bool);
  } windows[] = {{32, OpenForceDepthWindow}, {33, OpenMirrorWindow}, {34, OpenRotateWindow},
                 {35, OpenScaleWindow}, {36, OpenTranslateWindow}};
  // The captions come from the language file.
  const int16_t savedLanguage = refnums.lumStrRefNum;
  const int16_t language = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(language, 0) << KV_LANGUAGE_FILE;
  refnums.lumStrRefNum = language;
  // The language file has just been opened, so the program's file is made current again for the
  // dialogs.
  UseResFile(program_);
  // The destructor runs on every way out, including an assertion that returns early, so later
  // tests do not see the language file.
  struct Restore {
    int16_t file, saved;
    ~Restore() {
      CloseResFile(file);
      refnums.lumStrRefNum = saved;
    }
  } restore{language, savedLanguage};
  // Without these two checks, missing or equal strings would let the title comparisons below pass
  // without proving that any retitling took place.
  ASSERT_FALSE(text(10, 5).empty());
  ASSERT_NE(text(10, 5), text(10, 7));
  for (const auto& w : windows) {
    SCOPED_TRACE(w.window);
    w.open(true, false);
    ASSERT_NE(OpenTransformWindowObject(w.window), nullptr);
    // Force depth keeps the resource's title; the others name the transform.
    EXPECT_EQ(title(w.window), w.window == 32 ? std::string("Apply") : text(10, 5));
    RetitleTransformDialog(w.window, true);
    EXPECT_EQ(title(w.window), text(10, 7));
    // Turning the edit off gives the transform caption in every window, force depth included,
    // although that window opened with the title from its resource.
    RetitleTransformDialog(w.window, false);
    EXPECT_EQ(title(w.window), text(10, 5));
    CloseTransformWindow(w.window);
  }
}

}  // namespace
