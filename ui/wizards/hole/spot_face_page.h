#pragma once
// The spot-face page of the hole wizard (kind 5, window 186, dialog 16008): the face diameter and
// depth, the chamfer by its outer diameter or its width with its angle popup, the steps spot (8),
// drill (9), chamfer (10) and spot face (11), the check button (23) and the page picture (20).
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kSpotFacePageDialog = 16008;
constexpr int16_t kSpotFacePageWindow = 186;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 186), lengths in the part's units.
struct SpotFacePageDefaults {
  double diameter;     // item 18
  double depth;        // item 16
  double chamferSize;  // item 14
  int32_t steps[4];    // checks 8 to 11
  int16_t lastChamferItem;
};
#pragma pack(pop)
static_assert(sizeof(SpotFacePageDefaults) == 42);

SpotFacePageDefaults SpotFacePageBuiltInDefaults(bool metric);

class CSpotFace : public CHoleDlog {
 public:
  CSpotFace();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

 private:
  SpotFacePageDefaults ReadItems() const;
  bool storing_ = false;
};
