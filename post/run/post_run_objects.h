#pragma once
// Process-wide objects of a posting run that exist, empty, from load on: the named stopwatches,
// the names of the running code segments and the interpolation set of the current stepper state.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A named stopwatch of the post language; times in milliseconds of the high-resolution counter.
struct PerformceCounter {
  double start = 0.0;
  double end = -1.0;  // -1 while running
};
std::map<std::string, PerformceCounter>& PerformanceCounters();

// Names of the running code segments, innermost last (kept for traces).
std::vector<std::string>& ProgCallstack();

// Run-time output record of one axis; owned by the axis output code.
struct CPostAxisOutputInfo;

// Six slots, each an axis or empty: linear 0, 1, 2 are X, Y, Z and rotary 0, 1, 2 are A, B, C
// (counted together 0 to 5).
class CPostInterpolationSet {
 public:
  static constexpr int32_t kSlots = 6;
  void Reset();  // every slot empty
  // Slot 0 to 5; out-of-range slots are ignored (set) or empty (get).
  void SetSlot(int32_t slot, std::shared_ptr<CPostAxisOutputInfo> axis);
  std::shared_ptr<CPostAxisOutputInfo> GetSlot(int32_t slot) const;
  bool HasLinear(int32_t slot) const;  // slot 0 to 2 holds an axis
  bool HasRotary(int32_t slot) const;  // rotary slot 0 to 2 holds an axis
  // The same at a stepper state: the state is entered first (the operation flow fills the
  // slots for it), then the slot is asked.
  bool CheckLinear(int32_t slot, int32_t state);
  bool CheckRotary(int32_t slot, int32_t state);
  // The slot a name gives: "X" ... "C", and "PLANEH", "PLANEV", "PLANED" for the horizontal,
  // vertical and depth axis of plane (2 XZ, 3 YZ, anything else XY). -1 for any other name.
  static int32_t SlotOfName(const std::string& name, int32_t plane);

 private:
  std::array<std::shared_ptr<CPostAxisOutputInfo>, kSlots> slots_;
};
CPostInterpolationSet& PostInterpolationSet();

// Reset routine of the post's axis output state; it also resets the interpolation set.
void ResetPostAxisOutputState();
// Back to the load state: counters and call stack empty, axis output state reset.
void ResetPostRunObjects();
