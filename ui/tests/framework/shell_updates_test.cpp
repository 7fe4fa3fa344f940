// The shell's window updates over headless windows made from test dialogs with the item numbers
// the operations use: the material editor by tables of entries, types and modes; the CS
// palette's enabling; the CAD palette's CS-dependent pictures; the chamfer/fillet, shrinkage and
// transfer windows.
#include "ui/framework/shell_updates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/tests/support/image_compare.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

using namespace cstest;

// The hooks installed in SetUp are lambdas without captures, so the answers they give live here.
// SetUp puts them all back to false before each test.
bool gLathe = false, gPartOpen = false, gSelected = false, gFileName = false, gProtocol = false;

// Adds to whichever resource file is current, so callers choose the file with UseResFile first. A
// failed ASSERT leaves this helper only, not the test that called it.
void AddRes(ResType type, int16_t id, const std::vector<uint8_t>& bytes) {
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
  addresource(h, type, id, "");
}

// A dialog of `count` items in a grid: edit texts and static texts where named, user items
// elsewhere.
void AddDialog(int16_t id, int16_t count, std::set<int16_t> edits = {}, std::set<int16_t> statics = {}) {
  DitlRecord ditl;
  for (int16_t i = 0; i < count; ++i) {
    DitlItem it;
    // Six items a row, 22 apart down and 50 across: item 8 has i = 7, so it stands at top 26, left
    // 54. The 4-pixel margin keeps the window's corner bare, which the palette picture test reads.
    // Even 49 items end at 4 + 8 * 22 + 20 = 200, the height of the window below.
    const int16_t top = int16_t(4 + (i / 6) * 22), left = int16_t(4 + (i % 6) * 50);
    it.rect = {top, left, int16_t(top + 20), int16_t(left + 46)};
    const int16_t n = int16_t(i + 1);
    it.kind = edits.count(n) ? uint8_t(editText) : statics.count(n) ? uint8_t(statText) : uint8_t(userItem);
    ditl.items.push_back(it);
  }
  AddRes(FourCC("DITL"), id, EncodeDitl(ditl));
  DlogRecord dlog;
  dlog.bounds = {40, 40, 240, 360};
  dlog.visible = true;
  dlog.itemsID = id;
  dlog.title = "Test " + std::to_string(id);
  AddRes(FourCC("DLOG"), id, EncodeDlog(dlog));
}

class ShellUpdates : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    // String list 5's texts and a pop-up menu go into the language file.
    UseResFile(langRef_);
    std::vector<std::string> s5(56);
    for (size_t i = 0; i < s5.size(); ++i) s5[i] = "text " + std::to_string(i + 1);
    AddRes(FourCC("STR#"), 5, EncodeStrList(s5));
    MenuRecord menu;
    menu.menuID = 900;
    menu.title = "Types";
    // Item n is titled T(n - 1), since types count from 0 and menu items from 1: type 4 shows as
    // item 5.
    for (int i = 0; i < 13; ++i) menu.items.push_back({"T" + std::to_string(i)});
    AddRes(FourCC("MENU"), 900, EncodeMenu(menu));
    const std::string path = dir_ + "dialogs.rsc";
    createresfile(path.c_str());
    dialogs_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(dialogs_, 0);
    AddDialog(9046, 35, {1, 4, 9, 12, 33, 18, 21, 24, 27}, {19, 28, 31, 32});
    AddDialog(9122, 9);
    AddDialog(9045, 8, {}, {7});
    AddDialog(9016, 10, {4, 6, 8, 10});
    AddDialog(9043, 3);
    UpdateResFile(dialogs_);
    refnums.appRefNum = dialogs_;
    UseResFile(partRef_);
    gLathe = gPartOpen = gSelected = gFileName = gProtocol = false;
    ShellUpdateHooks h;
    h.lathePart = [] { return gLathe; };
    h.partOpen = [] { return gPartOpen; };
    h.geometryOrSolidsSelected = [] { return gSelected; };
    h.comFileNameSet = [] { return gFileName; };
    h.validProtocol = [] { return gProtocol; };
    SetShellUpdateHooks(h);
    SetPartUnits(true);
    // The palette remembers the CS it last drew for, beyond any one test; forgetting it makes a
    // test's first draw happen whatever ran before.
    ForgetCADPalettePicturesCS();
  }
  void TearDown() override {
    for (int16_t w : {kMatEditWindow, kCSPaletteWindow, kChamferFilletWindow, kShrinkageWindow, kComWindowNumber,
                      kFRIBWindow})
      if (GetWindowOfNumber(w)) CloseWindowSlot(w);
    ClearWindowTable();
    QDShutdown();
    SetShellUpdateHooks(ShellUpdateHooks{});
    SetPartUnits(true);
    // The saved numbers go back except for the document and language files, which keep their
    // present values for CSTest's own teardown.
    const int16_t doc = refnums.docRefNum, lang = refnums.lumStrRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.lumStrRefNum = lang;
    CSTest::TearDown();
  }
  static void Open(int16_t dlog, int16_t window) { ASSERT_TRUE(NewDlogWindow(dlog, window)) << window; }

  // The material editor with its items set up as the material subsystem sets them.
  static void OpenMatEdit() {
    Open(9046, kMatEditWindow);
    const int16_t w = kMatEditWindow;
    // All 35 items first get a generic set-up, and the calls below then give some of them their
    // real type. The order matters, because the later set-up of an item is the one that counts.
    for (int16_t item = 1; item <= 35; ++item) TKInitGenericItem(true, w, item, 0);
    for (int16_t item : {1, 4, 9, 12, 33}) TKInitEditText(true, w, item, 0, 0, 0);
    for (int16_t item : {18, 21, 24, 27})
      TKInitNumericEditText(true, w, item, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    for (int16_t item : {19, 28, 31, 32}) TKInitStaticText(true, w, item, 0);
    TKInitPopUp(true, 900, 1, w, 7, 0, true);
    TKInitPopUp(true, 900, 1, w, 15, 0, true);
  }
  static std::string Text(int16_t w, int16_t item) {
    char t[256] = {};
    TKGetItemText(w, item, t);
    return t;
  }

  RefNums saved_;
  int16_t dialogs_ = -1;
};

// Offsets 0, 12, 22, 25, 33, 36, 43, 48.
const char* kEntry = "Aluminum    6061-T6   4  0.5     2  0.004  350  1.25";

// A field is found by its offset, so an entry too short to reach it must give empty text or zero
// instead of being read past its end. Cut at 30 characters, the entry still has the 0.5 at offset
// 25 but not the fields from 33 on. Cut at 48, it ends exactly where the last number would begin,
// so that number is 0 and the entry counts as truncated.
TEST_F(ShellUpdates, EntryFieldsStandAtTheirOffsetsAndShortEntriesReadEmpty) {
  struct Case {
    std::string entry;
    std::string first, second;
    int32_t type, popUp;
    double n[4];
    bool truncated;
  } cases[] = {
      {kEntry, "Aluminum", "6061-T6", 4, 2, {0.5, 0.004, 350, 1.25}, false},
      {std::string(kEntry).substr(0, 30), "Aluminum", "6061-T6", 4, 0, {0.5, 0, 0, 0}, true},
      {std::string(kEntry).substr(0, 5), "Alumi", "", 0, 0, {0, 0, 0, 0}, true},
      {"", "", "", 0, 0, {0, 0, 0, 0}, true},
      {std::string(kEntry).substr(0, 48), "Aluminum", "6061-T6", 4, 2, {0.5, 0.004, 350, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const MatEntryFields f = ReadMatEntryFields(c.entry.c_str());
    EXPECT_EQ(f.first, c.first);
    EXPECT_EQ(f.second, c.second);
    EXPECT_EQ(f.type, c.type);
    EXPECT_EQ(f.popUp15, c.popUp);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(f.numbers[i], c.n[i]) << i;
    EXPECT_EQ(f.truncated, c.truncated);
  }
}

TEST_F(ShellUpdates, FillShowsTheEntryInPartUnits) {
  OpenMatEdit();
  const int16_t w = kMatEditWindow;
  for (bool inches : {true, false}) {
    SCOPED_TRACE(inches);
    SetPartUnits(inches);
    ResetRealPrecision();
    // Items 1 and 4 take the two names given here, while items 9 and 12 take the first two fields
    // of the entry; "Aluminum" arrives from both places.
    FillMatEditItems("Aluminum", "Wrought", kEntry, "notes", 2);
    EXPECT_EQ(Text(w, 1), "Aluminum");
    EXPECT_EQ(Text(w, 4), "Wrought");
    EXPECT_EQ(Text(w, 9), "Aluminum");
    EXPECT_EQ(Text(w, 12), "6061-T6");
    EXPECT_EQ(Text(w, 33), "notes");
    // The entry's numbers are in inch units and are converted for a metric part: 0.5 becomes 12.7,
    // 350 times 0.3048 becomes 106.68, and 1.25 becomes 31.75.
    EXPECT_EQ(Text(w, 18), inches ? "0.5" : "12.7");
    EXPECT_NEAR(GetItemReal(w, 24), inches ? 350 : 350 * 0.3048, 1e-9);
    EXPECT_NEAR(GetItemReal(w, 27), inches ? 1.25 : 1.25 * 25.4, 1e-9);
    // The entry's type 4 is shown as item 5, one higher, but the field for item 15 is used as it
    // stands, 2.
    EXPECT_EQ(TKGetPopUpValue(w, 7), 5);
    EXPECT_EQ(TKGetPopUpValue(w, 15), 2);
    // Laid out for kind 4, which has a depth, a tool diameter and a chip load (kind 5, the one
    // the pop-up's item names, has no diameter).
    for (int16_t item : {18, 21, 27}) EXPECT_TRUE(TKIsItemEnabled(w, item)) << item;
  }
  // An entry cut short fills what it has and empties the rest.
  SetPartUnits(true);
  // "1018" starts at offset 12 and the entry ends at 16. The numbers therefore read 0, replacing
  // what the loop left in the items, and type 0 selects item 1.
  FillMatEditItems("A", "B", "Steel       1018", "", 2);
  EXPECT_EQ(Text(w, 12), "1018");
  EXPECT_EQ(Text(w, 18), "0");
  EXPECT_EQ(TKGetPopUpValue(w, 7), 1);
}

TEST_F(ShellUpdates, EditorItemsFollowTypeAndMode) {
  OpenMatEdit();
  const int16_t w = kMatEditWindow;
  // Type 3 shows the effect of the mode alone: in mode 2 its three pairs 19 and 18, 22 and 21, 28
  // and 27 are on, in mode 1 they are off though the type is the same. Within mode 2 the type
  // picks the pairs: 11 keeps the first, 6 the other two, 8 none.
  struct Case {
    int32_t type;
    int16_t mode;
    std::set<int16_t> enabled, disabled;
  } cases[] = {
      {11, 2, {19, 18, 8, 33}, {22, 21, 28, 27}},
      {3, 2, {19, 18, 22, 21, 28, 27}, {}},
      {6, 2, {22, 21, 28, 27}, {19, 18}},
      {8, 2, {8, 33}, {19, 18, 22, 21, 28, 27}},
      {3, 1, {5}, {19, 18, 22, 21, 28, 27, 8, 33}},
      {3, 0, {}, {4, 5, 6, 19, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
    for (int16_t item = 1; item <= 35; ++item) TKEnableItem(w, item, true);
    UpdateMatEditItems(c.type, c.mode);
    for (int16_t item : c.enabled) EXPECT_TRUE(TKIsItemEnabled(w, item)) << item;
    for (int16_t item : c.disabled) EXPECT_FALSE(TKIsItemEnabled(w, item)) << item;
  }
  // Two pairs of items take turns: item 31 appears in place of item 1 in mode 1, and item 32 in
  // place of item 4 in mode 2.
  UpdateMatEditItems(3, 0);
  EXPECT_TRUE(TKIsItemVisible(w, 1));
  EXPECT_FALSE(TKIsItemVisible(w, 31));
  UpdateMatEditItems(3, 1);
  EXPECT_FALSE(TKIsItemVisible(w, 1));
  EXPECT_TRUE(TKIsItemVisible(w, 31));
  EXPECT_TRUE(TKIsItemVisible(w, 4));
  EXPECT_FALSE(TKIsItemVisible(w, 32));
  UpdateMatEditItems(3, 2);
  EXPECT_FALSE(TKIsItemVisible(w, 4));
  EXPECT_TRUE(TKIsItemVisible(w, 32));
}

// In these rows the first label follows units and type: for types 9 to 11 it is entry 3 in inches,
// and for 9 and 11 in metric it is entry 1. The second follows part and type: on a lathe types 9,
// 10 and 11 give 10, 11 and 12, on a mill 9 and 11 give 5, and types 4 and 5 give 4 on either.
TEST_F(ShellUpdates, SpeedLabelsByUnitsPartAndType) {
  struct Case {
    bool inches, lathe;
    int32_t type;
    int first, second;  // entries of list 5
  } cases[] = {
      {false, true, 9, 1, 10},  {false, false, 2, 2, 5},  {true, true, 10, 3, 11}, {true, false, 4, 56, 4},
      {true, false, 9, 3, 5},   {true, true, 11, 3, 12},  {true, true, 5, 56, 4},  {false, false, 11, 1, 5},
  };
  OpenMatEdit();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inches << " lathe " << c.lathe << " type " << c.type);
    SetPartUnits(c.inches);
    gLathe = c.lathe;
    char first[256] = {}, second[256] = {};
    GetMaterialSpeedLabels(c.type, first, second);
    EXPECT_EQ(std::string(first), "text " + std::to_string(c.first));
    EXPECT_EQ(std::string(second), "text " + std::to_string(c.second));
    SetMatEditSpeedLabels(c.type);
    EXPECT_EQ(Text(kMatEditWindow, 28), first);
    EXPECT_EQ(Text(kMatEditWindow, 19), second);
  }
}

TEST_F(ShellUpdates, CSPaletteItemsFollowWhetherTheCSMayChange) {
  machine.required[0] = {RequiredCSDef{}};
  LoadCSList();
  const int16_t mine = NewCSFromMatrix(Rot({0, 0, 1}, 20, {1, 2, 3}), 1, "Mine");
  Open(9122, kCSPaletteWindow);
  for (int16_t item = 1; item <= 9; ++item) TKInitButton(true, kCSPaletteWindow, item, 0);
  // Item 5 starts off and must still be off after each refresh, even when the CS may be changed
  // and the other eight items come on.
  TKEnableItem(kCSPaletteWindow, 5, false);
  for (int16_t cs : {int16_t(1), mine, int16_t(1)}) {
    ASSERT_TRUE(SetCurCS(cs, false));
    RefreshCSPaletteItems();
    for (int16_t item = 1; item <= 9; ++item)
      EXPECT_EQ(TKIsItemEnabled(kCSPaletteWindow, item), item != 5 && CanModifyCS(cs)) << cs << " " << item;
  }
}

TEST_F(ShellUpdates, CADPalettePicturesFollowTheCurrentCSOnlyAcrossOne) {
  LoadCSList();
  const int16_t two = NewCSFromMatrix(Rot({0, 0, 1}, 20, {}), 1, "Two");
  const int16_t three = NewCSFromMatrix(Rot({0, 0, 1}, 40, {}), 1, "Three");
  ASSERT_EQ(two, 2);
  ASSERT_EQ(three, 3);
  Open(9122, 10);
  WindowPtr win = GetWindowOfNumber(10);
  ASSERT_NE(win, nullptr);
  // A redraw is due when the current CS changes between 1 and another, or when nothing has been
  // drawn yet. So the first 2 draws, going to 3 and back does not, going to 1 and then to 2 draws
  // both times, and 2 again does not.
  struct Step {
    int16_t cs;
    bool drawn;
  } steps[] = {{2, true}, {3, false}, {2, false}, {1, true}, {2, true}, {2, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cs);
    ASSERT_TRUE(SetCurCS(s.cs, false));
    GrafPtr keep = nullptr;
    GetPort(&keep);
    SetPort(win);
    // The window is wiped before each step, so a dark corner afterwards can come only from this
    // step's draw. The earlier port is put back first, so the draw has to choose the window
    // itself.
    const Rect all = win->portRect;
    EraseRect(&all);
    SetPort(keep);
    DrawCADPalettePictures(10);
    const DecodedPNG img = kvimage::FromPort(win);
    // A corner outside every item: the dark face when drawn.
    EXPECT_EQ(kvimage::PixelAt(img, 1, 1) == 0x444444u, s.drawn);
  }
}

TEST_F(ShellUpdates, ChamferFilletShrinkageAndTransferWindows) {
  Open(9045, kChamferFilletWindow);
  TKInitPictureCOCO(true, false, kChamferFilletWindow, 1, 0, false);
  TKInitStaticText(true, kChamferFilletWindow, 7, 0);
  for (int32_t state : {0, 1, 2, 3}) {
    // States 0 to 3 show entries 9 down to 6. Only state 0 uses picture 3066; the other three
    // share 3064.
    SetChamferFilletMode(state);
    EXPECT_EQ(Text(kChamferFilletWindow, 7), "text " + std::to_string(9 - state)) << state;
    const int16_t normal = TKItemRec(kChamferFilletWindow, 1)->data.pictCOCO.normalPict;  // a copy: packed
    EXPECT_EQ(normal, state == 0 ? 3066 : 3064) << state;
  }
  SetChamferFilletMode(4);
  EXPECT_EQ(Text(kChamferFilletWindow, 7), "text 6") << "another state changes nothing";

  Open(9016, kShrinkageWindow);
  const int16_t s = kShrinkageWindow;
  TKInitButton(true, s, 1, 0);
  TKInitCheck(true, 0, s, 2, 0);
  for (int16_t item : {4, 6, 8, 10}) TKInitNumericEditText(true, s, item, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  struct Case {
    bool uniform, open, selected;
  } cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.uniform << c.open << c.selected);
    // Item 2 is the uniform switch: on, it enables item 4 and disables 6, 8 and 10; off, it does
    // the opposite. Item 1 does not depend on it, but needs both an open part and a selection.
    TKSetItemValue(s, 2, c.uniform ? 1 : 0, false);
    gPartOpen = c.open;
    gSelected = c.selected;
    UpdateShrinkageItems();
    EXPECT_EQ(TKIsItemEnabled(s, 4), c.uniform);
    for (int16_t item : {6, 8, 10}) EXPECT_EQ(TKIsItemEnabled(s, item), !c.uniform) << item;
    EXPECT_EQ(TKIsItemEnabled(s, 1), c.open && c.selected);
  }

  Open(9043, kComWindowNumber);
  TKInitButton(true, kComWindowNumber, 1, 0);
  for (int bits = 0; bits < 4; ++bits) {
    gFileName = bits & 1;
    gProtocol = bits & 2;
    UpdateComSendItem();
    EXPECT_EQ(TKIsItemEnabled(kComWindowNumber, 1), bits == 3) << bits;
  }
}

// A prompt pair: the switch labelled in the window's own font, the field a text field for kind 9
// and a numeric one keeping its two limits otherwise; the picture flag kept either way.
TEST_F(ShellUpdates, PromptPairsAndTheirPictureFlag) {
  UseResFile(dialogs_);
  AddDialog(9011, 25, {9, 13});
  UseResFile(partRef_);
  Open(9011, kFRIBWindow);
  const int16_t w = kFRIBWindow;
  WindowPtr win = GetWindowOfNumber(w);
  GrafPtr keep = nullptr;
  GetPort(&keep);
  SetPort(win);
  // Set in the window's own port, after which the earlier port comes back. The label's font 4 and
  // size 9 checked below can thus be traced to the window.
  TextFont(4);
  TextSize(9);
  SetPort(keep);
  struct Case {
    int16_t item, pict;
    const char* text;
    int16_t kind;
    int32_t limit1;
    int16_t limit2;
    bool flag;
    int32_t fieldKind;
  };
  const Case cases[] = {
      {9, 8, "Radius", 3, 4, 2, true, kTKNumericEditText},
      {13, 12, "Name", kFRIBTextKind, 7, 1, false, kTKEditText},
      {9, 8, "Depth", 10, -1, 6, true, kTKNumericEditText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetUpFRIBItemPair(c.item, c.pict, c.text, c.kind, c.limit1, c.limit2, c.flag);
    EXPECT_EQ(FRIBPictureFlag(), c.flag);
    const DlogItemRec* field = TKItemRec(w, c.item);
    ASSERT_NE(field, nullptr);
    const int32_t fieldKind = field->kind;  // copies: the record is packed
    EXPECT_EQ(fieldKind, c.fieldKind);
    if (c.fieldKind == kTKNumericEditText) {
      const int32_t limit1 = field->extraLong;
      const int16_t limit2 = field->extraShort;
      EXPECT_EQ(limit1, c.limit1);
      EXPECT_EQ(limit2, c.limit2);
    }
    const DlogItemRec* sw = TKItemRec(w, c.pict);
    ASSERT_NE(sw, nullptr);
    const int32_t switchKind = sw->kind;
    EXPECT_EQ(switchKind, int32_t(kTKTextPictCOCO));
    const uint8_t* label = sw->data.textPictCOCO.style.text;  // counted
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(label + 1), label[0]), c.text);
    const int16_t font = sw->data.textPictCOCO.style.font, size = sw->data.textPictCOCO.style.size;
    EXPECT_EQ(font, 4);
    EXPECT_EQ(size, 9);
    const int on = sw->data.textPictCOCO.on;
    EXPECT_EQ(on, 0);
  }
  HideFRIBItems(8, 9, 12);
  for (int16_t item : {8, 9, 12}) EXPECT_FALSE(TKIsItemVisible(w, item)) << item;
  EXPECT_TRUE(TKIsItemVisible(w, 13));

  // Closed, the window takes nothing but the flag is still recorded.
  CloseWindowSlot(w);
  SetUpFRIBItemPair(9, 8, "Radius", 3, 0, 0, true);
  EXPECT_TRUE(FRIBPictureFlag());
  HideFRIBItems(8, 9, 12);
  EXPECT_EQ(GetWindowOfNumber(w), nullptr);
  // The flag does not belong to the window and outlives it, so it is left false for whatever runs
  // next.
  SetUpFRIBItemPair(9, 8, "Radius", 3, 0, 0, false);
}

// No window is opened in this test. Each call has to find that out for itself and return, without
// failing and without making the window it was looking for.
TEST_F(ShellUpdates, NothingHappensToClosedWindows) {
  FillMatEditItems("A", "B", kEntry, "", 2);
  UpdateMatEditItems(3, 2);
  SetChamferFilletMode(1);
  UpdateShrinkageItems();
  UpdateComSendItem();
  RefreshCSPaletteItems();
  DrawCADPalettePictures(10);
  for (int16_t w : {kMatEditWindow, kChamferFilletWindow, kShrinkageWindow, kComWindowNumber, kCSPaletteWindow})
    EXPECT_EQ(GetWindowOfNumber(w), nullptr);
}

}  // namespace

namespace {

// What the material hooks answer and record. The defaults describe a mill with no custom process
// and callback 4 answering 1, so a row names just what differs. labelsFor is written by the speed
// label hook; -100 is no type, so finding it there afterwards means the hook was not called.
struct MatState {
  int32_t callback4 = 1;
  bool custom = false;
  int32_t answer = 0;
  bool lathe = false, live = false, contour = false;
  double p93 = 0;
  int32_t selectedType = -1;  // -1: no selection
  int32_t labelsFor = -100;
};
MatState gMat;

TEST_F(ShellUpdates, MaterialWindowItemsFollowTheOpenProcessWindows) {
  UseResFile(dialogs_);
  AddDialog(9023, 31);
  AddDialog(9069, 49);
  UseResFile(partRef_);
  Open(9023, kMaterialWindowNumber);
  for (int16_t item = 1; item <= 31; ++item) TKInitButton(true, kMaterialWindowNumber, item, 0);
  MaterialWindowHooks h;
  h.databaseCallback4 = [] { return gMat.callback4; };
  h.customProcessAnswer = [](int32_t* a) {
    *a = gMat.answer;
    return gMat.custom;
  };
  h.lathePart = [] { return gMat.lathe; };
  h.liveTooling = [] { return gMat.live; };
  h.contourModuleHasProcess = [] { return gMat.contour; };
  h.processParameter93 = [] { return gMat.p93; };
  h.readSelection = [](int32_t* t) {
    *t = gMat.selectedType;
    return gMat.selectedType >= 0;
  };
  h.setSpeedLabels = [](int32_t t) { gMat.labelsFor = t; };
  SetMaterialWindowHooks(h);
  // On a mill an open process dialog is enough; on a lathe the same window 131 also needs live
  // tooling. With no window open, the contour module can turn the items on by itself, and
  // parameter 93 at 0 then brings the speeds too. A custom answer goes before all this: 0 keeps
  // the items off although a dialog is open.
  struct Case {
    const char* name;
    MatState state;
    std::vector<int16_t> open;  // process windows open (69 with item 49 off)
    bool items, speeds;
  } cases[] = {
      {"mill, no process window", {}, {}, false, false},
      {"mill, process dialog", {}, {131}, true, false},
      {"lathe, roughing", {1, false, 0, true}, {69}, true, true},
      {"lathe, threading", {1, false, 0, true}, {70}, true, false},
      {"lathe, process dialog without live tooling", {1, false, 0, true}, {131}, false, false},
      {"lathe, process dialog with live tooling", {1, false, 0, true, true}, {131}, true, false},
      {"lathe, contour module, parameter 93 at 0", {1, false, 0, true, false, true, 0}, {}, true, true},
      {"lathe, contour module, parameter 93 set", {1, false, 0, true, false, true, 2}, {}, true, false},
      {"custom answer 1", {1, true, 1}, {}, true, false},
      {"custom answer 0 over an open dialog", {1, true, 0}, {131}, false, false},
  };
  // The buttons are not reset between rows, so switching off is checked as well as on: the
  // threading row turns the items on, and the process dialog without live tooling must turn them
  // off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMat = c.state;
    gMat.selectedType = 7;
    for (int16_t w : c.open) Open(9069, w);
    // The speeds depend on item 49 of window 69, so it has to be a real check item, here off,
    // before the update runs.
    if (GetWindowOfNumber(69)) TKInitCheck(true, 0, 69, 49, 0);
    UpdateMaterialItems();
    for (int16_t item : {3, 4, 19, 13, 16, 14, 17}) EXPECT_EQ(TKIsItemEnabled(kMaterialWindowNumber, item), c.items) << item;
    for (int16_t item : {28, 29, 31}) EXPECT_EQ(TKIsItemEnabled(kMaterialWindowNumber, item), c.speeds) << item;
    EXPECT_EQ(gMat.labelsFor, c.items ? 7 : -100);
    for (int16_t w : c.open) CloseWindowSlot(w);
  }
  // Callback 4 answering 0 leaves the items as they are.
  gMat = MatState{};
  // The last row left the items off, and the dialog opened here would switch them on for a mill.
  // Item 3 still off shows that the update stopped at the callback's answer.
  gMat.callback4 = 0;
  Open(9069, 131);
  UpdateMaterialItems();
  EXPECT_FALSE(TKIsItemEnabled(kMaterialWindowNumber, 3));
  CloseWindowSlot(131);
  // Roughing with its item 49 on takes no speeds.
  gMat = MatState{};
  gMat.lathe = true;
  Open(9069, 69);
  TKInitCheck(true, 1, 69, 49, 0);
  EXPECT_FALSE(LatheSpeedsAllowed());
  CloseWindowSlot(69);
  SetMaterialWindowHooks(MaterialWindowHooks{});
  CloseWindowSlot(kMaterialWindowNumber);
}

}  // namespace
