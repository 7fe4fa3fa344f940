#pragma once
// The hole-data preferences dialog (window 191, modal): every length, percentage, count and flag
// of the hole wizard's preference record, and the chamfer-angle and tip-angle tables, each shown
// in a popup of its entries with a value, Add and Remove, edited through AngleTableAccess. OK
// takes the items into the record; Cancel leaves the record and both tables as they were.
#include "toolkit/dlog/cdlog.h"
#include "ui/wizards/hole/hole_prefs.h"

#include <vector>

constexpr int16_t kBoreInfoPrefsDialog = 191;
constexpr int16_t kBoreInfoOK = 1, kBoreInfoCancel = 2;
constexpr int16_t kChamferTablePopup = 3, kChamferTableValue = 4, kChamferTableAdd = 5, kChamferTableRemove = 6;
constexpr int16_t kTipTablePopup = 7, kTipTableValue = 8, kTipTableAdd = 9, kTipTableRemove = 10;

class CBoreInfoPrefs : public CDlog {
 public:
  explicit CBoreInfoPrefs(const HoleWizardPrefs& record);

  void ItemHit(int16_t item, EventRecord& event) override;
  // OK: the items into *record; Cancel: the tables as they were when the dialog opened.
  void Finish(bool ok, HoleWizardPrefs* record);
  // The item of the record field at a byte offset; -1 for none.
  static int16_t ItemOfField(size_t offset);

 private:
  void FillTablePopup(int32_t table);
  struct Saved {
    std::vector<double> entries;
    int32_t selected = 0;
  };
  Saved saved_[2];
};

// The dialog run modally over the record (the hole model's hook).
void RunBoreInfoDialog(HoleWizardPrefs* record);
