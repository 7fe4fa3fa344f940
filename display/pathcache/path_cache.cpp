/*
 * Keeps the display geometry of toolpaths in four maps, tells whether they cover what has to be
 * drawn, and draws from them. Entries are stored from outside; drawing builds none and silently
 * skips a missing key, so the validity test has to come before DrawPathCache. That test and the
 * drawing walk the flows with the same iterator maker and must ask for the same keys. Listeners on
 * file, operation and CS events drop or renumber entries, and a change between OpenGL and port
 * drawing empties all maps.
 */
#include "display/pathcache/path_cache.h"

#include <map>

#include "display/opengl/gl_draw_calls.h"
#include "display/opengl/gl_state_scopes.h"
#include "display/opengl/opengl_render.h"
#include "display/pathcache/display_itr.h"
#include "display/pathcache/path_pen.h"
#include "display/pathcache/path_pick.h"
#include "document/op_kinds.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/undo/undo_seams.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/op_instance_queries.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "platform/quickdraw.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "toolpaths/lathe/auto_clearances.h"

#include <cstring>

namespace {

using CacheMap = std::map<PathCacheKey, PathCachePtr>;

// Indexed by the numeric value of PathCacheMap, so a new map kind needs the array to grow with it.
CacheMap gMaps[4];
bool gGLFlag = false;
bool gDisabled = false;
bool (*gGLQuery)() = nullptr;

CacheMap& MapFor(PathCacheMap m) { return gMaps[size_t(m)]; }
CacheMap& MapFor(const PathCacheKey& k) { return MapFor(MapOfKind(k.kind)); }

// An installed query overrules the real OpenGL state; without one IsGLActive decides.
bool DrawsGLNow() { return gGLQuery ? gGLQuery() : IsGLActive(); }

void EraseOpEntries(CacheMap& map, int16_t op) {
  // The search key holds the operation with kind, inst, pos and cut at the int32 minimum, so
  // lower_bound lands at the start of its entries. The walk ends at the first other operation,
  // which relies on keys being ordered by operation first.
  PathCacheKey first;
  first.op = op;
  first.kind = -0x7fffffff - 1;
  first.inst = first.pos = first.cut = -0x7fffffff - 1;
  for (auto it = map.lower_bound(first); it != map.end() && it->first.op == op;) it = map.erase(it);
}

void ClearStartEndAndLinks() {
  MapFor(PathCacheMap::kStartEnd).clear();
  MapFor(PathCacheMap::kLinks).clear();
}


// ---- Listeners ----

void OnFileEvent(const char*) { ClearPathCache(); }
void OnCSChanged(int64_t) { ClearPathCache(); }

void OnOpInit(OpEventRecord* r) { ClearPathCacheOfOp(int16_t(r->a)); }
void OnOpDeleted(OpEventRecord* r) { ClearPathCacheOfOp(int16_t(r->a)); }
void OnOpChanged(OpEventRecord* r) { ClearPathCacheOfOp(int16_t(r->a)); }
// The old number travels as int16, the new one as int32.
void OnOpMoved(OpEventRecord* r) {
  const auto from = int16_t(r->a);
  const auto to = int16_t(r->b);
  // Bodies and instance links carry one operation number and can follow the move. An operation
  // link is keyed by both of its ends, and renumbering rewrites only the first, so links are
  // dropped instead, together with the starts and ends.
  RenumberPathCaches(PathCacheMap::kBodies, from, to);
  RenumberPathCaches(PathCacheMap::kInstanceLinks, from, to);
  ClearStartEndAndLinks();
}
void OnOpTablesExchanged(OpEventRecord*) { ClearPathCache(); }
void OnOpsReordered(OpEventRecord*) { ClearPathCache(); }


// ---- Completeness ----

bool InstancesComplete(int16_t cur) {
  const int32_t insts = GetOpInstCount(cur), poss = GetOpPosCount(cur), cuts = GetOpNumCuts(cur);
  for (int32_t i = 0; i < insts; ++i)
    for (int32_t p = 0; p < poss; ++p)
      for (int32_t c = 0; c < cuts; ++c) {
        if (!HasPathCache(MakePathCacheKey(Body, cur, 0, i, p, c))) return false;
        // The first instance (0, 0, 0) has no link leading into it. With 2 instances, 1 position
        // and 3 cuts, 6 bodies but only 5 instance links are required.
        if ((i | p | c) != 0 && !HasPathCache(MakePathCacheKey(InstanceLink, cur, 0, i, p, c))) return false;
      }
  return true;
}

bool PairComplete(int16_t cur, int16_t prev, int32_t& links) {
  // A number below 1 stands for the open end of the flow and counts as selected here, so the links
  // into the first and out of the last operation are required too. Each link found is counted for
  // the comparison in PathCacheIsComplete.
  if ((prev < 1 || IsOpSelected(prev)) && (cur < 1 || IsOpSelected(cur))) {
    if (!HasPathCache(MakePathCacheKey(OpLink, prev, cur))) return false;
    ++links;
  }
  if (cur >= 1 && IsOpSelected(cur)) {
    if (!HasPathCache(MakePathCacheKey(OpStart, cur)) || !HasPathCache(MakePathCacheKey(OpEnd, cur))) return false;
    if (!InstancesComplete(cur)) return false;
  }
  return true;
}

// ---- Drawing ----

void SelectPenKind(int32_t kind) {
  // Nothing is sent when the kind is already current, so the OpenGL colour is refreshed only on a
  // real change of pen.
  if (GetPathPenKind() == kind) return;
  SetPathPen(0, kind);
  if (gGLFlag) {
    RGBColor c;
    GetForeColor(&c);
    SetGLColorFromPort(c);
  }
}

// Puts the remembered pen kind back at scope exit, passing its colour to OpenGL as well.
class PathPenRestore {
 public:
  PathPenRestore() : kind_(GetPathPenKind()) {}
  ~PathPenRestore() {
    // A negative remembered kind is not put back; the pen then stays as the scope left it.
    if (kind_ >= 0 && kind_ != GetPathPenKind()) SelectPenKind(kind_);
  }
  PathPenRestore(const PathPenRestore&) = delete;
  PathPenRestore& operator=(const PathPenRestore&) = delete;

 private:
  int32_t kind_;
};

void DrawKey(const PathCacheKey& key) {
  const PathCachePtr cache = FindPathCache(key);
  if (!cache) return;
  // In the view the stretch was last drawn in, its screen calls are made again as they were.
  if (DrawKeptScreenCalls(cache->screen)) return;
  // Recording starts only after the kept calls were refused. Leaving the loop early on a satisfied
  // pick skips Keep(), so a half-drawn stretch is never kept as if it were whole.
  ScreenCallRecording recording(cache->elements, cache->screen);
  for (const std::unique_ptr<CacheElement>& e : cache->elements) {
    if (PickSatisfied()) return;
    e->draw();
  }
  recording.Keep();
}

void DrawInstances(int16_t cur) {
  const int32_t insts = GetOpInstCount(cur), poss = GetOpPosCount(cur), cuts = GetOpNumCuts(cur);
  const int32_t bodyKind = PathPenKind(cur);
  for (int32_t i = 0; i < insts; ++i)
    for (int32_t p = 0; p < poss; ++p)
      for (int32_t c = 0; c < cuts; ++c) {
        if (PickSatisfied()) continue;
        if ((i | p | c) != 0) DrawKey(MakePathCacheKey(InstanceLink, cur, 0, i, p, c));
        // Restored at the end of each pass, so the next instance link is drawn with the caller's
        // pen and not with the body's.
        PathPenRestore restore;
        SelectPenKind(bodyKind);
        DrawKey(MakePathCacheKey(Body, cur, 0, i, p, c));
      }
}

void DrawOperation(int16_t cur, int16_t prev) {
  if (cur < 1 || !IsOpSelected(cur)) return;
  if (prev < 1 || IsOpSelected(prev)) DrawKey(MakePathCacheKey(OpLink, prev, cur));
  DrawKey(MakePathCacheKey(OpStart, cur));
  DrawInstances(cur);
  DrawKey(MakePathCacheKey(OpEnd, cur));
}

void DrawFlow(FlowItr& it) {
  if (it.done()) return;
  int16_t prev = 0, last = 0;
  while (!PickSatisfied()) {
    OpInst inst;
    it.get_op(inst);
    const int16_t cur = inst.id.op;
    // Set before anything of the operation is drawn, so that a hit in its elements is credited to
    // it.
    SetPickOp(cur);
    DrawOperation(cur, prev);
    ++it;
    // Unselected operations also become prev. With 2 and 7 selected and 4 between them unselected,
    // no link is drawn into 7, just as PairComplete asks for none.
    prev = last = cur;
    if (it.done()) break;
  }
  if (last >= 1 && IsOpSelected(last)) DrawKey(MakePathCacheKey(OpLink, last, 0));
}

}  // namespace

PathCacheMap MapOfKind(int32_t kind) {
  switch (kind) {
    case OpStart:
    case OpEnd:
      return PathCacheMap::kStartEnd;
    case OpLink:
      return PathCacheMap::kLinks;
    case InstanceLink:
      return PathCacheMap::kInstanceLinks;
    default:
      return PathCacheMap::kBodies;
  }
}

PathCachePtr FindPathCache(const PathCacheKey& key) {
  const CacheMap& map = MapFor(key);
  const auto it = map.find(key);
  // Every lookup wants all six fields equal.
  return it != map.end() && it->first == key ? it->second : nullptr;
}

bool HasPathCache(const PathCacheKey& key) { return FindPathCache(key) != nullptr; }

// An entry already under the key is replaced. A stored null counts as absent in HasPathCache,
// while a cache without elements counts as present.
void StorePathCache(const PathCacheKey& key, PathCachePtr cache) { MapFor(key)[key] = std::move(cache); }

void ErasePathCachesOfOp(int16_t op) {
  EraseOpEntries(MapFor(PathCacheMap::kBodies), op);
  EraseOpEntries(MapFor(PathCacheMap::kInstanceLinks), op);
}

void RenumberPathCaches(PathCacheMap m, int16_t from, int16_t to) {
  if (from == to) return;
  CacheMap& map = MapFor(m);
  std::vector<std::pair<PathCacheKey, PathCachePtr>> moved;
  PathCacheKey first;
  first.op = from;
  first.kind = -0x7fffffff - 1;
  first.inst = first.pos = first.cut = -0x7fffffff - 1;
  for (auto it = map.lower_bound(first); it != map.end() && it->first.op == from;) {
    PathCacheKey k = it->first;
    // Entries are taken out first and put back after the walk, because a map key cannot be changed
    // in place and inserting during the walk could disturb it. Entries already under the new
    // number with an equal key are overwritten.
    k.op = to;
    if (it->second) {
      // Rotary move elements hold their own operation number, which has to change along with the
      // key.
      for (const std::unique_ptr<CacheElement>& e : it->second->elements)
        if (e->kind() == kABCElement) static_cast<ABCElement*>(e.get())->op = to;
    }
    moved.emplace_back(k, std::move(it->second));
    it = map.erase(it);
  }
  for (auto& [k, v] : moved) map[k] = std::move(v);
}

void ClearPathCache() {
  for (CacheMap& m : gMaps) m.clear();
}

void ClearPathCacheOfOp(int16_t op) {
  ErasePathCachesOfOp(op);
  ClearStartEndAndLinks();
}

void ClearPathCacheLinks() {
  ClearStartEndAndLinks();
  for (PathCacheMap m : {PathCacheMap::kBodies, PathCacheMap::kInstanceLinks}) {
    CacheMap& map = MapFor(m);
    // Erasing returns the following iterator, so the walk goes on without touching the removed
    // entry. The attribute is asked only for operation numbers above 0.
    for (auto it = map.begin(); it != map.end();)
      it = it->first.op > 0 && OpPathHasAttr(it->first.op, 16) ? map.erase(it) : std::next(it);
  }
  if (IsRotaryHeadMachine()) MapFor(PathCacheMap::kInstanceLinks).clear();
}

size_t PathCacheCount(PathCacheMap m) { return MapFor(m).size(); }

void InitPathCache() {
  qv_SetFileIOCallBack(2, OnFileEvent);
  qv_SetFileIOCallBack(10, OnFileEvent);
  qv_SetDirtyOperationCallBack(0, OnOpInit);
  qv_SetDirtyOperationCallBack(1, OnOpDeleted);
  qv_SetDirtyOperationCallBack(2, OnOpMoved);
  qv_SetDirtyOperationCallBack(3, OnOpTablesExchanged);
  qv_SetDirtyOperationCallBack(4, OnOpChanged);
  qv_SetDirtyOperationCallBack(5, OnOpsReordered);
  qv_SetCSCallBack(6, OnCSChanged, 0);
}

// Mirrors InitPathCache slot by slot; a listener registered there needs its counterpart here.
void ShutPathCache() {
  qv_ClearFileIOCallBack(2, OnFileEvent);
  qv_ClearFileIOCallBack(10, OnFileEvent);
  qv_ClearDirtyOperationCallBack(0, OnOpInit);
  qv_ClearDirtyOperationCallBack(1, OnOpDeleted);
  qv_ClearDirtyOperationCallBack(2, OnOpMoved);
  qv_ClearDirtyOperationCallBack(3, OnOpTablesExchanged);
  qv_ClearDirtyOperationCallBack(4, OnOpChanged);
  qv_ClearDirtyOperationCallBack(5, OnOpsReordered);
  qv_ClearCSCallBack(6, OnCSChanged, 0);
}

void InstallPathCacheSeams() {
  AutoClearanceHooks clearances;
  clearances.flushOpDrawCache = ClearPathCacheLinks;
  SetAutoClearanceHooks(clearances);
  // An undo swap that exchanged the operations drops every cached path.
  SetUndoRefreshHandler("ResetPathCaches", [](int32_t, int32_t) { ClearPathCache(); });
}

bool PathCacheIsValid() {
  const bool gl = DrawsGLNow();
  // Elements and recordings made for one way of drawing are not carried over to the other, so a
  // switch empties everything and reports invalid without testing completeness.
  if (gl != gGLFlag) {
    gGLFlag = gl;
    SetCacheDrawsGL(gl);
    ClearPathCache();
    return false;
  }
  SetCacheDrawsGL(gl);
  if (PathCacheIsComplete()) return true;
  // Bodies and instance links stay when something is missing; only starts, ends and operation
  // links are dropped.
  ClearStartEndAndLinks();
  return false;
}

bool PathCacheIsComplete() {
  std::unique_ptr<FlowItrMaker> maker(MakeDisplayItrMaker());
  int32_t links = 0;
  const int32_t flows = MachDefQuery::FlowCount();
  for (int32_t flow = 1; flow <= flows; ++flow) {
    std::unique_ptr<FlowItr> it(maker->make(nullptr, flow));
    if (!it || it->done()) continue;
    int16_t prev = 0;
    for (; !it->done(); ++*it) {
      OpInst inst;
      it->get_op(inst);
      if (!PairComplete(inst.id.op, prev, links)) return false;
      prev = inst.id.op;
    }
    // Closes the flow with the link from its last operation to 0, the same key DrawFlow draws
    // last.
    if (!PairComplete(0, prev, links)) return false;
  }
  if (MachDefQuery::LathePart()) return true;
  // Finding every required link does not rule out leftovers, so the counts must agree as well.
  // Operations 2 and 5 in one flow need 0-2, 2-5 and 5-0; a fourth link left from another
  // selection makes the cache incomplete. Lathe parts skip this comparison.
  return PathCacheCount(PathCacheMap::kLinks) == size_t(links);
}

bool PathCacheDisabled() { return gDisabled; }
void SetPathCacheDisabled() { gDisabled = true; }

void DrawPathCache() {
  GLDrawBatch batch(gGLFlag);
  // Toolpaths over the solids: flat, unlit, depth-tested as the display flag says.
  PathOverlayStateHolder overlay;
  // Declared after the batch and the overlay state, so it is destroyed first and the pen colour
  // goes back while both still hold.
  PathPenRestore restore;
  SelectPenKind(2);
  std::unique_ptr<FlowItrMaker> maker(MakeDisplayItrMaker());
  const int32_t flows = MachDefQuery::FlowCount();
  for (int32_t flow = 1; flow <= flows; ++flow) {
    if (PickSatisfied()) break;
    std::unique_ptr<FlowItr> it(maker->make(nullptr, flow));
    if (it) DrawFlow(*it);
  }
  // The tree is built on demand by the axis elements and must not outlive the drawing, also when a
  // pick ended it early.
  ReleaseDisplayMachTree();
}

void SetPathCacheGLQuery(bool (*query)()) { gGLQuery = query; }

// Also lifts the disabled flag, which nothing else here clears; an installed OpenGL query stays in
// place.
void ResetPathCacheState() {
  ClearPathCache();
  gGLFlag = false;
  gDisabled = false;
  SetCacheDrawsGL(false);
  ReleaseDisplayMachTree();
}
