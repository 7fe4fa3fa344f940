/*
 * Makes rows of transformed copies: each round duplicates the selection through a hook, then runs
 * one step of the kind on the duplicates. RunTransformWithCopies drives this. It keeps the chain
 * ends of the last two copies so that they can be joined, and gives the steps a sink that files
 * new solids in a shared copy table, from which JoinSolidCopies unites them. The table must be
 * created, filled, joined and disposed within one run, since a table that still exists is not
 * replaced. Kind routines answer true for stopped, while steps and runs answer true for completed.
 */
#include "solids/transforms/transform_copies.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/chain_ends.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "solids/windows/body_bag.h"

namespace {

int16_t gCurrentKind = kNoTransformWindow;

// The table owns these handles. An entry has no destructor and copies only the pointer, so
// DisposeSolidCopyTable has to free them.
struct CopyEntry {
  int16_t count = 0;
  Handle indices = nullptr;  // int32 solid numbers
};
std::vector<CopyEntry> gTable;
bool gTableExists = false;

constexpr int32_t kIndexGrowth = 16;

// The entry number a step passes must be the source's position in the order the table was filled,
// or the copy would be united with the wrong source.
void SinkCopy(int32_t entry, int32_t solid) { AddSolidCopy(int16_t(entry), solid); }

bool JoinsChains(int16_t kind) { return kind == kXformMirror || kind == kXformRotate || kind == kXformTranslate; }

int32_t HistoryCodeOf(int16_t kind) {
  switch (kind) {
    case kXformMirror: return kOpMirrorCopies;
    case kXformRotate: return kOpRotateCopies;
    case kXformTranslate: return kOpTranslateCopies;
    case kXformAbsTranslate: return kOpAbsTranslateCopies;
    case kXformAbsRotate: return kOpAbsRotateCopies;
    default: return -1;
  }
}

// A null record gives all zero bytes. Otherwise exactly N bytes are copied, so the buffer must
// hold that many, and each N in RunRoutine must agree with TransformRecordSize.
template <size_t N>
std::array<uint8_t, N> RecordOf(const uint8_t* record) {
  std::array<uint8_t, N> r{};
  if (record) std::memcpy(r.data(), record, N);
  return r;
}

// The kind's routine on the selection: true when stopped.
bool RunRoutine(int16_t kind, bool replace, const uint8_t* record) {
  switch (kind) {
    case kXformForceDepth: return ForceDepthSelection(ReadForceDepth(RecordOf<8>(record)));
    case kXformMirror: return MirrorSelection(RecordOf<28>(record), replace);
    case kXformRotate: return RotateSelection(RecordOf<37>(record), replace, nullptr);
    case kXformScale: return ScaleSelection(RecordOf<10>(record));
    case kXformTranslate: return TranslateSelection(RecordOf<25>(record), replace, nullptr);
    default: return true;  // the absolute transforms' steps come with their dialogs
  }
}

void InvalEntity(const GeoRef& ref) {
  const GeoServiceHooks& h = GetGeoServiceHooks();
  if (h.invalGeoEntity) h.invalGeoEntity(ref);
}

void RepaintGeoWindow() {
  const SolidViewHooks& v = GetSolidViewHooks();
  if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
}

// Every selected entity and every selected, unstashed solid marked for repaint; false on a stop.
bool InvalSelection() {
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  for (const SelectEntry& e : entries) {
    if (TransformStopAsked()) return false;
    InvalEntity(e.ref);
  }
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  for (int32_t s : solids) {
    if (TransformStopAsked()) return false;
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && !r->stashed) InvalSolidBox(s);
  }
  return true;
}

// The ends of one copy joined to those of the copy before it. When that is the source, the
// source's own references take the merge, so that a point merged away is never named again.
void JoinChainPairs(GeoRef& a1, GeoRef& a2, GeoRef& b1, GeoRef& b2, GeoRef& s1, GeoRef& s2, bool select) {
  // With two copies, the first join has the source as the older copy and takes this branch; the
  // second joins copy 2 to copy 1 and takes the other.
  if (b1 == s1 && b2 == s2) {
    JoinCoincidentChainEnds(a1, a2, s1, s2, select);
    b1 = s1;
    b2 = s2;
  } else {
    JoinCoincidentChainEnds(a1, a2, b1, b2, select);
  }
}

// Carries the arguments through the hook's void pointer. The run is a local of
// RunTransformInAllWorkgroups and record is only pointed to, so both must outlive every call of
// the step.
struct AllWGRun {
  int16_t kind;
  int32_t copies;
  bool replace;
  const uint8_t* record;
};

bool AllWGStep(void* arg) {
  const AllWGRun* run = static_cast<const AllWGRun*>(arg);
  return RunTransformWithCopies(run->kind, run->copies, run->replace, run->record);
}

}  // namespace

int16_t CurrentTransformKind() { return gCurrentKind; }
void SetCurrentTransformKind(int16_t kind) { gCurrentKind = kind; }

// The sizes are sums of packed fields: mirror is 3 flags + 3 doubles + 1 option byte = 28, rotate
// is 3 x 8 + 4 + 8 + 1 = 37. RunTransformStepOfKind takes 0 to mean a kind it cannot run.
int32_t TransformRecordSize(int16_t kind) {
  switch (kind) {
    case kXformForceDepth: return 8;
    case kXformMirror: return 28;
    case kXformRotate: return 37;
    case kXformScale: return 10;
    case kXformTranslate: return 25;
    case kXformAbsTranslate: return 49;
    case kXformAbsRotate: return 33;
    default: return 0;
  }
}

// ---- The solid copy table ----------------------------------------------------------------------

void NewSolidCopyTable(int16_t count) {
  if (gTableExists) return;
  // A negative count gives an empty table that still counts as existing; adding to it does
  // nothing.
  gTable.assign(size_t(std::max<int16_t>(count, 0)), CopyEntry{});
  gTableExists = true;
}

void AddSolidCopy(int16_t entry, int32_t solid) {
  if (!gTableExists || entry < 0 || size_t(entry) >= gTable.size()) return;
  CopyEntry& e = gTable[size_t(entry)];
  if (!e.indices) {
    e.indices = NewHandle(Size(kIndexGrowth * 4));
    if (!e.indices) return;
  } else if (e.count > 0 && e.count % kIndexGrowth == 0) {
    // Growth happens only when the handle is full: the first block holds 16 numbers in 64 bytes,
    // and the 17th solid, arriving at count 16, asks for (16 + 16) x 4 = 128 bytes. If that fails,
    // the solid is left out and the count stays as it was.
    SetHandleSize(e.indices, Size((e.count + kIndexGrowth) * 4));
    if (MemError() != noErr) return;
  }
  std::memcpy(*e.indices + size_t(e.count) * 4, &solid, 4);
  ++e.count;
}

int32_t GetSolidCopy(int16_t entry, int16_t position) {
  if (!gTableExists || entry < 0 || size_t(entry) >= gTable.size()) return 0;
  const CopyEntry& e = gTable[size_t(entry)];
  if (!e.indices || position < 0 || position >= e.count) return 0;
  int32_t v = 0;
  std::memcpy(&v, *e.indices + size_t(position) * 4, 4);
  return v;
}

int16_t GetSolidCopyCount(int16_t entry) {
  if (!gTableExists || entry < 0 || size_t(entry) >= gTable.size()) return 0;
  return gTable[size_t(entry)].count;
}

int16_t SolidCopyTableCount() { return gTableExists ? int16_t(gTable.size()) : 0; }

int32_t SolidCopyCapacity(int16_t entry) {
  if (!gTableExists || entry < 0 || size_t(entry) >= gTable.size()) return 0;
  const CopyEntry& e = gTable[size_t(entry)];
  return e.indices ? int32_t(GetHandleSize(e.indices) / 4) : 0;
}

void DisposeSolidCopyTable() {
  for (CopyEntry& e : gTable)
    if (e.indices) DisposeHandle(e.indices);
  gTable.clear();
  gTableExists = false;
}

// ---- Joining the copies of each solid ------------------------------------------------------------

void JoinSolidCopies(int16_t kind, bool replace, const uint8_t* record) {
  const int32_t code = HistoryCodeOf(kind);
  ProgressScope progress = ProgressScope::ByKey(3, 0);
  // Clears any earlier modeller error, since the tests below would take it for a failure of this
  // join and revert the run.
  BiErrorSet(0);
  const int16_t count = SolidCopyTableCount();
  bool failed = false;
  for (int16_t i = 0; i < count && !failed; ++i) {
    // Each entry asks for one part in the number of entries left: with four entries the shares are
    // 1/4, 1/3, 1/2 and 1 of the remainder, a quarter of the whole each.
    progress->push(1.0 / double(count - i));
    const int16_t n = GetSolidCopyCount(i);
    // An entry holding just its source had no copy made and is left alone.
    if (n > 1) {
      progress->push(0.7);
      const int32_t source = GetSolidCopy(i, 0);
      SolidRec src;
      GetSolidRec(src, source);
      CBiId running = CBiId(src.bodyId);
      for (int16_t j = 1; j < n; ++j) {
        progress->push(1.0 / double(n - j));
        const int32_t copy = GetSolidCopy(i, j);
        const CBiId result = BiBoolean(running, GetSolidBiId(copy), kBiUnion);
        progress->pop();
        if (BiError() != 0 || result == 0) {
          failed = true;
          break;
        }
        FreeSolidSlot(copy, true);
        // Only intermediate unions are destroyed. At j = 1 running is still the source's own body,
        // which the source record goes on using. With three copies, the first union is destroyed
        // at j = 2 and the second at j = 3, and the third becomes the new solid.
        if (j > 1) BiBodyDestroy(running);
        running = result;
      }
      progress->pop();
      if (failed) {
        progress->pop();
        break;
      }
      SolidRec made = src;
      made.bodyId = uint64_t(running);
      int32_t solid = 0;
      if (!CommitSolidResult(made, &solid, -1, -1, -1, nullptr)) {
        // When the commit does not take the result, the solid is added separately and gets its own
        // duplicate of the source's attribute set. A negative attrSet means there is none to
        // duplicate.
        solid = AddSolidNamedLike(source, made);
        if (solid > 0 && src.attrSet >= 0) SetSolidAttrSet(solid, DupAttrSet(src.attrSet));
      }
      if (solid > 0) {
        // n counts the source too, so three copies give n = 4 and are recorded as 3.
        RecordTransformCopies(solid, code, record, int16_t(n - 1), source);
        InvalSolidBox(solid);
      }
      if (replace) {
        SetSolidStatus(source, 3);
        if (src.stashed) RemoveFromBag(source);
        else InvalSolidBox(source);
      }
    }
    progress->pop();
  }
  // Copies are freed as they are united, so a failure partway cannot be undone entry by entry. The
  // whole pending state is reverted, including entries already joined.
  if (failed || BiError() != 0) RevertLastUndo();
  else GetSolidSelectList().Clear(false);
}

// ---- Around one step -----------------------------------------------------------------------------

void DisconnectSelectionFromUnselected() {
  std::vector<SelectEntry> entries;
  GetGeoSelectList().CollectEntries(entries);
  for (const SelectEntry& e : entries) {
    const GeoRef ref = e.ref;
    if (!IsValidGeo(ref) || IsAnnotationRef(ref)) continue;
    if (ref.type == kGeoPoint) {
      if (!GeoIsConnected(ref)) continue;
      const GeoRef a = GetGeoConnect(ref, 1), b = GetGeoConnect(ref, 2);
      const bool aOut = IsValidGeo(a) && !IsGeoSelected(a, false);
      const bool bOut = IsValidGeo(b) && !IsGeoSelected(b, false);
      // One neighbour outside the selection is enough to disconnect the point.
      if (aOut || bOut) DisconnectGeo(ref);
      continue;
    }
    if (ref.type != kGeoLine && ref.type != kGeoCircle && ref.type != kGeoCurve) continue;
    // For these shapes the unselected entity at the end is disconnected, not the shape itself. If
    // a line's first end is selected and its second is not, only the second is let go.
    for (int32_t end = 1; end <= 2; ++end) {
      const GeoRef c = GetGeoConnect(ref, end);
      if (IsValidGeo(c) && !IsGeoSelected(c, false)) DisconnectGeo(c);
    }
  }
}

// Connections are cut last, so a stop while marking leaves them as they were. A copy run cuts
// nothing because it moves fresh duplicates. Without a keepConnections hook the answer counts as
// no.
bool PrepareSelectionForTransform(bool copyRun) {
  if (copyRun) RepaintGeoWindow();
  if (!InvalSelection()) return false;
  const TransformHooks& h = GetTransformHooks();
  if (!copyRun && !(h.keepConnections && h.keepConnections())) DisconnectSelectionFromUnselected();
  return true;
}

// A null stop skips the marking, as does one that is already true; the window refresh and the
// hooks run in either case.
void FinishTransform(bool* stop) {
  RepaintGeoWindow();
  if (stop && !*stop && !InvalSelection()) *stop = true;
  const TransformHooks& h = GetTransformHooks();
  if (h.flushEvents) h.flushEvents();
  if (h.refreshMeasurement) h.refreshMeasurement();
}

bool RunTransformStepOfKind(int16_t kind, bool copyRun, bool replace, const uint8_t* record) {
  if (kind == kXformAbsTranslate || kind == kXformAbsRotate) {
    // The absolute moves prepare and finish the selection themselves.
    const TransformHooks& h = GetTransformHooks();
    // Without the hook or a record the step counts as not completed, which ends the copies loop.
    return h.absoluteStep && record && h.absoluteStep(kind, replace, record);
  }
  if (TransformRecordSize(kind) == 0) return false;
  if (!PrepareSelectionForTransform(copyRun)) return false;
  bool stopped = RunRoutine(kind, replace, record);
  // A stop during finishing makes the step answer false even though the routine has already run.
  FinishTransform(&stopped);
  return !stopped;
}

// ---- The copies loop -------------------------------------------------------------------------------

bool RunTransformWithCopies(int16_t kind, int32_t copies, bool replace, const uint8_t* record) {
  if (copies <= 0) return false;  // no copy asked: no step, no undo state
  const bool editing = IsEditing();
  ProgressScope progress = ProgressScope::ByKey(10, 0);
  // Pushed before the first duplicate is made, so that the copies and the joining both belong to
  // this state.
  PushUndoState(kind == kXformMirror || kind == kXformRotate ? 17 : 10);
  const bool chains = JoinsChains(kind);
  GeoRef source1 = kNoGeoRef, source2 = kNoGeoRef;
  if (chains) FindSelectedChainEnds(&source1, &source2);
  StartStopPolls();

  CSolidList& solids = GetSolidSelectList();
  bool table = false;
  if (solids.Count(kSolidListAny) != 0) {
    std::vector<int32_t> order;
    solids.GetSolidsInOrder(order);
    bool allSolid = true;
    // A single selected body that is not a true solid turns the uniting off for the whole run.
    for (int32_t s : order) allSolid = allSolid && IsSolidBody(s);
    if (allSolid) {
      progress->push(0.7);
      NewSolidCopyTable(int16_t(std::max<int32_t>(solids.Count(kSolidListAny), int32_t(order.size()))));
      // Entry n starts with the nth solid of the selection order. Solids 12 and 7 open entries 0
      // and 1, and after two copies each entry holds three numbers.
      for (size_t n = 0; n < order.size(); ++n) AddSolidCopy(int16_t(n), order[n]);
      SetStepSolidCopySink(SinkCopy);
      table = true;
    }
  }
  // Editing is off during the loop and comes back before the solids are united, but only if it was
  // on at entry.
  if (editing) SetEditingFlag(false);

  const TransformHooks& h = GetTransformHooks();
  bool completed = false;
  GeoRef prev1 = source1, prev2 = source2;  // the ends of the copy made last
  GeoRef old1 = kNoGeoRef, old2 = kNoGeoRef;  // and of the one before it
  for (int32_t i = 0; i < copies; ++i) {
    if (TransformStopAsked()) {
      completed = false;
      break;
    }
    progress->push(1.0 / double(copies - i));
    progress->push(0.5);
    if (h.copySelectedToWorkgroup) h.copySelectedToWorkgroup();
    progress->pop();
    // The step moves this copy's duplicates, which are made for it alone: an image always takes
    // its duplicate's place. Whether the sources stay is the joining's business.
    completed = RunTransformStepOfKind(kind, true, true, record);
    progress->pop();
    if (!completed) break;
    if (chains) {
      GeoRef new1 = kNoGeoRef, new2 = kNoGeoRef;
      FindSelectedChainEnds(&new1, &new2);
      // A copy is joined to its predecessor one round late, once the next copy has been made from
      // it. With three copies, round 0 joins nothing, round 1 joins copy 1 to the source, round 2
      // joins copy 2 to copy 1, and the call after the loop joins copy 3 to copy 2.
      if (i > 0) JoinChainPairs(prev1, prev2, old1, old2, source1, source2, false);
      old1 = prev1;
      old2 = prev2;
      prev1 = new1;
      prev2 = new2;
    }
  }
  if (chains && copies > 0) {
    // Noted before the join, which can change the references. With one copy the older ends are the
    // source's, so that join already reaches the source and no closing join is needed.
    const bool olderIsSource = old1 == source1 && old2 == source2;
    JoinChainPairs(prev1, prev2, old1, old2, source1, source2, true);
    // A ring of copies closes on the source.
    if (!olderIsSource) JoinCoincidentChainEnds(prev1, prev2, source1, source2, false);
  }
  if (editing) SetEditingFlag(true);

  if (table) {
    // The sink is removed first, so that no step can file solids in a table being read and
    // disposed. The pop matches the 0.7 pushed when the table was made.
    SetStepSolidCopySink(nullptr);
    progress->pop();
    std::vector<int32_t> order;
    solids.GetSolidsInOrder(order);
    // One facet body in the selection left by the steps keeps all the copies as separate solids;
    // the table is disposed either way.
    bool facet = false;
    for (int32_t s : order) facet = facet || IsFacetSolid(s);
    if (!facet) JoinSolidCopies(kind, replace, record);
    DisposeSolidCopyTable();
  }
  return completed;
}

bool RunTransformInAllWorkgroups(int16_t kind, int32_t copies, bool replace, const uint8_t* record) {
  const TransformHooks& h = GetTransformHooks();
  if (!h.allWorkgroups) return false;
  AllWGRun run{kind, copies, replace, record};
  return h.allWorkgroups(AllWGStep, &run);
}
