#pragma once
// The modelling dialogs' data that the undo state of a solid modelling step (kind 10) holds
// beside the workgroup and the solid table: the blend dialog's variable-radius markers. The
// dialog lies above the document and fills the hooks; empty hooks hold nothing.
#include <cstdint>
#include <vector>

struct BlendMarkerUndoHooks {
  // The open dialog's markers as their 28-byte records in set order (none: empty); false when
  // the dialog is not open.
  bool (*getMarks)(std::vector<uint8_t>* records) = nullptr;
  // Opens the dialog when it is closed and makes its markers the records (empty: no marker).
  void (*loadMarkers)(const std::vector<uint8_t>& records) = nullptr;
};
void SetBlendMarkerUndoHooks(const BlendMarkerUndoHooks& hooks);
const BlendMarkerUndoHooks& GetBlendMarkerUndoHooks();

// What a state holds of the dialog: whether it was open, and its markers then. Exchange puts
// the held markers back (when the dialog was open) and holds the present ones in their place,
// so that one exchange undoes and the next redoes.
class BlendMarkerSnapshot {
 public:
  void Capture();
  void Exchange();
  bool Held() const { return open_; }
  const std::vector<uint8_t>& Records() const { return records_; }
  int32_t MemorySize() const { return int32_t(records_.capacity()); }

 private:
  bool open_ = false;
  std::vector<uint8_t> records_;
};
