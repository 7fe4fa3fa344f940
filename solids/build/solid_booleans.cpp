/*
 * Combines solids through the modeller's boolean and files the result in the solid table.
 * BooleanSolids handles one pair: it carries the tool into the target's coordinates, gives the
 * result body to the running edit or to a new solid, and records the operands last.
 * BooleanListedSolids folds the listed solids through it, each result being the next target,
 * inside one undo step. Failure travels in the modeller's error state, which the fold tests
 * together with the returned number.
 */
#include "solids/build/solid_booleans.h"

#include <cstdio>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

namespace {

SolidOpViewHooks gView;

// Undoes the run: the table goes back to before the call, and the result bodies the run made,
// which no solid holds any more, are destroyed rather than left in the part's database.
void UndoRun(const std::vector<CBiId>& made) {
  // The revert has to come first: until the table is back, BitoVuzID still finds a solid for these
  // bodies and the loop would destroy none of them.
  RevertLastUndo();
  for (CBiId body : made)
    if (BitoVuzID(body) == 0 && CBiBody(body).is()) BiBodyDestroy(body);
}

struct OpMap {
  int modellerCode;
  int32_t historyKind;
  const char* joiner;
};

bool MapOp(int32_t op, OpMap* out) {
  static const OpMap kMap[3] = {{kBiUnion, kOpUnion, "+"},
                                {kBiIntersection, kOpIntersect, "^"},
                                {kBiSubtraction, kOpSubtract, "-"}};
  if (op < 0 || op > 2) return false;
  *out = kMap[op];
  return true;
}

void Draw(int32_t solid, int32_t mode) {
  if (gView.drawSolid) gView.drawSolid(solid, mode);
}

bool StopAsked() {
  const SolidStartupHooks& h = GetSolidStartupHooks();
  return h.checkUserAbort ? h.checkUserAbort(0) : CheckUserAbort(0);
}

}  // namespace

void SetSolidOpViewHooks(const SolidOpViewHooks& hooks) { gView = hooks; }
const SolidOpViewHooks& GetSolidOpViewHooks() { return gView; }

char* BooleanResultName(const char* target, const char* tool, char* buffer, int32_t op) {
  OpMap m{};
  const char* joiner = MapOp(op, &m) ? m.joiner : "";
  std::snprintf(buffer, 256, "%.15s%s%.15s", target ? target : "", joiner, tool ? tool : "");
  return buffer;
}

int32_t BooleanSolids(int32_t op, int32_t target, int32_t tool) {
  OpMap m{};
  if (!MapOp(op, &m)) {
    BiErrorSet(EBi_Error_);
    return 0;
  }
  if (IsFacetSolid(target) || IsFacetSolid(tool)) {
    BiErrorSet(kBiErrFacetBodyBoolean);
    return 0;
  }
  MarkHoleFaces(target);
  MarkHoleFaces(tool);

  const CBiId targetBody = GetSolidBiId(target), toolBody = GetSolidBiId(tool);
  const int16_t targetCS = GetSolidCS(target), toolCS = GetSolidCS(tool);
  const int32_t attrSet = GetSolidAttrSet(target);
  // The tool is carried into the target's coordinates, the result stays in the target's CS.
  trMatrix toTarget = *GetMatrixCSToCS(toolCS, targetCS, true);
  // The CS matrix is in part units, so it is converted before the modeller sees it.
  MatrixToModeller(toTarget);
  const CBiId result = BiBoolean(targetBody, toolBody, m.modellerCode, CBiTransform(toTarget));
  if (BiError() || result == 0) {
    if (!BiError()) BiErrorSet(kBiErrModellerFailure);
    ReattachHoleFeatures(target, 2);
    ReattachHoleFeatures(tool, 2);
    return 0;
  }

  SolidRec record = NewSolidRec();
  record.bodyId = uint64_t(result);
  record.cs = targetCS;
  int32_t solid = 0;
  // False means no edit took the body, so a new solid is made. In an edit the solid keeps its own
  // name and attribute set, which is why both are dealt with only in this branch.
  if (!CommitSolidResult(record, &solid, -1, -1, -1, nullptr)) {
    char a[256], b[256], name[256];
    BooleanResultName(GetSolidName(target, a), GetSolidName(tool, b), name, op);
    solid = AddSolidToList(record, name);
    if (solid <= 0) {
      // The table cannot grow: nothing is left behind, and the caller sees a failure.
      BiBodyDestroy(result);
      BiErrorSet(kBiErrModellerFailure);
      ReattachHoleFeatures(target, 2);
      ReattachHoleFeatures(tool, 2);
      return 0;
    }
    if (attrSet >= 0) SetSolidAttrSet(solid, DupAttrSet(attrSet));
  }
  RecordBoolean(solid, m.historyKind, target, tool);

  // A result left dormant by an edit is made live while its hole features are attached, then put
  // back.
  const bool dormant = GetSolidStatus(solid) == 3;
  if (dormant) SetSolidStatus(solid, 0);
  ReattachHoleFeatures(solid, 1);
  if (dormant) SetSolidStatus(solid, 3);
  qv_HFReloadBoreInfo(0);
  // The listed run reads BiError after this returns, so a number left over from the reattaching
  // would count as a failed boolean.
  BiErrorSet(0);
  return solid;
}

int32_t BooleanListedSolids(int32_t op, bool hideOperands, bool quiet) {
  CSolidList& list = GetSolidSelectList();
  if (list.Count(kSolidListAny) < 2) {
    OK_Alert(int16_t(56), int16_t(8));
    return -1;
  }
  PushUndoState(10);
  std::vector<int32_t> order;
  list.GetSolidsInOrder(order);
  int32_t running = order[0];
  ProgressScope progress = ProgressScope::ByKey(3, int32_t(order.size() - 1));
  uint32_t lastLook = CurrentTicks();
  std::vector<CBiId> made;
  for (size_t i = 1; i < order.size(); ++i) {
    const int32_t s = order[i];
    if (gView.userInterruptEnabled && gView.userInterruptEnabled() &&
        CurrentTicks() - lastLook >= 20) {
      lastLook = CurrentTicks();
      if (StopAsked()) {
        UndoRun(made);
        return -1;
      }
    }
    // One over the pairs still to do: four solids push 1/3, 1/2 and 1.
    progress->push(1.0 / double(order.size() - i));
    const int32_t r = BooleanSolids(op, running, s);
    progress->pop();
    // A failing pair adds no solid, so made holds just the earlier results.
    if (BiError() || r <= 0) {
      UndoRun(made);
      return -1;
    }
    made.push_back(GetSolidBiId(r));
    if (!quiet) {
      Draw(running, 1);
      // Intermediate results go dormant whatever hideOperands says. For A, B, C without hiding,
      // A+B becomes dormant while A, B and C keep their status.
      if (running != order[0] || hideOperands) SetSolidStatus(running, 3);
      if (hideOperands) {
        Draw(s, 1);
        SetSolidStatus(s, 3);
      }
    }
    running = r;
  }
  if (!quiet) {
    // Bagging works on the selection, so it must come before Clear.
    if (!hideOperands) BagSelectedSolids(true);
    list.Clear(false);
    bool anyBagged = false;
    for (int32_t s : order) anyBagged = anyBagged || (GetSolidRecPtr(s) && GetSolidRecPtr(s)->stashed);
    if (anyBagged) RefreshSolidListWindow(false);
    InvalSolidBox(running);
  }
  return running;
}
