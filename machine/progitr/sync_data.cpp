// Synchronisation bookkeeping of the program iterator.
#include "machine/progitr/sync_data.h"

#include <memory>

#include "document/op_setters.h"
#include "machine/progitr/flow_itr.h"

bool SyncData::FindParticipant(const SyncID& id, int32_t flow, const SyncParticipant** out) const {
  // Cleared first, so the caller holds no old pointer after a false result.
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
    // Marked as it is handed out, so a later call with the same id skips it. The pointer handed
    // out stays valid until the entry is erased, as map entries do not move.
    it->second.released = 1;
    out.emplace_back(id, &it->second);
  }
}

void SyncData::EraseReleased() {
  for (auto it = entries.begin(); it != entries.end();) {
    // erase already returns the following entry, so each branch steps forward exactly once.
    it = it->second.released ? entries.erase(it) : std::next(it);
  }
}

bool SyncData::ResetArrivals(const SyncID& id) {
  auto it = entries.find(id);
  if (it == entries.end()) return false;
  for (SyncParticipant& p : it->second.participants) p.arrived = 0;
  return true;
}

SyncParticipant* SyncData::FindParticipant(const SyncID& id, int32_t flow) {
  auto it = entries.find(id);
  if (it == entries.end()) return nullptr;
  for (SyncParticipant& p : it->second.participants)
    if (p.flow == flow) return &p;
  return nullptr;
}

bool SyncData::Add(const SyncID& id, const SyncParticipant& p) {
  // Creates the entry when the id is new.
  SyncEntry& e = entries[id];
  for (const SyncParticipant& q : e.participants)
    if (q.flow == p.flow) return false;
  e.participants.push_back(p);
  return true;
}

void SyncData::Build(ProgItr& itr, const std::vector<int32_t>& activeFlows, FlowItrMaker& maker) {
  clear();
  // A single flow has nobody to wait for, so the table stays empty.
  if (activeFlows.size() < 2) return;
  for (int32_t flow : activeFlows) {
    std::unique_ptr<FlowItr> it(maker.make(&itr, flow));
    if (!it) continue;
    it->init(flow, &itr);
    // A flow that yields no operations does not get a flow-end participant either.
    if (it->done()) continue;
    for (; !it->done(); ++*it) {
      OpInst inst;
      it->get_op(inst);
      const int16_t op = inst.id.op;
      if (op <= 0) continue;
      for (int32_t slot = 0; slot < 6; ++slot) {
        const int32_t id = GetOpSync(op, slot);
        // 0 marks a slot without a sync.
        if (id == 0) continue;
        SyncParticipant p;
        p.flow = flow;
        p.op = op;
        p.slot = slot;
        // When the flow meets the same number again, Add refuses it, so the participant keeps the
        // operation and slot of the first meeting.
        Add(SyncID{id, 0}, p);
      }
    }
    SyncParticipant end;
    end.flow = flow;
    Add(kFlowEndSyncID, end);
  }
  // A sync that only one flow reaches could not be told from a real meeting point later. With its
  // entry gone, FindParticipant returns null and ReachSync lets the flow run on.
  for (auto it = entries.begin(); it != entries.end();)
    it = it->second.participants.size() < 2 ? entries.erase(it) : std::next(it);
}
