/*
 * Holds the tool list's state for the whole process in one static object and answers questions
 * that combine it with the tool table and the operations. Flags are kept by tool number and are
 * independent of the table, so searches for tools in use test both. ComputeToolGroupBreaks only
 * calculates a layout; it takes effect when the caller hands it to SetToolGroupBreaks.
 */
#include "tools/part/tool_list.h"

#include <algorithm>
#include <array>

#include "document/operations.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace {

struct ToolListState {
  std::array<uint8_t, kToolTableEntries> flags{};
  int32_t anchor = -1;
  std::vector<int32_t> breaks;
  std::vector<ToolListListener> listeners;
};

ToolListState& State() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static ToolListState s;
  return s;
}

// Number 0 may carry flags, but InUse refuses it and the searches start at 1.
bool Number(int32_t tool) { return tool >= 0 && tool < kToolTableEntries; }
bool InUse(int32_t tool) { return tool >= 1 && tool < kToolTableEntries && GetToolTableStatus(tool) != 0; }

}  // namespace

void AddToolListListener(ToolListListener listener) {
  auto& l = State().listeners;
  if (listener && std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}
void ClearToolListListeners() { State().listeners.clear(); }
// A listener added during a round is first told in the next one; clearing the listeners during a
// round does not cut that round short.
void TellToolListListeners(int32_t code, int32_t tool, int32_t value) {
  // A copy: a listener may add another while it is told.
  const std::vector<ToolListListener> l = State().listeners;
  for (ToolListListener f : l) f(code, tool, value);
}

uint8_t GetToolListFlags(int32_t tool) { return Number(tool) ? State().flags[size_t(tool)] : 0; }
void SetToolListFlags(int32_t tool, uint8_t flags) {
  if (Number(tool)) State().flags[size_t(tool)] = flags;
}
bool IsToolSelected(int32_t tool) { return (GetToolListFlags(tool) & kToolListSelected) != 0; }
void SetToolSelected(int32_t tool, bool on) {
  if (!Number(tool)) return;
  uint8_t& f = State().flags[size_t(tool)];
  // Only the selected bit changes: flags 4 become 6 when switched on, and 6 goes back to 4 when
  // switched off.
  f = on ? uint8_t(f | kToolListSelected) : uint8_t(f & ~kToolListSelected);
}
// The listeners stay registered; they have a clearing function of their own.
void ClearToolListFlags() {
  State().flags.fill(0);
  State().anchor = -1;
  State().breaks.clear();
}

int32_t AnchorToolNumber() { return State().anchor; }
void SetAnchorToolNumber(int32_t tool) { State().anchor = Number(tool) ? tool : -1; }

int32_t LowestCurrentTile() {
  for (int32_t t = 1; t < kToolTableEntries; ++t)
    if (GetToolListFlags(t) & kToolListCurrentTile) return t;
  return -1;
}

int32_t FirstSelectedTool() {
  for (int32_t t = 1; t < kToolTableEntries; ++t)
    if (IsToolSelected(t) && InUse(t)) return t;
  return -1;
}

bool SelectedToolsInUse() {
  std::array<bool, kToolTableEntries> used{};
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0) continue;
    const int32_t t = GetOpTool(op);
    if (t >= 1 && t < kToolTableEntries) used[size_t(t)] = true;
  }
  for (int32_t t = 1; t < kToolTableEntries; ++t)
    if (used[size_t(t)] && IsToolSelected(t) && InUse(t)) return true;
  return false;
}

void KeepSelectedTools() {
  std::vector<uint16_t> entries = CopyToolCellList();
  // The status sits in the top two bits, so 0x8005 becomes 0x0005. Entry 0 is left as it is.
  for (int32_t t = 1; t < kToolTableEntries; ++t)
    if (!IsToolSelected(t)) entries[size_t(t)] = uint16_t(entries[size_t(t)] & 0x3FFF);
  RestoreToolCellList(entries);
  SetToolTableChanged(true);
}

void DetachToolCellList() {
  // The table is held in memory apart from the part file and written into it only by
  // SaveToolCellList, which takes a handle of its own: there is never a part resource to detach
  // before the table goes into another file.
}

std::vector<int32_t> ComputeToolGroupBreaks() {
  std::vector<int32_t> breaks;
  auto group = [](int32_t t) {
    const QVTools::QV_MarskTool* tool = QVTools::GetTool(t);
    // A number without a tool object counts as group 0 and so never starts a group.
    return tool ? tool->GetTG() : 0;
  };
  // With tools 1 to 5 in groups 1, 1, 0, 2, 1 the breaks are 4 and 5: tool 3 has no group and
  // leaves 1 carried, then 2 and 1 each differ from the group before.
  int32_t carried = InUse(1) ? group(1) : 0;
  for (int32_t t = 2; t < kToolTableEntries; ++t) {
    if (!InUse(t)) continue;
    const int32_t g = group(t);
    if (g > 0 && g != carried) {
      breaks.push_back(t);
      carried = g;
    }
  }
  return breaks;
}

const std::vector<int32_t>& ToolGroupBreaks() { return State().breaks; }
void SetToolGroupBreaks(std::vector<int32_t> breaks) { State().breaks = std::move(breaks); }
