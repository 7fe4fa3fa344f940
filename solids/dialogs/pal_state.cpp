/*
 * Holds a palette's button states as bytes in a resource handle, loaded or created by the
 * constructor and kept unpurgeable until Save. GetState and SetState index it directly by button
 * number. SetState alters memory only; MarkChanged or Save then flags the resource for writing.
 */
#include "solids/dialogs/pal_state.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"

namespace {
constexpr ResType kPalStateType = FourCC("PalS");
constexpr const char* kTooHigh = "Button ID > maximum palette buttons";
}  // namespace

CPalState::CPalState(int32_t windowNumber)
    : window_(windowNumber), lastButton_(TKGetLastItem(int16_t(windowNumber))) {
  Load();
}

void CPalState::Load() {
  state_ = GetDefaultRes(kPalStateType, int16_t(window_));
  if (!state_) CreateDefault();
  if (state_) HNoPurge(state_);
}

void CPalState::CreateDefault() {
  // Button numbers are direct indexes, so a last button of 12 needs 13 bytes, 0 to 12.
  state_ = NewHandleClear(Size(lastButton_) + 1);
  if (state_) AddDefaultResCk(state_, kPalStateType, int16_t(window_), kPalStateResName);
}

uint8_t CPalState::GetState(int16_t button) const {
  if (button > lastButton_) {
    OK_Alert("CPalState::GetState - ", kTooHigh, "");
    return 0;
  }
  if (button < 0 || !state_ || button >= GetHandleSize(state_)) return 0;
  return uint8_t((*state_)[button]);
}

void CPalState::SetState(int16_t button, uint8_t state) {
  if (button > lastButton_) {
    OK_Alert("CPalState::SetState - ", kTooHigh, "");
    return;
  }
  if (button < 0 || !state_) return;
  // A record written for a palette of fewer buttons grows to this one's size, new bytes 0.
  const Size have = GetHandleSize(state_);
  if (button >= have) {
    SetHandleSize(state_, Size(lastButton_) + 1);
    // Growth fails when memory is short; the size is read again so that nothing is written past
    // the block.
    if (GetHandleSize(state_) <= button) return;
    for (Size i = have; i <= lastButton_; ++i) (*state_)[i] = 0;
  }
  (*state_)[button] = char(state);
}

void CPalState::MarkChanged() {
  if (state_) ChangedResource(state_);
}

void CPalState::Save() {
  MarkChanged();
  // Once purgeable the block may be emptied at any time, so the states must not be used after
  // this.
  if (state_) HPurge(state_);
}
