#pragma once
// The hole kind page, page 0 of the hole wizard (window 179, dialog 16001): eight text-and-picture
// buttons, items 8 to 15, one per hole kind (item 7 + kind). A click on one makes the current hole
// of that kind and moves on to the page of that kind at once.
#include "ui/wizards/wiz_manager.h"

constexpr int16_t kHoleShapeDialog = 16001;
constexpr int16_t kHoleShapeFirstKindItem = 8;
constexpr int16_t kHoleKindLabelText = 6;  // wizard list 0, texts 6 to 13
constexpr int16_t kHoleKindFontRec = 31;
constexpr int16_t kHoleKindNormalPict = 18025, kHoleKindChosenPict = 18060;

class CHoleShape : public CWizDlog {
 public:
  CHoleShape();

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void OnNext() override;

  // Nothing when the kind is chosen already; otherwise the pictures of the old and the new
  // kind's buttons swap their looks and the kind is stored.
  void SelectHoleKind(int32_t kind);
  int32_t ChosenKind() const { return kind_; }

 private:
  int32_t kind_ = 0;
};

// The hole page of a kind (1 to 8), page 1 of the hole wizard: the page built here for the kind
// (the drill page), or the one a later page registers; an empty maker gives the built-in page back.
// A kind without a page makes none, and Next then alerts that the page is missing.
using HolePageMaker = CWizDlog* (*)();
void SetHolePageMaker(int32_t kind, HolePageMaker maker);
CWizDlog* MakeHolePage(int32_t kind);
