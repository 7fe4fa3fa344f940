#pragma once
// The through-bore page of the hole wizard (kind 7, window 188, dialog 16010): the bore diameter,
// the chamfer by its outer diameter or its width with its angle popup, the through depth (the
// stock's height by default), the pre-hole diameter, the bottom clearance, the passes, the steps
// spot (25), drill (26) and the bore steps 8 to 14 (27 to 33), the check button (34) and the page
// picture (20).
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kBoreThruPageDialog = 16010;
constexpr int16_t kBoreThruPageWindow = 188;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 188), lengths in the part's units.
struct BoreThruPageDefaults {
  double diameter;         // item 16
  double chamferSize;      // item 10
  double preHoleDiameter;  // item 14
  double throughDepth;     // item 12
  int32_t steps[9];        // checks 25 to 33
  int16_t passes;          // popup 23's entry
  int16_t lastChamferItem;
};
#pragma pack(pop)
static_assert(sizeof(BoreThruPageDefaults) == 72);

BoreThruPageDefaults BoreThruPageBuiltInDefaults(bool metric);

class CBoreThru : public CHoleDlog {
 public:
  CBoreThru();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

 private:
  BoreThruPageDefaults ReadItems() const;
  bool storing_ = false;
};
