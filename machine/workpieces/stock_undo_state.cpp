/*
 * Lets the undo system restore the stock boxes of the work pieces: Capture copies them, and Swap
 * hands the copy to the work-piece table and has the paths and window refreshed.
 */
#include "machine/workpieces/stock_undo_state.h"

#include "document/op_services.h"
#include "document/undo_registry.h"
#include "geometry/geo_services.h"
#include "machine/workpieces/wp_table.h"

#include <memory>
#include <vector>

namespace {

class StockUndoState : public UndoState {
 public:
  // The number must match the one RegisterStockUndoState registers the factory under.
  StockUndoState() : UndoState(14, "StockUndoState") {}
  void Capture() override { held_ = CopyWPStockBoxes(boxes_); }
  // Only the work pieces known at capture get their blocks back; pieces added since keep
  // theirs.
  void Swap() override {
    // Without a successful capture there is nothing to swap, but the refresh still runs.
    if (held_) SwapWPStockBoxes(boxes_);
    if (GetGeoServiceHooks().resetWorkpiecePaths) GetGeoServiceHooks().resetWorkpiecePaths();
    if (GetOpServiceHooks().refreshGeoWindow) GetOpServiceHooks().refreshGeoWindow();
  }
  int32_t MemorySize() const override { return 88 + AttributeEditBytes(); }

 private:
  std::vector<CBox3d> boxes_;
  bool held_ = false;
};

std::unique_ptr<UndoState> MakeStockUndo() { return std::make_unique<StockUndoState>(); }

}  // namespace

void RegisterStockUndoState() { UndoStateFactoryRegistry::Register(14, &MakeStockUndo); }
