// The engraving defaults as window 96 shows and changes them: the layout table, the anchor grid,
// every branch of the record's item handler, the font list that never reaches the file, and the
// save that keeps the stored font.
#include "exchange/text/engraving_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/partio/defaults_store.h"
#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "toolkit/dlog/dlog_defaults_registry.h"

namespace {

// Window 96's items as the record side sees them.
struct Items {
  // Reading an item that was never set gives 0, an empty string or false, as the maps' operator[]
  // adds a default entry.
  std::map<int16_t, double> reals;
  std::map<int16_t, std::string> texts;
  std::map<int16_t, bool> pictures;
  std::vector<std::string> popup;
  // Counts from 1, with 0 for no choice.
  int16_t choice = 0;
  // Items fitted to their text, in the order of the calls.
  std::vector<int16_t> fitted;
};
// The callbacks below capture nothing, so they reach the items through this one object. SetUp
// replaces it for each test of the fixture.
Items gItems;

// Stands in for the dialog: what the record side reads comes from gItems and what it shows lands
// there, so a test can set an item, send a hit and inspect both without a window.
EngravingDialogAccess FakeAccess() {
  EngravingDialogAccess a;
  a.itemReal = [](int16_t i) { return gItems.reals[i]; };
  a.setItemReal = [](int16_t i, double v) { gItems.reals[i] = v; };
  a.itemText = [](int16_t i) { return gItems.texts[i]; };
  a.setItemText = [](int16_t i, const std::string& t) { gItems.texts[i] = t; };
  a.fitItemToText = [](int16_t i) { gItems.fitted.push_back(i); };
  a.pictureOn = [](int16_t i) { return gItems.pictures[i]; };
  a.setPicture = [](int16_t i, bool on) { gItems.pictures[i] = on; };
  a.popupCount = [] { return int16_t(gItems.popup.size()); };
  a.popupChoice = [] { return gItems.choice; };
  // Positions count from 1: k = 2 gives popup[1]. Anything outside the list gives an empty text.
  a.popupText = [](int16_t k) { return k >= 1 && size_t(k) <= gItems.popup.size() ? gItems.popup[size_t(k) - 1] : std::string(); };
  a.selectPopup = [](int16_t k) { gItems.choice = k; };
  return a;
}

// The record has a separate resource type for each unit system, so this is asked anew on each call
// and follows a change of units within a test.
ResType RecordType() { return PartUnitsInches() ? FourCC("EngX") : FourCC("MetX"); }

class EngravingDefaults : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("engrave-defaults.ekvx"));
    gItems = Items{};
    // Taken before the fake goes in, so that TearDown can hand the real access back.
    saved_ = GetEngravingDialogAccess();
    SetEngravingDialogAccess(FakeAccess());
    // The font list lives outside the part and could be left over from an earlier test.
    DisposeEngravingFontList();
  }
  void TearDown() override {
    SetEngravingDialogAccess(saved_);
    DisposeEngravingFontList();
    parttest::PartFlowTest::TearDown();
  }
  // A missing record fails the test but does not stop it; the caller then gets a zeroed record.
  EngravingParams Stored() {
    EngravingParams p{};
    EXPECT_TRUE(GetStoredEngravingRecord(&p));
    return p;
  }
  // The stored record's bytes as the defaults file will hold them.
  std::vector<uint8_t> StoredBytes() {
    // The bytes are copied out at once, so a result taken before a call can be compared with one
    // taken after it. No record gives an empty vector.
    Handle h = GetDefaultRes(RecordType(), kEngravingDefaultsId);
    if (!h || !*h) return {};
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  }
  // Asking for the defaults makes the stored record when there is none. The returned copy is not
  // needed here.
  void Make() {
    EngravingParams p;
    GetEngravingDefaults(&p);
  }
  EngravingDialogAccess saved_;
};

// Direction runs 0..3 and alignment 0..2, and each pair fixes a picture, a grid index and an
// anchor item: direction 1 with alignment 2 gives picture 56, index 2 and item 44.
TEST(EngravingLayout, TheTableAndTheGrid) {
  const struct {
    int32_t direction, alignment;
    int16_t picture;
    int32_t index;
    int16_t item;
  } cells[] = {{0, 0, 55, 6, 42}, {0, 1, 54, 6, 33}, {0, 2, 56, 0, 43}, {1, 0, 55, 8, 41},
               {1, 1, 54, 8, 35}, {1, 2, 56, 2, 44}, {2, 0, 85, 8, 74}, {2, 1, 84, 8, 65},
               {2, 2, 86, 6, 79}, {3, 0, 85, 2, 68}, {3, 1, 84, 2, 59}, {3, 2, 86, 0, 75}};
  for (const auto& c : cells) {
    int16_t picture = 0, item = 0;
    // Starts outside the grid, so an index left unset cannot pass for 0.
    int32_t index = -1;
    ASSERT_TRUE(EngravingLayoutFor(c.direction, c.alignment, &picture, &index, &item));
    EXPECT_EQ(picture, c.picture) << c.direction << "/" << c.alignment;
    EXPECT_EQ(index, c.index) << c.direction << "/" << c.alignment;
    EXPECT_EQ(item, c.item) << c.direction << "/" << c.alignment;
    // The table's anchor item sits at the table's index of the grid.
    EXPECT_EQ(EngravingItemToIndex(c.item), c.index);
  }
  int16_t picture = 0, item = 0;
  int32_t index = 0;
  EXPECT_FALSE(EngravingLayoutFor(4, 0, &picture, &index, &item));
  EXPECT_FALSE(EngravingLayoutFor(0, 3, &picture, &index, &item));
  EXPECT_FALSE(EngravingLayoutFor(-1, 1, &picture, &index, &item));

  // Row i lists the six items that stand for grid index i. Together they cover 27..53 and 57..83,
  // each number once.
  const int16_t grid[9][6] = {{27, 36, 43, 57, 66, 75}, {28, 49, 51, 58, 67, 76}, {29, 37, 44, 59, 68, 82},
                              {30, 39, 45, 60, 69, 81}, {31, 50, 52, 61, 70, 77}, {32, 38, 47, 62, 71, 78},
                              {33, 42, 48, 63, 72, 79}, {34, 40, 53, 64, 73, 80}, {35, 41, 46, 65, 74, 83}};
  int anchors = 0;
  for (int32_t i = 0; i < 9; ++i)
    for (int16_t it : grid[i]) {
      EXPECT_EQ(EngravingItemToIndex(it), i) << it;
      ++anchors;
    }
  EXPECT_EQ(anchors, 54);
  // The numbers next to both ranges, among them the picture items 54..56 and 84..86, are no
  // anchors.
  for (int16_t other : {26, 54, 55, 56, 84, 85, 86, 0, 99}) EXPECT_EQ(EngravingItemToIndex(other), -1) << other;
}

TEST_F(EngravingDefaults, AMissingRecordIsMadeWithTheFactoryValuesOfEachUnitSystem) {
  const uint8_t was = rPart.info.units;
  for (const bool inch : {true, false}) {
    rPart.info.units = inch ? 1 : 0;
    // The part's own units and the current setting are changed together, and RecordType then
    // follows.
    SetPartUnits(inch);
    ASSERT_EQ(PartUnitsInches(), inch);
    // Removes the stored defaults, so that each round begins without a record.
    ResetDefaultsFile();
    EngravingParams p{};
    // Reading, hitting an item and saving all report a missing record and must not make one. Only
    // asking for the defaults does that.
    EXPECT_FALSE(GetStoredEngravingRecord(&p));
    EXPECT_EQ(EngravingRecordItemHit(19), -1);
    EXPECT_EQ(SaveEngravingDefaults(p), -1);
    EXPECT_EQ(GetDefaultRes(RecordType(), kEngravingDefaultsId), nullptr) << "the failed calls made nothing";
    Make();
    const std::vector<uint8_t> b = StoredBytes();
    ASSERT_EQ(b.size(), 874u);
    // The height depends on the unit system; the other values checked here are the same in both.
    EXPECT_EQ(GetLEDouble(b.data() + 800), inch ? 0.5 : 10.0);
    // Item 33, index 6 and picture 54 are the layout table's entry for direction 0 and alignment
    // 1. The -1 at 814 stands for no earlier anchor item.
    EXPECT_EQ(int16_t(GetLE16(b.data() + 812)), 33);
    EXPECT_EQ(int16_t(GetLE16(b.data() + 814)), -1);
    EXPECT_EQ(int32_t(GetLE32(b.data() + 816)), 6);
    EXPECT_EQ(int16_t(GetLE16(b.data() + 836)), 54);
    EXPECT_EQ(int32_t(GetLE32(b.data() + 866)), 1);
    EXPECT_EQ(int32_t(GetLE32(b.data() + 870)), 1);
    // Bytes 792 to 799 lie between the head and the tail and are stored as zeros.
    for (int i = 792; i < 800; ++i) EXPECT_EQ(b[size_t(i)], 0) << i;
  }
  rPart.info.units = was;
  SetPartUnits(was != 0);
}

TEST_F(EngravingDefaults, AlignmentTwoPicksTheGridAndAgainChangesNothing) {
  Make();
  EngravingParams p = Stored();
  p.direction = 1;
  // Any value other than -1 will do; it lets the reset by the layout change show.
  p.paletteValue814 = 30;
  StoreEngravingRecord(p);
  // Item 8 sets alignment 2. With direction 1 the table gives picture 56, index 2 and item 44,
  // which the checks below expect.
  ASSERT_EQ(EngravingRecordItemHit(8), 0);
  const EngravingParams a = Stored();
  // The unary plus hands the macro a value instead of a reference to the field. The record packs
  // its fields off their natural alignment, such as the integer at byte 866.
  EXPECT_EQ(+a.arcMode, 2);
  EXPECT_EQ(+a.paletteValue836, 56);
  EXPECT_EQ(+a.anchor, 2);
  EXPECT_EQ(+a.paletteValue812, 44);
  EXPECT_EQ(+a.paletteValue814, -1);
  // The alignment text follows: entry 1 of list 131 for 0 and 2, fitted to the item.
  EXPECT_EQ(gItems.fitted, std::vector<int16_t>{115});
  const std::vector<uint8_t> before = StoredBytes();
  // An anchor chosen by hand since then is moved by nothing but a change of the layout.
  ASSERT_EQ(EngravingRecordItemHit(8), 0);
  // The layout is already the chosen one, so a second hit must leave every byte alone.
  EXPECT_EQ(StoredBytes(), before);
}

TEST_F(EngravingDefaults, EveryItemOfTheRecord) {
  Make();
  gItems.texts[99] = "KORVANEX";
  struct Case {
    int16_t item;
    int32_t at;       // the record offset that changes
    double real;      // for a real field
    int32_t integer;  // for an int field
    int16_t mirror;   // the other item showing it, 0 none
  };
  const Case cases[] = {
      {12, 838, 1.5, 0, 0},   {13, 846, 2.5, 0, 0},    {14, 854, 3.5, 0, 0}, {15, 256, -4, 0, 0},
      {16, 264, 5, 0, 0},     {17, 272, 6.25, 0, 0},   {19, 800, 0.75, 0, 0}, {23, 820, 0.25, 0, 25},
      {25, 820, 0.125, 0, 23}, {24, 828, 7, 0, 26},    {26, 828, 9, 0, 24},   {9, 870, 0, 0, 0},
      {10, 870, 0, 1, 0},     {20, 808, 0, 0, 0},      {21, 808, 0, 1, 0},   {22, 808, 0, 2, 0},
      {3, 862, 0, 1, 0},      {5, 862, 0, 3, 0},       {2, 862, 0, 0, 0},    {6, 866, 0, 0, 0},
  };
  // The cases run on one record, so order counts: the line order starts at 1, item 9 sets it to 0,
  // and only then does item 10 setting 1 show a change.
  for (const Case& c : cases) {
    gItems.reals[c.item] = c.real;
    ASSERT_EQ(EngravingRecordItemHit(c.item), 0) << c.item;
    const std::vector<uint8_t> b = StoredBytes();
    // Tells how to read the bytes: 808, 862, 866 and 870 hold 4-byte integers, while the other
    // offsets in the table hold 8-byte reals.
    const bool isReal = c.at < 808 || c.at == 820 || c.at == 828 || (c.at >= 838 && c.at < 862);
    if (isReal)
      EXPECT_EQ(GetLEDouble(b.data() + c.at), c.real) << c.item;
    else
      EXPECT_EQ(int32_t(GetLE32(b.data() + c.at)), c.integer) << c.item;
    // Items 23 and 25 show the same field, as do 24 and 26, so a change through one has to be
    // written to the other.
    if (c.mirror) {
      EXPECT_EQ(gItems.reals[c.mirror], c.real) << c.item;
    }
  }
  ASSERT_EQ(EngravingRecordItemHit(99), 0);
  EXPECT_STREQ(Stored().text, "KORVANEX");

  // An anchor item: the old anchor item moves into +814.
  EngravingParams p = Stored();
  // Gives a known current anchor item. Item 72 then stores index 6 and moves 33 to 814; item 28
  // stores index 1 and moves 72 there.
  p.paletteValue812 = 33;
  StoreEngravingRecord(p);
  ASSERT_EQ(EngravingRecordItemHit(72), 0);
  EXPECT_EQ(+Stored().anchor, 6);
  EXPECT_EQ(+Stored().paletteValue812, 72);
  EXPECT_EQ(+Stored().paletteValue814, 33);
  ASSERT_EQ(EngravingRecordItemHit(28), 0);
  EXPECT_EQ(+Stored().anchor, 1);
  EXPECT_EQ(+Stored().paletteValue814, 72);

  // Items the record does not follow leave it as it is.
  const std::vector<uint8_t> before = StoredBytes();
  // The result 1 means the item is not the record's, as against 0 for a stored change and -1 for a
  // missing record.
  for (int16_t other : {1, 11, 54, 84, 98, 100, 130}) {
    EXPECT_EQ(EngravingRecordItemHit(other), 1) << other;
    EXPECT_EQ(StoredBytes(), before) << other;
  }
}

TEST_F(EngravingDefaults, TheFontPopupTakesTheWholeEntryAtItsPosition) {
  Make();
  // Paths longer than 24 characters stay whole.
  const std::vector<std::string> files = {"truetype/dejavu/DejaVuSans-Bold.ttf", "truetype/dejavu/DejaVuSans.ttf",
                                          "truetype/dejavu/DejaVuSerif.ttf"};
  // The files go in the popup's order, because the two lists are matched by position alone.
  for (const std::string& f : files) AddEngravingFont(f);
  gItems.popup = {"DejaVu Sans Bold", "DejaVu Sans", "DejaVu Serif"};
  // Position 2 takes its name from the popup text and its file from the second list entry.
  gItems.choice = 2;
  ASSERT_EQ(EngravingRecordItemHit(18), 0);
  EXPECT_STREQ(Stored().fontName, "DejaVu Sans");
  EXPECT_STREQ(Stored().fontFile, "truetype/dejavu/DejaVuSans.ttf");
  // A position past the list's last entry: the name as chosen, no font file.
  gItems.popup.push_back("Stray");
  // The popup has four entries and the font list three, so the old file must be cleared and not
  // kept beside a new name.
  gItems.choice = 4;
  ASSERT_EQ(EngravingRecordItemHit(18), 0);
  EXPECT_STREQ(Stored().fontName, "Stray");
  EXPECT_STREQ(Stored().fontFile, "");
  // Without a list the file is emptied too.
  DisposeEngravingFontList();
  gItems.choice = 1;
  ASSERT_EQ(EngravingRecordItemHit(18), 0);
  EXPECT_STREQ(Stored().fontName, "DejaVu Sans Bold");
  EXPECT_STREQ(Stored().fontFile, "");
}

TEST_F(EngravingDefaults, SaveKeepsTheStoredFont) {
  Make();
  EngravingParams p = Stored();
  std::strcpy(p.fontFile, "truetype/dejavu/DejaVuSans.ttf");
  StoreEngravingRecord(p);
  // The caller's copy differs from the stored record in its font file, its extra data and the
  // values set below. Saving must take the values and drop the other two.
  EngravingParams caller = p;
  std::strcpy(caller.fontFile, "elsewhere.ttf");
  std::memset(caller.extraData, 0xAB, sizeof caller.extraData);
  std::strcpy(caller.text, "NEW");
  std::strcpy(caller.fontName, "Other");
  caller.height = 2.5;
  caller.lineOrder = 0;
  caller.base[1] = 8;
  ASSERT_EQ(SaveEngravingDefaults(caller), 0);
  const std::vector<uint8_t> b = StoredBytes();
  // The font file is the one text kept from the stored record; the text at 0 and the font name at
  // 280 come from the caller.
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 536), "truetype/dejavu/DejaVuSans.ttf");
  // The caller's 0xAB bytes must not reach the stored record.
  for (int i = 792; i < 800; ++i) EXPECT_EQ(b[size_t(i)], 0) << i;
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "NEW");
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 280), "Other");
  EXPECT_EQ(GetLEDouble(b.data() + 800), 2.5);
  // The base coordinates start at 256 with 8 bytes each, so base[1] is at 264.
  EXPECT_EQ(GetLEDouble(b.data() + 264), 8.0);
  EXPECT_EQ(int32_t(GetLE32(b.data() + 870)), 0);
}

TEST_F(EngravingDefaults, ShowFillsTheItemsAndFindsTheFontByItsFile) {
  Make();
  EngravingParams p = Stored();
  std::strcpy(p.text, "ABC");
  // With an empty name the font can only be found by its file.
  std::memset(p.fontName, 0, sizeof p.fontName);
  std::strcpy(p.fontFile, "TrueType/DejaVu/DejaVuSerif.TTF");  // case differs from the list's
  p.direction = 3;
  p.justification = 1;
  p.arcMode = 0;
  p.lineOrder = 0;
  p.angle = 12.5;
  p.arcRadius = 4;
  p.height = 1.75;
  p.charSpacing = 0.5;
  p.base[2] = -1;
  StoreEngravingRecord(p);
  AddEngravingFont(std::string("truetype/dejavu/DejaVuSans.ttf"));
  AddEngravingFont(std::string("truetype/dejavu/DejaVuSerif.ttf"));
  gItems.popup = {"DejaVu Sans", "DejaVu Serif"};
  // Wrong pictures are lit beforehand, so showing the record has to turn them off as well as light
  // the right ones.
  gItems.pictures = {{2, true}, {7, true}, {10, true}, {20, true}};
  ShowEngravingDefaults(96);
  EXPECT_EQ(gItems.texts[99], "ABC");
  EXPECT_EQ(gItems.choice, 2);
  // The record is completed from the match: the name from the popup and the file in the list's own
  // spelling.
  EXPECT_STREQ(Stored().fontName, "DejaVu Serif");
  EXPECT_STREQ(Stored().fontFile, "truetype/dejavu/DejaVuSerif.ttf");
  for (int16_t i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22}) {
    // Each group lights one picture, its first item plus the value: 2 + direction 3 = 5, 20 +
    // justification 1 = 21, 6 + arc mode 0 = 6, 9 + line order 0 = 9.
    const bool on = i == 5 || i == 21 || i == 6 || i == 9;
    EXPECT_EQ(gItems.pictures[i], on) << i;
  }
  EXPECT_EQ(gItems.reals[23], 12.5);
  EXPECT_EQ(gItems.reals[25], 12.5);
  EXPECT_EQ(gItems.reals[24], 4.0);
  EXPECT_EQ(gItems.reals[26], 4.0);
  EXPECT_EQ(gItems.reals[19], 1.75);
  EXPECT_EQ(gItems.reals[12], 0.5);
  EXPECT_EQ(gItems.reals[17], -1.0);

  // A name that no entry has selects nothing and takes no file.
  p = Stored();
  // The record still holds the serif file found above. A name that is not empty decides alone, so
  // that file must not bring the old font back.
  std::strcpy(p.fontName, "Missing Font");
  StoreEngravingRecord(p);
  // Cleared so that a selection made by the second call would show.
  gItems.choice = 0;
  ShowEngravingDefaults(96);
  EXPECT_EQ(gItems.choice, 0);
  EXPECT_STREQ(Stored().fontFile, "");
}

TEST_F(EngravingDefaults, TheStoreDropsTheFontList) {
  Make();
  AddEngravingFont(std::string("truetype/dejavu/DejaVuSans.ttf"));
  EXPECT_TRUE(HasEngravingFontList());
  EXPECT_EQ(EngravingFontList().size(), 1u);
  // Storing goes by window number, so the handlers for window 96 have to be registered first.
  RegisterEngravingDefaults();
  ASSERT_TRUE(HasDlogDefaults(96));
  StoreEngravingDefaults(96);
  EXPECT_FALSE(HasEngravingFontList());
  EXPECT_TRUE(EngravingFontList().empty());
  // The record keeps its 874 bytes and the zeros at 792 to 799: nothing of the font list gets into
  // it.
  const std::vector<uint8_t> b = StoredBytes();
  ASSERT_EQ(b.size(), 874u);
  for (int i = 792; i < 800; ++i) EXPECT_EQ(b[size_t(i)], 0) << i;
  // The registry outlasts the test, so the entry is taken out again.
  UnregisterDlogDefaults(96);
}

}  // namespace
