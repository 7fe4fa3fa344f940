#pragma once
// The pocket process dialog's main page (window 132, dialog 125): the pocket style, the entry
// mode, the allowances, the depth step, the cutting values and the style's own options of the
// current mill pocket process. The page keeps no values of its own: each item shows a field of
// the current process's record and each change is written straight back, and (for most items)
// saved as the pocket defaults.
#include <cstdint>
#include <memory>

#include "document/op_info.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/proc_popups.h"

class CHeightsGroup;

class PockMainTab : public CDlog, public ProcTabCSPopUp {
 public:
  explicit PockMainTab(int16_t windowNumber);
  ~PockMainTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  int16_t StoreItem(int16_t item) override;  // the commit of an item's value
  int16_t LoadItem(int16_t item) override;   // shows the record's value in the item
  int16_t ItemSyncQuery() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;

  // The Z-level link radio set from outside (the solids page, the dialog): the group's items
  // reloaded, the radio shown, the cuts counted again when the solids page asked for it.
  void SetZGroupRadio(bool on);
  void SetRecomputeFlag(bool flag) { recompute_ = flag; }
  bool RecomputeFlag() const { return recompute_; }
  // PopUp 85 on machines without a rotary axis: the entry selected, or the menu made again.
  void SetCSPopUp(int16_t entry, bool enabled);
  void RebuildCSPopUp() override;
  void SelectCSEntry(int16_t entry, bool enabled) override { SetCSPopUp(entry, enabled); }
  CHeightsGroup* ZGroup() const { return group_.get(); }
  // The refresh of the whole page; with skipTabs the dialog's tabs are left as they are.
  void RefreshAll(bool skipTabs);
  // The style mode of PopUp 1: 1 offset (entries 1 and 2), 3 zig-zag (3), 2 directional (4), 0.
  int32_t StyleMode() const;

 private:
  void SetUpItems();
  void ApplyStyleRules();
  void EnableAllowances();
  void ShowCuts(const trOpInfo& r);
  void RefreshZPictures();
  void EnableWorkPieceItems();
  void SetUpWorkPiecePopUp();
  void SetUpSwitches(const trOpInfo& r);
  void OpenEntryWindow(int16_t entryPopUp, int16_t oldEntry);
  void HitItem(int16_t item, EventRecord& event);
  std::unique_ptr<CHeightsGroup> group_;
  int16_t pictures_[2] = {-1, 0};
  bool recompute_ = false;
};

// Opens the main page into its tab window (the tab set's maker of tab 1). False when the page
// could not be made.
bool OpenPockMainTab(int16_t window);

// The depth-step rule of the pocket records: one cut and no Z level relative to the part takes
// the whole depth as the step; otherwise the cuts are counted again with the tool's radius.
void ApplyPocketDepthStepRule(trOpInfo& r, int16_t tool);
// The text of the wall switches (main item 177, solids item 109) by the record's wall mode: a
// plain picture switch in mode 0; the text of string list 25 item 4 in mode 1; in mode 2 the wall
// value as a number followed by string list 143 item 4.
void SetUpPocketWallSwitch(int16_t window, int16_t item, const trOpInfo& r, bool on);
// Both wall switches flipped together; switched on, the walls window (89) opens (or comes to the
// front), switched off it closes. The page hit is the one committed.
void TogglePocketWallSwitches(int16_t window, int16_t item);
