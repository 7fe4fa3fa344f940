#pragma once
// The feature tab of the mill process dialogs: window 133 (dialog 313) of the contour, pocket and
// surface dialogs, window 136 (dialog 314) of the drilling dialog. It edits the heights of the
// current process through one heights group (ui/processdlg/heights_group.h) and adds its own
// items: the clearance diagram and its focus overlay, the help indices, the rapid-in buttons of
// a surface process, the drilling retract mode and the reset of every link. The tab keeps no
// values: each operation reads the current process's record again, each commit stores it and
// saves it as the defaults of its kind.
#include <cstdint>
#include <memory>

#include "toolkit/dlog/cdlog.h"
#include "ui/processdlg/drill_hole_items.h"
#include "ui/processdlg/drill_pictures.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/proc_popups.h"

inline constexpr int16_t kMillFeatTabDialog = 313;
inline constexpr int16_t kDrillFeatTabDialog = 314;
inline constexpr int16_t kMillFeatTabWindow = 133;
inline constexpr int16_t kDrillFeatTabWindow = 136;

// The tab's item map handed to the heights group for a process kind (0 drilling, 4 surface,
// any other contour or pocket).
HeightsItemMap FeatTabHeightsMap(int32_t kind);

class CMillFeatTab : public CDlog, public ProcTabCSPopUp {
 public:
  CMillFeatTab(int16_t windowNumber, int16_t dialogId);
  ~CMillFeatTab() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;  // ItemPictID
  int16_t StoreItem(int16_t item) override;                         // ItemChanged
  int16_t LoadItem(int16_t item) override;                          // ItemSetUp
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;  // ItemHelpIndex
  void Refresh() override;                                          // DrawDecorations

  int16_t ItemChanged(int16_t item) { return StoreItem(item); }
  int16_t ItemSetUp(int16_t item) { return LoadItem(item); }
  int16_t ItemPictID(int16_t item, int16_t n) { return GetItemPictID(item, n); }
  int16_t ItemHelpIndex(int16_t item) { return GetHelpIndex(item, 0); }
  void DrawDecorations();

  void UpdateFeatTabItems();
  void ResetFeatLinks(bool keepHoleMode);
  void ReloadFeatTab(bool linked);
  void ReapplyAttrLinks();
  void RefillAttrPopUp(int16_t item);
  void UpdateFeatPictures();
  void SelectFeatCSEntry(int16_t entry);
  void SelectFeatCSUnlessLinked(int16_t entry);
  void ApplyLinkedCS();
  void ShowLinkRadios(bool shown);
  // The retract radios of a drilling tab (57, 58, 59, 67) and the retract value's item 62.
  void StoreRetractMode();
  void ShowRetractMode();
  void ShowRetractValueItem();
  void ShowCP2Label();
  // A source pop-up (10, 12, 14, 34 or 44) set from a mode changed elsewhere: it shows the
  // mode, its attribute pop-up is filled and shows the stored name while the mode takes an
  // attribute, and the tab's items and pictures follow. Nothing is stored.
  void MirrorSourceMode(int16_t item, int32_t mode);

  // The process dialog's CS pop-up protocol: item 73.
  void SelectCSEntry(int16_t entry, bool enabled) override;
  void RebuildCSPopUp() override;  // RebuildFeatCSPopUp

  int16_t dialogId() const { return dialogId_; }
  CHeightsGroup* heights() const { return group_.get(); }
  int16_t lastDiagramPict() const { return lastDiagramPict_; }
  int16_t lastFocusPict() const { return lastFocusPict_; }
  int16_t currentHelpIndex() const { return helpIndex_; }
  bool drilling() const { return drilling_; }
  // The drilling hole items' routines, or null (not drilling, or the program has none).
  const CDrillHoleItems* holeItems() const { return holeItems_.get(); }

 private:
  void InitFeatTabItems();
  void SetUpAttrPopUp(int16_t source, int16_t entry, int16_t attrItem, int16_t menu, const std::u16string& name);
  void SetUpRapidInButtons();
  void RegisterFeatEditOrder();
  void RefreshSourceItem(int16_t item);
  bool ReadOnly(int16_t item) const;
  int32_t Kind() const;
  // Radio 1 is on: the process follows the part's linked bottom.
  bool Linked() const;

  int16_t dialogId_;
  std::unique_ptr<CHeightsGroup> group_;
  std::unique_ptr<DrillPictureSelector> pictures_;
  // The drilling hole items' routines, made for a drilling process when the program has them.
  std::unique_ptr<CDrillHoleItems> holeItems_;
  bool drilling_ = false;
  int16_t lastDiagramPict_ = -1;
  int16_t lastFocusPict_ = -1;
  int16_t helpIndex_ = 0;
};

// The feature tab of a window (133 or 136), null when none is open there.
CMillFeatTab* FeatTabOf(int16_t window);
// The tab made into its window for the current process (the process dialogs' maker of tab 2):
// dialog 313. False when it could not be made.
bool OpenMillFeatTab(int16_t window);

// RefillAttrPopUp of an item on the feature tab of window 136.
void FeatTabSourceChanged(int16_t item);
// Retract items of the drilling feature tab (window 136) from the record.
void RefreshRetractItems();
int16_t GetFeatTabDefaultItem();
// Item 36 of the drilling feature tab (window 136), the drilling hole feature value, shown while
// the hole feature tab lets the depth items show.
void ShowFeatItem36();

// The difference test of items 19, 25, 28, 38 and 40: the shown value differs from the stored
// one once both are taken at the display precision.
bool ItemDiffersFromRecord(int16_t window, int16_t item);

// The link radio of the dialog's tabs set from one of them: the drilling main tab, the contour
// main and solids tabs, the pocket main and solids pages (which each reload their Z-level group).
void SetLinkedHeightsOnTabs(bool linked);

// The window of the feature tab of the current process's dialog: 136 for drilling, 133 for
// contour, pocket and surface, 0 for any other process.
int16_t CurrentFeatTabWindow();

// The heights modes mirrored into the drilling dialog's mill feature tab (window 136): the
// clearance-plane-1 mode into item 10, the CS mode into item 34, the clearance-plane-2 mode into
// item 44, each from the current process's record. Nothing while no feature tab of a drilling
// process is open there.
void SyncFeatureCP1Mode();
void SyncFeatureCSMode();
void SyncFeatureCP2Mode();
// A value committed on another tab shown again by the feature tab of the current dialog: `item`
// is the feature tab's item that shows it. ForwardDrillFeatureValue does the same for drilling
// processes only.
void ForwardFeatureTabValue(int16_t item);
void ForwardDrillFeatureValue(int16_t item);
// The drilling dialog's mill feature tab shows and hides its items and redraws its pictures
// from the record again.
void RefreshDrillFeatureTab();
