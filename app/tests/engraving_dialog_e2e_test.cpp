// The engraving window end to end over the program's own resources: opened by its command
// (ToggleEngravWindow) with a fonts folder holding DejaVu Sans and DejaVu Sans Bold, the font
// chosen in pop-up 18, a text and a height typed, item 11 hit through the shell's item routing.
// The engraving is measured against FreeType's outline of the chosen file; after the window is
// closed, the defaults written out and the settings file opened afresh (a new run), the window
// shows the same text, font and height.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialog_events.h"
#include "app/pref_windows_wiring.h"
#include "app/tests/program_dialog_fixture.h"
#include "app/util_dlog_wiring.h"
#include "app/window_open_commands.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "plugins/script/dialogs_tour.h"
#include "document/partio/defaults_store.h"
#include "document/partio/file_locations.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/text/engraving.h"
#include "exchange/text/engraving_defaults.h"
#include "geometry/entity_access.h"
#include "machine/machlist/machine_select.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/engraving_dialog.h"

namespace {

namespace fs = std::filesystem;
constexpr int16_t W = 96;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// FreeType's box of a glyph of a font file, in font units.
FT_BBox GlyphBox(const std::string& file, char c) {
  FT_BBox box{};
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0) return box;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      FT_Outline_Get_BBox(&face->glyph->outline, &box);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return box;
}

double Ratio(const FT_BBox& b) { return double(b.xMax - b.xMin) / double(b.yMax - b.yMin); }

struct Extent {
  int32_t points = 0;
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
};

Extent PointsMade() {
  Extent e;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) {
    trPoint p;
    if (!IsValidGeo(MakeGeoRef(s, kGeoPoint)) || !GetPointRecord(s, false, p)) continue;
    ++e.points;
    e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
    e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
  }
  return e;
}

class EngravingDialogRun : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(kDejaVu) + "DejaVuSans.ttf") || !fs::exists(std::string(kDejaVu) + "DejaVuSans-Bold.ttf"))
      GTEST_SKIP() << "DejaVu fonts not installed";
    PartFlowTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    files_.Open();
    fonts_ = dir_ + "fonts";
    fs::create_directories(fonts_ + "/truetype/dejavu");
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      fs::copy_file(std::string(kDejaVu) + f, fonts_ + "/truetype/dejavu/" + f);
    WirePrefWindows();
    savedMachineHooks_ = GetMachineChangeHooks();
    WireUtilAndEngravingDialogs();
    SaveFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, fonts_.c_str(), "");
    // The item pictures come from the images file, as the program's toolkit reads them.
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks toolkit = savedToolkit_;
    toolkit.imagesFile = [] { return gImages; };
    toolkit.paletteItemPictId = GetPaletteItemPictID;  // the item-picture table, as the program wires it
    SetToolkitHooks(toolkit);
    gPicCache.Clear();
    ASSERT_TRUE(NewPart("engrave.ekvx"));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    gPicCache.Clear();
    SetToolkitHooks(savedToolkit_);
    if (gImages > 0) CloseResFile(gImages);
    gImages = -1;
    SetMachineChangeHooks(savedMachineHooks_);
    if (GetWindowOfNumber(W)) CloseWindowByNumber(W);
    ClearWindowTable();
    files_.Close();
    PartFlowTest::TearDown();
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemTextN(W, item, t, sizeof t);
    return t;
  }
  static void Hit(int16_t item) {
    EventRecord e{};
    DoDialogItemHit(&e, W, item);
  }
  // The pop-up entry of a font name, 0 when it is not listed.
  static int16_t FontEntry(const std::string& name) {
    MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
    for (int16_t k = 1; m && k <= CountMItems(m); ++k) {
      char t[256] = {};
      getmenuitemtext(m, k, t);
      if (name == t) return k;
    }
    return 0;
  }
  void ChooseFont(const std::string& name) {
    const int16_t k = FontEntry(name);
    ASSERT_GT(k, 0) << name;
    MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
    PostMenuChoice((*m)->menuID, k);
    Hit(kEngravingFontItem);
  }
  static void Type(int16_t item, const char* text) {
    TKSetItemText(W, item, text);
    Hit(item);
  }
  static inline int16_t gImages = -1;
  programdlgtest::ProgramResourceFiles files_;
  MachineChangeHooks savedMachineHooks_{};
  ToolkitHooks savedToolkit_{};
  std::string fonts_;
};

TEST_F(EngravingDialogRun, TheChosenFontEngravesAndTheSettingsSurviveANewRun) {
  ToggleEngravWindow();
  ASSERT_NE(GetWindowOfNumber(W), nullptr);
  // Both files are offered by their full names.
  EXPECT_GT(FontEntry("DejaVu Sans Bold"), 0);
  ChooseFont("DejaVu Sans");
  Type(99, "H");
  Type(19, "0.75");
  EngravingParams stored{};
  ASSERT_TRUE(GetStoredEngravingRecord(&stored));
  EXPECT_EQ(std::string(stored.fontFile), "truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(std::string(stored.text), "H");
  EXPECT_DOUBLE_EQ(stored.height, 0.75);

  const Extent before = PointsMade();
  Hit(kEngravingMakeItem);
  const Extent made = PointsMade();
  ASSERT_GT(made.points, before.points) << "no engraving was made";
  // The glyph's proportions are those of the chosen file, not of its bold neighbour.
  const double want = Ratio(GlyphBox(fonts_ + "/truetype/dejavu/DejaVuSans.ttf", 'H'));
  const double bold = Ratio(GlyphBox(fonts_ + "/truetype/dejavu/DejaVuSans-Bold.ttf", 'H'));
  ASSERT_GT(std::fabs(want - bold), 0.02);
  EXPECT_NEAR((made.maxX - made.minX) / (made.maxY - made.minY), want, 0.005);

  // Closed: the defaults stored, without the run's font list.
  ToggleEngravWindow();
  ASSERT_EQ(GetWindowOfNumber(W), nullptr);
  EXPECT_FALSE(HasEngravingFontList());
  // The shutdown's flush of the deferred marks; closing the file writes them out.
  FlushDefaults();
  EXPECT_EQ(CountPendingDefaultsMarks(), 0);
  // A new run: the settings file opened afresh.
  const std::string settings = dir_ + "sysdef.rsc";
  CloseResFile(defaults_);
  defaults_ = openresfile(settings.c_str(), fsRdWrPerm);
  ASSERT_GT(defaults_, 0);
  refnums.defaultRefNum = defaults_;
  ToggleEngravWindow();
  ASSERT_NE(GetWindowOfNumber(W), nullptr);
  EXPECT_EQ(Text(99), "H");
  char font[256] = {};
  TKGetPopUpEntryTextC(W, kEngravingFontItem, font);
  EXPECT_EQ(std::string(font), "DejaVu Sans");
  EXPECT_DOUBLE_EQ(GetItemReal(W, 19), 0.75);
}

TEST_F(EngravingDialogRun, AFontFileGoneBeforeTheEngravingMakesNothing) {
  ToggleEngravWindow();
  ChooseFont("DejaVu Sans Bold");
  Type(99, "H");
  Type(19, "0.5");
  fs::remove(fonts_ + "/truetype/dejavu/DejaVuSans-Bold.ttf");
  const Extent before = PointsMade();
  Hit(kEngravingMakeItem);
  EXPECT_EQ(PointsMade().points, before.points);
}

// The direction and alignment buttons show the same writing picture as the placement indicator
// of the codes they stand for, whatever the stored direction; each picture and its pressed look
// (100 above) are in the images file, where the toolkit looks for item pictures.
TEST_F(EngravingDialogRun, EachButtonShowsTheWritingPictureOfItsCodes) {
  ToggleEngravWindow();
  WindowPtr w = GetWindowOfNumber(W);
  ASSERT_NE(w, nullptr);
  auto indicatorPicture = [w](int32_t first, int32_t second) {
    int16_t kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(w, PlacementIndicatorItem(first, second), &kind, &h, &r);
    if (!h || GetHandleSize(h) != 2) return int16_t(-1);
    return int16_t(uint8_t((*h)[0]) | (uint8_t((*h)[1]) << 8));
  };
  for (int32_t first = 0; first < 4; ++first) {
    Hit(int16_t(2 + first));
    EngravingParams p{};
    ASSERT_TRUE(GetStoredEngravingRecord(&p));
    ASSERT_EQ(+p.direction, first);
    EXPECT_EQ(GetPaletteItemPictID(W, int16_t(2 + first), 0), indicatorPicture(first, 1)) << first;
    for (int32_t second = 0; second < 3; ++second) {
      const int16_t id = indicatorPicture(first, second);
      EXPECT_EQ(GetPaletteItemPictID(W, int16_t(6 + second), 0), id) << first << "/" << second;
      EXPECT_NE(Get1ResInFile(gImages, FourCC("PICT"), id, false), nullptr) << id;
      EXPECT_NE(Get1ResInFile(gImages, FourCC("PICT"), int16_t(id + 100), false), nullptr) << id + 100;
    }
  }
  for (int16_t id = 8023; id <= 8034; ++id)
    EXPECT_NE(Get1ResInFile(gImages, FourCC("PICT"), int16_t(id + 100), false), nullptr) << id;
}

}  // namespace

namespace {

// The anchor grids: each grid picture and each anchor button of dialog 63 overlaps no other item
// of the dialog; the pictures and the buttons' two looks are in the images file; a grid's
// buttons stand in rows of three in the order of their anchor index. For each of the six grids
// (brought up by the direction and alignment that the layout table gives it) a click at the
// centre of a button that is not the anchor lands on that button, stores it with its index (the
// old anchor kept as the previous one), and the window shows it pressed (blue inside) while the
// old anchor shows up again (white inside).
TEST_F(EngravingDialogRun, EachAnchorGridLiesBesideItsButtonsAndAClickChoosesTheAnchor) {
  ToggleEngravWindow();
  WindowPtr w = GetWindowOfNumber(W);
  ASSERT_NE(w, nullptr);
  const int16_t count = CountDITL(w);
  ASSERT_EQ(count, 130);
  std::vector<Rect> rects(size_t(count) + 1);
  for (int16_t i = 1; i <= count; ++i) {
    int16_t kind = 0;
    Handle h = nullptr;
    GetDialogItem(w, i, &kind, &h, &rects[size_t(i)]);
    // A hidden item lies off to the right by the toolbox's offset: its place is where it shows.
    if (rects[size_t(i)].left >= kHiddenItemOffset / 2) OffsetRect(&rects[size_t(i)], int16_t(-kHiddenItemOffset), 0);
  }
  auto overlapsAnother = [&](int16_t item) {
    for (int16_t j = 1; j <= count; ++j) {
      Rect common{};
      if (j != item && !EmptyRect(&rects[size_t(j)]) && SectRect(&rects[size_t(item)], &rects[size_t(j)], &common))
        return j;
    }
    return int16_t(0);
  };
  auto inFile = [](int16_t id) { return Get1ResInFile(gImages, FourCC("PICT"), id, false) != nullptr; };
  const struct Grid {
    int16_t picture;
    int32_t direction, alignment;  // the layout table's row and column that show it
    std::vector<int16_t> buttons;
  } grids[] = {
      {54, 0, 1, {27, 28, 29, 30, 31, 32, 33, 34, 35}},       {55, 0, 0, {36, 37, 38, 39, 40, 41, 42, 50, 51}},
      {56, 0, 2, {43, 44, 45, 46, 47, 48, 49, 52, 53}},       {84, 2, 1, {57, 58, 59, 60, 61, 62, 63, 64, 65}},
      {85, 2, 0, {66, 67, 68, 69, 70, 71, 72, 73, 74}},       {86, 2, 2, {75, 76, 77, 78, 79, 80, 81, 82, 83}},
  };
  auto pixel = [w](Point p) {
    GrafPtr saved = GetQDPort();
    SetPort(w);
    RGBColor c{};
    GetCPixel(p.h, p.v, &c);
    SetPort(saved);
    return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
  };
  auto centre = [&](int16_t item) {
    const Rect& r = rects[size_t(item)];
    return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.picture);
    EXPECT_EQ(overlapsAnother(g.picture), 0);
    int16_t kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(w, g.picture, &kind, &h, &r);
    ASSERT_TRUE(h && GetHandleSize(h) == 2) << "a picture item";
    EXPECT_TRUE(inFile(int16_t(uint8_t((*h)[0]) | (uint8_t((*h)[1]) << 8))));
    for (int16_t b : g.buttons) {
      EXPECT_EQ(overlapsAnother(b), 0) << b;
      const int16_t id = GetPaletteItemPictID(W, b, 0);
      EXPECT_TRUE(inFile(id)) << b;
      EXPECT_TRUE(inFile(GetPaletteItemPictID(W, b, 1))) << b;
      for (int16_t o : g.buttons) {
        const int32_t i = EngravingItemToIndex(b), j = EngravingItemToIndex(o);
        EXPECT_EQ(rects[size_t(b)].top < rects[size_t(o)].top, i / 3 < j / 3) << b << "/" << o;
        EXPECT_EQ(rects[size_t(b)].left < rects[size_t(o)].left, i % 3 < j % 3) << b << "/" << o;
      }
    }
    Hit(int16_t(2 + g.direction));
    Hit(int16_t(6 + g.alignment));
    EngravingParams before{};
    ASSERT_TRUE(GetStoredEngravingRecord(&before));
    ASSERT_EQ(before.paletteValue836, g.picture);
    const int16_t old = before.paletteValue812;
    ASSERT_NE(std::find(g.buttons.begin(), g.buttons.end(), old), g.buttons.end()) << old;
    const int16_t chosen = old == g.buttons[4] ? g.buttons[0] : g.buttons[4];
    EXPECT_TRUE(IsDialogItemVisible(w, chosen));
    const int16_t under = int16_t(FindDialogItem(w, centre(chosen)) + 1);
    ASSERT_EQ(under, chosen);
    Hit(under);
    EngravingParams after{};
    ASSERT_TRUE(GetStoredEngravingRecord(&after));
    EXPECT_EQ(after.paletteValue812, chosen);
    EXPECT_EQ(after.paletteValue814, old);
    EXPECT_EQ(after.anchor, EngravingItemToIndex(chosen));
    EXPECT_EQ(TKGetItemValue(W, chosen), 1);
    EXPECT_EQ(TKGetItemValue(W, old), 0);
    for (int16_t b : {chosen, old}) TKDrawPictButton(W, b);
    EXPECT_EQ(pixel(centre(chosen)), 0x0000C8u) << "the chosen anchor pressed";
    EXPECT_EQ(pixel(centre(old)), 0xFFFFFFu) << "the old anchor up";
  }
}

// The dialogs tour's step "EngravingDialog" opens the engraving window as the CAD palette's shape
// tool does: shown, its font pop-up filled from the fonts folder; the close takes it away with
// its font list.
TEST_F(EngravingDialogRun, TheDialogsTourOpensTheEngravingWindow) {
  ASSERT_TRUE(HasTourStep("EngravingDialog"));
  ASSERT_EQ(GetWindowOfNumber(W), nullptr);
  RunTourStep("EngravingDialog");
  WindowPtr w = GetWindowOfNumber(W);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->visible);
  EXPECT_GT(FontEntry("DejaVu Sans"), 0);
  EXPECT_TRUE(HasEngravingFontList());
  CloseWindowByNumber(W);
  EXPECT_EQ(GetWindowOfNumber(W), nullptr);
  EXPECT_FALSE(HasEngravingFontList());
}

}  // namespace
