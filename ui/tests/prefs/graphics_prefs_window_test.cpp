// The graphics preferences window made from the program's own dialog resource, headless, over a
// part with the modeller up: set-up from the record, the items' hits through the toolkit's
// dispatch by window number, the throttles dragged through the queued mouse, apply (with the
// re-facet of the selected solids as one undo step, and an accuracy of 0 refused), the close
// that puts back a previewed colour, and the swatch's pixels in the window's port.
#include "ui/prefs/graphics_prefs_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/prefs/deferred_marks.h"
#include "document/undo_registry.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/le_bytes.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kW = kGraphicsPrefsWindow;
// Kinds of the undo steps pushed through the hook that SetUp installs. It stands at namespace
// scope because that hook is a lambda without captures; SetUp empties it, so a test sees only its
// own steps.
std::vector<int32_t> gUndoKinds;

class GraphicsPrefsWindowTest : public solidtest::SolidTableTest {
 protected:
  // The base part comes up first, since the copy of refnums, the two resource files and the record
  // all build on it.
  void SetUp() override {
    SolidTableTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Copied before the next lines replace two of its fields, so TearDown can put those two back.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    // The range is 0.0999 wide, which is the divisor in the slider positions expected below: 0.01
    // sits at 0.0099 / 0.0999, about 0.099.
    SetFacetSliderRange(0.0001, 0.1);
    InstallGraphicsPrefsWindow();
    gUndoKinds.clear();
    UndoCommandHooks u;
    u.pushUndoState = [](int32_t kind) { gUndoKinds.push_back(kind); };
    SetUndoCommandHooks(u);
    OSKClearMessageBoxLog();
    GraphicsPrefs g = DefaultGraphicsPrefs(true);
    // Only these two values are set here, and items 2 and 5 show them; every other expected start
    // value, such as accuracy 0.01 and colour 35, comes from the defaults.
    g.values[0] = 48;
    g.values[1] = 7;
    PutRecord(g);
  }
  // Also runs after a failed ASSERT, so the window is looked up before it is closed, and closed
  // before its item handler goes.
  void TearDown() override {
    if (GetWindowOfNumber(kW)) TKCloseDialog(kW);
    ClearWindowTable();
    UnregisterWindowItemHandler(kW);
    SetGraphicsSwitchHooks(GraphicsSwitchHooks{});
    SetUndoCommandHooks(UndoCommandHooks{});
    GetSolidSelectList().ClearQuiet();
    FlushDeferredResources();
    ClearQueuedMouseStates();
    QDShutdown();
    // The three file numbers in use now are carried over the restore. A test may have reopened the
    // settings file, and saved_ would then bring back the number of a file already closed.
    const int16_t doc = refnums.docRefNum, user = refnums.userDefaultsRefNum,
                  defaults = refnums.defaultRefNum;
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.userDefaultsRefNum = user;
    refnums.defaultRefNum = defaults;
    SolidTableTest::TearDown();
  }
  // Removes every EngV resource first, so the one added under id 102 is the only record
  // InitGraphicsPrefs can find.
  void PutRecord(const GraphicsPrefs& g) {
    RemoveAllResInFile(user_, FourCC("EngV"));
    AddRes(user_, FourCC("EngV"), 102, EncodeGraphicsPrefs(g), "Graphics Prefs");
    InitGraphicsPrefs();
  }
  // Reads the record from the settings file's resource, not from the live switches, so a test can
  // tell the two apart. The decoder gets a bare pointer, so the size is checked here; EXPECT is
  // used because ASSERT needs a function returning void.
  GraphicsPrefs Stored() const {
    const std::vector<uint8_t> b = ResBytes(user_, FourCC("EngV"), 102);
    EXPECT_EQ(b.size(), 21u);
    return b.size() == 21 ? DecodeGraphicsPrefs(b.data()) : GraphicsPrefs{};
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemText(kW, item, t);
    return t;
  }
  // Sets the text alone and runs no handler; a test that wants the item's reaction calls Hit
  // afterwards.
  static void Type(int16_t item, const char* text) { TKSetItemText(kW, item, text); }
  // Goes by window number through the toolkit's dispatch. Tests that need the handler's answer
  // call HandleGraphicsPrefsItem directly.
  static void Hit(int16_t item) { StoreItemByWindow(kW, item); }
  static Rect ItemRect(int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(GetWindowOfNumber(kW), item, &type, &h, &r);
    return r;
  }
  // LocalToGlobal converts by the current port, so the window's port is set for the call and the
  // former one put back.
  static Point Global(Point local) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowOfNumber(kW));
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
  }
  // A press on the throttle's thumb dragged to local h and let go there.
  static void Drag(int16_t item, int16_t toH) {
    const Rect thumb = TKGetThrottleThumbRect(kW, item);
    // Point holds v before h, so the vertical middle comes first.
    const Point press{int16_t((thumb.top + thumb.bottom) / 2), int16_t((thumb.left + thumb.right) / 2)};
    // Three states make the drag: down on the thumb, down at the target, up at the target. They
    // are queued in global coordinates, while the handler receives the press in local ones, and
    // all must wait in the queue before the handler starts tracking.
    QueueMouseState(Global(press), true);
    QueueMouseState(Global(Point{press.v, toH}), true);
    QueueMouseState(Global(Point{press.v, toH}), false);
    HandleGraphicsPrefsItem(item, press);
    // Drops states the tracking did not use, so they cannot leak into the next drag.
    ClearQueuedMouseStates();
  }

  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST_F(GraphicsPrefsWindowTest, OpeningShowsTheRecordAndTheCommandBringsItForward) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr) << "DLOG 128";
  EXPECT_DOUBLE_EQ(GetItemReal(kW, 10), 0.01);
  EXPECT_EQ(Text(2), "48");
  EXPECT_EQ(Text(5), "7");
  EXPECT_EQ(TKGetItemValue(kW, 15), 1);
  EXPECT_EQ(TKGetItemValue(kW, 16), 0);
  EXPECT_EQ(TKGetItemValue(kW, 21), 1);
  EXPECT_EQ(TKGetItemValue(kW, 22), 0);
  EXPECT_FALSE(TKIsItemEnabled(kW, 24));  // check 23 is off
  EXPECT_NEAR(TKGetThrottleValue(kW, 12), (0.01 - 0.0001) / 0.0999, 0.02);
  // Colour 35 is 19 steps above index 16 on a scale of 50 steps, so 19 / 50 = 0.38.
  EXPECT_NEAR(TKGetThrottleValue(kW, 33), 0.38, 0.02);
  WindowPtr w = GetWindowOfNumber(kW);
  OpenGraphicsPrefs();  // open: to the front, not made again
  EXPECT_EQ(GetWindowOfNumber(kW), w);
}

TEST_F(GraphicsPrefsWindowTest, TheFacetFieldKeepsInsideTheSlidersRange) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  struct Case {
    const char* typed;
    double field;
    double slider;
  };
  // One window serves all three cases: -1 is raised to the minimum, 5 is lowered to the maximum,
  // and 0.01 then shows that a value inside the range is left alone.
  for (const Case& c : {Case{"-1", 0.0001, 0.0}, Case{"5", 0.1, 1.0},
                        Case{"0.01", 0.01, (0.01 - 0.0001) / 0.0999}}) {
    Type(10, c.typed);
    // The hit does the limiting and moves the slider.
    Hit(10);
    EXPECT_NEAR(GetItemReal(kW, 10), c.field, 1e-12) << c.typed;
    EXPECT_NEAR(TKGetThrottleValue(kW, 12), c.slider, 0.02) << c.typed;
  }
}

TEST_F(GraphicsPrefsWindowTest, ItemHitsThroughTheWindowsDispatch) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  struct Case {
    int16_t item;
    int16_t item1, value1;  // an item and its value afterwards
    int16_t item2, value2;
  };
  // The rows run in order on one window, each starting from the state the last one left. Items 15
  // and 16 exclude each other, while 21 and 22 are independent: turning 22 on leaves 21 off, as
  // the row before set it.
  const Case cases[] = {
      {16, 16, 1, 15, 0}, {15, 15, 1, 16, 0}, {21, 21, 0, 22, 0}, {22, 22, 1, 21, 0},
      {23, 23, 1, 24, 0}, {24, 24, 1, 23, 1}, {28, 28, 1, 25, 1},
  };
  for (const Case& c : cases) {
    Hit(c.item);
    EXPECT_EQ(TKGetItemValue(kW, c.item1), c.value1) << c.item;
    EXPECT_EQ(TKGetItemValue(kW, c.item2), c.value2) << c.item;
  }
  EXPECT_TRUE(TKIsItemEnabled(kW, 24));  // check 23 is on now
  Hit(23);
  EXPECT_FALSE(TKIsItemEnabled(kW, 24));
  // Without the extra offscreen port: note 27 shows while check 25 is on, none when it is off.
  EXPECT_TRUE(TKIsItemVisible(kW, 27));
  Hit(25);
  EXPECT_EQ(TKGetItemValue(kW, 25), 0);
  EXPECT_FALSE(TKIsItemVisible(kW, 26));
  EXPECT_FALSE(TKIsItemVisible(kW, 27));
  Hit(29);  // no simulation module: nothing
  Hit(99);
  // Hits alone push no undo step; nothing was applied here.
  EXPECT_EQ(gUndoKinds.size(), 0u);
}

TEST_F(GraphicsPrefsWindowTest, TheSlidersFollowTheMouseAndTheSwatchShowsTheColour) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  const Rect facet = ItemRect(12);
  Drag(12, int16_t(facet.right + 40));  // past the right end: the maximum
  EXPECT_DOUBLE_EQ(TKGetThrottleValue(kW, 12), 1.0);
  // The drag writes the accuracy into the field as well, with nothing typed.
  EXPECT_NEAR(GetItemReal(kW, 10), 0.1, 1e-12);

  const Rect colour = ItemRect(33);
  Drag(33, int16_t(colour.left - 40));  // past the left end: index 16
  EXPECT_DOUBLE_EQ(TKGetThrottleValue(kW, 33), 0.0);
  EXPECT_EQ(ColourIndexOfPosition(TKGetThrottleValue(kW, 33)), 16);
  EXPECT_EQ(ColourIndexOfPosition(0.5), 41);
  EXPECT_NEAR(PositionOfColourIndex(35), 0.38, 1e-12);

  // The swatch: black, crossed by the index's colour through its middle.
  DrawGraphicsPrefsColour();
  const Rect s = ItemRect(32);
  RGBColor want{};
  Index2Color(16, &want);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // GetCPixel reads from the current port.
  SetPort(GetWindowOfNumber(kW));
  const auto at = [](int16_t h, int16_t v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    return c;
  };
  // The middle row and column carry the cross: across samples its horizontal arm just inside the
  // left edge, down its vertical arm just under the top.
  const int16_t midV = int16_t((s.top + s.bottom) / 2), midH = int16_t((s.left + s.right) / 2);
  const RGBColor corner = at(s.left, s.top), across = at(int16_t(s.left + 1), midV),
                 down = at(midH, int16_t(s.top + 1)), past = at(int16_t(s.right - 1), midV);
  SetPort(saved);
  // The or of the three parts is 0 only when each of them is 0, that is, black.
  EXPECT_EQ(corner.red | corner.green | corner.blue, 0);
  EXPECT_EQ(across.red, want.red);
  EXPECT_EQ(across.green, want.green);
  EXPECT_EQ(across.blue, want.blue);
  EXPECT_EQ(down.blue, want.blue);
  EXPECT_EQ(past.red | past.green | past.blue, 0);  // one pixel short of the right edge

  // Closing after moving only the colour puts the stored colour back.
  CloseGraphicsPrefs();
  EXPECT_NEAR(TKGetThrottleValue(kW, 33), 0.38, 0.02);
  EXPECT_EQ(int(Stored().values[2]), 35);
}

TEST_F(GraphicsPrefsWindowTest, ApplyRefacetsTheSelectedSolidsAndStoresTheRecord) {
  const int32_t solid = AddBlock("b");
  GetSolidSelectList().AddBody(solid, false);
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  // Typed without a hit, so apply itself has to read the field.
  Type(10, "0.005");
  Hit(22);  // clip tools on
  Hit(25);  // the extra port's choice off
  // The fraction is dropped, not rounded: 40.7 is stored as 40.
  Type(2, "40.7");
  // Item 1 applies the window; true means the values were accepted.
  ASSERT_TRUE(HandleGraphicsPrefsItem(1, Point{0, 0}));

  double body = 0;
  GetBodyFacetTolerance(GetSolidBiId(solid), &body);
  EXPECT_NEAR(body, 0.005, 1e-12);
  // Exactly one undo step, of kind 10, for the whole apply.
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{10}));
  const GraphicsPrefs g = Stored();
  EXPECT_DOUBLE_EQ(g.facetAccuracy, 0.005);
  EXPECT_EQ(g.flags[1], 0);  // stored as chosen ...
  EXPECT_TRUE(GetExtraOffscreenSwitch());  // ... while the live switch stays on
  EXPECT_EQ(g.flags[3], 1);
  EXPECT_TRUE(GetToolClipSwitch());
  EXPECT_EQ(int(g.values[0]), 40);
  EXPECT_EQ(g.flags[6], 1);  // kept as stored
  // The part keeps the accuracy too, as a little-endian double of 8 bytes in its own FacA
  // resource.
  const std::vector<uint8_t> part = ResBytes(refnums.docRefNum, FourCC("FacA"), 0);
  ASSERT_EQ(part.size(), 8u);
  EXPECT_DOUBLE_EQ(GetLEDouble(part.data()), 0.005);
  EXPECT_TRUE(rPart.changed);
}

TEST_F(GraphicsPrefsWindowTest, TheRadioPairAppliedStaysWhenTheWindowIsOpenedAgain) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  Hit(16);
  ASSERT_TRUE(HandleGraphicsPrefsItem(1, Point{0, 0}));
  EXPECT_FALSE(GetRadioPairSwitch());
  EXPECT_EQ(Stored().flags[0], 0);
  // The window has to be really gone, or the next open would only bring the old one forward and
  // prove nothing about filling it.
  TKCloseDialog(kW);
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  EXPECT_EQ(TKGetItemValue(kW, 16), 1);
  EXPECT_EQ(TKGetItemValue(kW, 15), 0);
  EXPECT_FALSE(GetRadioPairSwitch());  // filling the window does not start it anew
  InitGraphicsPrefs();                 // a new run does
  // On again although the record was stored with 0 in flags[0]: the live switch does not take its
  // start value from there.
  EXPECT_TRUE(GetRadioPairSwitch());
}

TEST_F(GraphicsPrefsWindowTest, AnAppliedAccuracyIsShownAgainAfterTheSettingsFileIsReopened) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  Type(10, "0.004");
  ASSERT_TRUE(HandleGraphicsPrefsItem(1, Point{0, 0}));
  TKCloseDialog(kW);
  // The end of a run: the waiting marks given, the file written and closed; a new run opens it.
  FlushDefaults();
  UpdateResFile(user_);
  CloseResFile(user_);
  user_ = openresfile((dir_ + "user_prefs.rsc").c_str(), fsRdWrPerm);
  ASSERT_GT(user_, 0);
  // Both numbers must follow the reopened file: the fixture reads through user_, the preferences
  // code through refnums.
  refnums.userDefaultsRefNum = user_;
  InitGraphicsPrefs();
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  EXPECT_DOUBLE_EQ(GetItemReal(kW, 10), 0.004);
}

TEST_F(GraphicsPrefsWindowTest, AnAccuracyOfZeroIsRefusedAndNothingIsStored) {
  const int32_t solid = AddBlock("b");
  GetSolidSelectList().AddBody(solid, false);
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  double before = 0;
  GetBodyFacetTolerance(GetSolidBiId(solid), &before);
  // No hit on item 10 here: it would lift a value below the range to 0.0001, as the range test
  // shows for -1, and the refusal would never be reached.
  Type(10, "0");
  Hit(21);  // smooth shading off, not applied
  EXPECT_FALSE(HandleGraphicsPrefsItem(1, Point{0, 0}));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "The facet accuracy must be greater than 0.");
  EXPECT_DOUBLE_EQ(Stored().facetAccuracy, 0.01);
  // The shading change made along with the bad accuracy is held back too, in the record and in the
  // live switch: a refused apply stores none of the window's values.
  EXPECT_EQ(Stored().flags[2], 1);
  EXPECT_TRUE(GetSmoothShade());
  EXPECT_TRUE(gUndoKinds.empty());
  double after = 0;
  GetBodyFacetTolerance(GetSolidBiId(solid), &after);
  EXPECT_DOUBLE_EQ(after, before);
  const std::vector<uint8_t> part = ResBytes(refnums.docRefNum, FourCC("FacA"), 0);
  EXPECT_DOUBLE_EQ(GetLEDouble(part.data()), 0.01);
  // The window stays open with the refused text still in the field, ready to be corrected.
  EXPECT_NE(GetWindowOfNumber(kW), nullptr);
  EXPECT_EQ(Text(10), "0");
}

TEST_F(GraphicsPrefsWindowTest, APartsOwnAccuracyReachesTheOpenWindow) {
  OpenGraphicsPrefs();
  ASSERT_NE(GetWindowOfNumber(kW), nullptr);
  Handle h = GetDocRes(FourCC("FacA"), 0, true);
  ASSERT_TRUE(h);
  // Written straight into the resource's memory, as if the part had come with this accuracy.
  PutLEDouble(reinterpret_cast<uint8_t*>(*h), 0.02);
  // Loading the part's value updates the field, the slider and the stored record with no apply;
  // 0.02 puts the slider at 0.0199 / 0.0999, about 0.2.
  LoadPartFacetAccy();
  EXPECT_DOUBLE_EQ(GetItemReal(kW, 10), 0.02);
  EXPECT_NEAR(TKGetThrottleValue(kW, 12), (0.02 - 0.0001) / 0.0999, 0.02);
  EXPECT_DOUBLE_EQ(Stored().facetAccuracy, 0.02);
}

}  // namespace
