#pragma once
// The drill page of the hole wizard (kind 1, window 182, dialog 16005): the hole diameter, the
// chamfer by its outer diameter or its width, the depth to the full diameter or to the point, the
// chamfer-angle and tip-angle popups, the steps spot (8), drill (9) and chamfer (10), the check
// button (25) and the radio pair 28 (depth to the full diameter) / 29 (to the point) with the
// picture (30) that shows which.
#include "toolkit/items/dlog_item_rec.h"
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kDrillPageDialog = 16005;
constexpr int16_t kDrillPageWindow = 182;
constexpr size_t kDrillDefaultsSize = 52;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 182), lengths in the part's units.
struct DrillPageDefaults {
  double diameter;     // item 19
  double depth;        // item 15
  double chamferSize;  // item 13
  double unused;
  int32_t spot, drill, chamfer;  // checks 8, 9, 10
  int32_t fullDiameter;          // radio 28
  int16_t lastChamferItem;
  int16_t lastDepthItem;
};
#pragma pack(pop)
static_assert(sizeof(DrillPageDefaults) == kDrillDefaultsSize);

// The page's inch defaults; in a metric part the lengths pass RoundMetricDefault.
DrillPageDefaults DrillPageBuiltInDefaults(bool metric);

class CDrill : public CHoleDlog {
 public:
  CDrill();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

  // The tip popup, its text and the point depth follow radio 28; the picture shows which.
  void ApplyTipGroupRule();

 private:
  DrillPageDefaults ReadItems() const;
  bool storing_ = false;
};

// The style block of a user-text item: the text, black, plain size 12 of the system font, bold.
TextStyleBlock* MakeTextItemStyle(TextStyleBlock* block, const char* text);
