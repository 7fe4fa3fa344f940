/*
 * Carries out the operation tile menu by finding the operation meant and offering the command
 * first to the managers, then to the operation modifiers, and only then to the switch. Work that
 * belongs to other layers goes through gHooks, where each entry is tested before its call. Redoing
 * groups is the one longer job here: it collects process ids, creates each group again and then
 * rebuilds the selection.
 */
#include "app/op_tile_commands.h"

#include <set>
#include <vector>

#include "app/cam_palette.h"
#include "app/window_table.h"
#include "document/op_kinds.h"
#include "document/op_reorder.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/undo_registry.h"
#include "exchange/listings/toolpath_geometry.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/togeometry/path_to_geometry.h"

namespace {

OpTileCommandHooks gHooks;

constexpr int16_t kFindWindow = 166;
constexpr int16_t kMoveToWindow = 167;

// Command 7: every process group that made a selected operation is created again, and the
// operations of the first selected operation's group end up selected.
void RedoSelectedGroups() {
  // A zero answer to the veto event stops the command before anything has changed.
  if (!AskOpEventVeto(101, 0)) return;
  SetOpCreationRunMode(2);
  // The ids are collected before any group is created, so later steps do not depend on tile flags
  // that creation may alter. Selected operations with process ids 2, 2 and 5 give the set {2, 5},
  // and group 2 is created once.
  std::set<int16_t> ids;
  int16_t firstSelected = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0 || GetOpTileFlags(op) == 0) continue;
    ids.insert(GetOpProcessID(op));
    if (firstSelected == 0) firstSelected = op;
  }
  for (int16_t id : ids) {
    // Any one operation of the group is enough to open it, so the search ends at the first match.
    for (int16_t op = 1; op <= kMaxOps; ++op) {
      if (GetOpStoredStatus(op) == 0 || GetOpProcessID(op) != id) continue;
      // Without a way to open the group there is nothing to create it from.
      if (gHooks.openOpProcessGroup && !gHooks.openOpProcessGroup(op))
        CreateOpsForCurrentGroup(false, true);
      break;
    }
  }
  const int16_t keep = GetFirstSelectedOp();
  // The selection left after creation decides which group ends up selected; if it is empty, the
  // operation number noted at the start is used instead.
  const int16_t id = keep > 0 ? GetOpProcessID(keep) : (firstSelected > 0 ? GetOpProcessID(firstSelected) : 0);
  DeselectAllTiles();
  int16_t first = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStoredStatus(op) == 0 || GetOpProcessID(op) != id) continue;
    SetOpTileSelected(op, true);
    if (first == 0) first = op;
  }
  // The lowest-numbered operation of the group becomes the current one.
  if (first > 0) SetCurrentOp(first);
  if (gHooks.redrawTileEdges) gHooks.redrawTileEdges();
  OpCallEventCallbacks(38, 201, 0, nullptr);
}

}  // namespace

void SetOpTileCommandHooks(const OpTileCommandHooks& hooks) { gHooks = hooks; }
const OpTileCommandHooks& GetOpTileCommandHooks() { return gHooks; }

void SelectedOpsToGeometry() { ToolpathToGeometry(); }

void HandleOpTileCommand(int32_t command, bool skipManagers) {
  int16_t op = GetOpMenuTarget();
  // Without a menu target the operation under the mouse is taken, and without that hook -1, which
  // means no operation.
  if (op < 0) op = GetOpKindHooks().opUnderMouse ? GetOpKindHooks().opUnderMouse() : int16_t(-1);
  if (!skipManagers && gHooks.managerTakes && gHooks.managerTakes(command, op)) return;
  if (HandleOpModifiersCommand(int16_t(command), 0, op)) return;
  switch (command) {
    case 1:
      if (op > 0 && gHooks.editOp) gHooks.editOp(op);
      break;
    case 2:
      if (op > 0 && gHooks.openUtilMarkers) gHooks.openUtilMarkers(op);
      break;
    // The tool tile opens only for a real operation whose tool has status 2.
    case 3:
      if (op > 0 && GetToolStatus(GetOpTool(op)) == 2 && gHooks.openToolTile)
        gHooks.openToolTile(GetOpTool(op));
      break;
    case 5:
      if (gHooks.toggleDisplayBarItem5) gHooks.toggleDisplayBarItem5();
      SelectedOpsToGeometry();
      break;
    case 7: RedoSelectedGroups(); break;
    case 8:
      if (gHooks.redoAllOperations) gHooks.redoAllOperations(0);
      break;
    case 10:
      // Closed first, so the window is opened afresh for this operation. Unlike commands 1 to 3,
      // this one and find also go ahead when op is -1.
      CloseWindowByNumber(kMoveToWindow);
      if (gHooks.openMoveTo) gHooks.openMoveTo(op);
      break;
    case 11:
      CloseWindowByNumber(kFindWindow);
      if (gHooks.openFind) gHooks.openFind(op);
      break;
    case 12: SortOps(); break;
    // Numbers without a case, such as 4, 6 and 9, do nothing here.
    default: break;
  }
}

int64_t OpTileFindCallback(int32_t tileType, int32_t command) {
  // Command 3 answers 2 and command 0 answers -1, with no hook asked.
  if (command != 1 && command != 2) return command - 1;
  int64_t answer = 0;
  if (gHooks.tileMenuHandled && gHooks.tileMenuHandled(tileType, command, &answer)) return answer;
  CloseWindowByNumber(kFindWindow);
  // The callback knows a tile type but no operation, hence -1.
  if (gHooks.openFind) gHooks.openFind(int16_t(-1));
  return 0;
}
