// The prompt palettes: the sentence chosen by palette mode, creation state and the part's state,
// the windows made, placed and sized below their palettes, the edit mode writing a retyped
// sentence back into its list, and native mode handing the text to the toolbox.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/native_windows.h"
#include "platform/resources.h"
#include "services/port_utils.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/tests/wind_dlog_support.h"
#include "document/op_services.h"
#include "platform/memory.h"
#include "ui/dialogs/prompt_palettes.h"

namespace {

// One row for a palette mode. The expected number is a 1-based position in the geometry prompt
// list, or the fallback that the call passes as its last argument.
struct ModeCase {
  int16_t mode;
  int16_t expected;
};
// One row for a creation state. The state is 32 bits wide, unlike the 16-bit mode, as in the
// creationState hook that the window tests install.
struct StateCase {
  int32_t state;
  int16_t expected;
};

TEST(GeoPromptIndexTest, PaletteModesOfWindow10) {
  // With state 40 the palette mode decides. Modes 6, 7, 8, 13 and -1 have no sentence and give
  // back the last argument unchanged; 77 is passed because no real sentence here has that number,
  // so a fallback cannot pass for a hit.
  const ModeCase cases[] = {{0, 2},  {1, 9},  {2, 16}, {3, 41}, {4, 42}, {5, 43}, {9, 47},
                            {10, 6}, {11, 50}, {12, 1}, {6, 77}, {7, 77}, {8, 77}, {13, 77}, {-1, 77}};
  for (const ModeCase& c : cases) EXPECT_EQ(GeoPromptIndex(10, c.mode, 40, 77), c.expected) << "mode " << c.mode;
}

TEST(GeoPromptIndexTest, CreationStatesOfWindow11) {
  // The numbering is not a plain offset: states 10 to 15 map to themselves, 22 and 23 share
  // sentence 19, and 19, 35, 40, 41 and -1 give back the fallback. A new state needs its own row
  // here, since neighbours do not predict it.
  const StateCase cases[] = {{0, 3},   {1, 4},   {2, 7},   {3, 8},   {4, 21},  {5, 22},  {6, 23},  {7, 24},
                             {8, 25},  {9, 26},  {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15},
                             {16, 27}, {17, 28}, {18, 29}, {19, 77}, {20, 17}, {21, 18}, {22, 19}, {23, 19},
                             {24, 30}, {25, 31}, {26, 32}, {27, 33}, {28, 34}, {29, 35}, {30, 36}, {31, 37},
                             {32, 38}, {33, 39}, {34, 40}, {35, 77}, {36, 44}, {37, 45}, {38, 46}, {39, 5},
                             {40, 77}, {41, 77}, {-1, 77}};
  for (const StateCase& c : cases) EXPECT_EQ(GeoPromptIndex(11, 0, c.state, 77), c.expected) << "state " << c.state;
}

TEST(GeoPromptIndexTest, Window10OutsideState40FollowsTheCreationState) {
  // The palette mode no longer counts once a construction is under way.
  EXPECT_EQ(GeoPromptIndex(10, 12, 0, 77), 3);
  // Mode 3 would give sentence 41 in state 40; with state 24 the answer is 30, the same as window
  // 11 gives for that state.
  EXPECT_EQ(GeoPromptIndex(10, 3, 24, 77), 30);
}

// The rows agree with 1 plus four terms: any tool 0 or 1, geometry 0, 2 or 4, process 0, 6, 12 or
// 18, solids 0, 24 or 48. The steps leave no overlap, so the 2 x 3 x 4 x 3 combinations fill 1 to
// 72 exactly. Changing one step would make two situations share a sentence.
TEST(CamPromptIndexTest, SumOfTheFourTerms) {
  struct Case {
    const char* what;
    CamPromptState s;
    int16_t expected;
  };
  // Takes the nine values in the order of the columns below. Five of them are plain bools side by
  // side or nearly so, so a swapped pair still compiles and shows up as a wrong sum.
  auto make = [](bool sel, bool wg, int16_t active, bool tool, int32_t machine, bool ready, bool solidSel,
                 bool live, bool anyTool) {
    CamPromptState s;
    s.geoSelected = sel, s.workgroupGeometry = wg, s.activeProcess = active, s.activeHasTool = tool;
    s.activeMachineType = machine, s.someProcessReady = ready, s.solidSelection = solidSel;
    s.liveSolid = live, s.anyTool = anyTool;
    return s;
  };
  // Traced: status 1 with a tool and a selection is 1 + 1 + 4 + 12 = 18, and without a tool but
  // with a ready process 1 + 1 + 18 = 20. Machine type 2 brings the process term to 0 even though
  // a process is ready, leaving 1 + 1 = 2. The largest row is 1 + 1 + 4 + 18 + 48 = 72.
  const Case cases[] = {
      {"nothing at all", make(false, false, 0, false, 0, false, false, false, false), 1},
      {"status 1 with a tool, a selection, one tool", make(true, false, 3, true, 0, false, false, false, true), 18},
      {"geometry in a workgroup only", make(false, true, 0, false, 0, false, false, false, false), 3},
      {"selection wins over workgroup geometry", make(true, true, 0, false, 0, false, false, false, false), 5},
      {"a ready process only", make(false, false, 0, false, 0, true, false, false, true), 8},
      {"status 1 without a tool", make(false, false, 2, false, 0, true, false, false, true), 20},
      {"status 1 of machine type 2", make(false, false, 2, false, 2, true, false, false, true), 2},
      {"a live solid", make(false, false, 0, false, 0, false, false, true, false), 25},
      {"solid selection wins over a live solid", make(false, false, 0, false, 0, false, true, true, false), 49},
      {"everything at its largest", make(true, true, 1, false, 0, true, true, true, true), 72},
  };
  for (const Case& c : cases) EXPECT_EQ(CamPromptIndex(c.s), c.expected) << c.what;
}

TEST(ReplaceListStringTest, TheListIsRebuiltAroundTheString) {
  struct Case {
    int16_t index;
    std::vector<std::string> expected;  // empty: refused
  };
  // Indexes count from 1, so 0, 4 and -1 all lie outside a list of three. The three valid rows
  // cover the first, a middle and the last string, which differ in what has to be kept before and
  // after the replaced one.
  const Case cases[] = {
      {1, {"new text", "bb", "ccc"}},
      {2, {"a", "new text", "ccc"}},
      {3, {"a", "bb", "new text"}},  // the last one: the count stays, no tail is left
      {0, {}},
      {4, {}},
      {-1, {}},
  };
  // A Pascal string: the first byte is the length, 8 for "new text". The hex escape ends at the n
  // because that is no hex digit; a text beginning with a to f would be swallowed into the length
  // byte.
  const unsigned char text[] = "\x08new text";
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = EncodeStrList({"a", "bb", "ccc"});
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    // The replacement is longer than any string it replaces, so a successful call has to grow the
    // handle. That is why the size and the master pointer are read again afterwards instead of
    // being kept from before.
    const bool ok = ReplaceListString(h, c.index, text);
    EXPECT_EQ(ok, !c.expected.empty()) << "index " << c.index;
    // A refused index must leave the list byte for byte as it was, so the original bytes are the
    // expected result there.
    const std::vector<uint8_t> want = c.expected.empty() ? bytes : EncodeStrList(c.expected);
    std::vector<uint8_t> got(size_t(GetHandleSize(h)));
    std::memcpy(got.data(), *h, got.size());
    EXPECT_EQ(got, want) << "index " << c.index;
    DisposeHandle(h);
  }
}

// The shipped prompt file has a sentence for every index the choices can give.
TEST(PromptFileTest, EveryChosenIndexHasASentence) {
  const std::string path = (std::filesystem::path(KV_LANGUAGE_FILE).parent_path() / "prompt.rsc").string();
  const int16_t f = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(f, 0) << path;
  const int16_t saved = CurResFile();
  UseResFile(f);
  // An empty string counts as missing, just like a read error: the palette would have nothing to
  // show in either case. The buffer holds 255 characters and the terminating zero.
  auto has = [](int16_t list, int16_t index) {
    char t[256] = {};
    return get1indstring(t, list, index) == noErr && t[0] != 0;
  };
  // The range runs past both ends of the known modes. With -1 as the fallback, modes without a
  // sentence fall out at the i > 0 test, so the loop needs no list of exceptions.
  for (int16_t mode = -1; mode <= 14; ++mode) {
    const int16_t i = GeoPromptIndex(10, mode, 40, -1);
    if (i > 0) EXPECT_TRUE(has(kGeoPromptList, i)) << "mode " << mode;
  }
  // Stops before state 40, which names no construction; for window 11 it has no sentence.
  for (int32_t state = 0; state < 40; ++state) {
    const int16_t i = GeoPromptIndex(11, 0, state, -1);
    if (i > 0) EXPECT_TRUE(has(kGeoPromptList, i)) << "state " << state;
  }
  // 72 is the largest sum CamPromptIndex reaches, and every number from 1 up to it can occur, so
  // the list may have no gaps.
  for (int16_t i = 1; i <= 72; ++i) EXPECT_TRUE(has(kCamPromptList, i)) << "CAM " << i;
  // Get1Resource searches the current resource file alone, so this has to run before UseResFile
  // puts the saved file back.
  Handle fntr = Get1Resource(FourCC("fntr"), kPromptFontRecord);
  EXPECT_NE(fntr, nullptr);
  UseResFile(saved);
  CloseResFile(f);
}

// ---- The windows --------------------------------------------------------------------------------

int16_t gMode = 12;
// These variables stand for the program's state. The hooks installed in SetUp read them at the
// moment they are called, so a test changes one and then calls into the prompts to see the effect.
// State 40 lets the palette mode decide.
int32_t gState = 40;
bool gShown = true, gEditable = false;

// Opens two palettes, numbers 10 and 13, over dialogs and string lists built in memory, so the
// expected sentences are known by number. Slots 10 and 11 share the geometry prompt, and 13 has
// the CAM prompt.
class PromptWindowsTest : public tktest::WindowObjectTest {
 protected:
  void SetUp() override {
    WindowObjectTest::SetUp();
    savedRefs_ = refnums;
    // Makes the fixture's own file the prompt file, so the prompts show the numbered strings added
    // below and not the shipped sentences. The whole record was saved one line earlier and goes
    // back in TearDown.
    refnums.promptRefNum = file_;
    gMode = 12, gState = 40, gShown = true, gEditable = false;
    PromptPaletteHooks h;
    h.promptsShown = [] { return gShown; };
    h.promptsEditable = [] { return gEditable; };
    h.paletteMode = [] { return gMode; };
    h.creationState = [] { return gState; };
    SetPromptPaletteHooks(h);
    OpServiceHooks ops = GetOpServiceHooks();
    // The copy is taken before the override. With status 0 reported for every tool number the tool
    // term stays 0, so the CAM prompt of an empty part is sentence 1.
    savedOps_ = ops;
    ops.getToolStatus = [](int32_t) { return int32_t(0); };
    SetOpServiceHooks(ops);
    std::vector<std::string> geo, cam;
    // String i reads "geometry i", so a displayed text tells directly which index was chosen.
    // Fifty and 72 strings reach the highest index of each choice: palette mode 11 gives 50, the
    // CAM sum 72.
    for (int i = 1; i <= 50; ++i) geo.push_back("geometry " + std::to_string(i));
    for (int i = 1; i <= 72; ++i) cam.push_back("cam " + std::to_string(i));
    // A long sentence wraps: string 2 takes several lines of a 180-pixel prompt.
    geo[1] = "Choose a point, line or circle tool of the palette and pick where the new entity goes.";
    Add("STR#", kGeoPromptList, EncodeStrList(geo));
    Add("STR#", kCamPromptList, EncodeStrList(cam));
    Add("fntr", kPromptFontRecord, {0, 0, 10, 0});
    DitlRecord items;
    // The item type is statText 8 plus itemDisable 128, together 136. The edit mode test expects
    // exactly this value again once editing is switched off.
    items.items.push_back(DitlItem{0, RecRect{0, 0, 28, 180}, uint8_t(statText + itemDisable), ""});
    items.items.push_back(DitlItem{0, RecRect{0, 0, 0, 0}, uint8_t(statText + itemDisable), ""});
    AddDialog(kGeoPromptDialog, Rect{0, 0, 28, 180}, items);
    AddDialog(kCamPromptDialog, Rect{0, 0, 28, 180}, items);
    DitlRecord palette;
    palette.items.push_back(DitlItem{0, RecRect{4, 4, 24, 60}, uint8_t(statText), "x"});
    // Both palettes are 180 pixels wide, like the prompts, and lie side by side from the same top:
    // 50 to 230 and 400 to 580. Their different heights give the two prompts different places.
    AddDialog(500, Rect{100, 50, 300, 230}, palette);
    AddDialog(501, Rect{100, 400, 200, 580}, palette);
  }
  // The prompts are closed first, while their hooks, lists and refnums are still the test's own;
  // the globals are restored next and the base fixture goes last. Restoring refnums earlier would
  // leave the open prompts pointing at another file.
  void TearDown() override {
    ClosePromptWindows();
    SetPromptPaletteHooks(PromptPaletteHooks{});
    SetOpServiceHooks(savedOps_);
    refnums = savedRefs_;
    WindowObjectTest::TearDown();
  }
  // Must come before OpenPromptWindows, since a prompt is placed from its palette's rectangle. A
  // failed ASSERT leaves just this helper, and the calling test goes on to its next line.
  void OpenPalettes() {
    ASSERT_TRUE((new CDlog(500, 10, false))->HasWindow());
    ASSERT_TRUE((new CDlog(501, 13, false))->HasWindow());
    ShowWindow(GetWindowOfNumber(10));
    ShowWindow(GetWindowOfNumber(13));
  }
  static std::string PromptText(int16_t palette) {
    WindowPtr p = PromptWindowOf(palette);
    if (!p) return "<none>";
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(p, kPromptTextItem, &type, &h, &box);
    char t[256] = {};
    getdialogitemtext(h, t);
    return t;
  }
  // LocalToGlobal converts by the current port, so w is made current and the caller's port put
  // back. A Rect lies in memory as top, left, bottom, right, which lets its two halves be
  // converted in place as two Points.
  static Rect GlobalRect(WindowPtr w) {
    Rect r = w->portRect;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    LocalToGlobal(reinterpret_cast<Point*>(&r.top));
    LocalToGlobal(reinterpret_cast<Point*>(&r.bottom));
    SetPort(saved);
    return r;
  }

  RefNums savedRefs_{};
  OpServiceHooks savedOps_{};
};

TEST_F(PromptWindowsTest, OpenShowsTheSentencesBelowThePalettes) {
  OpenPalettes();
  OpenPromptWindows();
  WindowPtr geo = PromptWindowOf(10), cam = PromptWindowOf(13);
  ASSERT_NE(geo, nullptr);
  ASSERT_NE(cam, nullptr);
  // Asking for 11 gives the very window of 10, not a second one with the same text. The slots must
  // agree, because events are routed by the slot that records the prompt.
  EXPECT_EQ(PromptWindowOf(11), geo);
  EXPECT_EQ(WindowSlotOf(10)->secondWindow, geo);
  EXPECT_EQ(WindowSlotOf(11)->secondWindow, geo);
  EXPECT_EQ(WindowSlotOf(13)->secondWindow, cam);
  EXPECT_EQ(PromptText(10), "geometry 1");  // palette mode 12
  EXPECT_EQ(PromptText(13), "cam 1");       // nothing in the part, no tool
  EXPECT_TRUE(geo->visible);
  // 4 pixels right of and 5 below the anchor; the geometry palette's anchor is 2 left, 2 lower.
  const Rect pal = GetWindowFullGlobalRect(10), pr = GlobalRect(geo);
  EXPECT_EQ(pr.left, pal.left - 2 + 4);
  EXPECT_EQ(pr.top, pal.bottom + 2 + 5);
  const Rect cpal = GetWindowFullGlobalRect(13), cpr = GlobalRect(cam);
  EXPECT_EQ(cpr.left, cpal.left + 4);
  EXPECT_EQ(cpr.top, cpal.bottom + 5);
  // The reference ties the window to the string it shows. Saving uses it to find the place to
  // write, so it has to follow the text; edited stays 0 until the text is changed by hand.
  PromptRef ref;
  ASSERT_TRUE(GetPromptRef(geo, &ref));
  EXPECT_EQ(ref.list, kGeoPromptList);
  EXPECT_EQ(ref.index, 1);
  EXPECT_EQ(ref.edited, 0);
}

TEST_F(PromptWindowsTest, TheWindowTakesTheLinesOfItsSentence) {
  OpenPalettes();
  OpenPromptWindows();
  WindowPtr geo = PromptWindowOf(10);
  ASSERT_NE(geo, nullptr);
  // Measured while the short "geometry 1" is shown, so this is the height of a single line and
  // serves as the unit below.
  const int16_t oneLine = int16_t(geo->portRect.bottom - geo->portRect.top);
  // In state 40, mode 0 chooses sentence 2, the long one that SetUp puts at geo[1].
  gMode = 0;
  ShowPromptText(10);
  const int16_t height = int16_t(geo->portRect.bottom - geo->portRect.top);
  unsigned char text[256];
  // Must stay the same text as geo[1] in SetUp; otherwise the lines counted here belong to another
  // sentence than the one in the window.
  const std::string s = "Choose a point, line or circle tool of the palette and pick where the new entity goes.";
  text[0] = uint8_t(s.size());
  std::memcpy(text + 1, s.data(), s.size());
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // Text is measured with the font of the current port, so the count holds for the prompt only
  // while its own port is set.
  SetPort(geo);
  const int16_t lines = CountTextLines(text, 180);
  SetPort(saved);
  EXPECT_GT(lines, 1);
  EXPECT_EQ(height, lines * oneLine);
  EXPECT_EQ(geo->portRect.right - geo->portRect.left, 180);
}

TEST_F(PromptWindowsTest, CreationStateGoesToTheSharedPrompt) {
  OpenPalettes();
  OpenPromptWindows();
  // State 24 overrides palette mode 12 and chooses sentence 30. The change is asked for through 10
  // and read through 11, which works because both name one window.
  gState = 24;
  ShowPromptText(10);
  EXPECT_EQ(PromptText(11), "geometry 30");
  gState = 19;  // no sentence of its own: the shown one stays
  ShowPromptText(11);
  EXPECT_EQ(PromptText(11), "geometry 30");
}

TEST_F(PromptWindowsTest, PaletteNearTheBottomIsMovedUp) {
  OpenPalettes();
  OpenPromptWindows();
  Rect main{};
  GetMainDeviceBounds(&main);
  WindowPtr pal = GetWindowOfNumber(13);
  const Rect before = GetWindowFullGlobalRect(13);
  // Puts the palette's lower edge about 10 pixels past the screen. The real rectangle is read back
  // on the next line, since MoveWindow places the content while the full rectangle may include a
  // frame.
  MoveWindow(pal, before.left, int16_t(main.bottom - (before.bottom - before.top) + 10), false);
  const Rect low = GetWindowFullGlobalRect(13);
  WindowPtr cam = PromptWindowOf(13);
  const int16_t h = int16_t(cam->portRect.bottom - cam->portRect.top);
  PlacePromptWindow(13, true);
  // The distance the palette must rise. If its bottom were 10 below the screen's and the prompt 28
  // high, this would be 10 + 28 - 8 = 30.
  const int32_t up = int32_t(low.bottom) + h - main.bottom - 8;
  const Rect after = GetWindowFullGlobalRect(13);
  EXPECT_EQ(after.top, low.top - up);
  EXPECT_EQ(GlobalRect(cam).top, after.bottom + 5);
  // Without the flag the palette stays where it is.
  PlacePromptWindow(13, false);
  EXPECT_EQ(GetWindowFullGlobalRect(13).top, after.top);
}

TEST_F(PromptWindowsTest, EditedSentenceIsWrittenBackIntoItsList) {
  OpenPalettes();
  gEditable = true;
  OpenPromptWindows();
  SetPromptsEditable(true);
  WindowPtr cam = PromptWindowOf(13);
  ASSERT_NE(cam, nullptr);
  // The mask drops the itemDisable bit 128, leaving the kind of item: 16 is editText.
  EXPECT_EQ(GetDItemType(cam, kPromptTextItem) & 0x7F, 16);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(cam, kPromptTextItem, &type, &h, &box);
  // Replaces the text behind the prompt's back, without any key event. IdlePrompts therefore has
  // to find the change by looking at the item, and without that step edited would still be 0.
  setdialogitemtext(h, "Retyped");
  IdlePrompts();  // notices the change
  PromptRef ref;
  ASSERT_TRUE(GetPromptRef(cam, &ref));
  EXPECT_EQ(ref.edited, 1);
  // "Retyped" is two characters longer than "cam 1", so the strings behind it have to move;
  // reading string 2 afterwards shows that they survived.
  SavePromptIfEdited(13);
  char t[256] = {};
  getindstring(t, kCamPromptList, 1);
  EXPECT_STREQ(t, "Retyped");
  getindstring(t, kCamPromptList, 2);
  EXPECT_STREQ(t, "cam 2");
  SetPromptsEditable(false);
  EXPECT_EQ(GetDItemType(cam, kPromptTextItem), 136);
}

TEST_F(PromptWindowsTest, AnIndexOutsideTheListWritesNothing) {
  OpenPalettes();
  OpenPromptWindows();
  // A list of the prompt's record that is shorter than the index it names.
  Add("STR#", 300, EncodeStrList({"only"}));
  WindowPtr cam = PromptWindowOf(13);
  // The window's reference constant holds a handle to its prompt record. Writing through it
  // changes the live record, so the next store works on the values set here.
  Handle ref = reinterpret_cast<Handle>(GetWRefCon(cam));
  uint8_t* p = reinterpret_cast<uint8_t*>(*ref);
  // List number and index as two little-endian 16-bit values: 300 becomes the bytes 44 and 1,
  // index 2 the bytes 2 and 0. List 300 has one string, so index 2 lies just past its end.
  p[0] = 300 & 0xFF, p[1] = 300 >> 8, p[2] = 2, p[3] = 0;
  UseResFile(file_);
  EXPECT_FALSE(StorePromptText(13));
  char t[256] = {};
  getindstring(t, 300, 1);
  EXPECT_STREQ(t, "only");
}

TEST_F(PromptWindowsTest, MenuCommandsOpenAndCloseThem) {
  OpenPalettes();
  gShown = true;
  // In the three calls of this test the second argument is the opposite of what gShown has just
  // been set to: false while opening, true while closing. What happens follows from the hooks'
  // present answer.
  PromptsCommand(87, false, false);
  EXPECT_NE(PromptWindowOf(10), nullptr);
  gShown = false;
  PromptsCommand(87, true, false);
  EXPECT_EQ(PromptWindowOf(10), nullptr);
  // The slot must be cleared along with the window; a pointer left behind would be taken for an
  // open prompt.
  EXPECT_EQ(WindowSlotOf(10)->secondWindow, nullptr);
  // Edit mode switched on while hidden shows them.
  gShown = true, gEditable = true;
  PromptsCommand(89, false, false);
  ASSERT_NE(PromptWindowOf(13), nullptr);
  EXPECT_EQ(GetDItemType(PromptWindowOf(13), kPromptTextItem) & 0x7F, 16);
}

TEST_F(PromptWindowsTest, NativeModeMakesNoWindowAndHandsTheTextToTheToolbox) {
  OpenPalettes();
  ZMKXSetNativeModeForTests(true);
  OpenPromptWindows();
  EXPECT_EQ(PromptWindowOf(10), nullptr);
  EXPECT_EQ(PromptWindowOf(13), nullptr);
  IdlePrompts();  // nothing to do, nothing made
  EXPECT_EQ(PromptWindowOf(13), nullptr);
  ShowPromptText(13);
  // The state belongs to the palette's own window, as there is no prompt window in this mode. It
  // is 1 while a text is handed over and 0 after ClosePromptWindows.
  EXPECT_EQ(ZMKXGetPromptState(GetWindowOfNumber(13)), 1);
  EXPECT_STREQ(ZMKXGetPromptStateText(GetWindowOfNumber(13)), "cam 1");
  ClosePromptWindows();
  EXPECT_EQ(ZMKXGetPromptState(GetWindowOfNumber(13)), 0);
}

// The events of a prompt window: in edit mode a click brings it to the front with the caret in
// its sentence and the keys retype it, which marks it edited; the retyped sentence goes into
// its list. Outside edit mode, with a command key or with another window in front, nothing is
// typed.
TEST_F(PromptWindowsTest, ClicksAndKeysRetypeTheSentenceInEditMode) {
  OpenPalettes();
  gEditable = true;
  OpenPromptWindows();
  SetPromptsEditable(true);
  WindowPtr geo = PromptWindowOf(10), cam = PromptWindowOf(13);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(PromptPaletteOf(geo), 10);
  EXPECT_EQ(PromptPaletteOf(cam), 13);
  // The palette itself is no prompt, so it answers -1 just as a null window does.
  EXPECT_EQ(PromptPaletteOf(GetWindowOfNumber(13)), -1);
  EXPECT_EQ(PromptPaletteOf(nullptr), -1);
  EXPECT_NE(FrontWindow(), cam);
  const Rect at = GlobalRect(cam);
  EventRecord click{};
  click.what = mouseDown;
  // A Point is vertical first, then horizontal. The spot is 4 down and 10 across, inside even a
  // one-line prompt.
  click.where = Point{int16_t(at.top + 4), int16_t(at.left + 10)};
  // The shell routes it by the slot that records the prompt.
  EXPECT_TRUE(RoutePromptWindowEvent(&click, 13));
  EXPECT_EQ(FrontWindow(), cam);
  auto key = [](char c, int16_t modifiers) {
    EventRecord e{};
    e.what = keyDown;
    // The cast keeps a character above 127 from being sign-extended into the wider message field.
    e.message = uint8_t(c);
    e.modifiers = modifiers;
    return e;
  };
  EventRecord command = key('x', cmdKey);
  EXPECT_FALSE(HandlePromptWindowEvent(&command, 13)) << "menu keys go on";
  EXPECT_EQ(PromptText(13), "cam 1");
  PromptRef ref;
  ASSERT_TRUE(GetPromptRef(cam, &ref));
  EXPECT_EQ(ref.edited, 0);
  // The backspace takes the 1 off "cam 1" and the X follows it, giving "cam X".
  for (char c : {'\b', 'X'}) {
    EventRecord e = key(c, 0);
    EXPECT_TRUE(HandlePromptWindowEvent(&e, 13));
  }
  EXPECT_EQ(PromptText(13), "cam X");
  ASSERT_TRUE(GetPromptRef(cam, &ref));
  EXPECT_EQ(ref.edited, 1);
  // The other prompt was not touched by keys meant for this one; slots 10 and 11 both hold the
  // geometry prompt, a slot without a prompt routes nothing.
  EventRecord other = key('y', 0);
  // The CAM prompt is in front, so a key offered to the geometry prompt is declined and its text
  // stays.
  EXPECT_FALSE(HandlePromptWindowEvent(&other, 10));
  EXPECT_FALSE(RoutePromptWindowEvent(&other, 11));
  EXPECT_FALSE(RoutePromptWindowEvent(&other, 12));
  EXPECT_EQ(PromptText(10), "geometry 1");
  SelectWindow(geo);
  EXPECT_TRUE(RoutePromptWindowEvent(&other, 11));
  EXPECT_EQ(PromptText(10), "y") << "the whole sentence was selected";
  SelectWindow(cam);
  SavePromptIfEdited(13);
  char t[256] = {};
  getindstring(t, kCamPromptList, 1);
  EXPECT_STREQ(t, "cam X");

  // Outside edit mode a click on the sentence is taken but types nothing.
  gEditable = false;
  SetPromptsEditable(false);
  // Another window is brought to the front first; otherwise the check that the click does not
  // raise the prompt would prove nothing.
  SelectWindow(GetWindowOfNumber(13));
  EXPECT_TRUE(HandlePromptWindowEvent(&click, 13));
  EXPECT_NE(FrontWindow(), cam);
  // With the prompt in front again, the edit mode is the one condition left that can turn the key
  // down.
  SelectWindow(cam);
  EventRecord typed = key('Z', 0);
  EXPECT_FALSE(HandlePromptWindowEvent(&typed, 13));
  EXPECT_EQ(PromptText(13), "cam X");
  // No prompt, no event.
  ClosePromptWindows();
  EXPECT_FALSE(HandlePromptWindowEvent(&click, 13));
}

// A switch of the window layout closes the prompts (a retyped sentence written back first) and
// opens them again under their palettes' new places in the edit mode they had; with prompts
// hidden it makes none.
TEST_F(PromptWindowsTest, ALayoutSwitchClosesAndReopensThemKeepingTheEdits) {
  OpenPalettes();
  gEditable = true;
  OpenPromptWindows();
  SetPromptsEditable(true);
  WindowPtr cam = PromptWindowOf(13);
  ASSERT_NE(cam, nullptr);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(cam, kPromptTextItem, &type, &h, &box);
  setdialogitemtext(h, "Retyped");
  // Sets the mark directly, without waiting for IdlePrompts. The mark decides whether closing
  // writes the text back.
  MarkPromptEdited(13);
  ClosePromptsForLayout();
  EXPECT_EQ(PromptWindowOf(13), nullptr);
  EXPECT_EQ(PromptWindowOf(10), nullptr);
  EXPECT_EQ(WindowSlotOf(13)->secondWindow, nullptr);
  char t[256] = {};
  getindstring(t, kCamPromptList, 1);
  EXPECT_STREQ(t, "Retyped");
  // The layout puts the CAM palette elsewhere.
  MoveWindow(GetWindowOfNumber(13), 300, 250, false);
  ReopenPromptsAfterLayout();
  // The old pointer belongs to a closed window, so it has to be fetched again before any use.
  cam = PromptWindowOf(13);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(WindowSlotOf(13)->secondWindow, cam);
  EXPECT_EQ(PromptText(13), "Retyped");
  EXPECT_EQ(GetDItemType(cam, kPromptTextItem) & 0x7F, 16);
  const Rect pal = GetWindowFullGlobalRect(13), pr = GlobalRect(cam);
  EXPECT_EQ(pr.left, pal.left + 4);
  EXPECT_EQ(pr.top, pal.bottom + 5);
  EXPECT_TRUE(cam->visible);
  // Hidden prompts: the switch makes none.
  ClosePromptWindows();
  gShown = false;
  ClosePromptsForLayout();
  ReopenPromptsAfterLayout();
  EXPECT_EQ(PromptWindowOf(13), nullptr);
  EXPECT_EQ(WindowSlotOf(13)->secondWindow, nullptr);
}

}  // namespace
