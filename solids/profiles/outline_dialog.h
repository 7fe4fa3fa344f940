#pragma once
// The outline dialog: part geometry from the outline of the solid chosen in the solid face list,
// optionally cut by an upper and a lower depth, or in face mode from the clear region of the
// chosen faces. A small modeless dialog in window slot 336 opened from item 13 of the palette
// (window 10). The four depth settings are the program-wide ones of the solid outline; the
// dialog's own values persist in its defaults record (window 336).
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kOutlineDialogId = 15034;
constexpr int16_t kOutlineDialogSlot = 336;

enum : int16_t {
  kOutlineApply = 1,
  kOutlineTolerance = 2,
  kOutlineToleranceUnits = 3,
  kOutlineToleranceLabel = 4,
  kOutlineUseMaximum = 5,
  kOutlineMaximum = 6,
  kOutlineMaximumUnits = 7,
  kOutlineMaximumLabel = 8,
  kOutlineUseMinimum = 9,
  kOutlineMinimum = 10,
  kOutlineMinimumUnits = 11,
  kOutlineMinimumLabel = 12,
};

// The defaults record as stored: 26 bytes, packed, little-endian.
#pragma pack(push, 1)
struct OutlineDefaults {
  double tolerance = 0.001;
  uint8_t useMaximum = 0;
  double maximum = 1.0;
  uint8_t useMinimum = 0;
  double minimum = -1.0;
};
#pragma pack(pop)
static_assert(sizeof(OutlineDefaults) == 26);

class COutline : public CDlog {
 public:
  COutline();
  ~COutline() override;
  // Item hits: 1 applies, 5 and 9 flip their checks.
  void ItemHit(int16_t item, EventRecord& event) override;
  // Items 2, 5, 6, 9 and 10 into the defaults record.
  void SaveValues() override;
};

// The open outline dialog, null when none.
COutline* OpenOutlineDialog();
// Item 13 of the palette (window 10) after its picture state flipped: on opens the dialog, off
// closes it.
void OutlinePaletteButton(bool nowOn);

// What the dialog needs of the palette: filled by the program at start-up.
struct OutlineDialogHooks {
  bool (*paletteButtonOn)() = nullptr;      // item 13 of window 10
  void (*paletteButtonOff)() = nullptr;     // turned off and redrawn
};
void SetOutlineDialogHooks(const OutlineDialogHooks& hooks);

// The program-wide outline depth settings.
double GetOutlineDepthMax();
double GetOutlineDepthMin();
int32_t GetUseOutlineDepthMax();
int32_t GetUseOutlineDepthMin();
void SetOutlineDepthMax(double depth);
void SetOutlineDepthMin(double depth);
void SetUseOutlineDepthMax(int32_t on);  // the low byte is kept
void SetUseOutlineDepthMin(int32_t on);
