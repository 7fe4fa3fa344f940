#pragma once
// The ream page of the hole wizard (kind 3, window 184, dialog 16006): the ream diameter and
// depth, the chamfer by its outer diameter or its width, the pre-drill's diameter and its depth to
// the full diameter or to the point (radio 34 / 35), both angle popups, the steps spot (8), drill
// (9), chamfer (10), ream (11) and pre-drill (12), the check button (31), the picture (36) and the
// tip note (28). A new ream depth drills the pre-hole deeper; a new diameter looks for a fitting
// drill among the tools in use.
#include "ui/wizards/hole/hole_dlog.h"

constexpr int16_t kReamPageDialog = 16006;
constexpr int16_t kReamPageWindow = 184;

#pragma pack(push, 1)
// The page's defaults ('EngV' / 'MetV' 184), lengths in the part's units.
struct ReamPageDefaults {
  double diameter;          // item 23
  double depth;             // item 19
  double chamferSize;       // item 15
  double reamDepth;         // item 17
  double preDrillDiameter;  // item 25
  int32_t spot, drill, chamfer;  // checks 8, 9, 10
  int32_t fullDiameter;          // radio 34
  int32_t ream, preDrill;        // checks 11, 12
  int16_t lastChamferItem;
  int16_t lastDepthItem;
};
#pragma pack(pop)
static_assert(sizeof(ReamPageDefaults) == 68);

ReamPageDefaults ReamPageBuiltInDefaults(bool metric);

class CReam : public CHoleDlog {
 public:
  CReam();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  void StoreHoleValues() override;
  void ShowHoleSteps() override;

  void ApplyTipGroupRule();
  // The in-use drill that fits the ream's pre-drill best (0 when none).
  static int32_t FindPreDrill();

 private:
  ReamPageDefaults ReadItems() const;
  bool storing_ = false;
};
