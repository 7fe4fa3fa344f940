#pragma once
// The main tab of the mill contour process dialog (window 132, dialog 121): the allowances,
// feeds, coolant, workgroup, work piece, CS, entry method, finish depth, the depth cuts with
// their maximum step and the heights through the shared heights group. Values shown on the
// solids tab too (Z top, Z bottom, clearance plane 2, the maximum step and its cusp height) are
// written into both tabs.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/proc_popups.h"

class CHeightsGroup;

class CntrMainTab : public CDlog, public ProcTabCSPopUp {
 public:
  explicit CntrMainTab(int16_t windowNumber = 132);
  ~CntrMainTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;  // ItemPictID
  int16_t StoreItem(int16_t item) override;                       // ItemChanged
  int16_t LoadItem(int16_t item) override;                        // ItemSetUp
  int16_t ItemSyncQuery() override;                               // Refresh
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void Slot23(int value) override;  // DrawDecorations

  void SelectCSEntry(int16_t entry, bool enabled) override;
  void RebuildCSPopUp() override;

  CHeightsGroup* heights() const { return group_.get(); }
  const std::vector<int16_t>& tabItems() const { return items_; }

  // The heights link chosen on another tab: the heights items reloaded, the radios set, the
  // cuts counted again and stored.
  void ApplyHeightsLink(bool linked);
  // The enabled states by the process list (one multi-chain contour or not).
  void UpdateItems();
  void EnableDepthStep(bool on);
  void EnableTop(bool on);
  void EnableCheck122(bool on);
  void RefreshChecks();
  void UpdatePictures();
  void SetCSTitle();

 private:
  void SetUpItems();
  void ApplyEnableRules();
  void ApplyAllowanceDependents();
  void ApplyCheck55Rule();
  void ApplyCheck85Rule();
  void ApplyCheck91Rule();
  void ShowCuts(const trOpInfo& r);
  void ShowStepAndCusp(const trOpInfo& r);
  void RedoDepthCuts(trOpInfo& r);
  void HitItem(int16_t item, EventRecord& event);
  void HitOff(int16_t item);
  void SetUpOptionButton(const trOpInfo& r);
  void SetUpWorkPiecePopUp();
  void OpenEntryDialog(int16_t before);
  std::unique_ptr<CHeightsGroup> group_;
  std::vector<int16_t> items_;
  int16_t pictures_[2] = {-1, 0};
};

// The main tab's object while window 132 holds it (null otherwise).
CntrMainTab* ContourMainTab();
bool OpenCntrMainTab(int16_t window);
// The dialog's tab 4, the tool tab (CCntCamTab).
bool OpenContourCamTab(int16_t window);

// The depth-cut rule after Z top, Z bottom or a height changed: a record of one cut without
// feature attributes takes the whole depth as its step; otherwise the cuts are counted again.
void RecalcContourCuts(trOpInfo& r, int16_t tool);
// The cusp height of the record's maximum step stored in the record and shown in solids item 30,
// or the conversion's error text shown there (the stored height is then what the conversion
// gives: 0, or the too small height).
void ShowContourCusp(trOpInfo& r, int16_t tool);

// What the option palettes and the other tabs call; each does nothing while its tab is not open.
void EnableTopItem(bool on);
void EnableDepthStepItems(bool on);
void EnableMainCheck122(bool on);
void RefreshMainTabChecks();
void RefreshHeightsController();
void RefreshContourMainItems();
void ApplyHeightsLinkMain(bool linked);
void SetMainCSPopUp(int16_t entry, bool enabled);
void RebuildMainCSPopUp();
void SetMainCSTitle();
void UpdateContourMainItems();
// The option palettes' hooks filled with the functions above.
void InstallContourOptionHooks();
