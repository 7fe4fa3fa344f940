#pragma once
// A recording undo state for the manager tests: every operation the manager calls is logged
// with the state's kind and serial number, and its size is set per test.
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace undotest {

inline std::vector<std::string> gLog;
inline int gSerial = 0;
inline int32_t gNextSize = 100;
inline std::function<void()> gOnSwap;

class TraceState : public UndoState {
 public:
  explicit TraceState(int32_t kind) : UndoState(kind, "TraceState"), id_(++gSerial) {}
  void Capture() override {
    size_ = gNextSize;
    toolCreate_ = IsToolCreateUndo();
    gLog.push_back("capture " + Tag());
  }
  void Swap() override {
    gLog.push_back("swap " + Tag());
    if (gOnSwap) gOnSwap();
  }
  void DiscardAbandoned() override { gLog.push_back("abandoned " + Tag()); }
  void DiscardExpired() override { gLog.push_back("expired " + Tag()); }
  int32_t MemorySize() const override { return size_; }
  void AfterReplay(bool undone) override {
    gLog.push_back(std::string(undone ? "after-undo " : "after-redo ") + Tag());
  }
  void CollectOpSlots(std::vector<int16_t>& slots) const override { slots.push_back(int16_t(id_)); }
  std::string Tag() const { return std::to_string(Kind()) + "#" + std::to_string(id_); }
  bool toolCreate() const { return toolCreate_; }

 private:
  int id_;
  int32_t size_ = 0;
  bool toolCreate_ = false;
};

template <int32_t K>
std::unique_ptr<UndoState> MakeTrace() {
  return std::make_unique<TraceState>(K);
}

}  // namespace undotest
