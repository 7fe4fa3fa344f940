/*
 * Walks a flow with the post's iterator, keeps the instances met in a list, and answers index and
 * neighbour searches from it. The lists are cached for all flows together, so a changed order
 * shows only after ClearFlowOpLists. A search that finds nothing returns false and leaves its
 * output untouched.
 */
#include "post/flow/post_op_order.h"

#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/progitr/flow_itr.h"
#include "post/flow/post_flow_state.h"
#include "post/run/post_exception.h"
#include "post/run/post_op_records.h"

namespace {

std::vector<std::vector<OpInstID>> gLists;

bool Same(const OpInstID& a, const OpInstID& b) { return a.op == b.op && a.inst == b.inst; }

}  // namespace

const std::vector<OpInstID>& GetFlowOpList(int32_t flow) {
  static const std::vector<OpInstID> kNone;
  if (flow < 1) return kNone;
  // Growing the outer vector can move the lists, so a reference from an earlier call must not be
  // kept across a query for a higher flow.
  if (gLists.size() < size_t(flow)) gLists.resize(size_t(flow) + 1);
  std::vector<OpInstID>& list = gLists[size_t(flow - 1)];
  // Empty also means not built yet, so a flow without operations is walked again on each query.
  if (list.empty()) {
    PostOpItr it(flow);
    for (it.init(flow, nullptr); !it.done(); ++it) {
      OpInst cur;
      it.get_op(cur);
      list.push_back(cur.id);
    }
  }
  return list;
}

void ClearFlowOpLists() {
  for (auto& l : gLists) l.clear();
}

int32_t PostOpIndex(const OpInstID& inst) {
  const std::vector<OpInstID>& list = GetFlowOpList(PostCurrentFlow());
  for (size_t i = 0; i < list.size(); ++i)
    if (Same(list[i], inst)) return int32_t(i);
  ThrowPostException("Op not found");
}

bool GetNextOpInFlow(const OpInstID& start, OpInstID& out, const OpCondition& cond) {
  OpInstID from = start;
  if (from.op < 1) {
    const std::vector<OpInstID>& list = GetFlowOpList(PostCurrentFlow());
    if (list.empty()) return false;
    if (cond.test(list.front())) {
      out = list.front();
      return true;
    }
    from = list.front();
  }
  const std::vector<OpInstID>& list = GetFlowOpList(GetOpFlow(from.op));
  size_t i = 0;
  while (i < list.size() && !Same(list[i], from)) ++i;
  // Steps past start itself; when start is not in the list, i already equals the size and the loop
  // finds nothing.
  for (++i; i < list.size(); ++i) {
    if (cond.test(list[i])) {
      out = list[i];
      return true;
    }
  }
  return false;
}

bool GetPrevOpInFlow(const OpInstID& start, OpInstID& out, const OpCondition& cond) {
  if (start.op <= 0) return false;
  const std::vector<OpInstID>& list = GetFlowOpList(GetOpFlow(start.op));
  size_t i = 0;
  while (i < list.size() && !Same(list[i], start)) ++i;
  // Without this test, a start missing from the list would be searched backwards from the flow's
  // end.
  if (i == list.size()) return false;
  while (i > 0) {
    --i;
    if (cond.test(list[i])) {
      out = list[i];
      return true;
    }
  }
  return false;
}

bool GetNextPostOpDiffTool::DiffTool::test(const OpInstID& op) const {
  if (!OpHasToolpath(op.op)) return false;
  if (!FindPostOpRecord(op) || op.op <= 0) return false;
  return int32_t(GetOpTool(op.op)) != tool_;
}

bool GetNextPostOpDiffTool(const OpInstID& start, OpInstID& out) {
  const GetNextPostOpDiffTool::DiffTool cond(int32_t(GetOpTool(start.op)));
  return GetNextOpInFlow(start, out, cond);
}
