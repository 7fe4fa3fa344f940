#include "solids/build/solid_copies.h"

#include <unordered_set>
#include <vector>

#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

SolidCopyHooks gHooks;

constexpr int16_t kSolidsGroup = 1;  // every solid of the part is in group 1

bool HasSecondInput(int32_t kind) {
  return kind == kOpUnion || kind == kOpSubtract || kind == kOpIntersect || kind == kOpStitch ||
         kind == kOpBodySlice;
}

// The solid number that holds the record's body, 0 when none does.
int32_t SolidOfRecord(const SolidRec& r) { return r.bodyId ? BitoVuzID(CBiId(r.bodyId)) : 0; }

// Marks s and every solid its history reaches. Chains run along the first inputs, so they are
// followed without recursion; a marked solid ends a walk, which also ends cycles.
void MarkSolidInputs(int32_t s, std::vector<bool>& marked) {
  const int32_t count = SolidCount();
  std::vector<int32_t> pending{s};
  while (!pending.empty()) {
    int32_t n = pending.back();
    pending.pop_back();
    while (n >= 1 && n <= count && !marked[size_t(n)]) {
      marked[size_t(n)] = true;
      const SolidRec* r = GetSolidRecPtr(n);
      if (!r || !SolidKindHasInputs(r->opKind)) break;
      if (HasSecondInput(r->opKind) && r->secondSource > 0) pending.push_back(int32_t{r->secondSource});
      n = r->source > 0 ? r->source : 0;
    }
  }
}

// The bodies of every solid that some step of the undo history holds in its table (any status
// but free): replaying that step gives the solid back, and a purge that destroyed its body
// would leave it without one. Conservative on purpose: the history keeps what it can restore.
std::unordered_set<uint64_t> BodiesUndoCanBringBack() {
  std::unordered_set<uint64_t> bodies;
  std::vector<const std::vector<uint8_t>*> tables;
  CollectUndoSolidTables(tables);
  std::vector<SolidRec> list;
  for (const std::vector<uint8_t>* t : tables) {
    if (!DecodeCapturedSolidList(*t, kSolidsGroup, list)) continue;
    for (size_t n = 1; n < list.size(); ++n)
      if (list[n].status != 1 && list[n].bodyId != 0) bodies.insert(uint64_t{list[n].bodyId});
  }
  return bodies;
}

bool StepPurge() {
  if (SolidTableLoaded()) PurgeOrphanSolids();
  return true;
}

}  // namespace

void SetSolidCopyHooks(const SolidCopyHooks& hooks) { gHooks = hooks; }
const SolidCopyHooks& GetSolidCopyHooks() { return gHooks; }

bool SolidKindHasInputs(int32_t kind) {
  return !((kind >= 0 && kind <= 5) || (kind >= 20 && kind <= 25) || (kind >= 45 && kind <= 48));
}

int32_t SolidCopy(const SolidRec& source, int32_t) {
  if (source.bodyId == 0) {
    SolidAlert("SolidCopy Error: input id is 0");
    return 0;
  }
  const CBiId copy = BiBodyDuplicate(CBiId(source.bodyId));
  if (copy == 0) {
    SolidAlert("SolidCopy Error: output id is 0");
    return 0;
  }
  SolidRec record = source;
  record.bodyId = uint64_t(copy);
  const int32_t from = SolidOfRecord(source);
  const int32_t solid = AddSolidNamedLike(from, record);
  if (solid <= 0) {
    BiBodyDestroy(copy);
    return 0;
  }
  char comment[256];
  if (from > 0) SetSolidComment(solid, GetSolidComment(from, comment));
  if (source.attrSet >= 0) SetSolidAttrSet(solid, DupAttrSet(source.attrSet));
  if (gHooks.leaveFeatures) gHooks.leaveFeatures(solid);
  RecordCopy(solid, from);
  return solid;
}

CBiId SolidJustCopy(const SolidRec& source) {
  if (source.bodyId == 0) {
    SolidAlert("SolidJustCopy Error: input id is 0");
    return CBiId{};
  }
  const CBiId copy = BiBodyDuplicate(CBiId(source.bodyId));
  if (copy == 0) SolidAlert("SolidJustCopy Error: Id of copy is 0");
  return copy;
}

void SolidDelete(CBiId body) {
  if (body == 0) {
    SolidAlert("Error: SolidDelete: Id is 0");
    return;
  }
  if (gHooks.closePropertiesOf) gHooks.closePropertiesOf(body);
}

void FreeSolidSlot(int32_t solid, bool destroy) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  const CBiId body(r->bodyId);
  const bool wasFree = r->status == 1;
  if (destroy && !wasFree && body != 0 && CBiBody(body).is()) BiBodyDestroy(body);
  RemoveSolidInfo(body);
  if (!wasFree) {
    r->status = 1;
    MarkSolidGroupChanged(1);
  }
}

void ClearSolidHistory(int32_t solid, bool noAsk) {
  if (!noAsk && !Yes_No_Alert(int16_t(58), int16_t(5))) return;
  CommitUndoStates();
  std::vector<int32_t> solids;
  if (solid == -1) GetSolidSelectList().GetSolidsInOrder(solids);
  else solids.push_back(solid);
  for (int32_t s : solids)
    if (SolidRec* r = GetSolidRecPtr(s)) {
      r->opKind = kOpUnused38;
      r->source = r->secondSource = -1;
      r->sourceRevision = r->secondRevision = -1;
    }
  PurgeOrphanSolids();
  SetPartChanged(true);
  if (gHooks.followSelectionInHistory) gHooks.followSelectionInHistory(1);
}

void PurgeOrphanSolids() {
  const int32_t count = SolidCount();
  std::vector<bool> marked(size_t(count) + 1, false);
  // A solid whose body a step of the undo history still holds is a root like a live one, with
  // what its history reaches; once the history is committed (ClearSolidHistory does that
  // first) there is none.
  const std::unordered_set<uint64_t> held = BodiesUndoCanBringBack();
  for (int32_t n = 1; n <= count; ++n) {
    const int32_t status = GetSolidStatus(n);
    if (status == 0 || (status != 1 && held.count(uint64_t(GetSolidBiId(n))) != 0))
      MarkSolidInputs(n, marked);
  }
  bool first = true;
  for (int32_t n = 1; n <= count; ++n) {
    if (marked[size_t(n)] || GetSolidStatus(n) == 1) continue;
    if (first) {
      first = false;
      MarkWGListChanged(1, 13);
      SolidGroupRec* g = GetSolidGroup(1);
      if (g && n < g->lowestFree) {
        g->lowestFree = n;
        g->freeKnown = 1;
      }
    }
    FreeSolidSlot(n, true);
  }
}

void InstallSolidCopies() { RegisterPartFlowStep("PurgeDeletedSolids", StepPurge); }
