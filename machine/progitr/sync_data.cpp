// Synchronisation bookkeeping of the program iterator.
#include "machine/progitr/sync_data.h"

bool SyncData::FindParticipant(const SyncID& id, int32_t flow, const SyncParticipant** out) const {
  if (out) *out = nullptr;
  auto it = entries.find(id);
  if (it == entries.end()) return false;
  for (const SyncParticipant& p : it->second.participants) {
    if (p.flow == flow) {
      if (out) *out = &p;
      return true;
    }
  }
  return false;
}

void SyncData::CollectReady(const std::vector<SyncID>& ids, std::vector<std::pair<SyncID, SyncEntry*>>& out) {
  for (const SyncID& id : ids) {
    auto it = entries.find(id);
    if (it == entries.end() || it->second.released) continue;
    bool all = true;
    for (const SyncParticipant& p : it->second.participants) all = all && p.arrived;
    if (!all) continue;
    it->second.released = 1;
    out.emplace_back(id, &it->second);
  }
}

void SyncData::EraseReleased() {
  for (auto it = entries.begin(); it != entries.end();) {
    it = it->second.released ? entries.erase(it) : std::next(it);
  }
}

bool SyncData::ResetArrivals(const SyncID& id) {
  auto it = entries.find(id);
  if (it == entries.end()) return false;
  for (SyncParticipant& p : it->second.participants) p.arrived = 0;
  return true;
}

void SyncData::Build(ProgItr&, const std::vector<int32_t>&, FlowItrMaker&) { clear(); }
