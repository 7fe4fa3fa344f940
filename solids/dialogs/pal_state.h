#pragma once
// One state byte per button of a solid modelling palette, kept in the defaults file as the
// 'PalS' resource whose id is the palette's window number, so that the buttons that were down
// (the dialogs that were open) are pressed again when the palette opens in a later run.
#include "platform/types.h"

#include <cstdint>

inline constexpr const char* kPalStateResName = "Solid Palette State";

class CPalState {
 public:
  // Reads the last item number of the palette's dialog (the window must be open), then loads.
  explicit CPalState(int32_t windowNumber);
  CPalState(const CPalState&) = delete;
  CPalState& operator=(const CPalState&) = delete;

  // The stored resource, or a new one of last button + 1 zero bytes; held unpurgeable.
  void Load();
  void CreateDefault();
  // A button above the last one alerts and reads 0 / changes nothing. A stored record shorter
  // than the palette reads 0 for the buttons it does not reach (it grows at the first store).
  uint8_t GetState(int16_t button) const;
  void SetState(int16_t button, uint8_t state);
  void MarkChanged();
  // Marks the resource changed and lets it be purged again: the last call before deletion.
  void Save();

  int32_t WindowNumber() const { return window_; }
  int16_t LastButton() const { return lastButton_; }

 private:
  int32_t window_;
  int16_t lastButton_;
  Handle state_ = nullptr;
};
