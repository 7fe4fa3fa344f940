#pragma once
// The bodies of the solid selection as the process tests see them: which solids the selection
// list holds, what kinds of entries each body entry has, and whether the modeller's body of a
// solid is faceted. The solids layer fills the hooks; until it does, nothing is selected.
#include <cstdint>
#include <vector>

// One body entry of the solid selection list: its solid and whether it holds entries of kind 0
// and of kind 2.
struct SolidSelectionBody {
  int32_t solid = 0;
  bool hasKind0 = false;
  bool hasKind2 = false;
};

struct SolidBodyHooks {
  // The body entries of the solid selection list, in its order.
  void (*selectionBodies)(std::vector<SolidSelectionBody>& out) = nullptr;
  // The modeller's body of the solid is faceted.
  bool (*isFacetBody)(int32_t solid) = nullptr;
};
void SetSolidBodyHooks(const SolidBodyHooks& hooks);
const SolidBodyHooks& GetSolidBodyHooks();

// Some body of the solid selection is faceted: with flag, among the bodies that hold kind-0
// entries; without it, among those that hold kind-2 entries and no kind-0 entries.
bool AnySelectedFacetBody(bool flag);
