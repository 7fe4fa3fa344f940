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

// ---- The sweep dialogs' rails ------------------------------------------------------------------
// The two sweep dialogs (0 the sheet sweep, 1 the solid sweep) hold their rail markers as 16-byte
// records; a modelling step's undo state holds both beside the blend markers.
struct SweepRailUndoHooks {
  // Dialog d's rail records in marker order (none: empty); false when it is not open.
  bool (*getRails)(int32_t dialog, std::vector<uint8_t>* records) = nullptr;
  // Opens dialog d when it is closed and makes its markers the records (empty: no marker).
  void (*setRails)(int32_t dialog, const std::vector<uint8_t>& records) = nullptr;
};
void SetSweepRailUndoHooks(const SweepRailUndoHooks& hooks);
const SweepRailUndoHooks& GetSweepRailUndoHooks();

// Both dialogs' rails as BlendMarkerSnapshot holds the blend markers: one exchange undoes, the
// next redoes.
class SweepRailSnapshot {
 public:
  void Capture();
  void Exchange();
  bool Held(int32_t dialog) const { return open_[dialog & 1]; }
  const std::vector<uint8_t>& Records(int32_t dialog) const { return records_[dialog & 1]; }
  int32_t MemorySize() const { return int32_t(records_[0].capacity() + records_[1].capacity()); }

 private:
  bool open_[2] = {false, false};
  std::vector<uint8_t> records_[2];
};
