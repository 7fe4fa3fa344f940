#pragma once
// The draft dialog (window 153): the selected faces of the selected solids drafted by an angle
// in degrees about their neutral edges or faces against the current Z (shell_ops.h). The angle
// is kept as the dialog's defaults.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kDraftDialogId = 15028;
constexpr int16_t kDraftDialogSlot = 153;
int16_t GetDraftDialogId();

enum : int16_t { kDraftApply = 1, kDraftAngle = 2 };

// The 8 bytes kept as the defaults: the angle in degrees.
struct DraftDefaults {
  double angle = 0.2;
};
static_assert(sizeof(DraftDefaults) == 8);

class CDraft : public CDlog {
 public:
  CDraft();
  ~CDraft() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
};

// The open dialog, null when window 153 shows none.
CDraft* OpenDraft();
// True opens the dialog (or brings it to the front); false closes window 153.
void OpenDraftDialog(bool open);
// A recorded draft's angle shown for its edit.
void SetDraftDialogAngle(CDraft* dialog, double angle);
