/*
 * Works out the matrix between two frames of one tool by recursion and remembers the results.
 * GetToolFrameMatrix looks up a (to, from) pair and on a miss hands it to ComputeToolFrameMatrix,
 * which strips the difference in space, then in holder state, then in kind, calling back for each
 * simpler pair until a leaf answers. Tip records, length offsets and plane flags sit beside the
 * matrices, keyed by the tool's cell index. File, undo and tool events empty the cache or drop one
 * cell, so the listeners must be registered before cached values can follow an edit.
 */
#include "tools/frames/tool_cs_cache.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "document/undo/undo_manager.h"
#include "services/callback_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

namespace {

using FramePair = std::pair<ToolFrame, ToolFrame>;  // (to, from)

// cells lists the cell indices that appear in some definition-kind key of matrices, so a tool
// without entries can be dismissed without scanning that map. The other three maps are keyed by
// cell index directly.
struct ToolCSCache {
  std::map<FramePair, trMatrix> matrices;
  std::set<int32_t> cells;
  std::map<int32_t, ToolTipData> tips;
  std::map<int32_t, double> lengthOffsets;
  std::map<int32_t, int32_t> planeFlags;
};

ToolCSCache& Cache() {
  static ToolCSCache cache;
  return cache;
}

// In frames of these kinds id1 is a cell index; in a group or position frame it is a turret group
// number.
bool IsDefinitionKind(int32_t kind) { return kind == kFrameToolDef || kind == kFrameStdOrient; }

bool IsIdentity(const trMatrix& m) {
  trMatrix id;
  return EqualMatrix(m, id);
}

trMatrix Inverse(trMatrix m) {
  InvertMatrix(m);
  return m;
}

// Gives a*b, so a point goes through b first and the compositions below read from right to left.
trMatrix Concat(trMatrix a, const trMatrix& b) {
  ConcatMatrices(a, b);
  return a;
}

trMatrix FrameMatrix(const QVTools::QV_MarskTool* tool, const ToolFrame& a, const ToolFrame& b) {
  trMatrix m;
  GetToolFrameMatrix(tool, a, b, m);
  return m;
}

// Each branch rewrites the pair into simpler ones and asks for them through the cache, so the legs
// can be reused as well. Space is settled first, since the holder turn and the leaves work in
// space 0.
trMatrix ComputeToolFrameMatrix(const QVTools::QV_MarskTool* tool, const ToolFrame& a,
                                const ToolFrame& b) {
  if (a.space != b.space) {
    if (a.space == 1) {
      ToolFrame a0 = a;
      a0.space = 0;
      return Concat(FrameMatrix(tool, a0, b), TurningCSToPart());
    }
    ToolFrame b0 = b;
    b0.space = 0;
    return Concat(PartToTurningCS(), FrameMatrix(tool, a, b0));
  }
  if (a.space == 1) {
    ToolFrame a0 = a, b0 = b;
    a0.space = b0.space = 0;
    trMatrix m = FrameMatrix(tool, a0, b0);
    return ReexpressInTurningCS(m);
  }
  if (a.state != b.state) {
    // The holder turn is defined between two tool-definition frames, so the path leads from a to
    // the definition in a's state, through the turn, and from the definition in b's state on to b.
    // Group to position from state 0 to 2 runs group, definition(0), definition(2), position.
    if (QVTools::GetLatheTool(tool)) {
      const ToolFrame ta = MakeToolFrame(tool, kFrameToolDef, 0, a.state);
      const ToolFrame tb = MakeToolFrame(tool, kFrameToolDef, 0, b.state);
      trMatrix holder;
      GetHolderAngleMatrix(tool, a.state, b.state, holder);
      return Concat(Concat(FrameMatrix(tool, tb, b), holder), FrameMatrix(tool, a, ta));
    }
    // Without a lathe tool the states make no difference, so b takes a's state; frames that
    // differed in nothing else become equal and give the identity.
    ToolFrame b1 = b;
    b1.state = a.state;
    return FrameMatrix(tool, a, b1);
  }
  trMatrix m;
  switch (a.kind) {
    case kFrameToolPos:
      if (b.kind == kFrameTurretGroup) return GetToolPosMatrix(tool->GetTG(), tool->GetTGPos(), m);
      return Inverse(FrameMatrix(tool, b, a));
    case kFrameTurretGroup:
      return Inverse(FrameMatrix(tool, b, a));
    case kFrameToolDef:
      if (b.kind == kFrameToolPos) {
        const int32_t flag = GetToolMountMatrix(tool, m);
        // Computing the mount yields the plane flag as a by-product; emplace keeps a flag that is
        // already there.
        Cache().planeFlags.emplace(tool->GetCellIndex(), flag);
        return m;
      }
      break;
    case kFrameStdOrient:
      if (b.kind == kFrameToolPos) return GetStdOrientToToolPosMatrix(tool, m);
      break;
    default:
      break;
  }
  // Pairs without a direct leaf go through the tool position. k keeps a's state and space, so
  // neither leg re-enters the branches above. Definition to group becomes (position to group)
  // times (definition to position).
  ToolFrame k = a;
  SetToolFrameKind(k, kFrameToolPos, tool);
  return Concat(FrameMatrix(tool, k, b), FrameMatrix(tool, a, k));
}

void ForgetToolFrameMatrices(int32_t cell) {
  ToolCSCache& c = Cache();
  if (!c.cells.count(cell)) return;
  for (auto it = c.matrices.begin(); it != c.matrices.end();) {
    const ToolFrame& to = it->first.first;
    const ToolFrame& from = it->first.second;
    // The kind is tested along with id1 because group 3 and cell 3 carry the same number; by id1
    // alone, forgetting a tool would also drop matrices of a turret group.
    const bool hit = (IsDefinitionKind(from.kind) && from.id1 == cell) ||
                     (IsDefinitionKind(to.kind) && to.id1 == cell);
    it = hit ? c.matrices.erase(it) : std::next(it);
  }
  c.cells.erase(cell);
}

void ClearOnFileEvent(const char*) { ClearToolCSCache(); }
int32_t ForgetOnToolEvent(int32_t tool, void*) {
  ForgetToolInCSCache(tool);
  return 0;
}
int32_t ClearOnUndo(int32_t, int32_t undoType, int32_t, void*) {
  if (undoType >= 1 && undoType <= 3) ClearToolCSCache();
  return 0;
}

}  // namespace

// Compares the same five fields as operator==; leaving one out would make two different frames
// share a map entry.
bool ToolFrame::operator<(const ToolFrame& o) const {
  return std::tie(state, space, id1, id2, kind) < std::tie(o.state, o.space, o.id1, o.id2, o.kind);
}

ToolFrame MakeToolFrame(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                        int32_t state) {
  ToolFrame f;
  f.state = state;
  f.space = space;
  SetToolFrameKind(f, kind == 4 ? kFrameToolDef : kind, tool);
  return f;
}

// Clears both ids before filling those the kind uses, so a frame switched from another kind
// compares equal to a fresh one. With a null tool they stay 0.
ToolFrame SetToolFrameKind(ToolFrame& frame, int32_t kind, const QVTools::QV_MarskTool* tool) {
  frame.kind = kind;
  frame.id1 = frame.id2 = 0;
  if (tool) {
    if (kind == kFrameTurretGroup) {
      frame.id1 = tool->GetTG();
    } else if (kind == kFrameToolPos) {
      frame.id1 = tool->GetTG();
      frame.id2 = tool->GetTGPos();
    } else {
      frame.id1 = tool->GetCellIndex();
    }
  }
  return frame;
}

trMatrix& GetToolFrameMatrix(const QVTools::QV_MarskTool* tool, const ToolFrame& from,
                             const ToolFrame& to, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool || from == to) return out;
  ToolCSCache& c = Cache();
  const FramePair key{to, from};
  if (auto it = c.matrices.find(key); it != c.matrices.end()) {
    out = it->second;
    return out;
  }
  out = ComputeToolFrameMatrix(tool, from, to);
  // Turret-group and position frames name no tool, but between two holder states the matrix
  // depends on the tool's holder: such a pair would be served to every tool of the position and
  // outlive the tool's own entries. Its legs through the tool's definition frames are kept.
  if (!IsDefinitionKind(from.kind) && !IsDefinitionKind(to.kind) && from.state != to.state) {
    return out;
  }
  c.matrices[key] = out;
  // Noting the cell is what lets ForgetToolFrameMatrices find this entry; a pair stored without it
  // would outlive a change of its tool.
  if (IsDefinitionKind(from.kind) || IsDefinitionKind(to.kind)) {
    if (IsDefinitionKind(from.kind)) c.cells.insert(from.id1);
    if (IsDefinitionKind(to.kind)) c.cells.insert(to.id1);
  }
  return out;
}

trMatrix& GetToolStateTransform(const QVTools::QV_MarskTool* tool, int32_t fromState,
                                int32_t toState, int32_t kind, int32_t space, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  return GetToolFrameMatrix(tool, MakeToolFrame(tool, kind, space, fromState),
                            MakeToolFrame(tool, kind, space, toState), out);
}

trMatrix& GetToolOrientTransform(const QVTools::QV_MarskTool* tool, int32_t kind, int32_t space,
                                 int32_t state, trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  GetToolFrameMatrix(tool, MakeToolFrame(tool, kFrameStdOrient, space, 0),
                     MakeToolFrame(tool, kind, space, state), out);
  return RemoveTranslation(out);
}

void ClearToolCSCache() {
  ToolCSCache& c = Cache();
  c.matrices.clear();
  c.cells.clear();
  c.tips.clear();
  c.lengthOffsets.clear();
  c.planeFlags.clear();
}

bool IsPlacedToolNumber(int32_t tool) {
  return tool >= 1 && tool < kToolTableEntries && GetToolTableStatus(tool) != 0 &&
         QVTools::GetTool(tool) != nullptr;
}

void ForgetToolInCSCache(int32_t tool) {
  // A number without a tool has no cell of its own: what sits at "its" cell belongs to another.
  if (!IsPlacedToolNumber(tool)) return;
  // Entries are filed under the cell index, so the tool must still be reachable by this number
  // when the call is made.
  const int32_t cell = QVTools::GetTool(tool)->GetCellIndex();
  ForgetToolFrameMatrices(cell);
  ToolCSCache& c = Cache();
  c.tips.erase(cell);
  c.planeFlags.erase(cell);
  c.lengthOffsets.erase(cell);
}

int32_t GetToolTurningPlaneFlag(int32_t tool) {
  if (!IsPlacedToolNumber(tool)) return 0;
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  ToolCSCache& c = Cache();
  if (auto it = c.planeFlags.find(t->GetCellIndex()); it != c.planeFlags.end()) return it->second;
  trMatrix m;
  const int32_t flag = GetToolMountMatrix(t, m);
  c.planeFlags[t->GetCellIndex()] = flag;
  return flag;
}

ToolTipData GetToolTipData(const QVTools::QV_MarskTool* tool) {
  if (!tool) return ToolTipData{};
  ToolCSCache& c = Cache();
  const int32_t cell = tool->GetCellIndex();
  if (auto it = c.tips.find(cell); it != c.tips.end()) return it->second;
  const ToolTipData tip = ComputeToolTipData(tool);
  c.tips[cell] = tip;
  return tip;
}

TPt3d GetLatheToolLengthOffset(const QVTools::QV_LatheTool* tool) {
  if (!tool) return TPt3d{};
  ToolCSCache& c = Cache();
  const int32_t cell = tool->GetCellIndex();
  auto it = c.lengthOffsets.find(cell);
  if (it == c.lengthOffsets.end()) {
    it = c.lengthOffsets.emplace(cell, ComputeLatheToolLengthOffset(tool)).first;
  }
  return TPt3d{it->second, 0, 0};
}

size_t ToolCSCacheTipCount() { return Cache().tips.size(); }
size_t ToolCSCacheLengthOffsetCount() { return Cache().lengthOffsets.size(); }

void RegisterToolCSCacheListeners() {
  // Clearing before setting keeps a repeated call from registering the same listener twice for an
  // event.
  for (int32_t event : {0, 1, 2, 5, 10}) {
    qv_ClearFileIOCallBack(event, &ClearOnFileEvent);
    qv_SetFileIOCallBack(event, &ClearOnFileEvent);
  }
  for (int32_t row : {5, 7}) {
    RemoveToolCallBack(row, &ForgetOnToolEvent);
    AddToolCallBack(row, &ForgetOnToolEvent);
  }
  AddUndoCallback(0, &ClearOnUndo, nullptr);
}

size_t ToolCSCacheMatrixCount() { return Cache().matrices.size(); }
bool ToolCSCacheHasCell(int32_t cell) { return Cache().cells.count(cell) != 0; }
size_t ToolCSCacheFlagCount() { return Cache().planeFlags.size(); }

int32_t qv_InvalidateEntireToolCSCache() {
  ClearToolCSCache();
  return 0;
}
int32_t qv_InvalidateToolCSCache(int32_t tool) {
  ForgetToolInCSCache(tool);
  return 0;
}
