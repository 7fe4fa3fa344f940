#pragma once
// The base of the hole wizard's hole pages (page 1, one per kind): the linked size items (a
// chamfer given by its outer diameter or its width, a depth to the full diameter or to the point),
// the chamfer-angle and tip-angle popups filled from the angle lists, the edit orders that tell
// which item of a pair was typed last, the problem check that fills the checker, and the rule that
// Next is on only while the hole has a step.
#include "toolkit/pictures/recent_items.h"
#include "ui/wizards/wiz_manager.h"

constexpr int16_t kChamferAngleMenu = 600, kTipAngleMenu = 601, kBorePassesMenu = 602;

class CHoleDlog : public CWizDlog {
 public:
  CHoleDlog(int16_t dlogId, int16_t window, int16_t pageNumber, int16_t titleIndex);
  ~CHoleDlog() override;

  void ItemHit(int16_t item, EventRecord& event) override;
  void OnNext() override;
  void OnBack() override;
  void OnActivate() override;
  // The window's update around the redraw of the items: before (1), notes for each edit order
  // whether the frame of its most recent item lies in the region about to be redrawn; after (0),
  // draws those frames again, since the items' redraw paints over them.
  void Slot23(int before) override { UpdatePhase(before != 0); }
  void UpdatePhase(bool before);
  // The page's items into the current hole (every page has its own).
  virtual void StoreHoleValues() {}
  virtual void HoleTablesChanged(bool visible) {}
  // The page's step check boxes from the current hole, then the Next rule.
  virtual void ShowHoleSteps() {}

  void SetChamferItems(int16_t outerDiameterItem, int16_t widthItem, int16_t anglePopupItem);
  void SetTipItems(int16_t fullDiameterDepthItem, int16_t pointDepthItem, int16_t anglePopupItem);
  void SetTipDiameterItem(int16_t item) { tipDiameterItem_ = item; }
  void SetHoleDiameterItem(int16_t item) { holeDiameterItem_ = item; }
  void SetUpLinkedItems();
  int16_t LastEditedChamferItem(int16_t* out = nullptr) const;
  int16_t LastEditedTipItem(int16_t* out = nullptr) const;
  RecentItemList* ChamferOrder() { return chamferOrder_; }
  RecentItemList* TipOrder() { return tipOrder_; }
  void RefillAnglePopups();
  void CheckHole(bool withSummary);
  void UpdateNextButton();
  // The page's own ItemHit with a mouse-down event, as a click on the item.
  void ClickItem(int16_t item);

  // The pair's item edited last becomes `item` (nothing without that pair).
  void MakeChamferItemRecent(int16_t item);
  void MakeTipItemRecent(int16_t item);
  // The less recent item of each pair computed from the other.
  void RefreshChamferPair();
  void RefreshTipPair();
  double SelectedTipAngle() const;
  // A length shown with the part's decimals (5 inch, 3 metric).
  void ShowLength(int16_t item, double value) const;

 protected:
  uint8_t hasChamferPopup_ = 0;
  uint8_t hasTipPopup_ = 0;
  RecentItemList* chamferOrder_ = nullptr;
  RecentItemList* tipOrder_ = nullptr;
  int16_t chamferOuterItem_ = -1, chamferWidthItem_ = -1, chamferAngleItem_ = -1, tipAngleItem_ = -1;
  int16_t fullDepthItem_ = -1, pointDepthItem_ = -1, tipDiameterItem_ = -1, holeDiameterItem_ = -1;

 private:
  void ComputeOuter();
  void ComputeWidth();
  void ComputePoint();
  void ComputeFull();
  bool chamferFrameDue_ = false, tipFrameDue_ = false;
};

// The length decimals of the open part.
int16_t HolePageDecimals();
