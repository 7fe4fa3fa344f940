#pragma once
// The build page, the hole wizard's last page (window 181, dialog 16004): button 8 replaces the
// process list by one process per wanted step of the current hole, button 9 (shown while a
// process is selected) makes their operations. Texts 11 and 12 say whether processes and
// operations are selected; 14 and 15 the next thing to do.
#include "ui/wizards/wiz_manager.h"

constexpr int16_t kBuildPageDialog = 16004;

class CBuild : public CWizDlog {
 public:
  CBuild();

  void ItemHit(int16_t item, EventRecord& event) override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  void Open() override;

  // Items 9 and 11 to 15 from the process and operation selection; a text changes only when
  // its state does (or on the first update).
  void UpdateBuildPage();
  // How many times each text was set (the redraws an update made).
  int32_t ProcessTextUpdates() const { return processTextUpdates_; }
  int32_t OperationTextUpdates() const { return operationTextUpdates_; }

 private:
  int32_t firstProcessUpdate_ = 1;
  int32_t firstOperationUpdate_ = 1;
  int32_t lastProcessState_ = 0;
  int32_t lastOperationState_ = 0;
  int32_t processTextUpdates_ = 0, operationTextUpdates_ = 0;
};

void UpdateBuildPageIfOpen();
