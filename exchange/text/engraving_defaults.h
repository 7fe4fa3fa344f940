#pragma once
// The engraving defaults as the engraving dialog (window 96) shows and changes them: the stored
// record (exchange/text/engraving.h) is filled into the items, each click or edit is applied to
// it, and the alignment choices pick the anchor grid's picture and anchor item.
//
// The font list of the dialog's font pop-up belongs to the run, not to the record's bytes: the
// stored record's font-list field stays 0 in the file and the list lives here until the dialog's
// values are stored, when it is dropped. Its entries are 256 bytes, the size of the record's
// font-file field they are copied into, so a long path inside the fonts folder survives whole.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/text/engraving.h"

constexpr int16_t kEngravingWindow96 = 96;
constexpr int16_t kEngravingAlignTextList = 131;

using EngravingFontEntry = std::array<char, 256>;

// Appends a font file entry to the run's font list (made empty first when there is none).
void AddEngravingFont(const EngravingFontEntry& entry);
void AddEngravingFont(const std::string& file);
const std::vector<EngravingFontEntry>& EngravingFontList();
bool HasEngravingFontList();
void DisposeEngravingFontList();

// The stored record, read without making it: false when it is missing.
bool GetStoredEngravingRecord(EngravingParams* out);

// Anchor grid: the index 0-8 of an anchor item (27-53, 57-83), -1 for any other item.
int32_t EngravingItemToIndex(int16_t item);
// The layout table: (picture, anchor index, anchor item) for a direction (+862) and an
// alignment (+866); false outside the table.
bool EngravingLayoutFor(int32_t direction, int32_t alignment, int16_t* picture, int32_t* index, int16_t* item);
// Applies the layout table to a record; other values change nothing.
void UpdateEngravingLayout(EngravingParams& p);

// What the record side needs of window 96's items. The dialog fills it while it is open; an
// empty entry reads 0 or empty and writes nothing.
struct EngravingDialogAccess {
  double (*itemReal)(int16_t item) = nullptr;
  void (*setItemReal)(int16_t item, double v) = nullptr;
  std::string (*itemText)(int16_t item) = nullptr;
  void (*setItemText)(int16_t item, const std::string& text) = nullptr;
  void (*fitItemToText)(int16_t item) = nullptr;
  bool (*pictureOn)(int16_t item) = nullptr;
  void (*setPicture)(int16_t item, bool on) = nullptr;
  // Pop-up 18: its entry count, the chosen entry (1-based, 0 none), an entry's text, a choice.
  int16_t (*popupCount)() = nullptr;
  int16_t (*popupChoice)() = nullptr;
  std::string (*popupText)(int16_t entry) = nullptr;
  void (*selectPopup)(int16_t entry) = nullptr;
};
void SetEngravingDialogAccess(const EngravingDialogAccess& access);
const EngravingDialogAccess& GetEngravingDialogAccess();

// Item 115 shows the text of the alignment (entry 1 for 0 and 2, entry 2 for 1 of list 131).
void SetEngravingAlignText(int32_t alignment);
// Selects the pop-up entry of the record's font name (found from the font file when the name is
// empty) and takes the font file of the selected position.
void SyncEngravingFontMenu(EngravingParams& p);

// Applies a click or an edit in window 96 to the stored record: 0 applied, -1 no record, 1 an
// item the record does not follow.
int32_t EngravingRecordItemHit(int16_t item);

// Window 96 in the dialog-defaults registry: the record into the items, and the store, which
// drops the font list.
void ShowEngravingDefaults(int16_t window);
void StoreEngravingDefaults(int16_t window);
void RegisterEngravingDefaults();
