// The CAD palette made from the program's own dialog 14001 and pictures, headless: the picture of
// every item by sub-palette, visibility and enabling by sub-palette and selection, the on/off
// items that follow their tools' windows, clicks handed to the sub-palette's handler, and the
// off-screen images of the main set and sub-palette 4 against golden pictures.
#include "ui/dialogs/cad_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace {

// What the selection hook answers. Tests change it between switches, and the palette sees the new
// value when it next asks.
CADPalSelection gSel;
std::vector<std::pair<int32_t, int16_t>> gHits;  // (sub-palette, item)
// Off-screen ports by image number. While the map is empty the imagePort hook answers null for
// each image, which is how the tests that don't look at pixels run.
std::map<int32_t, CGrafPtr> gPorts;
bool gWizard = false;

// Puts images.rsc in the directory of the language file: "res/lang.rsc" gives "res/images.rsc".
// With no slash in the path, npos + 1 wraps to 0 and the bare name "images.rsc" is left.
std::string ImagesPath() {
  std::string lang = KV_LANGUAGE_FILE;
  return lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
}

int16_t gImages = -1;

// Runs the palette without a screen on the program's own resource files. The palette's questions
// about selection, wizard and image ports go through hooks to the globals above, so a test sets a
// global and then opens or switches the palette to see the effect. All the state touched here is
// global, so TearDown has to put it back for the next test.
class CADPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    gImages = openresfile(ImagesPath().c_str(), fsRdPerm);
    ASSERT_GT(gImages, 0) << ImagesPath();
    refnums.appRefNum = program_;
    savedHooks_ = GetToolkitHooks();
    // Starts from a copy of the current hooks, so that only the two replaced below differ.
    ToolkitHooks t = savedHooks_;
    // Closing by number deletes the window's object; a number with no object gives a null pointer,
    // whose deletion does nothing.
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    t.imagesFile = [] { return gImages; };
    SetToolkitHooks(t);
    gSel = CADPalSelection{};
    gHits.clear();
    gWizard = false;
    // Set before any palette exists, so each test's palette opens on the main set, 12.
    SetCurrentCADSubPalette(kCADMainSet);
    CADPalHooks h;
    h.selection = [] { return gSel; };
    h.wizardOpen = [] { return gWizard; };
    h.imagePort = [](int32_t image) {
      auto it = gPorts.find(image);
      return it == gPorts.end() ? CGrafPtr(nullptr) : it->second;
    };
    SetCADPalHooks(h);
  }
  void TearDown() override {
    // Windows go first, while the ports, hooks and resource files they may still use exist. The
    // ports follow, and QuickDraw is shut down only after them.
    for (int16_t w : {int16_t(97), int16_t(96), kCADPalWindow}) delete WindowObjectOf(w);
    for (auto& [image, port] : gPorts) DisposeOffscreenPort(port);
    gPorts.clear();
    ClearCADPalToolHandlers();
    SetCADPalHooks(CADPalHooks{});
    SetCurrentCADSubPalette(kCADMainSet);
    ClearWindowTable();
    QDShutdown();
    SetToolkitHooks(savedHooks_);
    if (gImages > 0) CloseResFile(gImages);
    if (program_ > 0) CloseResFile(program_);
    refnums = saved_;
  }
  static CCADPal* Palette() {
    ShowCADPalette();
    CCADPal* p = OpenCADPal();
    EXPECT_NE(p, nullptr) << "DLOG 14001";
    return p;
  }
  // Changing sub-palette takes two steps in this order: the number is stored first, and
  // SwitchCADSubPalette, which takes no argument, then works from the stored number.
  static void Switch(int32_t sub) {
    SetCurrentCADSubPalette(sub);
    SwitchCADSubPalette();
  }
  // Collects the item numbers, counted from 1, for which a toolkit question about the palette
  // window is true, so a whole state can be compared with one set.
  static std::set<int16_t> Where(bool (*test)(int16_t, int16_t)) {
    std::set<int16_t> out;
    for (int16_t item = 1; item <= kCADPalItemCount; ++item)
      if (test(kCADPalWindow, item)) out.insert(item);
    return out;
  }
  RefNums saved_;
  int16_t program_ = -1;
  ToolkitHooks savedHooks_;
};

// Both ends are included, and the numbers in "more" are kept. Range(1, 8, Range(10, 20)) is
// therefore every item from 1 to 20 except 9.
std::set<int16_t> Range(int16_t a, int16_t b, std::set<int16_t> more = {}) {
  for (int16_t i = a; i <= b; ++i) more.insert(i);
  return more;
}

// Needs neither window nor resource file, since the picture number is computed from the arguments
// alone.
TEST(CADPalPictures, EachSubPaletteHasItsIds) {
  // Variant 1 usually lies 100 above variant 0, as 29405 and 29505 do, but some items have one
  // picture for both, such as 347 for item 17 of sub-palette 4. The wizard flag changes item 18 of
  // sub-palette 0 from 29609 to 19066, while item 20 of the same set keeps its usual 29720 with
  // the flag on.
  struct Case {
    int32_t sub;
    int16_t item, variant;
    bool wizard;
    int16_t id;
  } cases[] = {
      {12, 5, 0, false, 29405},  {12, 5, 1, false, 29505},   {12, 18, 0, false, 29418},
      {0, 3, 0, false, 29603},   {0, 18, 0, false, 29609},   {0, 18, 0, true, 19066},
      {0, 18, 1, true, 19166},   {1, 18, 0, false, 29629},   {1, 18, 1, false, 29729},
      {2, 1, 1, false, 29741},   {4, 17, 0, false, 347},     {4, 17, 1, false, 347},
      {4, 10, 0, false, 325},    {4, 16, 1, false, 431},     {4, 5, 0, false, 329},
      {4, 1, 0, false, 325},     {4, 18, 0, false, 333},     {4, 18, 1, false, 433},
      {10, 3, 0, false, 27003},  {10, 18, 1, false, 27109},  {11, 12, 0, false, 352},
      {11, 12, 1, false, 352},   {11, 16, 0, false, 340},    {11, 18, 0, false, 333},
      {3, 4, 0, false, 4},       {7, 2, 1, false, 102},
      // The workgroup switches 19 and 20 of every set.
      {12, 19, 0, false, 29419}, {12, 20, 1, false, 29520},  {0, 19, 0, false, 29619},
      {0, 20, 1, true, 29720},   {1, 20, 0, false, 29640},   {2, 19, 1, false, 29759},
      {4, 19, 0, false, 343},    {4, 20, 1, false, 444},     {10, 20, 0, false, 27020},
      {11, 19, 1, false, 443},   {11, 20, 0, false, 344},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CADPalPictID(c.sub, c.item, c.variant, c.wizard), c.id)
        << c.sub << " item " << c.item << " variant " << c.variant << " wizard " << c.wizard;
  EXPECT_EQ(CADMainItemKind(18), 8);
  EXPECT_EQ(CADMainItemKind(12), 13);
  EXPECT_EQ(CADSub4ItemKind(9), 14);
  EXPECT_EQ(CADSub11ItemKind(18), 6);
  EXPECT_EQ(CADSub11ItemKind(3), 9);
  EXPECT_EQ(CADMainItemKind(20), 13);
  EXPECT_EQ(CADSub4ItemKind(19), 14);
  EXPECT_EQ(CADSub11ItemKind(20), 9);
}

TEST_F(CADPalette, ItemsTakeThePicturesOfTheSubPalette) {
  CCADPal* p = Palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ItemCount(), 20);
  EXPECT_EQ(TKGetItemKind(kCADPalWindow, 1), kTKButton);
  EXPECT_EQ(TKGetItemKind(kCADPalWindow, 18), kTKButton);
  for (int16_t item : {9, 17, 19, 20}) EXPECT_EQ(TKGetItemKind(kCADPalWindow, item), kTKPictureCOCO) << item;
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 2, 0), 29402);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 19, 0), 29419);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 20, 1), 29520);
  // The fourth row below the grid, its cells as wide as the grid's.
  const Rect r19 = TKGetItemRecRect(kCADPalWindow, 19), r20 = TKGetItemRecRect(kCADPalWindow, 20);
  // The positions are compared with other items, not with fixed coordinates; only the cell size of
  // 24 is a fixed number.
  EXPECT_GE(r19.top, TKGetItemRecRect(kCADPalWindow, 18).bottom);
  EXPECT_EQ(r19.right - r19.left, 24);
  EXPECT_EQ(r20.bottom - r20.top, 24);
  EXPECT_LE(r19.right, r20.left);
  Switch(1);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 18, 0), 29629);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 18, 1), 29729);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 20, 0), 29640);
  // The help index of item 18 here is the number of its variant 0 picture, so it has to change
  // with the sub-palette.
  EXPECT_EQ(p->GetHelpIndex(18, 1018), 29629);
  Switch(4);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 17, 0), 347);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 17, 1), 347);
  EXPECT_EQ(TKItemPictID(kCADPalWindow, 19, 1), 443);
  // Every picture an item can ask for is in the program's pictures.
  for (int32_t sub : {12, 0, 1, 2, 4, 10, 11})
    for (int16_t item : {19, 20})
      for (int16_t variant : {0, 1}) {
        // Seven sub-palettes, two items and two variants make 28 lookups, all with the wizard
        // closed. A number computed correctly but absent from the resource files would pass the
        // table test and fail here.
        const int16_t id = CADPalPictID(sub, item, variant, false);
        EXPECT_NE(GetPictFromResFiles(id), nullptr) << "PICT " << id << " of item " << item << ", sub-palette " << sub;
      }
}

TEST_F(CADPalette, VisibilityFollowsTheSubPalette) {
  ASSERT_NE(Palette(), nullptr);
  // The workgroup switches 19 and 20 on every level.
  const std::set<int16_t> lines = Range(1, 8, {18, 19, 20});
  // The expected items of each sub-palette, used below for both the live window and the plain
  // function.
  const std::map<int32_t, std::set<int16_t>> shown = {
      {12, Range(1, 9, {19, 20})}, {0, lines}, {1, lines}, {2, lines}, {4, Range(10, 20)},
      {10, {3, 5, 6, 7, 10, 11, 13, 18, 19, 20}}, {11, Range(10, 15, {18, 19, 20})},
  };
  // The order jumps about and comes back to 12, so each switch has to hide what the last one
  // showed. Going from 4 to 12, for instance, must take away items 10 to 18 and bring back 1 to 9.
  for (int32_t sub : {4, 12, 0, 11, 1, 10, 2, 12}) {
    Switch(sub);
    // Checked twice against the same table: first the state the switch left in the window, then
    // CADPalItemVisible asked directly, so the two cannot drift apart.
    EXPECT_EQ(Where(TKIsItemVisible), shown.at(sub)) << "sub-palette " << sub;
    for (int16_t item = 1; item <= kCADPalItemCount; ++item)
      EXPECT_EQ(CADPalItemVisible(sub, item), shown.at(sub).count(item) != 0) << sub << " " << item;
  }
}

TEST_F(CADPalette, EnablingFollowsTheSelectionAndItemNine) {
  // In the main set, items 6 and 8 are off with neither flag set, the second flag alone frees item
  // 8, and both flags free item 6 too. In sub-palette 11 the two counts decide: 1 and 1 turn off
  // items 10 to 15, 2 and 0 turn off 10, 13 and 14, 3 and 1 turn off only 10, and 2 and 2 turn off
  // none.
  struct Case {
    const char* name;
    int32_t sub;
    bool item9;
    CADPalSelection sel;
    std::set<int16_t> disabled;
  } cases[] = {
      {"main, nothing selected", 12, false, {}, {6, 8}},
      {"main, two lines", 12, false, {false, true, 0, 0}, {6}},
      {"main, a point", 12, false, {true, true, 0, 0}, {}},
      {"main, item 9 on", 12, true, {true, true, 5, 5}, {}},
      {"lines", 1, false, {}, {}},
      {"sub 11, one closed shape", 11, false, {false, false, 1, 1}, Range(10, 15)},
      {"sub 11, two open-chained", 11, false, {false, false, 2, 0}, {10, 13, 14}},
      {"sub 11, three, one closing", 11, false, {false, false, 3, 1}, {10}},
      {"sub 11, two closing", 11, false, {false, false, 2, 2}, {}},
      {"sub 4, nothing selected", 4, false, {}, {}},
  };
  // With item 9 on, every item but 9 is disabled whatever the selection.
  cases[3].disabled = Range(1, 8, Range(10, 20));
  CCADPal* p = Palette();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSel = c.sel;
    // Written for every case, on or off, because the value would otherwise carry over from the row
    // before. It has to come ahead of Switch, which is where the enabling is worked out.
    TKSetItemValue(kCADPalWindow, 9, c.item9 ? 1 : 0, false);
    // The first four cases switch to 12 while 12 is already current, so the enabling must be
    // worked out again even when the sub-palette stays the same.
    Switch(c.sub);
    std::set<int16_t> disabled;
    for (int16_t item = 1; item <= kCADPalItemCount; ++item)
      if (!TKIsItemEnabled(kCADPalWindow, item)) disabled.insert(item);
    EXPECT_EQ(disabled, c.disabled);
  }
}

TEST_F(CADPalette, SubPaletteFourSwitchesShowWhichToolWindowsAreOpen) {
  ASSERT_NE(Palette(), nullptr);
  // Two tool windows open: the rectangle (97) and the engraving (96), any dialog in their slots.
  auto* rect = new CDlog(418, 97, false);
  auto* engrave = new CDlog(418, 96, false);
  // Both dialogs are left to TearDown, which deletes windows 97 and 96 by number.
  ASSERT_TRUE(rect->HasWindow());
  ASSERT_TRUE(engrave->HasWindow());
  Switch(4);
  std::set<int16_t> on;
  for (int16_t item = 10; item <= 17; ++item)
    if (TKGetItemValue(kCADPalWindow, item)) on.insert(item);
  EXPECT_EQ(on, (std::set<int16_t>{10, 12}));
  Switch(11);
  // Sub-palette 11 uses the same item numbers for other tools. The two windows are still open, so
  // a value left over from sub-palette 4 would show up here as a lit item.
  for (int16_t item = 10; item <= 15; ++item) EXPECT_EQ(TKGetItemValue(kCADPalWindow, item), 0) << item;
}

TEST_F(CADPalette, ClicksGoToTheHandlerOfTheCurrentSubPalette) {
  CCADPal* p = Palette();
  ASSERT_NE(p, nullptr);
  // Each handler records its own sub-palette number with the item, so gHits tells which handler
  // ran as well as what it was given.
  RegisterCADPalToolHandler(1, [](int16_t item) { gHits.emplace_back(1, item); });
  RegisterCADPalToolHandler(12, [](int16_t item) { gHits.emplace_back(12, item); });
  EventRecord e{};
  // No switch has been made yet, so this click belongs to the main set and must reach handler 12.
  p->ItemHit(4, e);
  Switch(1);
  p->ItemHit(18, e);
  Switch(2);
  p->ItemHit(3, e);  // no handler: nothing
  EXPECT_EQ(gHits, (std::vector<std::pair<int32_t, int16_t>>{{12, 4}, {1, 18}}));
}

TEST_F(CADPalette, ImagesOfTheMainSetAndSubPaletteFour) {
  // A Rect lists top, left, bottom, right, so the images are 80 wide and 106 high.
  const Rect box{0, 0, 106, 80};
  // The ports have to be in the map before the palette is made, because the hook answers null for
  // an image that has none.
  for (int32_t image : {4, 5, 6, 7, 8, 51, 117}) gPorts[image] = NewOffscreenPort(&box, 0);
  auto* rect = new CDlog(418, 97, false);  // sub-palette 4's rectangle tool is open
  ASSERT_TRUE(rect->HasWindow());
  gSel = CADPalSelection{};  // nothing selected: the main set's items 6 and 8 are dimmed
  CCADPal* p = Palette();
  ASSERT_NE(p, nullptr);
  // Sub-palette 4 is now current, yet the main set and the points can still be examined below,
  // since each set is drawn into a port of its own.
  Switch(4);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(gPorts[4])),
                                       "cad_palette_main.png", {}),
            "");
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(reinterpret_cast<GrafPtr>(gPorts[8])),
                                       "cad_palette_sub4.png", {}),
            "");
  // The points' image is its own: item 18 in the cell of item 9.
  const DecodedPNG points = kvimage::FromPort(reinterpret_cast<GrafPtr>(gPorts[5]));
  const DecodedPNG main = kvimage::FromPort(reinterpret_cast<GrafPtr>(gPorts[4]));
  // The first stroke of the letter L in cell 9: the main set's ink against the points'.
  EXPECT_EQ(kvimage::PixelAt(main, 61, 62), 0x0040A0u);
  // The same spot in the same cell, but in another colour than the main set's, which shows that
  // the two images were drawn separately.
  EXPECT_EQ(kvimage::PixelAt(points, 61, 62), 0x007828u);
  // The fourth row: the workgroup switches in each set's own ink, the crossing of item 19's X
  // and the stem of item 20's Y in the main set, the left strokes of sub-palette 4's M and N.
  const DecodedPNG shapes = kvimage::FromPort(reinterpret_cast<GrafPtr>(gPorts[8]));
  EXPECT_EQ(kvimage::PixelAt(main, 13, 91), 0x0040A0u);
  EXPECT_EQ(kvimage::PixelAt(main, 39, 95), 0x0040A0u);
  EXPECT_EQ(kvimage::PixelAt(points, 39, 95), 0x007828u);
  EXPECT_EQ(kvimage::PixelAt(shapes, 9, 90), 0x6E1E82u);
  EXPECT_EQ(kvimage::PixelAt(shapes, 35, 90), 0x6E1E82u);
  // Beside the glyphs the buttons' face: the X has no stem where the Y has one.
  EXPECT_NE(kvimage::PixelAt(main, 13, 95), 0x0040A0u);
}

}  // namespace

namespace {

// The selection summary over a real workgroup: points, lines and a closed rectangle.
// Dragging the palette moves it; the windows attached to it follow by the same offset only while
// the preference says they do, a drag that ends where it began moves nothing, and the prompt
// window is put back beside the palette whenever the prompts are shown.
bool gFollow = false, gPrompts = false;
// One entry for each call of moveAttachedWindows: the window number, then the horizontal and
// vertical offsets.
std::vector<std::array<int16_t, 3>> gMoves;
std::vector<int16_t> gPromptPlaced;

TEST_F(CADPalette, DraggingMovesTheAttachedWindowsWhenTheyFollow) {
  CCADPal* p = Palette();
  ASSERT_NE(p, nullptr);
  WindowPtr w = GetWindowOfNumber(kCADPalWindow);
  ASSERT_NE(w, nullptr);
  // Adds to the hooks SetUp installed; starting from an empty set would drop the selection, wizard
  // and image port answers.
  CADPalHooks hooks = GetCADPalHooks();
  hooks.attachedWindowsFollow = [] { return gFollow; };
  hooks.moveAttachedWindows = [](int16_t n, int16_t dh, int16_t dv) { gMoves.push_back({n, dh, dv}); };
  hooks.promptsShown = [] { return gPrompts; };
  hooks.placePromptWindow = [](int16_t n) { gPromptPlaced.push_back(n); };
  SetCADPalHooks(hooks);
  // The window's top left corner on the screen. LocalToGlobal works in the current port, so the
  // window is made current for the call and the earlier port is put back.
  auto origin = [&] {
    GrafPtr was = GetQDPort();
    SetPort(w);
    Point o{0, 0};
    LocalToGlobal(&o);
    SetPort(was);
    return o;
  };
  // Plays a whole drag from queued mouse states: pressed at the start, still pressed at the end,
  // then released there. A Point lists v before h, so the start is 5 above the window's content
  // and 10 in from its left edge. States that Drag did not use are cleared, or they would leak
  // into the next case.
  auto drag = [&](int16_t dh, int16_t dv) {
    const Point o = origin();
    const Point from{int16_t(o.v - 5), int16_t(o.h + 10)}, to{int16_t(from.v + dv), int16_t(from.h + dh)};
    QueueMouseState(from, true);
    QueueMouseState(to, true);
    QueueMouseState(to, false);
    p->Drag(from);
    ClearQueuedMouseStates();
  };
  // "told" is true only when the windows follow and the offset is not zero. The third row follows
  // with an offset of 0,0 and expects no call.
  struct Case {
    bool follow, prompts;
    int16_t dh, dv;
    bool told;
  } cases[] = {{true, false, 30, 20, true},   {false, false, -10, 15, false}, {true, false, 0, 0, false},
               {true, true, -12, -7, true},   {false, true, 6, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.follow << " " << c.prompts << " " << c.dh << "," << c.dv);
    gFollow = c.follow;
    gPrompts = c.prompts;
    gMoves.clear();
    gPromptPlaced.clear();
    const Point before = origin();
    drag(c.dh, c.dv);
    const Point after = origin();
    // The palette itself moves by the full offset whether or not the attached windows follow.
    EXPECT_EQ(after.h - before.h, c.dh);
    EXPECT_EQ(after.v - before.v, c.dv);
    if (c.told) {
      ASSERT_EQ(gMoves.size(), 1u);
      EXPECT_EQ(gMoves[0], (std::array<int16_t, 3>{kCADPalWindow, c.dh, c.dv}));
    } else {
      EXPECT_TRUE(gMoves.empty());
    }
    // Placing the prompt window depends on the prompts alone: the last row places it although the
    // attached windows do not follow.
    EXPECT_EQ(gPromptPlaced, c.prompts ? std::vector<int16_t>{kCADPalWindow} : std::vector<int16_t>{});
  }
}

// Uses real geometry in the current workgroup and the real select list in place of the fixed
// answers of gSel, so that CurrentCADPalSelection itself is tested.
class CADPalRealSelection : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
  }
  void TearDown() override {
    // The select list is shared and outlives the test, so it is emptied before the base class
    // takes the geometry away.
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    GeoTest::TearDown();
  }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(geotest::NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  int16_t wg_ = 0;
};

// Follows the summary as the list grows. Having geometry in the workgroup counts for nothing until
// it is selected: canBuild stays false with one line, turns true with the second, and
// pointSelected changes only when the point is added.
TEST_F(CADPalRealSelection, TheSummaryCountsWhatIsSelected) {
  const GeoRef point = MakeGeoRef(geotest::NewTestPoint(wg_, 1, 1), kGeoPoint);
  const GeoRef a = Line(0, 0, 4, 0), b = Line(4, 0, 4, 3);
  CADPalSelection s = CurrentCADPalSelection();
  EXPECT_FALSE(s.pointSelected);
  EXPECT_FALSE(s.canBuild);
  EXPECT_EQ(s.closedShapes, 0);
  GetGeoSelectList().Add(a, false);
  s = CurrentCADPalSelection();
  EXPECT_FALSE(s.canBuild) << "one line is not enough";
  GetGeoSelectList().Add(b, false);
  s = CurrentCADPalSelection();
  EXPECT_TRUE(s.canBuild);
  EXPECT_FALSE(s.pointSelected);
  EXPECT_EQ(s.closedShapes, 0) << "two loose lines close nothing";
  GetGeoSelectList().Add(point, false);
  s = CurrentCADPalSelection();
  EXPECT_TRUE(s.pointSelected);
  EXPECT_TRUE(s.canBuild);
  // The main set's items 6 and 8 by this summary.
  EXPECT_TRUE(CADPalItemEnabled(12, 6, false, s));
  // With the list emptied, a fresh summary must turn items 6 and 8 off again, so nothing may be
  // remembered from the earlier calls.
  GetGeoSelectList().Clear(false);
  s = CurrentCADPalSelection();
  EXPECT_FALSE(CADPalItemEnabled(12, 6, false, s));
  EXPECT_FALSE(CADPalItemEnabled(12, 8, false, s));
}

}  // namespace
