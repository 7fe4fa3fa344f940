#include "toolkit/dlog/dlog_defaults_registry.h"

#include "platform/window_slots.h"

#include "toolkit/table/window_table.h"

#include <array>

namespace {

std::array<DlogDefaultsProcs, kNoWindow>& Entries() {
  static std::array<DlogDefaultsProcs, kNoWindow> entries{};
  return entries;
}

const DlogDefaultsProcs* EntryOf(int16_t w) {
  return w >= 0 && w < kNoWindow ? &Entries()[size_t(w)] : nullptr;
}

}  // namespace

bool RegisterDlogDefaults(int16_t w, const DlogDefaultsProcs& procs) {
  if (w < 0 || w >= kNoWindow) return false;
  Entries()[size_t(w)] = procs;
  return true;
}

void UnregisterDlogDefaults(int16_t w) {
  if (w >= 0 && w < kNoWindow) Entries()[size_t(w)] = DlogDefaultsProcs{};
}

bool HasDlogDefaults(int16_t w) {
  const DlogDefaultsProcs* e = EntryOf(w);
  return e && (e->show || e->store);
}

void ClearDlogDefaultsRegistry() { Entries().fill(DlogDefaultsProcs{}); }

void ShowDlogDefaults(int16_t w) {
  if (const DlogDefaultsProcs* e = EntryOf(w); e && e->show) e->show(w);
}

void ChangedDefaults(int16_t w) {
  const DlogDefaultsProcs* e = EntryOf(w);
  if (!e || !e->store) return;
  // A closed window has no items to store from. The part defaults (19), the import option (20)
  // and the graphics preferences (102) are stored from program state, open or not.
  if (w != 19 && w != 20 && w != 102 && !SlotWindow(w)) return;
  e->store(w);
}
