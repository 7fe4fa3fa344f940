#pragma once
// The back-bore page of the hole wizard (kind 8, window 189, dialog 16011): the pre-hole diameter,
// the through depth (the stock's height by default), the bore's diameter and depth, the bottom
// clearance, the number of passes, the steps spot (21), drill (22) and the back-bore steps 15 to
// 17 (23 to 25), the check button (26) and the page picture (18). It has no linked items.
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kBackBorePageDialog = 16011;
constexpr int16_t kBackBorePageWindow = 189;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 189), lengths in the part's units.
struct BackBorePageDefaults {
  double diameter;          // item 12
  double preHoleDiameter;   // item 8
  double depth;             // item 14
  double bottomClearance;   // item 16 (kept, never shown: the preference or the hole gives it)
  double throughDepth;      // item 10
  int32_t steps[5];         // checks 21 to 25
  int16_t passes;           // popup 19's entry
};
#pragma pack(pop)
static_assert(sizeof(BackBorePageDefaults) == 62);

BackBorePageDefaults BackBorePageBuiltInDefaults(bool metric);

class CBackBore : public CHoleDlog {
 public:
  CBackBore();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

 private:
  BackBorePageDefaults ReadItems() const;
  bool storing_ = false;
};
