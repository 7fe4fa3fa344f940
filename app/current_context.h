#pragma once
// The current workgroup and the whole-workgroup walk of the shell's context subsystem, as the
// utility windows and the tile lists call them. That subsystem is not built yet: the calls reach
// CurrentContextHooks, and an empty hook does the least (ChangeCurWG only makes the workgroup
// current in the workgroup store; no list window is refreshed; the walker visits no workgroup).
#include <cstddef>
#include <cstdint>
#include <vector>

struct CurrentContextHooks {
  void (*changeCurWG)(int16_t wg) = nullptr;
  // Makes the coordinate system current with everything that follows it (the lists, captions,
  // axis labels, the current operation CS); empty: only the geometry store's current CS changes.
  void (*changeCurCS)(int16_t cs) = nullptr;
  void (*refreshWGListWindow)() = nullptr;
  // DeleteWorkgroup of the context subsystem, with its reset and silent flags.
  void (*deleteWorkgroup)(int16_t wg, bool reset, bool silent) = nullptr;
  // The workgroups of the given kinds, in table order.
  std::vector<int16_t> (*collectWorkgroups)(const std::vector<int32_t>& kinds) = nullptr;
  // Makes the workgroup current and, when it holds at most 100 live entities, selects it whole.
  void (*enterWorkgroup)(int16_t wg, bool select) = nullptr;
  // Makes the former workgroup current again and redraws.
  void (*restoreWorkgroup)(int16_t formerWG) = nullptr;
};
void SetCurrentContextHooks(const CurrentContextHooks& hooks);
const CurrentContextHooks& GetCurrentContextHooks();

void ChangeCurWG(int16_t wg);
void ChangeCurCS(int16_t cs);
void RefreshWGListWindow();
void DeleteCurrentWorkgroup(bool reset, bool silent);

// Visits workgroups one after the other and restores the current one at the end.
class WGWalker {
 public:
  void CollectAll(const std::vector<int32_t>& kinds);
  bool Next(bool select);  // false when every collected workgroup was visited
  void End();
  int16_t Current() const { return current_; }

 private:
  std::vector<int16_t> wgs_;
  size_t next_ = 0;
  int16_t former_ = -1;
  int16_t current_ = -1;
};
