/*
 * Keeps the stored engraving record and the items of dialog window 96 in step. Opening the dialog
 * runs ShowEngravingDefaults, which reads the record, matches its font to the pop-up and fills the
 * items. A click or edit then goes through EngravingRecordItemHit, which reads the record, changes
 * what the item stands for and stores it again, so no working copy lives between calls. The dialog
 * is reached through the function pointers in gAccess, and one that is not set is skipped or read
 * as 0 or empty. gFonts must keep the pop-up's order, because a 1-based pop-up position indexes
 * it.
 */
#include "exchange/text/engraving_defaults.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "toolkit/dlog/dlog_defaults_registry.h"

namespace {

std::vector<EngravingFontEntry> gFonts;
bool gHasFontList = false;
EngravingDialogAccess gAccess;

// The type follows the unit setting while the id stays the same, so a change of units also changes
// which stored record is looked up.
ResType RecordType() { return PartUnitsInches() ? FourCC("EngX") : FourCC("MetX"); }

// Cuts the text to leave room for a zero and clears the rest of the field, so nothing of a longer
// earlier text stays behind it: 300 characters into 256 bytes keep 255. room must be at least 1,
// since room - 1 is unsigned.
void CopyText(char* dst, size_t room, std::string_view src) {
  const size_t n = std::min(room - 1, src.size());
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, room - n);
}

// The length is bounded by the field, so a field filled to its last byte needs no zero. The view
// points into the field and sees later changes to it.
std::string_view Field(const char* f, size_t room) { return std::string_view(f, strnlen(f, room)); }

double Real(int16_t item) { return gAccess.itemReal ? gAccess.itemReal(item) : 0.0; }
void ShowReal(int16_t item, double v) {
  if (gAccess.setItemReal) gAccess.setItemReal(item, v);
}
void Picture(int16_t item, bool on) {
  if (gAccess.setPicture) gAccess.setPicture(item, on);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // cast to uint8_t is needed because tolower is undefined for negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
         });
}

// The font list's entry at a 1-based pop-up position into +536; a position past the list's last
// entry leaves +536 empty.
void TakeFontEntry(EngravingParams& p, int16_t position) {
  std::memset(p.fontFile, 0, sizeof p.fontFile);
  if (gFonts.empty() || position < 1) return;
  if (size_t(position) > gFonts.size()) {
    KvLogInfo("engraving: font position %d is past the %zu fonts found; no font file is taken", position,
              gFonts.size());
    return;
  }
  CopyText(p.fontFile, sizeof p.fontFile, Field(gFonts[size_t(position) - 1].data(), 256));
}

}  // namespace

// ---- Font list --------------------------------------------------------------------------------------

void AddEngravingFont(const EngravingFontEntry& entry) {
  gHasFontList = true;
  EngravingFontEntry e = entry;
  // The caller's entry may fill all 256 bytes; the copy is given a closing zero, at the cost of
  // its last character.
  e[255] = 0;
  gFonts.push_back(e);
}

void AddEngravingFont(const std::string& file) {
  EngravingFontEntry e{};
  CopyText(e.data(), e.size(), file);
  AddEngravingFont(e);
}

const std::vector<EngravingFontEntry>& EngravingFontList() { return gFonts; }
bool HasEngravingFontList() { return gHasFontList; }
void DisposeEngravingFontList() {
  gFonts.clear();
  gFonts.shrink_to_fit();
  gHasFontList = false;
}

// ---- The stored record --------------------------------------------------------------------------------

bool GetStoredEngravingRecord(EngravingParams* out) {
  // Both tests come before the read, so a missing defaults file or record returns false with *out
  // untouched.
  if (refnums.defaultRefNum <= 0) return false;
  Handle h = GetDefaultRes(RecordType(), kEngravingDefaultsId);
  if (!h || !*h) return false;
  GetEngravingDefaults(out);
  return true;
}

int32_t SaveEngravingDefaults(const EngravingParams& p) {
  // Starts from the stored record because the whole record is written back: a field not copied
  // below, fontFile among them, keeps its stored value.
  EngravingParams stored;
  if (!GetStoredEngravingRecord(&stored)) return -1;
  std::memcpy(stored.text, p.text, sizeof stored.text);
  std::memcpy(stored.base, p.base, sizeof stored.base);
  std::memcpy(stored.fontName, p.fontName, sizeof stored.fontName);
  // The copies above take the fields whole, so their last bytes are set to zero in case the
  // caller's text had no end.
  stored.text[255] = stored.fontName[255] = 0;
  stored.height = p.height;
  stored.justification = p.justification;
  stored.paletteValue812 = p.paletteValue812;
  stored.paletteValue814 = p.paletteValue814;
  stored.anchor = p.anchor;
  stored.angle = p.angle;
  stored.arcRadius = p.arcRadius;
  stored.paletteValue836 = p.paletteValue836;
  stored.charSpacing = p.charSpacing;
  stored.wordSpacing = p.wordSpacing;
  stored.lineSpacing = p.lineSpacing;
  stored.direction = p.direction;
  stored.arcMode = p.arcMode;
  stored.lineOrder = p.lineOrder;
  StoreEngravingRecord(stored);
  return 0;
}

// ---- Anchor grid and layout table ----------------------------------------------------------------

int32_t EngravingItemToIndex(int16_t item) {
  static const int16_t kGrid[9][6] = {
      {27, 36, 43, 57, 66, 75}, {28, 49, 51, 58, 67, 76}, {29, 37, 44, 59, 68, 82},
      {30, 39, 45, 60, 69, 81}, {31, 50, 52, 61, 70, 77}, {32, 38, 47, 62, 71, 78},
      {33, 42, 48, 63, 72, 79}, {34, 40, 53, 64, 73, 80}, {35, 41, 46, 65, 74, 83}};
  // The row number is the result; the six items of a row share one anchor. Item 44 stands in row 2
  // and gives 2, while 54 to 56 stand in no row and give -1.
  for (int32_t i = 0; i < 9; ++i)
    for (int16_t it : kGrid[i])
      if (it == item) return i;
  return -1;
}

bool EngravingLayoutFor(int32_t direction, int32_t alignment, int16_t* picture, int32_t* index, int16_t* item) {
  struct Entry {
    int16_t picture;
    int32_t index;
    int16_t item;
  };
  // Rows are directions and columns alignments. Each index agrees with the anchor grid: direction
  // 0 with alignment 0 gives item 42, which EngravingItemToIndex finds in row 6. A changed entry
  // has to keep that agreement.
  static const Entry kTable[4][3] = {{{55, 6, 42}, {54, 6, 33}, {56, 0, 43}},
                                     {{55, 8, 41}, {54, 8, 35}, {56, 2, 44}},
                                     {{85, 8, 74}, {84, 8, 65}, {86, 6, 79}},
                                     {{85, 2, 68}, {84, 2, 59}, {86, 0, 75}}};
  if (direction < 0 || direction > 3 || alignment < 0 || alignment > 2) return false;
  const Entry& e = kTable[direction][alignment];
  *picture = e.picture;
  *index = e.index;
  *item = e.item;
  return true;
}

void UpdateEngravingLayout(EngravingParams& p) {
  int16_t picture = 0, item = 0;
  int32_t index = 0;
  if (!EngravingLayoutFor(p.direction, p.arcMode, &picture, &index, &item)) return;
  // When picture, item and index already fit, the function leaves paletteValue814 alone, so
  // choosing the same layout again does not lose the earlier anchor item kept there.
  const bool changed = picture != p.paletteValue836 || item != p.paletteValue812 || index != p.anchor;
  p.paletteValue836 = picture;
  if (!changed) return;
  p.paletteValue812 = item;
  // The layout itself chose the new item, so no earlier item is remembered; a click on an anchor
  // item is what puts one here.
  p.paletteValue814 = -1;
  p.anchor = index;
}

// ---- The dialog's items ---------------------------------------------------------------------------------

void SetEngravingDialogAccess(const EngravingDialogAccess& access) { gAccess = access; }
const EngravingDialogAccess& GetEngravingDialogAccess() { return gAccess; }

void SetEngravingAlignText(int32_t alignment) {
  int16_t entry = 0;
  if (alignment == 0 || alignment == 2) entry = 1;
  if (alignment == 1) entry = 2;
  if (entry == 0) return;
  char text[256] = {};
  getlocalresstr(text, kEngravingAlignTextList, entry);
  if (gAccess.setItemText) gAccess.setItemText(115, text);
  // The fit comes after the text is set, so that it can go by the new text.
  if (gAccess.fitItemToText) gAccess.fitItemToText(115);
}

// Works in two steps: an empty font name is first recovered from the font file, then the name is
// looked up in the pop-up, and the position found there decides the font file.
void SyncEngravingFontMenu(EngravingParams& p) {
  const int16_t count = gAccess.popupCount ? gAccess.popupCount() : 0;
  auto entryText = [](int16_t i) { return gAccess.popupText ? gAccess.popupText(i) : std::string(); };
  if (Field(p.fontName, sizeof p.fontName).empty() && !Field(p.fontFile, sizeof p.fontFile).empty()) {
    const std::string_view file = Field(p.fontFile, sizeof p.fontFile);
    for (size_t i = 0; i < gFonts.size(); ++i) {
      if (!SameIgnoringCase(Field(gFonts[i].data(), 256), file)) continue;
      // List index i is pop-up position i + 1. The test against count keeps a font list longer
      // than the pop-up from asking for an entry that is not there; the name then stays empty.
      if (int32_t(i) < count) CopyText(p.fontName, sizeof p.fontName, entryText(int16_t(i + 1)));
      break;
    }
  }
  int16_t selected = 0;
  const std::string_view name = Field(p.fontName, sizeof p.fontName);
  // Names must match exactly, unlike the file comparison above, and the first of several equal
  // entries wins.
  if (!name.empty())
    for (int16_t i = 1; i <= count; ++i)
      if (entryText(i) == name) {
        selected = i;
        break;
      }
  if (selected > 0 && gAccess.selectPopup) gAccess.selectPopup(selected);
  // The font file follows from the selected position alone: a name the pop-up does not offer
  // clears the file, even if the record held one.
  if (selected > 0)
    TakeFontEntry(p, selected);
  else
    std::memset(p.fontFile, 0, sizeof p.fontFile);
}

int32_t EngravingRecordItemHit(int16_t item) {
  EngravingParams p;
  if (!GetStoredEngravingRecord(&p)) return -1;
  if (item > 99) return 1;
  // Worked out for any item but tested late. Anchor items begin at 27, so they never overlap the
  // controls 2 to 26 handled before them.
  const int32_t anchor = EngravingItemToIndex(item);
  // Controls of one group have consecutive numbers, so the value is the distance from the first:
  // item 4 sets direction 2, and item 8 sets arcMode 2.
  if (item >= 2 && item <= 5) {
    p.direction = item - 2;
    UpdateEngravingLayout(p);
  } else if (item >= 6 && item <= 8) {
    p.arcMode = item - 6;
    UpdateEngravingLayout(p);
    SetEngravingAlignText(p.arcMode);
  } else if (item == 9 || item == 10) {
    p.lineOrder = item - 9;
  } else if (item == 12) {
    p.charSpacing = Real(item);
  } else if (item == 13) {
    p.wordSpacing = Real(item);
  } else if (item == 14) {
    p.lineSpacing = Real(item);
  } else if (item >= 15 && item <= 17) {
    p.base[item - 15] = Real(item);
  } else if (item == 19) {
    p.height = Real(item);
  } else if (item == 18) {
    const int16_t k = gAccess.popupChoice ? gAccess.popupChoice() : 0;
    // With no choice made, k is 0: the name becomes empty and TakeFontEntry clears the file too,
    // so the two stay a pair.
    CopyText(p.fontName, sizeof p.fontName, k > 0 && gAccess.popupText ? gAccess.popupText(k) : std::string());
    TakeFontEntry(p, k);
  } else if (item >= 20 && item <= 22) {
    p.justification = item - 20;
  } else if (item == 23 || item == 25) {
    p.angle = Real(item);
    // The angle is shown in items 23 and 25, the arc radius in 24 and 26. The value typed into one
    // is written to its twin so both agree with the record.
    ShowReal(item == 23 ? 25 : 23, p.angle);
  } else if (item == 24 || item == 26) {
    p.arcRadius = Real(item);
    ShowReal(item == 24 ? 26 : 24, p.arcRadius);
  } else if (anchor >= 0) {
    // The old item has to be saved before the next line overwrites it.
    p.paletteValue814 = p.paletteValue812;
    p.paletteValue812 = item;
    p.anchor = anchor;
  } else if (item == 99) {
    CopyText(p.text, sizeof p.text, gAccess.itemText ? gAccess.itemText(99) : std::string());
  } else {
    return 1;
  }
  StoreEngravingRecord(p);
  return 0;
}

// ---- Show and store ---------------------------------------------------------------------------------------

void ShowEngravingDefaults(int16_t) {
  EngravingParams p;
  GetEngravingDefaults(&p);
  if (gAccess.setItemText) gAccess.setItemText(99, std::string(Field(p.text, sizeof p.text)));
  SyncEngravingFontMenu(p);
  // Syncing may have filled in the font name or changed the font file. Storing here matters
  // because later clicks start from the stored record, not from this copy.
  StoreEngravingRecord(p);
  // Pictures that are on are switched off first, so that at most one per group is lit afterwards.
  // A value outside its group's range lights none.
  for (int16_t item : {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 22})
    if (gAccess.pictureOn && gAccess.pictureOn(item)) Picture(item, false);
  if (p.direction >= 0 && p.direction <= 3) Picture(int16_t(2 + p.direction), true);
  if (p.justification >= 0 && p.justification <= 2) Picture(int16_t(20 + p.justification), true);
  if (p.arcMode >= 0 && p.arcMode <= 2) Picture(int16_t(6 + p.arcMode), true);
  if (p.lineOrder >= 0 && p.lineOrder <= 1) Picture(int16_t(9 + p.lineOrder), true);
  ShowReal(14, p.lineSpacing);
  ShowReal(13, p.wordSpacing);
  ShowReal(12, p.charSpacing);
  for (int16_t i = 0; i < 3; ++i) ShowReal(int16_t(15 + i), p.base[i]);
  ShowReal(23, p.angle);
  ShowReal(25, p.angle);
  ShowReal(24, p.arcRadius);
  ShowReal(26, p.arcRadius);
  ShowReal(19, p.height);
  SetEngravingAlignText(p.arcMode);
}

void StoreEngravingDefaults(int16_t) {
  // The list is rebuilt on every opening: it never reaches the defaults file.
  DisposeEngravingFontList();
  EngravingParams p;
  // A missing record ends the call here, when the font list has already been dropped.
  if (!GetStoredEngravingRecord(&p)) return;
  StoreEngravingRecord(p);
}

void RegisterEngravingDefaults() {
  RegisterDlogDefaults(kEngravingWindow96, DlogDefaultsProcs{ShowEngravingDefaults, StoreEngravingDefaults});
}
