/*
 * Keeps the part's numbered solids in memory as two lists of records, the solid number being the
 * list index, and moves them to and from the part's resources. Loading decodes the stored blocks
 * and replaces the table. Accessors then find a record through the current workgroup, while
 * adding, trimming and removing temporary solids work on group 1 directly. Edits set the group's
 * changed flag, which decides whether a save writes anything. Names and other info sit in a
 * separate list keyed by body id, so a new body id must take its entry along. Other layers reach
 * the table through hooks installed at the end.
 */
#include "solids/table/solid_table.h"
#include "solids/table/solid_attr_lists.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_events.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "pathdata/extents/geo_extents.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "solids/build/rebuild.h"
#include "solids/windows/operand_refs.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"

namespace {

// Slots gained when no free one is left; growing in blocks keeps most adds from resizing the list.
constexpr int32_t kGrowBy = 50;
constexpr int16_t kPartGroup = 1;

// lists[sg][0] is a filler record, so index n is solid n and a list holds count + 1 records. Load,
// add and trim change count and list length together to keep this true.
struct Table {
  bool loaded = false;
  bool attached = false;  // the modeller was up at load: the blocks are the part's resources
  SolidGroupRec groups[2];
  std::vector<SolidRec> lists[2];
};
Table gT;
// Any of these pointers may be null, so they are tested before each call.
SolidTableHooks gHooks;
void (*gLoadedProc)() = nullptr;

ResType VSol() { return FourCC("VSol"); }
ResType Slst() { return FourCC("slst"); }
ResType Sinf() { return FourCC("sinf"); }

int16_t CurGroup() {
  const int16_t wg = GetCurWG();
  // A negative workgroup must be caught before CurrentSG is asked about it.
  if (wg < 0) return kPartGroup;  // no workgroup: the part's solids
  return CurrentSG(wg) == 0 ? 0 : kPartGroup;
}

// The bounds check that most accessors rely on. Slot 0 is refused like any number outside
// 1..count, and the pointer lasts only until the list is next resized.
SolidRec* Rec(int16_t sg, int32_t n) {
  if (!gT.loaded || sg < 0 || sg > 1) return nullptr;
  std::vector<SolidRec>& l = gT.lists[sg];
  if (n < 1 || n > gT.groups[sg].count || size_t(n) >= l.size()) return nullptr;
  return &l[size_t(n)];
}

std::vector<uint8_t> HandleBytes(Handle h) {
  if (!h || !*h) return {};
  return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
}

Handle NewBytesHandle(const std::vector<uint8_t>& b) {
  Handle h = nullptr;
  if (PtrToHand(b.data(), &h, Size(b.size())) != noErr) return nullptr;
  return h;
}

// The resource's bytes become b; marked changed when they differ.
void WriteRes(ResType type, const char* name, const std::vector<uint8_t>& b) {
  Handle h = GetDocRes(type, 0, true);
  if (!h) {
    if (Handle n = NewBytesHandle(b)) {
      AddDocResCk(n, type, 0, name);
      // Without a part file to take it (the add failed and said so) the handle is still ours.
      if (HomeResFile(n) < 0) DisposeHandle(n);
    }
    return;
  }
  // Equal bytes end here, so an unchanged block does not mark the resource as changed.
  if (HandleBytes(h) == b) return;
  SetHandleSize(h, Size(b.size()));
  // If the handle could not take the new size, its old bytes stay and nothing is copied past its
  // end.
  if (MemError() != noErr || GetHandleSize(h) != Size(b.size())) return;
  // The handle is dereferenced only now, because resizing can move its block.
  if (!b.empty()) std::memcpy(*h, b.data(), b.size());
  HNoPurge(h);
  ChangedResource(h);
}

void FreshGroups(SolidGroupRec g[2]) {
  for (int i = 0; i < 2; ++i) {
    g[i] = SolidGroupRec{};
    g[i].count = 0;
    g[i].lowestFree = 1;
    g[i].freeKnown = 0;
  }
}

// Zero bytes decode to status 0, unlike a default SolidRec, which is a free slot with status 1.
// The result is the filler record alone, the list of a group with count 0.
std::vector<SolidRec> ZeroList() {
  uint8_t bytes[kSolidRecSize] = {};
  return {DecodeSolidRec(bytes)};
}

// Finds the next free slot after from, which is itself not looked at; pass 0 to search the whole
// list. The result is the lowest free slot only if nothing at or below from is free.
void SearchNextFree(SolidGroupRec& g, const std::vector<SolidRec>& l, int32_t from) {
  for (int32_t n = from + 1; n <= g.count; ++n) {
    if (l[size_t(n)].status == 1) {
      g.lowestFree = n;
      g.freeKnown = 1;
      return;
    }
  }
  // With no free slot, lowestFree points just past the end: count 50 gives 51 and freeKnown 0,
  // which makes the next add grow the list.
  g.lowestFree = g.count + 1;
  g.freeKnown = 0;
}

// ---- Hook bodies ----------------------------------------------------------------------------

int32_t HSlotCount(int16_t sg) { return gT.loaded && sg >= 0 && sg <= 1 ? gT.groups[sg].count : 0; }
int32_t HFirstFree(int16_t sg) { return gT.loaded && sg >= 0 && sg <= 1 ? gT.groups[sg].lowestFree : 0; }
// An unknown number reads as a free slot (1), so loops over slots pass it by.
int32_t HStatus(int16_t sg, int32_t n) {
  const SolidRec* r = Rec(sg, n);
  return r ? r->status : 1;
}
bool HSelected(int16_t sg, int32_t n) {
  const SolidRec* r = Rec(sg, n);
  return r && r->selected;
}
// The group is not marked changed, so a new selection alone does not cause the table to be saved.
void HSetSelected(int16_t sg, int32_t n, bool on) {
  if (SolidRec* r = Rec(sg, n)) r->selected = on ? 1 : 0;
}
// An unknown number answers CS 1 here, while GetSolidCS answers 0.
int16_t HCS(int16_t sg, int32_t n) {
  const SolidRec* r = Rec(sg, n);
  return r ? r->cs : 1;
}
void HSetCS(int16_t sg, int32_t n, int16_t cs) {
  if (SolidRec* r = Rec(sg, n)) {
    r->cs = cs;
    MarkSolidGroupChanged(sg);
  }
}
double HRadius(int16_t, int32_t) { return 0; }  // the solid record keeps no radius
// The pointer leads into the list itself: it must not be kept across an add, and writing through
// it does not mark the group changed.
uint8_t* HAttrByte(int16_t sg, int32_t n) {
  SolidRec* r = Rec(sg, n);
  return r ? &r->attributes : nullptr;
}
// SetSolidStatus returns nothing, so the number is looked up first to tell the caller whether it
// exists.
bool HSetStatus(int32_t n, int32_t status) {
  if (!GetSolidRecPtr(n)) return false;
  SetSolidStatus(n, status);
  return true;
}
int16_t HSecondCS(int16_t sg, int32_t n) {
  const SolidRec* r = Rec(sg, n);
  return r ? r->wpCs : -1;
}
int32_t HAttList(int32_t n) {
  const SolidRec* r = GetSolidRecPtr(n);
  return r ? r->attrSet : -1;
}
bool HSetAttList(int32_t n, int32_t set) {
  SolidRec* r = GetSolidRecPtr(n);
  if (!r) return false;
  r->attrSet = set;
  MarkSolidGroupChanged(CurGroup());
  return true;
}
// entry must point to a whole stored record of 165 bytes, not to a SolidRec of some other layout.
int32_t HAddSolid(uint8_t* entry, const char* name) {
  return AddSolidToList(DecodeSolidRec(entry), name);
}
int32_t HAddNamedSolid(int32_t source, uint8_t* entry) {
  return AddSolidNamedLike(source, DecodeSolidRec(entry));
}
// Reads group 1 whatever the current workgroup is.
bool HStashed(int32_t n) {
  const SolidRec* r = Rec(kPartGroup, n);
  return r && r->stashed;
}
// The operand rule of the body history; the history window follows an undone or redone change.
bool HReplaceRefs(int32_t from, int32_t to) { return ReplaceRefsAndRefresh(to, from); }
void HSwapRecords(int32_t a, int32_t b) { SwapSolidRecords(a, b); }
void HCaptureTable(std::vector<uint8_t>& out) { out = CaptureSolidTable(); }
void HSwapTable(std::vector<uint8_t>& held) {
  if (!gT.loaded || held.empty()) return;
  // The present state is captured before the restore overwrites it, and held takes it only if the
  // restore worked. A second call with the same bytes therefore goes back again, which serves both
  // undo and redo.
  std::vector<uint8_t> now = CaptureSolidTable();
  if (RestoreSolidTable(held)) held = std::move(now);
}

bool StepLoad() { return LoadSolidTable(); }
bool StepSave() {
  SaveSolidTable();
  return true;
}

}  // namespace

void SetSolidTableHooks(const SolidTableHooks& hooks) { gHooks = hooks; }
const SolidTableHooks& GetSolidTableHooks() { return gHooks; }
void SetSolidTableLoadedProc(void (*proc)()) { gLoadedProc = proc; }

bool SolidTableLoaded() { return gT.loaded; }

SolidGroupRec* GetSolidGroup(int16_t sg) {
  return gT.loaded && sg >= 0 && sg <= 1 ? &gT.groups[sg] : nullptr;
}
std::vector<SolidRec>* GetSolidList(int16_t sg) {
  return gT.loaded && sg >= 0 && sg <= 1 ? &gT.lists[sg] : nullptr;
}
int32_t SolidCount() { return HSlotCount(CurGroup()); }
SolidRec* GetSolidRecPtr(int32_t solid) { return Rec(CurGroup(), solid); }
bool GetSolidRec(SolidRec& out, int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return false;
  out = *r;
  return true;
}
void MarkSolidGroupChanged(int16_t sg) {
  if (gT.loaded && sg >= 0 && sg <= 1) gT.groups[sg].changed = 1;
}

CBiId GetSolidBiId(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? CBiId(r->bodyId) : CBiId();
}

void SetSolidBiId(int32_t solid, CBiId id) {
  if (!GetSolidRecPtr(solid)) return;
  // Listeners are called with 2 while the record still has the old body, and with 3 once the new
  // one is in place.
  CallSolidCallbacks(solid, 2);
  SolidRec* r = GetSolidRecPtr(solid);  // the callbacks may have moved the list
  if (!r) return;
  const CBiId old(r->bodyId);
  const int32_t i = FindSolidInfo(old);
  // The entry is copied out before RemoveSolidInfo drops it; a body without an entry gets a
  // default one. Only the body id in the copy changes, so the name and other info follow the solid
  // to its new body.
  SolidInfoEntry moved = i >= 0 ? OpenSolidInfo().entries[size_t(i)] : SolidInfoEntry{};
  RemoveSolidInfo(old);
  moved.bodyId = id;
  NewSolidInfo(id) = std::move(moved);
  r->bodyId = uint64_t(id);
  MarkSolidGroupChanged(CurGroup());
  CallSolidCallbacks(solid, 3);
}

int16_t GetSolidCS(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? r->cs : 0;
}
void SetSolidCS(int32_t solid, int16_t cs) { HSetCS(CurGroup(), solid, cs); }
int32_t SolidTypeOf(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? r->type : 0;
}
void SetSolidType(int32_t solid, int32_t type) {
  if (SolidRec* r = GetSolidRecPtr(solid)) {
    r->type = type;
    MarkSolidGroupChanged(CurGroup());
  }
}
int32_t GetSolidAttrSet(int32_t solid) { return HAttList(solid); }
void SetSolidAttrSet(int32_t solid, int32_t set) { HSetAttList(solid, set); }
int32_t GetSolidStatus(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r ? r->status : 1;
}

void SetSolidStatus(int32_t solid, int32_t status) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  // Kept before the write, since the holes are reloaded only on a real change, while the other two
  // hooks run on every call.
  const int32_t old = r->status;
  r->status = status;
  // The record is complete before the hooks run, so a hook that reads the solid sees the new
  // status.
  MarkSolidGroupChanged(CurGroup());
  if (gHooks.invalBodyHistoryWindow) gHooks.invalBodyHistoryWindow();
  if (gHooks.refreshBlendingDialog) gHooks.refreshBlendingDialog();
  // The hook reloads the hole data itself when a hole feature is tied to the solid.
  if (old != status && gHooks.reloadHolesOfSolid) gHooks.reloadHolesOfSolid(solid);
}

bool IsSolidLive(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && !IsDeletedStatus(r->status);
}

bool IsSolidBody(int32_t solid) {
  if (!GetSolidRecPtr(solid)) return false;
  const int t = CBiBody(GetSolidBiId(solid)).type();
  return t == 9 || t == 10;
}

bool IsFacetSolid(int32_t solid) {
  if (!GetSolidRecPtr(solid)) return false;
  return CBiEntity(GetSolidBiId(solid)).is_facet_body() != 0;
}

bool IsMultiRegionBody(CBiId id) {
  CBiBody b(id);
  return b.n_topologies() > 1 || b.n_solidregions() > 1;
}

bool IsBaseSolidOp(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return false;
  const int32_t k = r->opKind;
  // The ranges include their ends: 5 and 20 count, 6 and 19 do not.
  return (k >= 0 && k <= 5) || (k >= 20 && k <= 25) || k == 46 || k == 47;
}

bool AnySolidShown() {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n) && !GetSolidRecPtr(n)->stashed) return true;
  return false;
}

// Counts group 1 directly, unlike AnySolidShown, which looks at the current group, so the answer
// does not depend on the workgroup.
int32_t LiveSolidCount() {
  int32_t live = 0;
  for (int32_t n = 1; n <= HSlotCount(kPartGroup); ++n)
    if (const SolidRec* r = Rec(kPartGroup, n); r && !IsDeletedStatus(r->status)) ++live;
  return live;
}

int32_t BitoVuzID(CBiId id) {
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    // The status test is needed because a slot freed at load keeps its old body id. Deleted solids
    // are still found.
    const SolidRec* r = GetSolidRecPtr(n);
    if (r->status != 1 && r->bodyId == uint64_t(id)) return n;
  }
  DiagnosticReport("Problem: ", "BitoVuzID - ", "iID not found!");
  return 0;
}

int32_t GetSolidWorkpiece(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return -1;
  // The work-piece CS wins over the solid's own: wpCs 4 and cs 2 gives the work piece of CS 4,
  // while wpCs -1 and cs 2 gives that of CS 2.
  if (r->wpCs > 0) return GetCSWorkpiece(r->wpCs);
  if (r->cs > 0) return GetCSWorkpiece(r->cs);
  return -1;
}

int32_t SwapSolidRecords(int32_t a, int32_t b) {
  SolidRec* ra = GetSolidRecPtr(a);
  if (!ra) return -1;
  SolidRec* rb = GetSolidRecPtr(b);
  if (!rb) return -2;
  if (a == b) return 0;
  // Body ids travel with the records, and info entries are found by body id, so names follow their
  // solids without being moved. Numbers stored elsewhere now mean the other solid.
  std::swap(*ra, *rb);
  MarkSolidGroupChanged(CurGroup());
  return 0;
}

bool IsWpSolidOfType(int32_t solid, int32_t type, int32_t wp) {
  return IsSolidLive(solid) && SolidTypeOf(solid) == type && GetSolidWorkpiece(solid) == wp;
}

bool WorkpieceHasType2Solid(int32_t wp) {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 2, wp) && !GetSolidRecPtr(n)->stashed) return true;
  return false;
}

// Type 1 is searched through the whole table before type 3 is considered: with solid 2 of type 3
// and solid 5 of type 1, the answer is 5.
int32_t FindStockSolid(int32_t wp) {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 1, wp)) return n;
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 3, wp)) return n;
  return 0;
}

// Takes type 1 only, with no fallback to type 3.
int32_t FindWpStockBody(int32_t wp, bool allowFacet) {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 1, wp) && (allowFacet || !IsFacetSolid(n))) return n;
  return 0;
}

// Skips facet solids but counts stashed ones; WorkpieceHasType2Solid does the reverse.
bool HasWpFixture(int32_t wp) {
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 2, wp) && !IsFacetSolid(n)) return true;
  return false;
}

void ListWpFixtureSolids(int32_t wp, std::vector<int32_t>& out) {
  out.clear();
  const int32_t stock = FindStockSolid(wp);
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    // A type 3 solid is listed unless it serves as the stock. If solids 4 and 6 are of type 3 and
    // none is of type 1, then 4 is the stock and 6 is listed; with a type 1 solid present, both
    // are listed.
    if (IsWpSolidOfType(n, 2, wp) || IsWpSolidOfType(n, 4, wp) ||
        (IsWpSolidOfType(n, 3, wp) && n != stock))
      out.push_back(n);
  }
}

void ListWpFixtureBodies(int32_t wp, std::vector<int32_t>& out) {
  out.clear();
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsWpSolidOfType(n, 2, wp) && !IsFacetSolid(n)) out.push_back(n);
}

// The returned number belongs to group 1, even when the current workgroup selects group 0.
int32_t AddSolidToList(const SolidRec& record, const char* name) {
  if (!gT.loaded) return 0;
  SolidGroupRec& g = gT.groups[kPartGroup];
  std::vector<SolidRec>& l = gT.lists[kPartGroup];
  // A stored block may claim a free slot that is not: the first free slot is taken instead, or
  // the list grows, so that no live solid is ever overwritten.
  if (g.freeKnown && (g.lowestFree < 1 || g.lowestFree > g.count ||
                      l[size_t(g.lowestFree)].status != 1)) {
    SearchNextFree(g, l, 0);
  }
  if (!g.freeKnown) {
    SolidRec freeSlot;
    freeSlot.status = 1;
    try {
      // Resizing can move the list, so record pointers taken before an add must be fetched again.
      // If it throws, the list and group fields are as before and 0 is returned.
      l.resize(size_t(g.count) + 1 + kGrowBy, freeSlot);
    } catch (const std::bad_alloc&) {
      SysBeep(1);
      return 0;
    }
    // Uses the count from before the growth. An empty table goes from count 0 to 50 with a list of
    // 51 records, and the new solid gets number 1; a full table of 50 goes to 100 and gives 51.
    g.lowestFree = g.count + 1;
    g.count += kGrowBy;
    g.freeKnown = 1;
  }
  const int32_t n = g.lowestFree;
  // The caller's body, CS and operation fields; everything else as a new solid has it.
  SolidRec r = record;
  const SolidRec fresh = NewSolidRec();
  r.status = fresh.status;
  // The caller's type is dropped too, so a stock or fixture has to be given its type with
  // SetSolidType after the add.
  r.type = fresh.type;
  r.selected = r.stashed = 0;
  std::memset(r.thumbRect, 0, sizeof r.thumbRect);
  r.revision = r.sourceRevision = r.secondRevision = -1;
  r.useCount = 0;
  r.rebuildStamp = 0;
  r.orphaned = 0;
  // Asked of the body itself, so the body must already exist in the modeller when its record is
  // added.
  r.multiRegion = IsMultiRegionBody(CBiId(r.bodyId)) ? 1 : 0;
  std::memset(r.scaleState, 0, sizeof r.scaleState);
  r.attributes = r.reserved = 0;
  r.attrSet = -1;
  r.wpCs = -1;
  l[size_t(n)] = r;
  SolidInfoEntry& info = NewSolidInfo(CBiId(r.bodyId));
  // A longer name is cut to kSolidTextMax bytes; a null name leaves the entry's name as
  // NewSolidInfo made it.
  if (name) info.name.assign(name, name + std::min(std::strlen(name), kSolidTextMax));
  g.changed = 1;
  // Slot n was the lowest free one, so the search can begin after it.
  SearchNextFree(g, l, n);
  // Listeners run last, when the record, its info entry and the free-slot fields agree.
  CallSolidCallbacks(n, 0);
  return n;
}

int32_t AddSolidNamedLike(int32_t solid, const SolidRec& record) {
  char name[256];
  GetSolidName(solid, name);
  return AddSolidToList(record, name);
}

void TrimSolidList() {
  if (!gT.loaded) return;
  SolidGroupRec& g = gT.groups[kPartGroup];
  std::vector<SolidRec>& l = gT.lists[kPartGroup];
  // The walk stops at slot 0 at the latest, so the filler record is never dropped.
  int32_t last = g.count;
  while (last > 0 && l[size_t(last)].status == 1) --last;
  if (last == g.count) return;
  l.resize(size_t(last) + 1);
  g.count = last;
  // With count 50 and solid 7 the last in use, count becomes 7. A lowestFree of 8 is now past the
  // end, so freeKnown is cleared; a gap at 3 stays valid and is kept.
  if (g.count < g.lowestFree) {
    g.lowestFree = g.count + 1;
    g.freeKnown = 0;
  }
  g.changed = 1;
}

// ---- Temporary solids --------------------------------------------------------------------------

int32_t AddTemporarySolid(CBiId body, int16_t cs) {
  SolidRec r = NewSolidRec();
  r.bodyId = uint64_t(body);
  r.cs = cs;
  return AddSolidToList(r, "");
}

bool RemoveTemporarySolid(int32_t solid, CBiId body) {
  // Checked against group 1, where AddTemporarySolid put the solid, not against the current group.
  if (!gT.loaded || solid < 1 || solid > gT.groups[kPartGroup].count) return false;
  SolidGroupRec& g = gT.groups[kPartGroup];
  std::vector<SolidRec>& l = gT.lists[kPartGroup];
  SolidRec& r = l[size_t(solid)];
  // The slot may have been freed and given to another body since; comparing the body id keeps that
  // solid from being removed.
  if (r.status == 1 || CBiId(r.bodyId) != body) return false;
  RemoveSolidInfo(body);
  SolidRec freeSlot;
  freeSlot.status = 1;
  r = freeSlot;
  // Keeps lowestFree the lowest: with 8 known free, freeing 5 moves it to 5, while freeing 9
  // leaves it at 8.
  if (!g.freeKnown || solid < g.lowestFree) {
    g.lowestFree = solid;
    g.freeKnown = 1;
  }
  g.changed = 1;
  return true;
}

// ---- Part life ----------------------------------------------------------------------------------

bool LoadSolidTable() {
  // Solid data the modeller could not take is kept as read: the table is loaded as without the
  // modeller, its stored blocks stay as they are and its records are not freed.
  const bool up = IsModellerLoaded() && !SolidDataKept();
  Handle hGroups = GetDocRes(VSol(), 0, true);
  Handle hList = GetDocRes(Slst(), 0, true);
  SolidGroupRec groups[2];
  std::vector<SolidRec> list;
  bool fromPart = false;
  bool hadSolids = false;
  if (hGroups) {
    const std::vector<uint8_t> gb = HandleBytes(hGroups);
    std::vector<uint8_t> lb = HandleBytes(hList);
    // A block of no solids may come without its list.
    if (!hList && gb.size() == kSolidGroupBlockSize &&
        DecodeSolidGroupRec(gb.data() + kSolidGroupRecSize).count == 0) {
      // One zero record is slot 0 alone, the length that a count of 0 asks for (0 + 1), so the
      // check below accepts it.
      lb.assign(kSolidRecSize, 0);
    }
    std::string why;
    if (!DecodeSolidTableBlocks(gb.data(), gb.size(), lb.data(), lb.size(), groups, list, &why)) {
      // Opening the part without them, then saving, would lose the part's solids.
      OK_Alert("The solid records of this part are damaged, so the part cannot be opened: ",
               why.c_str());
      return false;
    }
    if (up) {
      fromPart = true;
    } else {
      // The records are only looked through here, to decide whether the user is told that solids
      // are present but cannot be loaded.
      for (size_t n = 1; n < list.size(); ++n) hadSolids |= !IsDeletedStatus(list[n].status);
    }
  }
  // The decoder may have filled groups with the stored counts. They must go back to 0, as the list
  // below then holds slot 0 alone.
  if (!fromPart) FreshGroups(groups);

  // The old table is replaced only after the stored blocks have passed, so a refused load leaves
  // it as it was.
  gT = Table{};
  gT.loaded = true;
  gT.attached = up;
  gT.groups[0] = groups[0];
  gT.groups[1] = groups[1];
  gT.lists[0] = ZeroList();
  gT.lists[1] = fromPart ? std::move(list) : ZeroList();
  // The stored flags may be set; they are cleared so that loading does not count as an edit.
  gT.groups[0].changed = gT.groups[1].changed = 0;
  ClearSolidInfoList(OpenSolidInfo());

  if (up) {
    // A part without a group block gets one, and a list to match (a stray list is replaced).
    if (!hGroups) WriteRes(VSol(), "Lumenar Solids", EncodeSolidGroups(gT.groups));
    if (!hList || !fromPart) WriteRes(Slst(), "Solid List", EncodeSolidList(gT.lists[1]));
    const std::vector<uint8_t> info = HandleBytes(GetDocRes(Sinf(), 0, true));
    ReadSolidInfoList(OpenSolidInfo(), info.empty() ? nullptr : info.data(), info.size());
    const int32_t live = LiveSolidCount();
    if (live > 0) {
      ProgressScope progress = ProgressScope::ByKey(21, 0);
      for (int32_t n = 1; n <= gT.groups[1].count; ++n) {
        SolidRec& r = gT.lists[1][size_t(n)];
        if (IsDeletedStatus(r.status)) continue;
        CBiBody body{CBiId(r.bodyId)};
        if (!body.is()) {
          r.status = 1;  // its body is gone from the modeller: a free slot, without a message
          continue;
        }
        // Facets are built during the load, under the progress display, except in a quiet open.
        if (!InQuietPartOpen()) body.facet();
      }
    }
  } else if (hadSolids && !IsModellerLoaded()) {
    OK_Alert(int16_t(56), int16_t(31));
  }
  // Stamps stored in the part must stay at or below the pass, or a later rebuild would take
  // its solids as visited already.
  RestoreRebuildPass();
  // Runs last, with records, info entries and the rebuild pass in place, and also when the table
  // came up empty.
  if (gLoadedProc) gLoadedProc();
  return true;
}

void SaveSolidTable() {
  // When not attached, the table in memory is empty although the part may hold solids, so writing
  // it would replace them.
  if (!gT.loaded || !gT.attached || refnums.docRefNum < 0) return;
  if (!gT.groups[1].changed) return;
  // Cleared before encoding, so the stored group block does not carry a set flag.
  gT.groups[1].changed = 0;
  WriteRes(Slst(), "Solid List", EncodeSolidList(gT.lists[1]));
  WriteRes(VSol(), "Lumenar Solids", EncodeSolidGroups(gT.groups));
  DeleteResFromFile(refnums.docRefNum, Sinf(), 0, false);
  if (Handle h = NewBytesHandle(WriteSolidInfoList(OpenSolidInfo()))) AddDocResCk(h, Sinf(), 0, "Solid Info");
}

void DisposeSolidTable() {
  if (!gT.loaded) return;
  // The save needs the part file still open: with docRefNum below 0 it writes nothing, and the
  // changes are lost with the table.
  SaveSolidTable();
  gT = Table{};
  ClearSolidInfoList(OpenSolidInfo());
}

// Layout: count of group 0's records, of group 1's, the 44-byte group block, both lists, the
// info entries in their stored form.
std::vector<uint8_t> CaptureSolidTable() {
  if (!gT.loaded) return {};
  std::vector<uint8_t> out;
  // Lowest byte first: 51 records, slot 0 included, become the bytes 51, 0, 0, 0.
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  put32(uint32_t(gT.lists[0].size()));
  put32(uint32_t(gT.lists[1].size()));
  const std::vector<uint8_t> g = EncodeSolidGroups(gT.groups);
  out.insert(out.end(), g.begin(), g.end());
  for (int sg = 0; sg < 2; ++sg) {
    const std::vector<uint8_t> l = EncodeSolidList(gT.lists[sg]);
    out.insert(out.end(), l.begin(), l.end());
  }
  const std::vector<uint8_t> info = WriteSolidInfoList(OpenSolidInfo());
  out.insert(out.end(), info.begin(), info.end());
  return out;
}

namespace {

// Both lists of captured bytes and the offset of the info entries after them; false when the
// bytes are too short for what their counts promise.
bool DecodeCapturedLists(const std::vector<uint8_t>& b, std::vector<SolidRec> (&l)[2], size_t& infoAt) {
  // This minimum of 52 bytes also keeps the subtraction further down from wrapping below zero.
  if (b.size() < 8 + kSolidGroupBlockSize) return false;
  auto get32 = [&b](size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
  };
  // The counts are added and multiplied in 64 bits, so huge values cannot wrap round to a small
  // size and pass the check.
  const uint64_t n0 = get32(0), n1 = get32(4);
  const uint64_t lists = (n0 + n1) * kSolidRecSize;
  // A list always has its slot 0, so a count of 0 is refused. The smallest table has two lists of
  // one record: 8 + 44 + 2 * 165 = 382 bytes, with the info entries starting at 382.
  if (n0 < 1 || n1 < 1 || b.size() - 8 - kSolidGroupBlockSize < lists) return false;
  const uint8_t* p = b.data() + 8 + kSolidGroupBlockSize;
  for (uint64_t i = 0; i < n0; ++i, p += kSolidRecSize) l[0].push_back(DecodeSolidRec(p));
  for (uint64_t i = 0; i < n1; ++i, p += kSolidRecSize) l[1].push_back(DecodeSolidRec(p));
  infoAt = size_t(p - b.data());
  return true;
}

}  // namespace

bool DecodeCapturedSolidList(const std::vector<uint8_t>& bytes, int16_t sg, std::vector<SolidRec>& out) {
  out.clear();
  std::vector<SolidRec> l[2];
  size_t infoAt = 0;
  if (sg < 0 || sg > 1 || !DecodeCapturedLists(bytes, l, infoAt)) return false;
  // Both lists are decoded even though one is wanted, so bytes with a short second list are
  // refused for group 0 too.
  out = std::move(l[sg]);
  return true;
}

bool RestoreSolidTable(const std::vector<uint8_t>& b) {
  if (!gT.loaded) return false;
  std::vector<SolidRec> l[2];
  size_t at = 0;
  // Decoding goes to local lists first, so bytes that are too short leave the live table
  // untouched.
  if (!DecodeCapturedLists(b, l, at)) return false;
  gT.groups[0] = DecodeSolidGroupRec(b.data() + 8);
  gT.groups[1] = DecodeSolidGroupRec(b.data() + 8 + kSolidGroupRecSize);
  gT.lists[0] = std::move(l[0]);
  gT.lists[1] = std::move(l[1]);
  ReadSolidInfoList(OpenSolidInfo(), b.data() + at, b.size() - at);
  // The captured flag may be 0 from just after a save, while the part now holds a different state;
  // without this the next save would skip the restored table.
  gT.groups[1].changed = 1;
  return true;
}

void InstallSolidTable() {
  BiSolidLookupSet(BitoVuzID);
  // The present hooks are fetched, filled in and set back, so members that other modules have
  // installed survive. The same is done for the other hook sets below, except the solid list's,
  // which is set whole.
  GeoServiceHooks g = GetGeoServiceHooks();
  g.solidSlotCount = HSlotCount;
  g.firstFreeSolidSlot = HFirstFree;
  g.solidStatus = HStatus;
  g.solidSelected = HSelected;
  g.setSolidSelected = HSetSelected;
  g.solidCS = HCS;
  g.setSolidCS = HSetCS;
  g.solidRadius = HRadius;
  g.solidAttrByte = HAttrByte;
  g.markSolidGroupChanged = MarkSolidGroupChanged;
  SetGeoServiceHooks(g);

  GeoCommandHooks c = GetGeoCommandHooks();
  c.setSolidStatus = HSetStatus;
  c.solidType = SolidTypeOf;
  SetGeoCommandHooks(c);

  CSServiceHooks cs = GetCSServiceHooks();
  cs.solidSecondCS = HSecondCS;
  SetCSServiceHooks(cs);

  SetSolidListHooks(SolidListHooks{HAddSolid, HAddNamedSolid});
  {
    AttrOwnerHooks a = GetAttrOwnerHooks();
    a.solidAttList = HAttList;
    a.setSolidAttList = HSetAttList;
    SetAttrOwnerHooks(a);
  }
  InstallSolidAttrListHooks();

  SolidUndoHooks u = GetSolidUndoHooks();
  u.replaceSolidRefs = HReplaceRefs;
  u.swapSolidRecords = HSwapRecords;
  u.captureSolidTable = HCaptureTable;
  u.swapSolidTable = HSwapTable;
  SetSolidUndoHooks(u);

  PartDocHooks d = GetPartDocHooks();
  d.liveSolidCount = LiveSolidCount;
  d.solidModellerLoaded = IsModellerLoaded;
  SetPartDocHooks(d);

  // The load step passes on a refusal of damaged blocks; the save step always reports success.
  RegisterPartFlowStep("LoadSolidTable", StepLoad);
  RegisterPartFlowStep("SaveSolidInfo", StepSave);

  ShrinkWrapHooks w = GetShrinkWrapHooks();
  w.solidStashed = HStashed;
  SetShrinkWrapHooks(w);
  InstallSolidBoxHooks();
  InstallModellerDatabase();
  InstallModellerStartup();
  InstallSolidSelection();
}
