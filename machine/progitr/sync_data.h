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
  // The one-word form a flow waits on and the released list holds: the number in the low word,
  // the coupling number in the high word.
  int64_t pack() const { return int64_t(uint64_t(uint32_t(number)) | (uint64_t(uint32_t(coupling)) << 32)); }
  static SyncID unpack(int64_t v) {
    const uint64_t u = uint64_t(v);
    return SyncID{int32_t(uint32_t(u & 0xFFFFFFFFu)), int32_t(uint32_t(u >> 32))};
  }
};

// The flows' ends meet under this id; nobody waits there.
inline constexpr SyncID kFlowEndSyncID{-1, 0};

struct SyncParticipant {
  int32_t flow = 0;
  int16_t op = 0;
  int32_t slot = 6;            // which of the operation's six sync slots holds the sync; 6 none
  uint8_t arrived = 0;         // the flow waits at the sync
  uint8_t coupled = 0;         // feed-coupled
  uint8_t sectionStart = 0;    // a feed-coupled section starts here
  double sectionLength = 0;    // the length of that section
  double appliedFactor = 0;    // the feed factor the coupling gave the flow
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
  // flows (at least two), each flow once per id, and each flow's end under kFlowEndSyncID; then
  // drops the ids fewer than two flows meet at. Stroke syncs are not registered.
  void Build(ProgItr& itr, const std::vector<int32_t>& activeFlows, FlowItrMaker& maker);
  // Appends the participant under id unless that flow is already there; false then.
  bool Add(const SyncID& id, const SyncParticipant& p);
  std::map<SyncID, SyncEntry> entries;

  void clear() { entries.clear(); }
  // The participant of that flow at that sync id; false and null when absent.
  bool FindParticipant(const SyncID& id, int32_t flow, const SyncParticipant** out) const;
  SyncParticipant* FindParticipant(const SyncID& id, int32_t flow);
  // For each id (sorted, unique) whose entry exists, is not released and has every participant
  // arrived: marks it released and appends it to out, in the order of the ids.
  void CollectReady(const std::vector<SyncID>& ids, std::vector<std::pair<SyncID, SyncEntry*>>& out);
  // Removes the released entries.
  void EraseReleased();
  // Clears the arrived flags of the entry; false when there is no entry.
  bool ResetArrivals(const SyncID& id);
};
