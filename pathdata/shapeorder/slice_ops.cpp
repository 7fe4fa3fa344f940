/*
 * Turns nodes of stacked slice shapes into new operations of a process and writes each operation's
 * toolpath. The two split methods gather a node and its inner shapes into column entries, and
 * every finished list goes through CreateColumnOp to EmitColumnList, so the order of the list is
 * the order of cutting. The visited flags on the nodes are shared state: the split by node sets
 * them but ignores them, while the split by group skips whatever is already flagged.
 */
#include "pathdata/shapeorder/slice_ops.h"
#include "pathdata/store/scratch_path.h"

#include <memory>

#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace {

bool Closed(const ShapeID& id) { return id.region->shapes()[size_t(id.shape)].closed != 0; }

}  // namespace

// Indices outside the inner list are skipped. The entries get an empty inner list of their own, so
// only one level of nesting reaches the toolpath.
void ContourSliceNodes::CollectInnerShapes(int32_t node, std::vector<ColumnEntry>& out) {
  SliceNode& n = nodes[size_t(node)];
  for (int32_t i : n.inner_used) {
    if (i < 0 || size_t(i) >= n.inner.size()) continue;
    n.inner[size_t(i)].visited = 1;
    out.push_back(ColumnEntry{n.inner[size_t(i)].id, {}, 3});
  }
}

void ContourSliceNodes::SplitContourOpsByNode(int16_t process, std::vector<int16_t>& created) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    ColumnEntry entry{nodes[i].id, {}, 3};
    CollectInnerShapes(int32_t(i), entry.inner);
    nodes[i].visited = 1;
    CreateColumnOp({entry}, process, created);
  }
}

void ContourSliceNodes::SplitContourOpsByGroup(int16_t process, std::vector<int16_t>& created) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].visited) continue;
    // Depth-first walk with an explicit stack. If node 0 lies over 1 and 1 over 2, all three land
    // in one list and the leaf 2 closes it. If 1 also hangs under an untaken node 3, list {0} is
    // written first and 1 opens the next one.
    std::vector<int32_t> stack = {int32_t(i)};
    std::vector<ColumnEntry> list;
    bool cut = true;
    while (!stack.empty()) {
      const int32_t n = stack.back();
      stack.pop_back();
      SliceNode& node = nodes[size_t(n)];
      if (node.visited) {
        cut = true;
        continue;
      }
      if (cut && !list.empty()) {
        CreateColumnOp(list, process, created);
        list.clear();
      }
      ColumnEntry entry{node.id, {}, 3};
      CollectInnerShapes(n, entry.inner);
      list.push_back(std::move(entry));
      // Must be set before the nodes below are examined, because their above links lead back here
      // and this node would otherwise count as not taken and force a cut.
      node.visited = 1;
      if (!node.below.empty()) {
        cut = false;
        // Pushed in reverse, so the lowest node number is popped first.
        for (auto it = node.below.rbegin(); it != node.below.rend(); ++it) {
          const int32_t b = *it;
          if (b < 0 || size_t(b) >= nodes.size()) continue;
          for (int32_t up : nodes[size_t(b)].above)
            if (up >= 0 && size_t(up) < nodes.size() && !nodes[size_t(up)].visited) cut = true;
          if (!nodes[size_t(b)].visited) stack.push_back(b);
        }
      } else {
        cut = true;
        if (!list.empty()) {
          CreateColumnOp(list, process, created);
          list.clear();
        }
      }
    }
    // Catches a list whose last node has only taken nodes below it: nothing was pushed, and the
    // leaf branch did not run.
    if (!list.empty()) CreateColumnOp(list, process, created);
  }
}

void CreateColumnOp(const std::vector<ColumnEntry>& list, int16_t process, std::vector<int16_t>& created) {
  const std::shared_ptr<trOpInfo> record = pathops::GetProcessOpInfo(process);
  const int32_t tool = pathops::GetProcessTool(process);
  const int16_t op = pathops::NewOpFromProcess(process);
  if (op <= 0) return;
  pathops::AddOpSlotToList(op, created);
  pathops::RefreshOpDisplay(op);
  const int16_t slot = pathops::GetOpDataIndex(op);
  if (slot < 0) return;
  for (int16_t kind : {int16_t(0), int16_t(4), int16_t(6)})
    if (StoredPathExists(kind, slot)) DeleteStoredPath(kind, slot);
  CPath toolpath;
  if (!toolpath.open_ex(0, slot, false, 1, 0)) return;
  const int32_t a = record ? pathops::GetOpInfoSetting(*record, tool) : 2;
  AppendCToolCode(toolpath, EndEntryCT);
  EmitColumnList(list, a, record.get(), toolpath);
  AppendCToolCode(toolpath, RetractJmpStart);
  AppendCToolCode(toolpath, EndJump);
  toolpath.close();
}

int16_t EmitColumnList(const std::vector<ColumnEntry>& list, int32_t a, const trOpInfo* record, CPath& out) {
  std::unique_ptr<ScratchPath> prev;  // the last closed shape written
  bool first = true;
  for (size_t i = 0; i < list.size(); ++i) {
    const ColumnEntry& e = list[i];
    if (!Closed(e.id)) {
      COpenShapeAligner open;
      if (EmitAlignedShape(e.id, open, &out) == 0) EmitInnerShapes(e.inner, a, record, out);
      continue;
    }
    auto s = std::make_unique<ScratchPath>();
    uint16_t status;
    if (first) {
      first = false;
      // The first aligner sees every closed shape from here down, not just the one it restarts.
      ShapeColumn column;
      for (size_t k = i; k < list.size(); ++k)
        if (Closed(list[k].id)) column.push_back(list[k]);
      CFirstShapeAligner aligner(column, a, record);
      status = EmitAlignedShape(e.id, aligner, &s->p);
    } else {
      CNotFirstShapeAligner aligner(prev->p);
      status = EmitAlignedShape(e.id, aligner, &s->p);
    }
    // The shape goes through a scratch path because the next aligner needs this shape alone; inner
    // shapes are written straight to out and never become prev.
    s->p.copy_to(out);
    prev = std::move(s);
    if (status == 0) EmitInnerShapes(e.inner, a, record, out);
  }
  return 0;
}

uint16_t EmitInnerShapes(const std::vector<ColumnEntry>& inner, int32_t a, const trOpInfo* record, CPath& out) {
  uint16_t status = 0;
  for (const ColumnEntry& e : inner) {
    if (Closed(e.id)) {
      // Each closed inner shape is a column of its own, so its start does not depend on the inner
      // shape before it.
      const ShapeColumn column = {ColumnEntry{e.id, {}, 3}};
      CFirstShapeAligner aligner(column, a, record);
      status = EmitAlignedShape(e.id, aligner, &out);
    } else {
      COpenShapeAligner open;
      status = EmitAlignedShape(e.id, open, &out);
    }
  }
  return status;
}
