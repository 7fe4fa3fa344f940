#pragma once
// Undo of changes to the part's solids and to the profiler's solid selections: two solids
// swapped (kind 24), a solid's references replaced by another's (kind 25), two solids' records
// exchanged (kind 28), and the profile selections of a profiler drag (kind 26). The solid group,
// its selection list and the profiler belong to the solids and profiler layers, which fill the
// hooks below; until then the states capture nothing and their swaps change nothing.
#include <cstdint>
#include <vector>

struct SolidUndoHooks {
  // Body entry n of the solid selection list: its solid and its selection key; false when the
  // list has no such entry.
  bool (*nthSelectedSolid)(int32_t n, int32_t* solid, int32_t* key) = nullptr;
  // Rewrites the operand references of the current solid group's records that keep operands:
  // a first operand equal to from becomes to, else a second one; true when any record changed.
  bool (*replaceSolidRefs)(int32_t from, int32_t to) = nullptr;
  // Exchanges the two solids' records in the current solid group.
  void (*swapSolidRecords)(int32_t a, int32_t b) = nullptr;
  void (*redrawSolids)() = nullptr;
  // The profiler: whether it is active, and its per-group profile solid selections saved into
  // bytes and given back (the saved size 0 means it has none).
  bool (*isProfilerActive)() = nullptr;
  void (*saveProfileSelections)(std::vector<uint8_t>& out) = nullptr;
  void (*restoreProfileSelections)(const std::vector<uint8_t>& in) = nullptr;
  // The solid table (its group block, solid list and info entries) as one piece: taken into
  // bytes, and exchanged with bytes taken earlier (the held bytes become the table's former
  // state). Empty bytes mean no table, and an exchange with them changes nothing.
  void (*captureSolidTable)(std::vector<uint8_t>& out) = nullptr;
  void (*swapSolidTable)(std::vector<uint8_t>& held) = nullptr;
  // Ends an open edit of a recorded operation before a workgroup state is applied.
  void (*endSolidEdit)() = nullptr;
};
void SetSolidUndoHooks(const SolidUndoHooks& hooks);
const SolidUndoHooks& GetSolidUndoHooks();

// The number that stands in for a solid while two solids' references are exchanged.
inline constexpr int32_t kSolidSwapTemp = -999;

// Every reference to a goes to b and every reference to b to a; true when any changed, and the
// solids are redrawn then.
bool SwapSolids(int32_t a, int32_t b);

// Registers kinds 24, 25, 26 and 28.
void RegisterSolidUndoStates();
