/*
 * Delivers tool events to the dialog host and to rows of registered callbacks, and deletes tools
 * for plug-ins. CallToolCallBacks sends each event to the host first and then walks the row. Every
 * host message passes through SendToolDialogMessage, which answers 0 when no host is installed, so
 * the dialog then counts as closed and notices are dropped. The callback rows, the host pointer
 * and the dialog's tool number are shared state without locking, so calls belong on one thread.
 */
#include "tools/part/tool_events.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/op_services.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace {

// The function-local static is built on first use, so a callback can be added even during static
// initialization.
std::array<std::vector<ToolCallBackProc>, kToolCallBackRows>& Rows() {
  static std::array<std::vector<ToolCallBackProc>, kToolCallBackRows> rows;
  return rows;
}

bool ValidRow(int32_t row) { return row >= 0 && row < kToolCallBackRows; }

ToolDialogHostProc gHost = nullptr;
int32_t gDialogTool = 0;

void SetInWinDialog(bool on) {
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (hooks.setInWinDialog) hooks.setInWinDialog(on);
}

}  // namespace

void AddToolCallBack(int32_t row, ToolCallBackProc fn) {
  if (!ValidRow(row) || !fn) return;
  std::vector<ToolCallBackProc>& list = Rows()[size_t(row)];
  // One entry per function means that a repeated registration is called once and a single removal
  // is enough.
  if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
}

void RemoveToolCallBack(int32_t row, ToolCallBackProc fn) {
  if (!ValidRow(row)) return;
  std::vector<ToolCallBackProc>& list = Rows()[size_t(row)];
  const auto it = std::find(list.begin(), list.end(), fn);
  if (it != list.end()) list.erase(it);
}

int32_t CountToolCallBacks(int32_t row) {
  return ValidRow(row) ? int32_t(Rows()[size_t(row)].size()) : 0;
}

int32_t CallToolCallBacks(int32_t row, int32_t tool, void* data) {
  // Row 4 with tool 7 packs to 0x40007. The cast to 16 bits keeps a negative tool number from
  // spilling into the row: -1 becomes 0xFFFF.
  const intptr_t packed = intptr_t((uint32_t(row) << 16) | uint16_t(tool));
  SendToolDialogMessage(kToolDlgToolEvent, packed, data);
  // Tested only after the host was told, so the dialog also hears of events without callbacks. A 0
  // answer can mean either an empty row or that no callback objected.
  if (!ValidRow(row) || Rows()[size_t(row)].empty()) return 0;
  // A copy: a callback may add or remove callbacks of its own row.
  const std::vector<ToolCallBackProc> list = Rows()[size_t(row)];
  SetInWinDialog(true);
  int32_t answer = 0;
  for (ToolCallBackProc fn : list) {
    answer = fn(tool, data);
    if (answer != 0) break;
  }
  SetInWinDialog(false);
  return answer;
}

void ClearToolCallBacks() {
  for (auto& row : Rows()) row.clear();
}

int32_t qv_SetToolCallBack(int32_t row, ToolCallBackProc fn) {
  if (!ValidRow(row)) return -1;
  // A null or repeated fn adds nothing, yet the answer is still 0; only the row is judged.
  AddToolCallBack(row, fn);
  return 0;
}

int32_t qv_ClearToolCallBack(int32_t row, ToolCallBackProc fn) {
  if (!ValidRow(row)) return -1;
  RemoveToolCallBack(row, fn);
  return 0;
}

int32_t qvi_TriggerToolCallback(int32_t event, int32_t tool) {
  return CallToolCallBacks(event, tool, nullptr);
}

void NotifyToolChanged(int32_t tool) {
  // The change is noted first, so callbacks of row 7 run after it.
  NoteToolChanged(tool);
  // The tool list window redraws the tile when it exists.
  CallToolCallBacks(7, tool, nullptr);
}

void SetToolDialogHost(ToolDialogHostProc proc) { gHost = proc; }

intptr_t SendToolDialogMessage(int32_t message, intptr_t wparam, void* data) {
  return gHost ? gHost(message, wparam, data) : 0;
}

bool ToolDialogOpen() { return SendToolDialogMessage(kToolDlgIsOpen, 0, nullptr) != 0; }

int32_t DialogToolNumber() { return gDialogTool; }
void SetDialogToolNumber(int32_t tool) { gDialogTool = tool; }

void ToolDialogNotice(int32_t kind) {
  if (!ToolDialogOpen()) return;
  // Kinds are not notice numbers: kind 0 sends notice 1 (tool changed), while kind 1 sends 0
  // (refresh all) and then 8 (lathe geometry).
  switch (kind) {
    case 0:
      SendToolDialogMessage(kToolDlgNotice, 1, nullptr);
      break;
    case 1:
      SendToolDialogMessage(kToolDlgNotice, 0, nullptr);
      SendToolDialogMessage(kToolDlgNotice, 8, nullptr);
      break;
    case 2:
      SendToolDialogMessage(kToolDlgNotice, 7, nullptr);
      break;
    case 3:
      SendToolDialogMessage(kToolDlgRefresh, 0, nullptr);
      break;
    default:
      break;
  }
}

int32_t ShowITOffsetPage(bool on) {
  if (!ToolDialogOpen()) return -1;
  // The first byte describes the dialog's tool, which may differ from the current one. The array
  // lives only for this call, so the host must not keep its address.
  uint8_t bytes[2] = {uint8_t(QVTools::GetLatheTool(gDialogTool) ? 1 : 0), uint8_t(on ? 1 : 0)};
  SendToolDialogMessage(kToolDlgShowITOffsetPage, 0, bytes);
  return 0;
}

namespace {
ToolDeleteShellHooks gDeleteShell;
}  // namespace

void SetToolDeleteShellHooks(const ToolDeleteShellHooks& hooks) { gDeleteShell = hooks; }
const ToolDeleteShellHooks& GetToolDeleteShellHooks() { return gDeleteShell; }

int32_t qv_DeleteTool(int32_t tool) {
  if (GetPartToolStatus(tool) != 2) return -1;
  // Row 5 runs while the tool still exists and can veto the deletion; row 6 below gets only the
  // number of a tool already gone.
  if (CallToolCallBacks(5, tool, nullptr) != 0) return -1;
  DeleteTool(tool);
  // A copy: a hook may install others.
  const ToolDeleteShellHooks shell = gDeleteShell;
  if (shell.invalidateToolTile) shell.invalidateToolTile(tool);
  // Closing the dialog and clearing its number before row 6 keeps those callbacks from finding it
  // on a deleted tool.
  if (gDialogTool == tool) {
    SendToolDialogMessage(kToolDlgClose, 0, nullptr);
    gDialogTool = 0;
  }
  CallToolCallBacks(6, tool, nullptr);
  // The deleted tool's selection went with it: the current tool is the first selected one left.
  if (shell.updateCurToolFromSel) shell.updateCurToolFromSel();
  if (shell.updateCAMPaletteItems) shell.updateCAMPaletteItems();
  return 0;
}
