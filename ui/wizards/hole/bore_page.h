#pragma once
// The blind-bore page of the hole wizard (kind 6, window 187, dialog 16009): the bore diameter
// and depth, the chamfer by its outer diameter or its width, the pre-hole diameter and its drilled
// depth to the full diameter or to the point, the passes, the chamfer-angle and tip-angle popups,
// the steps spot (29), drill (30) and the bore steps 8 to 14 (31 to 37), the check button (38),
// the picture (22) and the tip note (28).
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kBorePageDialog = 16009;
constexpr int16_t kBorePageWindow = 187;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 187), lengths in the part's units.
struct BorePageDefaults {
  double diameter;         // item 18
  double depth;            // item 16
  double chamferSize;      // item 10
  double preHoleDiameter;  // item 20
  double preDrillDepth;    // item 14
  int32_t steps[9];        // checks 29 to 37
  int16_t passes;          // popup 23's entry
  int16_t lastChamferItem;
  int16_t lastDepthItem;
};
#pragma pack(pop)
static_assert(sizeof(BorePageDefaults) == 82);

BorePageDefaults BorePageBuiltInDefaults(bool metric);

class CBore : public CHoleDlog {
 public:
  CBore();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

 private:
  BorePageDefaults ReadItems() const;
  bool storing_ = false;
};
