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

#include "app/dialog_events.h"
#include "app/pref_windows_wiring.h"
#include "app/tests/program_dialog_fixture.h"
#include "app/util_dlog_wiring.h"
#include "app/window_open_commands.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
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
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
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
    ASSERT_TRUE(NewPart("engrave.ekvx"));
  }
  void TearDown() override {
    if (IsSkipped()) return;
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
  programdlgtest::ProgramResourceFiles files_;
  MachineChangeHooks savedMachineHooks_{};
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
// (100 above) are in the program's file.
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
      EXPECT_NE(Get1ResInFile(files_.program(), FourCC("PICT"), id, false), nullptr) << id;
      EXPECT_NE(Get1ResInFile(files_.program(), FourCC("PICT"), int16_t(id + 100), false), nullptr) << id + 100;
    }
  }
  for (int16_t id = 8023; id <= 8034; ++id)
    EXPECT_NE(Get1ResInFile(files_.program(), FourCC("PICT"), int16_t(id + 100), false), nullptr) << id;
}

}  // namespace
