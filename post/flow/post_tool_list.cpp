#include "post/flow/post_tool_list.h"

#include <algorithm>

#include "document/op_services.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_op_cursor.h"
#include "post/interp/record_loop.h"
#include "post/run/post_op_records.h"

namespace {

std::vector<PostToolListEntry> gList;
int16_t gCount = 0;
int16_t gIndex = 0;

// Tool numbers of the tool table that the loop may walk.
constexpr int32_t kLastTableTool = 998;

void AddTableTools(bool currentFlowOnly) {
  for (int32_t t = 1; t <= kLastTableTool; ++t) {
    if (GetToolStatus(t) != 2) continue;
    if (currentFlowOnly && GetTGFlow(GetToolTG(t)) != PostCurrentFlow()) continue;
    gList.push_back({t, GetToolLenOffset(t)});
  }
}

// The current flow's operations in post order (lathe utilities skipped as the run asks) with a
// record and a tool.
std::vector<const trPostOperation*> WalkedRecords() {
  std::vector<const trPostOperation*> out;
  OpInstID op{0, 1};
  for (;;) {
    op = GetNextOpNum(op, true);
    if (op.op <= 0) break;
    const trPostOperation* rec = FindPostOpRecord(op);
    if (rec && rec->tool >= 1) out.push_back(rec);
  }
  return out;
}

void AddUsedTools(bool recordOffsets) {
  for (const trPostOperation* rec : WalkedRecords()) {
    const PostToolListEntry e{rec->tool, recordOffsets ? rec->tlOffset : GetToolLenOffset(rec->tool)};
    const bool listed = std::any_of(gList.begin(), gList.end(),
                                    [&](const PostToolListEntry& x) { return x.tool == e.tool && x.offset == e.offset; });
    if (!listed) gList.push_back(e);
  }
}

void AddUsedToolsInOrder() {
  std::vector<int32_t> tools;
  for (const trPostOperation* rec : WalkedRecords()) tools.push_back(rec->tool);
  std::sort(tools.begin(), tools.end());
  tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
  for (int32_t t : tools) gList.push_back({t, GetToolLenOffset(t)});
}

bool InToolLoop() { return gCount > 0 && gIndex >= 0 && size_t(gIndex) < gList.size(); }

}  // namespace

void BuildPostToolList(bool allTools, const std::string& keyword) {
  gList.clear();
  if (allTools) {
    AddTableTools(false);
  } else if (keyword == "USEDTHISFLOW") {
    AddUsedTools(false);
  } else if (keyword == "USEDTHISFLOWWITHOFFSETS") {
    AddUsedTools(true);
  } else if (keyword == "USEDTHISFLOWTOOLORDER") {
    AddUsedToolsInOrder();
  } else if (keyword == "THISFLOW") {
    AddTableTools(true);
  } else {
    AddTableTools(false);
  }
  gCount = int16_t(gList.size());
  gIndex = 0;
}

bool NextPostToolInList() {
  ++gIndex;
  if (gIndex < gCount) return false;
  gCount = -1;
  return true;
}

const std::vector<PostToolListEntry>& PostToolList() { return gList; }
int32_t PostToolListCount() { return gCount; }
int32_t PostToolListIndex() { return gIndex; }

int32_t GetPostOpTool(const OpInstID& op) {
  if (InToolLoop()) return gList[size_t(gIndex)].tool;
  return GetPostOpRecord(op).tool;
}

int32_t GetPostOpTLOffset(const OpInstID& op) {
  if (InToolLoop()) return gList[size_t(gIndex)].offset;
  return GetPostOpRecord(op).tlOffset;
}

void ClearPostToolList() {
  gList.clear();
  gCount = 0;
  gIndex = 0;
}

void InstallToolListHooks() {
  PostFlowHooks hooks = GetPostFlowHooks();
  hooks.BuildToolList = [](bool allTools) { BuildPostToolList(allTools, allTools ? std::string() : GetRequiredLiteralUpper()); };
  hooks.NextToolInList = [] { return NextPostToolInList(); };
  hooks.ToolListCount = [] { return PostToolListCount(); };
  hooks.ToolListTool = [] { return InToolLoop() ? gList[size_t(gIndex)].tool : 0; };
  SetPostFlowHooks(hooks);
}
