#pragma once
// The pocket process dialog's solids page (window 134, dialog 126): the solid selection's
// options, the heights and depth step shared with the main page, and the cusp height that stands
// for the depth step with the process's tool. Like the main page it keeps no values of its own:
// each item shows a field of the current process's record and each change is written back and
// saved as the pocket defaults.
#include <cstdint>
#include <memory>

#include "toolkit/dlog/cdlog.h"

class CHeightsGroup;

class PockSolidTab : public CDlog {
 public:
  explicit PockSolidTab(int16_t windowNumber);
  ~PockSolidTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;
  int16_t LoadItem(int16_t item) override;
  int16_t ItemSyncQuery() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;

  // The Z-level link radio set from the main page: the group's items reloaded and the radio shown.
  void SetZGroupRadio(bool on);
  CHeightsGroup* ZGroup() const { return group_.get(); }
  // The page's enable and show rules and its heights items again (after the walls window changed
  // the record).
  void RefreshRules();

 private:
  void SetUpItems();
  void ApplySolidsRules();
  void RefreshZPictures();
  void HitItem(int16_t item);
  void PushZGroupRadio();
  std::unique_ptr<CHeightsGroup> group_;
  int16_t pictures_[2] = {-1, 0};
};

// Opens the solids page into its tab window (the tab set's maker of tab 3).
bool OpenPockSolidTab(int16_t window);
