#include "document/undo/solid_undo_states.h"

#include <memory>
#include <utility>

#include "document/op_services.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"

namespace {

SolidUndoHooks gHooks;

bool ReplaceRefs(int32_t from, int32_t to) { return gHooks.replaceSolidRefs && gHooks.replaceSolidRefs(from, to); }
void Redraw() {
  if (gHooks.redrawSolids) gHooks.redrawSolids();
}

// The first two body entries of the solid selection, the one with the lower selection key
// first. A selection of fewer than two bodies gives no pair: the state then holds nothing, so
// that no swap rewrites references of a number nothing was captured for.
class SolidPairUndoState : public UndoState {
 public:
  using UndoState::UndoState;
  void Capture() override {
    held_ = false;
    int32_t k0 = 0, k1 = 0;
    if (!gHooks.nthSelectedSolid || !gHooks.nthSelectedSolid(0, &first_, &k0) ||
        !gHooks.nthSelectedSolid(1, &second_, &k1))
      return;
    if (k1 < k0) std::swap(first_, second_);
    held_ = true;
  }
  int32_t MemorySize() const override { return 40 + AttributeEditBytes(); }

 protected:
  bool held_ = false;
  int32_t first_ = 0, second_ = 0;
};

// Recorded before two solids are swapped; each swap exchanges them again.
class SolidSwapUndoState : public SolidPairUndoState {
 public:
  SolidSwapUndoState() : SolidPairUndoState(24, "SolidSwapUndoState") {}
  void Swap() override {
    if (held_) SwapSolids(first_, second_);
  }
};

// Recorded after the references of one solid were replaced by another's: the numbers change
// places, then the references to the new second go to the new first.
class SolidReplaceUndoState : public SolidPairUndoState {
 public:
  SolidReplaceUndoState() : SolidPairUndoState(25, "SolidReplaceUndoState") {}
  void Swap() override {
    if (!held_) return;
    std::swap(first_, second_);
    if (ReplaceRefs(second_, first_)) Redraw();
  }
};

// Two solids' records exchanged in the solid group.
class SwapSolidIdUndoState : public SolidPairUndoState {
 public:
  SwapSolidIdUndoState() : SolidPairUndoState(28, "SwapSolidIdUndoState") {}
  void Swap() override {
    if (!held_) return;
    std::swap(first_, second_);
    if (gHooks.swapSolidRecords) gHooks.swapSolidRecords(first_, second_);
  }
};

// The profiler's profile solid selections around a drag.
class ProfileDragUndoState : public UndoState {
 public:
  ProfileDragUndoState() : UndoState(26, "ProfileDragUndoState") {}
  void Capture() override {
    held_.reset();
    if (!gHooks.saveProfileSelections) return;
    auto saved = std::make_unique<std::vector<uint8_t>>();
    gHooks.saveProfileSelections(*saved);
    if (!saved->empty()) held_ = std::move(saved);
  }
  void Swap() override {
    if (!gHooks.isProfilerActive || !gHooks.isProfilerActive()) UndoRefresh("HandleDisplayBarItem", 16);
    std::unique_ptr<std::vector<uint8_t>> kept = std::move(held_);
    Capture();
    if (kept && gHooks.restoreProfileSelections) gHooks.restoreProfileSelections(*kept);
    if (GetOpServiceHooks().refreshGeoWindow) GetOpServiceHooks().refreshGeoWindow();
    UndoRefresh("InvalWindowRect", 9);
  }
  int32_t MemorySize() const override { return (held_ ? int32_t(held_->size()) : 0) + AttributeEditBytes(); }

 private:
  std::unique_ptr<std::vector<uint8_t>> held_;
};

template <class T>
std::unique_ptr<UndoState> Make() {
  return std::make_unique<T>();
}

}  // namespace

void SetSolidUndoHooks(const SolidUndoHooks& hooks) { gHooks = hooks; }
const SolidUndoHooks& GetSolidUndoHooks() { return gHooks; }

bool SwapSolids(int32_t a, int32_t b) {
  bool changed = ReplaceRefs(a, kSolidSwapTemp);
  changed = ReplaceRefs(b, a) || changed;
  changed = ReplaceRefs(kSolidSwapTemp, b) || changed;
  if (changed) Redraw();
  return changed;
}

void RegisterSolidUndoStates() {
  UndoStateFactoryRegistry::Register(24, &Make<SolidSwapUndoState>);
  UndoStateFactoryRegistry::Register(25, &Make<SolidReplaceUndoState>);
  UndoStateFactoryRegistry::Register(26, &Make<ProfileDragUndoState>);
  UndoStateFactoryRegistry::Register(28, &Make<SwapSolidIdUndoState>);
}
