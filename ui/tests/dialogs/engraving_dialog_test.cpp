// The engraving dialog made headless from the program's file: its tables, the font pop-up over
// a fixture fonts folder, the text type's items, the placement pictures and indicator, the
// position groups and the check before the engraving, and the item handler with the record.
#include "ui/dialogs/engraving_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "exchange/text/engraving.h"
#include "exchange/text/engraving_defaults.h"
#include "exchange/tests/text/tt_fixture.h"
#include "exchange/text/truetype.h"
#include "platform/dialogs.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

namespace fs = std::filesystem;
constexpr int16_t W = kEngravingDialogWindow;

// The twelve valid pairs use the items 87 to 98 once each, but not in counting order: the second
// code 1 gives 87, 88, 93 and 94 as the first code goes from 0 to 3. A change must therefore keep
// the pairs as a table. A code outside its range, such as first 4, second 3 or first -1, gives 0,
// meaning no item.
TEST(EngravingDialogTables, Indicators) {
  const struct {
    int32_t first, second;
    int16_t item;
  } cases[] = {{0, 0, 89}, {0, 1, 87}, {0, 2, 90}, {1, 0, 91}, {1, 1, 88}, {1, 2, 92}, {2, 0, 95},
               {2, 1, 93}, {2, 2, 96}, {3, 0, 97}, {3, 1, 94}, {3, 2, 98}, {4, 0, 0},  {0, 3, 0}, {-1, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(PlacementIndicatorItem(c.first, c.second), c.item) << c.first << "/" << c.second;
}

// The flag picks another set of pictures and the code their order. Code 0 with the flag gives
// 8023, 8024, 8025 and code 1 gives the same three reversed. Code 3 is not code 2 reversed: with
// the flag it is 8032, 8030, 8031 against 8031, 8030, 8029, so one rule cannot produce all the
// rows.
TEST(EngravingDialogTables, PlacementPictures) {
  const struct {
    int32_t first;
    bool flag;
    int16_t p20, p21, p22;
  } cases[] = {{0, true, 8023, 8024, 8025}, {0, false, 8028, 8027, 8026}, {1, true, 8025, 8024, 8023},
               {1, false, 8026, 8027, 8028}, {2, true, 8031, 8030, 8029}, {2, false, 8034, 8033, 8032},
               {3, true, 8032, 8030, 8031}, {3, false, 8029, 8033, 8034}};
  for (const auto& c : cases) {
    PlacementPictureIds ids{};
    ASSERT_TRUE(PlacementPicturesFor(c.first, c.flag, &ids));
    EXPECT_EQ(ids.item20, c.p20) << c.first << c.flag;
    EXPECT_EQ(ids.item21, c.p21) << c.first << c.flag;
    EXPECT_EQ(ids.item22, c.p22) << c.first << c.flag;
  }
  // Codes run from 0 to 3, and the next one is refused by the return value.
  PlacementPictureIds ids{};
  EXPECT_FALSE(PlacementPicturesFor(4, true, &ids));
}

TEST(EngravingDialogTables, PositionGroups) {
  auto has = [](const std::vector<int16_t>& v, int16_t i) { return std::find(v.begin(), v.end(), i) != v.end(); };
  EXPECT_EQ(PositionGroupItems(55), (std::vector<int16_t>{36, 37, 38, 39, 40, 41, 42, 50, 51, 55}));
  EXPECT_EQ(PositionGroupItems(84).size(), 10u);
  // 57 belongs to the group of picture 84 but is not itself a picture that names a group, so it
  // gives an empty list.
  EXPECT_TRUE(PositionGroupItems(57).empty());
  const struct {
    int16_t picture;
    std::vector<int16_t> hidden, kept;
  } cases[] = {
      {54, {36, 55, 43, 56, 57, 84, 25, 26, 124, 127, 66, 85, 75, 86}, {27, 35, 54, 23, 24, 120, 123}},
      {55, {27, 54, 43, 56, 57, 84, 25, 126, 66, 86}, {36, 55, 23, 121}},
      {56, {27, 54, 36, 55, 57, 84, 25, 85, 86}, {43, 56, 24}},
      {84, {27, 54, 36, 55, 43, 56, 23, 24, 120, 123}, {57, 84, 25, 26, 124, 127, 66, 85, 75, 86}},
      {85, {27, 54, 36, 55, 43, 56, 57, 84, 75, 86}, {66, 85, 23, 25}},
      {86, {27, 54, 36, 55, 43, 56, 57, 84, 66, 85}, {75, 86, 24, 26}},
  };
  // Both lists are samples, so an item named in neither is not checked. The kept ones matter as
  // much as the hidden ones because pictures share items: 23 stays for 54, 55 and 85 but goes for
  // 84, while 25 stays for 84 and 85 but goes for 55 and 56.
  for (const auto& c : cases) {
    const std::vector<int16_t> h = HiddenPositionItems(c.picture);
    for (int16_t i : c.hidden) EXPECT_TRUE(has(h, i)) << c.picture << " hides " << i;
    for (int16_t i : c.kept) EXPECT_FALSE(has(h, i)) << c.picture << " keeps " << i;
  }
  EXPECT_TRUE(HiddenPositionItems(0).empty());
}

// Held at file scope so that FontsFolder, which takes no arguments, can return the folder SetUp
// makes for the running test.
std::string gFonts;
std::string FontsFolder() { return gFonts; }

// The smallest font the list needs: one empty glyph, its metrics and one name. In a TrueType name
// record 3, 1, 1033 means Windows, Unicode and US English, and name 4 is the full name, the one
// the pop-up shows.
ttfix::Font Named(const std::u16string& name) {
  ttfix::Font f;
  f.glyphs = {ttfix::SimpleGlyph({})};
  f.hmetrics = {{500, 0}};
  f.name = ttfix::NameTable({{3, 1, 1033, 4, name}});
  return f;
}

// Gives each test the program's and language files read-only, a new defaults file and an empty
// fonts folder, with the global file numbers pointing at them. Records are stored in the test's
// own defaults file, so nothing passes from one test to the next. A test writes its fonts and
// stores its record first, then calls Open, since the window is filled from both at that point.
class EngravingDialog : public testing::Test {
 protected:
  void SetUp() override {
    InitDialogs(nullptr);
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    dir_ = fs::temp_directory_path() / ("kv-engrdlg-" + std::to_string(::getpid()));
    // The process number keeps parallel runs apart, but tests of one process share the path, so
    // whatever is left there goes first.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "fonts");
    const std::string defaults = (dir_ / "sysdef.rsc").string();
    createresfile(defaults.c_str());
    defaults_ = openresfile(defaults.c_str());
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    // Opening a resource file makes it the current one, so the program's file is selected again
    // after the defaults file was opened.
    UseResFile(program_);
    gFonts = (dir_ / "fonts").string();
    EngravingDialogHooks h;
    h.fontsFolder = FontsFolder;
    SetEngravingDialogHooks(h);
    RegisterEngravingDefaults();
    beeps_ = GetSysBeepCount();
  }
  // The window closes while its resource files are still open, the global file numbers are put
  // back before the files they named are closed, and the folder goes last, once the defaults file
  // in it is closed.
  void TearDown() override {
    if (GetWindowOfNumber(W)) TKCloseDialog(W);
    UnregisterDlogDefaults(W);
    DisposeEngravingFontList();
    SetEngravingDialogAccess(EngravingDialogAccess{});
    SetEngravingDialogHooks(EngravingDialogHooks{});
    refnums = saved_;
    if (defaults_ > 0) CloseResFile(defaults_);
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    fs::remove_all(dir_);
  }
  // The path is relative to the fonts folder and may name subfolders. The stream is a temporary,
  // so the file is flushed and closed when the statement ends.
  void Write(const std::string& rel, const std::vector<uint8_t>& bytes) {
    fs::create_directories((dir_ / "fonts" / rel).parent_path());
    std::ofstream(dir_ / "fonts" / rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // A failed ASSERT here leaves only this helper, not the test that called it.
  void Open() {
    ASSERT_TRUE(NewDlogWindow(kEngravingDialogId, W));
    SetupEngravingDialog(true);
  }
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
  EngravingParams Stored() {
    EngravingParams p{};
    EXPECT_TRUE(GetStoredEngravingRecord(&p));
    return p;
  }
  // Starts from GetEngravingDefaults and not from the stored record, so a second call drops the
  // first one's edits. The edit is a plain function pointer, so a lambda passed here cannot
  // capture.
  void Store(void (*edit)(EngravingParams&)) {
    EngravingParams p;
    GetEngravingDefaults(&p);
    edit(p);
    StoreEngravingRecord(p);
  }
  bool Visible(int16_t i) { return TKIsItemVisible(W, i); }
  fs::path dir_;
  int16_t program_ = 0, language_ = 0, defaults_ = 0;
  int32_t beeps_ = 0;
  RefNums saved_{};
};

TEST_F(EngravingDialog, WithoutFontsThePopupAndTheButtonAreDisabled) {
  Open();
  ASSERT_NE(GetWindowOfNumber(W), nullptr);
  EXPECT_FALSE(TKIsItemEnabled(W, kEngravingFontItem));
  EXPECT_FALSE(TKIsItemEnabled(W, kEngravingMakeItem));
  EXPECT_TRUE(EngravingFontList().empty());
}

// The files are written out of order to show that the path sorts them and not the order of
// writing. Equal names stay as two rows, the suffix matches in either case, and the five-byte file
// is left out. The collection gives a single row, named after its third font, with the "!" shown
// as a space.
TEST_F(EngravingDialog, ThePopupListsTheFontsByFullNameInPathOrder) {
  Write("z/Second.ttf", ttfix::FontFile(Named(u"Twin")));
  Write("a/first.TTF", ttfix::FontFile(Named(u"Twin")));
  Write("m/family.ttc", ttfix::Collection({Named(u"One"), Named(u"Two"), Named(u"Three!Bold")}));
  Write("m/broken.ttf", {0, 1, 0, 0, 9});
  Open();
  MenuHandle m = TKGetPopUpMenu(W, kEngravingFontItem);
  ASSERT_NE(m, nullptr);
  std::vector<std::string> names;
  for (int16_t i = 1; i <= CountMItems(m); ++i) {
    char t[256] = {};
    getmenuitemtext(m, i, t);
    names.push_back(t);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Twin", "Three Bold", "Twin"}));
  ASSERT_EQ(EngravingFontList().size(), 3u);
  EXPECT_STREQ(EngravingFontList()[0].data(), "a/first.TTF");
  EXPECT_STREQ(EngravingFontList()[1].data(), "m/family.ttc");
  EXPECT_STREQ(EngravingFontList()[2].data(), "z/Second.ttf");
  EXPECT_TRUE(TKIsItemEnabled(W, kEngravingFontItem));
  EXPECT_TRUE(TKIsItemEnabled(W, kEngravingMakeItem));
  EXPECT_EQ(TKGetPopUpValue(W, kEngravingFontItem), 1);
}

TEST_F(EngravingDialog, TheIndicatorShowsOneItem) {
  Store([](EngravingParams& p) { p.direction = 2, p.arcMode = 1; });
  Open();
  // Direction 2 with arcMode 1 is the pair that gives item 93 in the indicator table.
  for (int16_t i = 87; i <= 98; ++i) EXPECT_EQ(Visible(i), i == 93) << i;
  ShowPlacementIndicator(false);
  for (int16_t i = 87; i <= 98; ++i) EXPECT_FALSE(Visible(i)) << i;
}

TEST_F(EngravingDialog, ThePlacementPicturesFollowTheCodeAndTheFlag) {
  Store([](EngravingParams& p) { p.direction = 3, p.lineOrder = 1; });
  Open();
  SetPlacementPictures();
  // This is the table's row for code 3 with the flag on. The unary plus passes a copy of the
  // value, because EXPECT_EQ takes references and a packed field cannot be bound to one.
  EXPECT_EQ(+TKItemRec(W, 20)->data.pictCOCO.normalPict, 8032);
  EXPECT_EQ(+TKItemRec(W, 21)->data.pictCOCO.normalPict, 8030);
  EXPECT_EQ(+TKItemRec(W, 22)->data.pictCOCO.normalPict, 8031);
}

// Every picture the window shows is one of the program's, in the images file where the toolkit
// looks for item pictures: the indicators in their items, the justification pictures the
// placement codes choose.
TEST_F(EngravingDialog, ThePlacementAndIndicatorPicturesAreInTheImagesFile) {
  std::string images = KV_LANGUAGE_FILE;
  // 11 is the length of "english.LOC". If the language file had another name, rfind would find
  // nothing and replace would throw.
  images.replace(images.rfind("english.LOC"), 11, "images.rsc");
  const int16_t file = openresfile(images.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  for (int16_t id = 8011; id <= 8034; ++id) EXPECT_NE(Get1ResInFile(file, FourCC("PICT"), id, false), nullptr) << id;
  CloseResFile(file);
  // The program's file is made current again before the dialog is built, as another file was
  // opened and closed meanwhile.
  UseResFile(program_);
  Open();
  for (int16_t item = 87; item <= 98; ++item) {
    int16_t kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(GetWindowOfNumber(W), item, &kind, &h, &r);
    // The top bit of an item's kind marks it as disabled, so it is masked off before the
    // comparison.
    EXPECT_EQ(kind & 0x7F, picItem) << item;
  }
}

TEST_F(EngravingDialog, TheCheckBeforeTheEngraving) {
  Open();
  const struct {
    const char* text;
    double height;
    int32_t arcMode;
    bool pass, beep;
  } cases[] = {
      {"ABC", 0.5, 1, true, false}, {"ABC", 0.0, 1, true, false}, {"", 0.5, 1, false, true},
      {"", 0.0, 1, false, true},
  };
  int made = 0;
  // A lambda without captures cannot reach the local counter, but it can use a static pointer to
  // it.
  static int* gMade = nullptr;
  gMade = &made;
  EngravingDialogHooks h;
  h.makeEngraving = [] { return ++*gMade, int32_t(0); };
  SetEngravingDialogHooks(h);
  for (const auto& c : cases) {
    // Read back rather than rebuilt from the defaults, so only the three fields of the case
    // change. Of these only the text decides: a height of 0 still passes, and an empty text fails
    // with a beep.
    EngravingParams p = Stored();
    std::memset(p.text, 0, sizeof p.text);
    std::strcpy(p.text, c.text);
    p.height = c.height;
    p.arcMode = c.arcMode;
    StoreEngravingRecord(p);
    const int32_t before = GetSysBeepCount();
    EXPECT_EQ(CheckEngravingText(), c.pass) << c.text << " " << c.height;
    EXPECT_EQ(GetSysBeepCount() > before, c.beep) << c.text << " " << c.height;
  }
  // Item 11 makes the engraving only when the check passes; the dialog stays open either way.
  made = 0;
  TKSetItemText(W, 99, "");
  // The check reads the stored record, so the typed text is handed to the item handler before item
  // 11 is hit.
  EngravingItemHit(99, 0);
  EngravingItemHit(kEngravingMakeItem, 0);
  EXPECT_EQ(made, 0);
  TKSetItemText(W, 99, "KV");
  EngravingItemHit(99, 0);
  EngravingItemHit(kEngravingMakeItem, 0);
  EXPECT_EQ(made, 1);
  EXPECT_NE(GetWindowOfNumber(W), nullptr);
}

TEST_F(EngravingDialog, PictureGroupsActAsRadios) {
  Open();
  // 20 is on from the record's justification 0.
  EXPECT_EQ(TKGetItemValue(W, 20), 1);
  EngravingItemHit(22, 0);
  EXPECT_EQ(TKGetItemValue(W, 20), 0);
  EXPECT_EQ(TKGetItemValue(W, 22), 1);
  EXPECT_EQ(+Stored().justification, 2);
  // Returns the item that was on and turns it off. The second call finds none on and returns one
  // past the group's end, 23.
  EXPECT_EQ(ClearPictureGroup(20, 22), 22);
  EXPECT_EQ(ClearPictureGroup(20, 22), 23);
  // A new direction: alignment back to 7 and the justification to 20.
  EngravingItemHit(8, 0);
  EXPECT_EQ(+Stored().arcMode, 2);
  EngravingItemHit(4, 0);
  EXPECT_EQ(TKGetItemValue(W, 4), 1);
  EXPECT_EQ(TKGetItemValue(W, 2), 0);
  EXPECT_EQ(TKGetItemValue(W, 7), 1);
  EXPECT_EQ(TKGetItemValue(W, 8), 0);
  EXPECT_EQ(TKGetItemValue(W, 20), 1);
  const EngravingParams p = Stored();
  EXPECT_EQ(+p.direction, 2);
  EXPECT_EQ(+p.arcMode, 1);
  EXPECT_EQ(+p.justification, 0);
  // 84 is the picture whose position group is now shown, which is why 57 appears and 27 goes.
  EXPECT_EQ(+p.paletteValue836, 84);
  // The position groups follow the new picture.
  EXPECT_TRUE(Visible(57));
  EXPECT_FALSE(Visible(27));
}

// Item 115 names the base line the alignment buttons choose, from the language file's own list
// of those texts (not the spreadsheet's or any other list's).
TEST_F(EngravingDialog, TheAlignmentButtonsNameTheBaseLine) {
  Open();
  char shown[256] = {};
  TKGetItemText(W, 115, shown);
  EXPECT_STREQ(shown, "Straight");  // the record's alignment 1 when the window opens
  const struct {
    int16_t item;
    int32_t alignment;
    const char* text;
  } cases[] = {{6, 0, "On an arc"}, {7, 1, "Straight"}, {8, 2, "On an arc"}, {7, 1, "Straight"}};
  // The alignment stored is the item less 6. Item 7 comes twice, so the text must also change back
  // from the arc's.
  for (const auto& c : cases) {
    EngravingItemHit(c.item, 0);
    EXPECT_EQ(+Stored().arcMode, c.alignment) << c.item;
    std::memset(shown, 0, sizeof shown);
    TKGetItemText(W, 115, shown);
    EXPECT_STREQ(shown, c.text) << c.item;
  }
}

TEST_F(EngravingDialog, TheTextTypeSwitchesItsItems) {
  Open();
  EXPECT_TRUE(Visible(19));
  EXPECT_FALSE(Visible(12));
  EXPECT_FALSE(Visible(2));
  // Each switch must hide the items of the type before it as well as show its own: 19 goes here,
  // and 12 goes at the next switch.
  SwitchTextType(1, 2);
  EXPECT_FALSE(Visible(19));
  EXPECT_TRUE(Visible(12));
  EXPECT_TRUE(Visible(104));
  EXPECT_FALSE(Visible(105));
  SwitchTextType(2, 3);
  EXPECT_TRUE(Visible(2));
  EXPECT_TRUE(Visible(130));
  EXPECT_FALSE(Visible(12));
}

TEST_F(EngravingDialog, TheStoreOnClosingDropsTheFontList) {
  Open();
  // There are no fixture fonts here, so one is added by hand to give the closing a list to drop.
  AddEngravingFont(std::string("truetype/x.ttf"));
  ChangedDefaults(W);
  EXPECT_FALSE(HasEngravingFontList());
  // The record may be stored under either of two resource types, so the second is tried when the
  // first is absent.
  Handle h = GetDefaultRes(FourCC("MetX"), kEngravingDefaultsId);
  if (!h) h = GetDefaultRes(FourCC("EngX"), kEngravingDefaultsId);
  ASSERT_NE(h, nullptr);
  for (int i = 792; i < 800; ++i) EXPECT_EQ(uint8_t((*h)[i]), 0) << i;
}

}  // namespace
