/*
 * Answers questions about the process-wide geometry selection and applies edits to what it holds.
 * Queries read the list's per-kind counts or a collected copy, so the list's own walk is left
 * undisturbed. Edits on the whole selection first copy the refs, then call the entity-level
 * operation on each one. Joining, unjoining and toggling push an undo state before the first
 * change, except for a direction toggle during a plug-in import. Deletion and the chain commands
 * push none here.
 */
#include "geometry/selection_commands.h"

#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "platform/toolbox_util.h"
#include "services/user_abort.h"

#include <vector>

namespace {

constexpr int32_t kGeoEditUndo = 10;
// In this state DeleteAllSelected does nothing, and JoinSelectedPointToEntity checks its refs
// against the scratch tables.
constexpr int32_t kDeletionRefusedState = 34;

// Null until registered, which counts as no import running, so undo states are still pushed.
bool (*gPlugInImportQuery)() = nullptr;

bool PlugInImportRunning() { return gPlugInImportQuery && gPlugInImportQuery(); }

// The selection in walk (key) order, taken before a command changes entities, so that the
// command's own changes cannot disturb the walk.
std::vector<GeoRef> SelectedNow() {
  // CollectEntries gives key order (type, then slot), whereas CollectAll would give the order of
  // picking.
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  std::vector<GeoRef> refs;
  refs.reserve(entries.size());
  for (const SelectEntry& e : entries) refs.push_back(e.ref);
  return refs;
}

// The selected entities of one kind in walk order.
std::vector<GeoRef> SelectedOfKind(int32_t kind) {
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntriesOfKind(kind, entries);
  std::vector<GeoRef> refs;
  refs.reserve(entries.size());
  for (const SelectEntry& e : entries) refs.push_back(e.ref);
  return refs;
}

// First means lowest slot, not earliest picked: with points 7 and then 3 selected, this returns
// point 3.
GeoRef FirstSelectedOfKind(int32_t kind) {
  CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kind) == 0) return kNoGeoRef;
  const std::vector<GeoRef> refs = SelectedOfKind(kind);
  return refs.empty() ? kNoGeoRef : refs.front();
}

}  // namespace

void SetPlugInImportQuery(bool (*query)()) { gPlugInImportQuery = query; }

// ---- Queries ------------------------------------------------------------------------------------

bool AnyGeoSelected(int32_t type) {
  // Solids are found through their own selected flags, so every slot from 1 to n inclusive is
  // tested until one matches.
  if (type == kGeoSolid) {
    const int32_t n = GetSolidSlotCount();
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef ref = MakeGeoRef(slot, kGeoSolid);
      if (IsValidGeo(ref) && IsGeoSelected(ref, false)) return true;
    }
    return false;
  }
  return GetGeoSelectList().CountOfKind(type) > 0;
}

GeoRef NthSelectedOfKind(int32_t kind, int32_t n) {
  CSelectList& sel = GetGeoSelectList();
  if (n < 0 || n >= sel.CountOfKind(kind)) return kNoGeoRef;
  // A local walk: the list's own walk may be in use by the caller.
  CSelectList copy(sel);
  // The copy takes over the live state, so it is made quiet to keep it from touching flags or the
  // screen.
  copy.SetLive(0);
  copy.StartWalk(kind);
  GeoRef r = kNoGeoRef;
  // Runs n + 1 times, since the first Next yields entity 0: n = 2 needs three calls.
  for (int32_t i = 0; i <= n; ++i)
    if (!copy.Next(&r)) return kNoGeoRef;
  return r;
}

GeoRef NthSelectedOfKindCollected(int32_t kind, int32_t n) {
  CSelectList& sel = GetGeoSelectList();
  if (n < 0 || n >= sel.CountOfKind(kind)) return kNoGeoRef;
  std::vector<GeoRef> refs;
  sel.CollectOfKind(kind, refs);
  return size_t(n) < refs.size() ? refs[size_t(n)] : kNoGeoRef;
}

bool SelectionCanJoin() {
  const CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kGeoPoint) > 0) return true;
  // One line alone gives 1 and fails; a line and a circle give 2 and pass.
  return sel.CountOfKind(kGeoLine) + sel.CountOfKind(kGeoCircle) + sel.CountOfKind(kGeoCurve) > 1;
}

bool SelectionIsAllPoints() {
  const CSelectList& sel = GetGeoSelectList();
  // Count() includes entries of uncounted kinds, so a single one of those also makes this false.
  return sel.CountOfKind(kGeoPoint) == sel.Count();
}

bool GetTwoSelectedEntities(GeoRef* first, GeoRef* second, GeoRef* point) {
  if (point) *point = FirstSelectedOfKind(kGeoPoint);
  std::vector<GeoRef> found;
  for (int32_t kind : {kGeoLine, kGeoCircle, kGeoCurve}) {
    if (found.size() >= 2) break;
    for (const GeoRef& r : SelectedOfKind(kind)) {
      found.push_back(r);
      if (found.size() >= 2) break;
    }
  }
  if (found.size() < 2) return false;
  if (first) *first = found[0];
  if (second) *second = found[1];
  return true;
}

int32_t SelectionConstructionCode(int32_t target) {
  const CSelectList& sel = GetGeoSelectList();
  // Calls the overload that takes the counts, not this function again.
  return SelectionConstructionCode(target, sel.CountOfKind(kGeoPoint), sel.CountOfKind(kGeoLine),
                                   sel.CountOfKind(kGeoCircle), sel.CountOfKind(kGeoCurve));
}

void FindSelfJoinPoints(GeoRef* out1, GeoRef* out2) {
  GeoRef found[2] = {kNoGeoRef, kNoGeoRef};
  int n = 0;
  for (const GeoRef& p : SelectedOfKind(kGeoPoint)) {
    if (!IsSelfJoinPoint(p)) continue;
    found[n++] = p;
    if (n == 2) break;
  }
  if (out1) *out1 = found[0];
  if (out2) *out2 = found[1];
}

// ---- Commands -----------------------------------------------------------------------------------

void DeleteAllSelected() {
  if (GeoAppState() == kDeletionRefusedState) return;
  ClearAllReferences();
  const std::vector<GeoRef> refs = SelectedNow();
  for (const GeoRef& r : refs) MarkGeoDeleted(r);
  // Solids are marked deleted by the solid layer; the selected ones are left to it.
}

// The chain is collected in full before the first removal. A stop by the user leaves the entities
// already removed deselected.
void DeselectChain(const GeoRef& ref, bool draw) {
  std::vector<GeoRef> chain;
  CollectChain(ref, chain);
  CSelectList& sel = GetGeoSelectList();
  uint32_t nextPoll = TickCount() + 20;
  for (const GeoRef& r : chain) {
    sel.Remove(r, draw);
    const uint32_t now = TickCount();
    // The signed difference keeps the test right when the tick counter wraps: now = 5 against
    // nextPoll = 0xFFFFFFFE gives 7, so the poll is due.
    if (int32_t(now - nextPoll) >= 0) {
      nextPoll = now + 20;
      if (CheckUserAbort(1)) return;
    }
  }
}

void SelectConnectedChain(const GeoRef& ref, bool draw) {
  std::vector<GeoRef> chain;
  CollectChain(ref, chain);
  CSelectList& sel = GetGeoSelectList();
  uint32_t nextPoll = TickCount() + 20;
  for (const GeoRef& r : chain) {
    // Adding a listed entity again would overwrite its pick parameter and mode, hence the test.
    if (!sel.Contains(r)) sel.Add(r, draw);
    const uint32_t now = TickCount();
    if (int32_t(now - nextPoll) >= 0) {
      nextPoll = now + 20;
      if (CheckUserAbort(1)) return;
    }
  }
}

void SelectChainFrom(const GeoRef& ref, bool draw) { SelectConnectedChain(ref, draw); }

void JoinSelectedPointToEntity() {
  const GeoRef point = FirstSelectedOfKind(kGeoPoint);
  GeoRef entity = kNoGeoRef;
  for (int32_t kind : {kGeoLine, kGeoCircle, kGeoCurve}) {
    entity = FirstSelectedOfKind(kind);
    if (entity.type != kGeoNone) break;
  }
  const bool scratch = GeoAppState() == kDeletionRefusedState;
  if (!IsGeoRefInRange(point, scratch) || !IsGeoRefInRange(entity, scratch)) return;
  // A point that is already joined is released first, unless it is a self-join, which ends the
  // command with nothing changed.
  if (GeoIsConnected(point)) {
    if (IsSelfJoinPoint(point)) return;
    PushGeoUndo(kGeoEditUndo);
    UnjoinEntity(point, point, true);
  }
  if (GeoIsConnected(entity) || !PointLiesOnEntity(entity, point)) return;
  PushGeoUndo(kGeoEditUndo);
  SetPointRefs(point, entity);
  MarkWGListChanged(GetCurWG(), kGeoPoint);
  JoinEntityToPoint(point, entity, true);
}

void UnjoinSelected() {
  PushGeoUndo(kGeoEditUndo);
  for (const GeoRef& r : SelectedNow()) UnjoinEntity(r, r, true);
}

bool ToggleArcDirection(const GeoRef* ref) {
  if (!PlugInImportRunning()) PushGeoUndo(kGeoEditUndo);
  auto toggle = [](const GeoRef& r) {
    // Passing a reference picks the single-entity overload; the pointer version is this command.
    return r.type == kGeoDimension ? ToggleAngularDimension(r) : ToggleArcDirection(r);
  };
  if (ref) return toggle(*ref);
  bool changed = false;
  // Every entity is toggled even after one has changed; the flag only records that at least one
  // did.
  for (const GeoRef& r : SelectedNow())
    if (toggle(r)) changed = true;
  return changed;
}

void ToggleLineFeedStatusSelected() {
  // Pushed once before the loop, so one undo state covers all the lines.
  PushGeoUndo(kGeoEditUndo);
  for (const GeoRef& r : SelectedOfKind(kGeoLine)) ToggleLineFeedStatus(r);
}

void ToggleAirSelected() {
  PushGeoUndo(kGeoEditUndo);
  const int16_t wg = GetCurWG();
  // Each entity flips by its own bit, so a mixed selection swaps its marks rather than becoming
  // uniform.
  for (const GeoRef& r : SelectedNow()) {
    if (GetGeoMarkBit(wg, r))
      ClearGeoMarkBits(wg, r, true);
    else
      SetGeoMarkBit(wg, r, true);
  }
}
