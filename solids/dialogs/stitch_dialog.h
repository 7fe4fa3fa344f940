#pragma once
// The stitch dialog (window 163) of the surface palette: the selected sheets knitted into
// solids at a tolerance, the selected faces checked, the tolerance of the selected boundary
// edges set; and the show-all-edges switch, which the solid drawing reads while the dialog is
// open (off, only the open edges of bodies are drawn, which shows where sheets are not yet
// stitched).
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kStitchDialogId = 15030;
constexpr int16_t kStitchDialogSlot = 163;
int16_t GetStitchDialogId();

enum : int16_t {
  kStitchKnit = 1,
  kStitchCheckFaces = 2,
  kStitchSetEdgeTolerance = 3,
  kStitchEdgeTolerance = 4,
  kStitchShowAll = 7,
  kStitchOptionFirst = 8,
  kStitchOptionLast = 10,
  kStitchTolerance = 11,
};

// The 19 bytes kept as the dialog's defaults, and the record the drawing reads.
#pragma pack(push, 1)
struct StitchDefaults {
  double edgeTolerance = 0.001;  // part units
  uint8_t showAll = 1;
  int16_t option = kStitchOptionFirst;  // the item number of the radio that is on
  double tolerance = 0.001;             // part units
};
#pragma pack(pop)
static_assert(sizeof(StitchDefaults) == 19);

class CStitchUtils : public CDlog {
 public:
  CStitchUtils();
  ~CStitchUtils() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
};

// The open dialog, null when window 163 shows none.
CStitchUtils* OpenStitchUtils();
// True opens the dialog (or brings it to the front); false closes window 163.
void OpenStitchDialog(bool open);
// At start-up: the first values, then the stored defaults of window 163 over them.
void InitStitchDefaults();
// The record as it stands.
const StitchDefaults& GetStitchDefaults();
// True while the dialog is closed, whatever the stored switch; else the switch.
bool IsStitchShowAll();
