#pragma once
// The synchronisation bookkeeping of the program iterator: per sync id, whether it was released
// and the flows that take part, each with its operation, its sync slot and whether it arrived.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct SyncID {
  int32_t number = 0;
  int32_t coupling = 0;
  auto operator<=>(const SyncID&) const = default;
};

struct SyncParticipant {
  int32_t flow = 0;
  int16_t op = 0;
  int32_t slot = 6;      // which of the operation's six sync slots holds the sync; 6 none
  uint8_t arrived = 0;   // the flow waits at the sync
  uint8_t coupled = 0;   // feed-coupled
};

struct SyncEntry {
  uint8_t released = 0;
  std::vector<SyncParticipant> participants;
};

class FlowItrMaker;
class ProgItr;

class SyncData {
 public:
  // Registers the sync points of every operation instance that the maker yields for the active
  // flows (at least two). The sync points of operations are not built yet: the bookkeeping is
  // only emptied.
  void Build(ProgItr& itr, const std::vector<int32_t>& activeFlows, FlowItrMaker& maker);
  std::map<SyncID, SyncEntry> entries;

  void clear() { entries.clear(); }
  // The participant of that flow at that sync id; false and null when absent.
  bool FindParticipant(const SyncID& id, int32_t flow, const SyncParticipant** out) const;
  // For each id (sorted, unique) whose entry exists, is not released and has every participant
  // arrived: marks it released and appends it to out, in the order of the ids.
  void CollectReady(const std::vector<SyncID>& ids, std::vector<std::pair<SyncID, SyncEntry*>>& out);
  // Removes the released entries.
  void EraseReleased();
  // Clears the arrived flags of the entry; false when there is no entry.
  bool ResetArrivals(const SyncID& id);
};
