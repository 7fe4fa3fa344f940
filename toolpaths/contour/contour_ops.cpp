/*
 * Turns the processes of the mill contour list into operations and stores their records again at
 * the end. CreateContourOps splits the processes into a per-group list and a whole-selection list
 * and runs both through CreateContourOpsForList, which dispatches on the process kind and gathers
 * data slots, hole pairs and start nodes. CollectRun then converts slots to operation keys, hands
 * the holes over and announces the operations. The stored process record, the geometry selection,
 * the current start-node list and the abort flag are shared state that these steps change for a
 * while, so the order of setting and restoring them matters.
 */
#include "toolpaths/contour/contour_ops.h"

#include "document/op_table_utils.h"
#include "document/opcreate/feature_groups.h"
#include "geometry/select_list.h"

#include <cstdint>
#include <string>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/debug_keywords.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "document/custom_fields.h"
#include "document/op_setters.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/util.h"
#include "services/custom_op_registries.h"
#include "services/progress.h"
#include "services/usage_stats.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/effective/control_crc.h"
#include "toolpaths/facemill/face_mill.h"
#include "toolpaths/facemill/face_sources.h"
#include "toolpaths/holes/hole_services.h"
#include "toolpaths/holes/predrill.h"
#include "toolpaths/links/depth_passes.h"

namespace OC = OpInfoContour;

namespace {

bool gGroupMark = false;

// The start nodes of the contour operations, seen by the hole route as pre-drill entries: each
// node is an entry at its operation's start point.
class StartNodeEntries : public PreDrillEntries {
 public:
  // Keeps a reference, not a copy: the list must outlive the adapter, and used marks and swaps
  // made by the hole route change the caller's nodes in place.
  explicit StartNodeEntries(OpStartNodeList& nodes) : nodes_(nodes) {}
  int32_t count() const override { return int32_t(nodes_.size()); }
  bool used(int32_t i) const override { return nodes_[size_t(i)].inUse != 0; }
  void setUsed(int32_t i, bool on) override { nodes_[size_t(i)].inUse = on ? 1 : 0; }
  // The node keeps ownership; the pointer is null for a node that was recorded without an open
  // path.
  CPath* path(int32_t i) override { return nodes_[size_t(i)].path.get(); }
  int32_t shapeIndex(int32_t) const override { return -1; }
  int16_t opKey(int32_t i) const override { return nodes_[size_t(i)].op; }
  // Same key as opKey, so each operation's starts form a group of their own.
  int16_t groupKey(int32_t i) const override { return nodes_[size_t(i)].op; }
  TPt3d entryPoint(int32_t i) const override {
    const OpStartNode& n = nodes_[size_t(i)];
    return TPt3d{n.x, n.y, n.z};
  }
  TPt3d orderPoint(int32_t i) const override { return entryPoint(i); }
  void swap(int32_t i, int32_t j) override { std::swap(nodes_[size_t(i)], nodes_[size_t(j)]); }
  PreDrillEntries* children(int32_t) override { return nullptr; }

 private:
  OpStartNodeList& nodes_;
};

// The hole route drills the holes of the hole processes' operations at the recorded starts.
void HandOverHoles(HolePairList& pairs, OpStartNodeList& nodes) {
  StartNodeEntries entries(nodes);
  // The pairs hold data slots; the hole route names operations by their keys.
  auto keyOf = [](int16_t slot) {
    // A slot that yields no operation becomes key 0.
    std::vector<int16_t> ops;
    OpSlotsToOpList({slot}, ops);
    return ops.empty() ? int16_t(0) : ops.front();
  };
  std::vector<PreDrillOpPair> keyed;
  for (const PreDrillOpPair& p : pairs) keyed.push_back(PreDrillOpPair{keyOf(p.fromEntries), keyOf(p.fromGeometry)});
  BuildPreDrillOps(keyed, &entries);
  MoveEntriesToHoles(entries);
}

// Appending, hand-over and notification after one list run.
void CollectRun(std::vector<int16_t>& slots, HolePairList& pairs, OpStartNodeList& nodes,
                OpStartNodeList& store, bool fromStoredSet, std::vector<int16_t>& out) {
  std::vector<int16_t> ops;
  OpSlotsToOpList(slots, ops);
  out.insert(out.end(), ops.begin(), ops.end());
  if (!pairs.empty() && !nodes.empty()) {
    // The copy is taken before the hand-over, so reordering and used marks made through the
    // adapter do not show in store. When either list is empty nothing is handed over, and both are
    // still emptied below.
    store.insert(store.end(), nodes.begin(), nodes.end());
    HandOverHoles(pairs, nodes);
  }
  // The operation list takes no flag with the notice: a stored-set operation is announced as
  // any other.
  (void)fromStoredSet;
  for (int16_t op : ops) AnnounceNewOp(op);
  nodes.clear();
  pairs.clear();
}

// The count n the custom type's event 8 writes through b, and its answer (the mode).
int32_t AskCustomContour(int16_t p, int32_t& count) {
  // The callback receives the address of count as a 64-bit integer and writes through it, so count
  // must stay an int32_t that lives across the call. A mode other than 1 or 2 is returned as 0,
  // which sends the process down the built-in route.
  count = 0;
  if (!HasProcessCustomName(p)) return 0;
  int32_t mode = 0;
  const std::string name = GetProcessCustomName(p);
  if (!CustomOpEventCallbacks::Invoke(name.c_str(), 8, p, int64_t(reinterpret_cast<intptr_t>(&count)),
                                      &mode))
    return 0;
  return mode == 1 || mode == 2 ? mode : 0;
}

bool HasTwoHoleFlags(const trOpInfo& info) {
  return info.machineType() == 0 && info.kind() == 0 && info.get(OC::kHoleFlagA) != 0 &&
         info.get(OC::kHoleFlagB) != 0;
}

// 2-D shapes or slices selected for the group (slices have no holder yet).
int32_t Selected2DItems() { return CountContourProcGeoItems(); }

// Operations whose floor stock exceeds the tolerance are moved by it.
void ApplyFloorStock(const std::vector<int16_t>& ops) { ApplyZStock(ops); }

}  // namespace

bool GetHoleRouteGroupMark() { return gGroupMark; }
void SetHoleRouteGroupMark(bool on) { gGroupMark = on; }

ContourServiceCalls& GetContourServiceCalls() {
  static ContourServiceCalls calls;
  return calls;
}

namespace {
// Reads the record back from the process instead of taking it as an argument, so it has to run
// after the pass's record has been stored.
void NoteSolidRun(int16_t p, int32_t engineMode) {
  ContourServiceCalls& calls = GetContourServiceCalls();
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  calls.solidEngineModes.push_back(engineMode);
  calls.solidOffsets.push_back(info.get(OC::kXYOffset));
  calls.solidSprings.push_back(info.get(OC::kSpringPasses));
}
}  // namespace

int16_t CreatePointMoveOp(int16_t p) {
  GetContourServiceCalls().pointMoves.push_back(p);
  return -1;
}

void AddOpStartNode(int16_t op, OpStartNodeList& nodes) {
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0 || !StoredPathExists(kOpPathToolpath, slot)) return;
  auto path = std::make_shared<CPath>();
  // The toolpath is opened here and stays open with the node; only the failure branch below closes
  // it at once.
  if (!path->open_ex(kOpPathToolpath, slot, false, 0, 0)) return;
  TPt3d p;
  if (!path->first_point(&p, nullptr)) {
    path->close();
    return;
  }
  TransformPosCS(p, int16_t(GetCurPathCS()), int16_t(GetCurOpCS()), true);
  AppendStartNode(nodes, op, p);
  // The deleter holds the first shared pointer, so the CPath object lives as long as a copy of the
  // node does. When the last copy goes, the path is closed first and freed afterwards. back()
  // relies on the node having just been appended at the end.
  nodes.back().path = std::shared_ptr<CPath>(path.get(), [path](CPath* c) { c->close(); });
}

void FinishContourOpsList(const std::vector<int16_t>& ops) {
  for (int16_t op : ops) AdjustCRCLeadMoves(op);
}

void CreateContourOpsForProcess(int16_t p, bool engineFlag, bool passFlag, std::vector<int16_t>& slots,
                                OpStartNodeList* nodes) {
  RefreshProcessStockLevels(p, 0);
  const bool solids = HasSolidSelection();
  slots.clear();
  // Makes the caller's list reachable for the entry writers through CurrentStartNodes. It is reset
  // at the single exit below; a return added in between would leave a pointer to the caller's list
  // current.
  SetCurrentStartNodes(nodes);
  trOpInfo record;
  // The record is read after the stock levels were refreshed, so the routes below work from the
  // refreshed values.
  GetProcessOpInfo(&record, p);
  const bool checksSolids = record.machineType() == 0 && (record.kind() == 1 || record.kind() == 2) &&
                            record.get(OC::kCheckSolids) != 0;
  const int32_t engineMode = engineFlag ? 2 : 1;

  // Selected 2-D items alone take the chain route. Items together with solids take it only when
  // the record asks for the solid check; otherwise the solids win and the items are not used here.
  // With neither, slots stays empty.
  if (Selected2DItems() > 0 && (!solids || checksSolids)) {
    CreateChainContourOps(p, slots);
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    const bool solidBoundWithGeometry = checksSolids && solids;
    // Regeneration against the solids is limited to operations whose CS is the path CS and whose
    // process is not rotary positioned. It is also skipped when solids are selected along with the
    // geometry.
    if (!IsOpCreationAborted() && !solidBoundWithGeometry && !IsProcessRotaryPositioned(record) &&
        GetCurOpCS() == GetCurPathCS()) {
      for (int16_t op : ops) {
        // A stop the user asked for ends the regeneration even when a step cleared the abort flag.
        if (IsOpCreationAborted() || IsOpCreationStopRequested()) break;
        RegenerateContourOp(op, p, engineMode, passFlag);
      }
    }
    // Only the paths are dropped: slots keeps its entries, so the caller still receives the
    // operations.
    if (IsOpCreationAborted()) DiscardOpPaths(ops);
    ApplyFloorStock(ops);
    FinishContourOpsList(ops);
  } else if (solids) {
    // W is the working record for all passes and O the untouched one. The engines read the record
    // stored in the process, so each variant must be stored before a run and O put back at the
    // end.
    trOpInfo W = record, O = record;
    W.set(OC::kMode, int32_t(0));
    W.set(OC::kDepthCuts, uint16_t(1));
    W.set(OC::kSpringExpanded, uint8_t(0));
    W.set(OC::kSide, uint8_t(GetProcessInfoSetting(p) != 0 ? 1 : 0));
    SetProcessOpInfo(p, W);
    const int16_t k = W.get(OC::kXYPasses);
    // Runs k + 1 passes, from the farthest offset to the final one. With k = 2, a step of 0.5 and
    // an offset of 0.1, the offsets are 1.1, 0.6 and 0.1.
    for (int32_t i = 0; i <= k; ++i) {
      // A user stop ends the remaining passes; a failure an engine reported ends only its own.
      if (IsOpCreationStopRequested()) break;
      trOpInfo P = W;
      P.set(OC::kXYOffset, (k - i) * W.get(OC::kXYPassStep) + W.get(OC::kXYOffset));
      // Spring passes belong to the final offset only, so the earlier passes run without them.
      if (i < k) P.set(OC::kSpringPasses, int16_t(0));
      // Without this, a failure left by the previous pass would still be flagged during this one.
      // The stop request is separate and survives the reset.
      SetOpCreationAborted(false);
      SetProcessOpInfo(p, P);
      std::vector<int16_t> temp;
      NoteSolidRun(p, engineMode);
      if (GetContourDebugKeywords().active) {
        GetContourServiceCalls().comparisonRuns.push_back(p);
        RunContourEngineComparison(p, engineMode, passFlag, temp);
      } else {
        CreateSolidContourOps(p, engineMode, passFlag, temp);
      }
      slots.insert(slots.end(), temp.begin(), temp.end());
      SetProcessOpInfo(p, W);
    }
    // The loop is left only by break, so this line also runs after a user stop and the process
    // gets its own record back.
    SetProcessOpInfo(p, O);
    std::vector<int16_t> ops;
    OpSlotsToOpList(slots, ops);
    ApplyFloorStock(ops);
    FinishContourOpsList(ops);
  }
  SetCurrentStartNodes(nullptr);
}

void CreateContourOpsForList(std::vector<int16_t>& list, HolePairList& pairs, OpStartNodeList& nodes,
                             std::vector<int16_t>& slots, CUtProgress& progress,
                             FeatureGroupContext* groups, int32_t set) {
  // One start node is recorded per list run, from the first contour process that made an
  // operation; later contour processes add none.
  bool startRecorded = false;
  const size_t count = list.size();
  for (size_t index = 0; index < count; ++index) {
    const int16_t p = list[index];
    OpCallEventCallbacks(8, p, 0, nullptr);
    OpCustomTypeEvent("", 8, p, 0, nullptr);
    if (groups) groups->ApplyGroupToProcess(set, p);
    RefreshProcessStockLevels(p, 0);

    int32_t extra = 0;
    const int32_t mode = AskCustomContour(p, extra);
    if (mode != 0) {
      const std::string name = GetProcessCustomName(p);
      RecordData(2, "CreateOps", name.c_str());
      if (mode == 1) {
        // The bound is inclusive: a count of 0 makes one operation, 2 makes three, and a negative
        // count none.
        for (int32_t i = 0; i <= extra; ++i) {
          const int16_t op = NewOpFromProcess(p, CProcGeoID{});
          AddOpSlotToList(op, slots);
          if (op > 0) RefreshOpDisplay(op);
        }
        int32_t answer = 0;
        CustomOpEventCallbacks::Invoke(name.c_str(), 37, p, 0, &answer);
      }
      // Leaves before the progress level is pushed, so nothing has to be popped. Mode 2 arrives
      // here without an operation made by this code.
      continue;
    }

    // Each process runs inside a progress level of its own, closed on every way out.
    progress.push(1.0 / double(count - index));
    struct PopOnExit {
      CUtProgress& p;
      ~PopOnExit() { p.pop(); }
    } level{progress};

    trOpInfo info;
    GetProcessOpInfo(&info, p);
    // A machine type other than 0 maps to -1 and falls to the default case, which makes nothing.
    switch (info.machineType() == 0 ? info.kind() : -1) {
      case 1: {
        RecordData(2, "CreateOps", "Mill Contour");
        std::vector<int16_t> temp;
        CreateContourOpsForProcess(p, false, false, temp, nullptr);
        std::vector<int16_t> ops;
        OpSlotsToOpList(temp, ops);
        if (!ops.empty() && !startRecorded) {
          AddOpStartNode(ops.front(), nodes);
          startRecorded = true;
        }
        slots.insert(slots.end(), temp.begin(), temp.end());
        break;
      }
      case 2: {
        std::vector<int16_t> temp;
        CreateFaceMillOp(p, temp);
        slots.insert(slots.end(), temp.begin(), temp.end());
        break;
      }
      case 3: AddOpSlotToList(CreatePointMoveOp(p), slots); break;
      case 0: {
        const int16_t op = NewOpFromProcess(p, CProcGeoID{});
        if (op == 0) break;
        AddOpSlotToList(op, slots);
        RefreshOpDisplay(op);
        int16_t second = op;
        if (HasTwoHoleFlags(info)) {
          const int16_t again = NewOpFromProcess(p, CProcGeoID{});
          if (again != 0) {
            AddOpSlotToList(again, slots);
            RefreshOpDisplay(again);
            second = again;
          }
        }
        // The pair stores data slots, which HandOverHoles turns back into keys. If the second
        // operation was not wanted or could not be made, both members name the first.
        pairs.push_back(PreDrillOpPair{GetOpDataIndex(op), GetOpDataIndex(second)});
        break;
      }
      default: break;
    }
    // Ends the whole list, not just this process. What was gathered so far stays in slots, pairs
    // and nodes, and the caller still collects it.
    if (IsOpCreationAborted()) break;
  }
  list.clear();
}

void CreateContourOps(std::vector<int16_t>& newOps) {
  // Without 2-D items this is a redo of surface operations in the path CS; newOps is passed on
  // without being emptied here.
  if (Selected2DItems() == 0) {
    SetCurOpCS(GetCurPathCS());
    RedoSurfaceOps(newOps);
    return;
  }
  newOps.clear();
  // List A runs once per feature group with the group's selection, list B with the whole one.
  std::vector<int16_t> listA, listB;
  SplitProcessesForCreation(listA, listB, false);
  if (listA.empty() && listB.empty()) return;

  ProgressScope progress(CUtString(""), 1);
  progress->push(0.9, 1);
  SetHoleRouteGroupMark(true);
  // Its node copies share ownership of the opened toolpaths, so those handed to the hole route
  // stay open until this function returns.
  OpStartNodeList store;

  if (!listA.empty()) {
    // Each group replaces the current selection, so it is copied first. The inner block ends the
    // group context before the selection is restored, and list B then sees the whole selection
    // again.
    const CSelectList saved(GetGeoSelectList());
    {
      FeatureGroupContext groups(listA, GetGeoSelectList(), false);
      for (int32_t i = 0, n = groups.GroupCount(); i < n; ++i) {
        GroupSelection gs;
        if (groups.FillGroupSelection(i, gs) != 0) continue;
        groups.MakeGroupSelectionCurrent(gs);
        // A fresh copy per group, because the run empties the list it is given and listA is needed
        // for the next group. Pairs and nodes are also per group, so holes are matched only with
        // starts of their own group.
        std::vector<int16_t> list = listA, slots;
        HolePairList pairs;
        OpStartNodeList nodes;
        CreateContourOpsForList(list, pairs, nodes, slots, *progress, &groups, i);
        CollectRun(slots, pairs, nodes, store, true, newOps);
      }
    }
    RestoreGeoSelection(saved);
  }
  if (!listB.empty()) {
    std::vector<int16_t> slots;
    HolePairList pairs;
    OpStartNodeList nodes;
    CreateContourOpsForList(listB, pairs, nodes, slots, *progress, nullptr, -1);
    CollectRun(slots, pairs, nodes, store, false, newOps);
  }
  progress->pop();
  bool any = false;
  for (int16_t op : newOps) any = any || GetOpStoredStatus(op) != 0;
  if (!any) return;
  // Each record is taken out as the operation hands it (normalised for its tool and machine)
  // and stored again.
  for (int16_t op : newOps) {
    // Operations with a stored status of 0 are passed over; one other operation with a nonzero
    // status is enough to get this far.
    if (GetOpStoredStatus(op) == 0) continue;
    trOpInfo info;
    GetOpInfo(&info, op);
    SetOpInfo(op, info);
  }
}

void InstallContourOpCreator() { SetOpCreator(1, CreateContourOps); }
