#pragma once
// The stroke sync dialog (window 209, dialog 800): for one stroke sync id, the operation of each
// flow that takes part, its two stroke options (shared by all of them) and each operation's
// stroke value. The dialog keeps no copy: every change goes straight into the operations.
#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/dlog/cdlog.h"

inline constexpr int16_t kStrokeDialogWindow = 209;
inline constexpr int16_t kStrokeDialog = 800;
// Ten operation slots: flow indices 0 to 9.
inline constexpr int32_t kStrokeSlots = 10;

class CStrokeDlog : public CDlog {
 public:
  enum : int16_t { kOptionAItem = 1, kOptionBItem = 2, kFirstValueItem = 5, kFirstNoteItem = 35 };
  explicit CStrokeDlog(int32_t syncId);
  ~CStrokeDlog() override;
  // A flow index outside 0 to 9 is ignored (and logged).
  void AddStrokeOp(int32_t flowIndex, int16_t op);
  void Open() override;
  void ItemHit(int16_t item, EventRecord& event) override;

  int32_t SyncId() const { return syncId_; }
  int16_t Count() const { return count_; }
  // The listed operations in flow order.
  std::vector<int16_t> ListedOps() const;

 private:
  int32_t syncId_ = 0;
  int16_t slots_[kStrokeSlots];
  int16_t count_ = 0;
};

// Closes an open window 209 and opens it for the id over (flow index, operation) pairs; false
// when the dialog could not be made.
bool OpenStrokeDialog(int32_t syncId, const std::vector<std::pair<int32_t, int16_t>>& ops);
