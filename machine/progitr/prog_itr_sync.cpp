// Flows meeting at sync points: a flow that reaches a sync point it takes part in waits there
// until every other flow of that point has reached it; then all of them go on in the same step.
// Flows that wait for each other in a cycle are let go (a dead-lock), so a replay always ends.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/op_setters.h"
#include "machine/progitr/ctool_fields.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/prog_itr_errors.h"

namespace {

// The sync body of a code-9 element: number, coupling number, kind, section start, length.
SyncID BodyID(const CFeature& body) { return SyncID{ctool::A(body), ctool::B(body)}; }
uint8_t BodyKind(const CFeature& body) { return ctool::At<uint8_t>(body, 50); }
uint8_t BodySectionStart(const CFeature& body) { return ctool::At<uint8_t>(body, 51); }
double BodySectionLength(const CFeature& body) { return ctool::At<double>(body, 52); }

// Which of the operation's six slots holds the sync number; 6 none.
int32_t SlotOfSync(int16_t op, int32_t number) {
  // The number -1 belongs to kFlowEndSyncID, which no operation slot holds, so it is turned away
  // before the slots are compared.
  if (op <= 0 || number == -1) return 6;
  for (int32_t s = 0; s < 6; ++s)
    if (GetOpSync(op, s) == number) return s;
  return 6;
}

// The flow waits at the id of body from now on.
bool Wait(const CFeature& body, FlowInfo& f, SyncParticipant& p) {
  // The packed id is both flag and key: 0 means the flow is free to run, and any other value is
  // unpacked by ReleaseReadySyncs to find the entry.
  f.Blocked = BodyID(body).pack();
  f.SyncKind = BodyKind(body);
  ProgItr::FillParticipant(body, p);
  return true;
}

}  // namespace

void ProgItr::FillParticipant(const CFeature& body, SyncParticipant& p) {
  // CollectReady releases the entry once every participant has this flag.
  p.arrived = 1;
  p.slot = SlotOfSync(p.op, BodyID(body).number);
  p.coupled = BodyID(body).coupling != 0 ? 1 : 0;
  p.sectionStart = BodySectionStart(body) != 0 ? 1 : 0;
  p.sectionLength = BodySectionLength(body);
}

// Returns true when the body is dealt with, either because the flow takes no part in this sync and
// runs on, or because it now waits. Returns false when the wait is only put off: the body is kept
// in HeldFeat until TakeHeldSync starts the wait.
bool ProgItr::ReachSync(const CFeature& body, FlowInfo& f, impl& d) {
  SyncParticipant* p = d.Sync->FindParticipant(BodyID(body), f.FlowNum);
  if (!p) return true;
  if (d.Settings.Switch12) {
    f.HeldFeat = body;
    return false;
  }
  return Wait(body, f, *p);
}

bool ProgItr::TakeHeldSync(ProgItr& itr, FlowInfo& f) {
  if (f.HeldFeat.type == kFeatNothing) return false;
  // Copied before the type is cleared, because Wait still reads the body. Clearing it makes a
  // second call return false instead of starting the wait again.
  const CFeature held = f.HeldFeat;
  f.HeldFeat.set_type(kFeatNothing);
  SyncParticipant* p = itr.get_impl().Sync->FindParticipant(BodyID(held), f.FlowNum);
  return p && Wait(held, f, *p);
}

// The result becomes the flag stored in ReleasedSyncs: true when the first flow's kind is not 0 or
// when the kinds differ. Kinds 0 and 0 give false, 0 and 2 give true and a conflict report. The
// loop stops at the first difference, so an entry is reported once.
bool ProgItr::CheckSyncKinds(const SyncEntry& e, impl& d) {
  if (e.participants.empty()) return false;
  auto kindOf = [&](const SyncParticipant& p) -> uint8_t {
    // Flow numbers count from 1, the Flows array from 0. A flow outside the array counts as kind
    // 0.
    const int32_t i = p.flow - 1;
    return i >= 0 && i < int32_t(d.Flows.size()) ? d.Flows[size_t(i)].SyncKind : 0;
  };
  const uint8_t first = kindOf(e.participants.front());
  bool conflict = false;
  for (size_t i = 1; i < e.participants.size(); ++i) {
    if (kindOf(e.participants[i]) != first) {
      ReportSyncConflict(e, d);
      conflict = true;
      break;
    }
  }
  return first != 0 || conflict;
}

void ProgItr::ReportSyncConflict(const SyncEntry& e, impl& d) {
  if (!d.Settings.ReportErrors) return;
  std::vector<SyncErrInfo> list;
  // Lists all participants, not just the two whose kinds differ.
  for (const SyncParticipant& p : e.participants) list.push_back(SyncErrInfo{p.op, p.slot, p.coupled});
  d.Errors.add(ProgItrErr_SyncConflict(std::move(list)));
}

// Gives the flows of a coupled section the same duration, that of the slowest one. Lengths 10 and
// 20 at a StepFeed of 100 take 0.1 and 0.2, so slowest is 0.2; with a ProgFeed of 100 the factors
// become 10 / (0.2 * 100) = 0.5 and 20 / (0.2 * 100) = 1. The first loop only measures, so a
// participant that is not coupled, or has no length or feed, ends the call before any new factor
// is set.
void ProgItr::SyncFeeds(impl& d, SyncEntry& e) {
  auto flowOf = [&](const SyncParticipant& p) -> FlowInfo* {
    const int32_t i = p.flow - 1;
    return i >= 0 && i < int32_t(d.Flows.size()) ? &d.Flows[size_t(i)] : nullptr;
  };
  double slowest = 0;
  for (const SyncParticipant& p : e.participants) {
    FlowInfo* f = flowOf(p);
    if (!f || !p.coupled) return;
    if (!p.sectionStart) {
      // The section ends here: every flow it slowed gets its own feed back.
      for (SyncParticipant& q : e.participants) {
        FlowInfo* g = flowOf(q);
        // A saved factor of -1 means there is nothing to put back, so a flow that the section did
        // not change keeps its feed.
        if (g && g->SavedFeedFactor > 0) {
          g->FeedFactor = g->SavedFeedFactor;
          g->SavedFeedFactor = -1;
          q.appliedFactor = g->FeedFactor;
        }
      }
      return;
    }
    if (p.sectionLength <= 0 || f->StepFeed <= 0) return;
    slowest = std::max(slowest, p.sectionLength / f->StepFeed);
  }
  if (slowest <= 0) return;
  for (SyncParticipant& p : e.participants) {
    FlowInfo* f = flowOf(p);
    if (!f || f->ProgFeed <= 0) continue;
    // Saved before it is overwritten, since the section end restores the factor from here.
    f->SavedFeedFactor = f->FeedFactor;
    f->FeedFactor = p.sectionLength / (slowest * f->ProgFeed);
    p.appliedFactor = f->FeedFactor;
  }
}

// k counts the moved flows over all entries released in the same step, so it is carried on from
// call to call and not reset here. moved holds at most 32 indices.
void ProgItr::ReleaseSyncFlows(ProgItr& itr, SyncEntry& e, int& k, int moved[32]) {
  impl& d = itr.get_impl();
  for (const SyncParticipant& p : e.participants) {
    const int32_t i = p.flow - 1;
    if (i < 0 || i >= int32_t(d.Flows.size()) || i >= 32) continue;
    FlowInfo& f = d.Flows[size_t(i)];
    // Cleared before the flow advances, so that a wait begun during the advance is not wiped out.
    f.Blocked = 0;
    if (f.Active && k < 32 && AdvanceFlow(itr, i)) moved[k++] = i;
  }
}

// Repeats because a flow set going in one pass may stop at another sync where its partners already
// wait. The loop ends when nobody waits or no waited-for entry is ready; an entry once released is
// not collected again.
void ProgItr::ReleaseReadySyncs(ProgItr& itr, int& k, int moved[32]) {
  impl& d = itr.get_impl();
  for (;;) {
    std::vector<SyncID> ids;
    for (const FlowInfo& f : d.Flows)
      if (f.Active && f.Blocked != 0) ids.push_back(SyncID::unpack(f.Blocked));
    if (ids.empty()) return;
    // Flows waiting at the same sync give the same id, so duplicates are removed; sorting first is
    // what lets unique find them. It also fixes the release order, by number and then by coupling.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<SyncID, SyncEntry*>> ready;
    d.Sync->CollectReady(ids, ready);
    if (ready.empty()) return;
    for (auto& [id, entry] : ready) {
      const bool flag = CheckSyncKinds(*entry, d);
      // The feed factors are set before the flows advance, so the advance starts with the new
      // ones.
      SyncFeeds(d, *entry);
      ReleaseSyncFlows(itr, *entry, k, moved);
      d.ReleasedSyncs.emplace_back(id.pack(), uint8_t(flag ? 1 : 0));
    }
    // Must come after the loop, because ready points into the entries erased here. With MultiFlow
    // the entries stay in the table, marked as released.
    if (!d.Settings.MultiFlow) d.Sync->EraseReleased();
  }
}

// Frees every active flow without waiting for its partners and gathers all the broken waits into a
// single error. Returns true when at least one flow was waiting.
bool ProgItr::RecoverDeadLock(ProgItr& itr) {
  impl& d = itr.get_impl();
  std::vector<SyncErrInfo> list;
  bool any = false;
  for (FlowInfo& f : d.Flows) {
    if (!f.Active) continue;
    if (f.Blocked != 0) {
      const SyncID id = SyncID::unpack(f.Blocked);
      const SyncParticipant* p = nullptr;
      if (d.Settings.ReportErrors && d.Sync->FindParticipant(id, f.FlowNum, &p) && p)
        list.push_back(SyncErrInfo{f.CurOp.id.op, p->slot, p->coupled});
      // Clears the arrivals of all flows at this sync, so a later wait there needs each of them
      // again. The next flow waiting at the same id is still listed, as FindParticipant goes by
      // flow number and not by arrival.
      d.Sync->ResetArrivals(id);
      any = true;
    }
    f.Blocked = 0;
  }
  if (any && d.Settings.ReportErrors) d.Errors.add(ProgItrErr_DeadLock(std::move(list)));
  return any;
}
