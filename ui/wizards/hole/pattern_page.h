#pragma once
// The pattern page of the hole wizard (window 180, dialog 16003): buttons 8 to 15 start the
// geometry palette's point constructions 1 to 8, item 18 is the clearance and item 20 the Z of
// the holes' top, which every hole of the run shares; item 16 shows the work piece's part offset
// Z less that top. Leaving it checks that points, circles or hole features are selected.
#include "ui/wizards/wiz_manager.h"

constexpr int16_t kPatternPageDialog = 16003;

#pragma pack(push, 1)
struct PatternPageDefaults {
  double clearance;
  double topZ;
};
#pragma pack(pop)
static_assert(sizeof(PatternPageDefaults) == 16);

class CPattern : public CWizDlog {
 public:
  CPattern();

  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;
  void OnNext() override;

  void RecomputeOffsetText();
};

// The picture of item 23 for the current hole (0 without one).
int16_t PatternHolePicture();
// The geometry palette back in its point mode, its pictures redrawn (the shell's).
void ResetGeoPaletteMode();
