/*
 * Finds and applies the holder of a lathe tool when the tool dialog opens, then works out on the
 * next idle pass whether the holder's shape is missing. OnLatheToolDialogOpened drives the
 * sequence: look-ups, assignment, then the idle registration. The edited tool is kept in shared
 * state, from which the idle procedure reads it, and the answer goes to the tool dialog's bridge.
 */
#include "app/lathedlg/lathe_holder_checks.h"

#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/store/stored_path.h"
#include "services/callback_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_table.h"

namespace {

// The holder source types the look-ups ask for and the hands they ask with.
constexpr int32_t kFirstLookUpType = 1, kFirstLookUpHand = 0;
constexpr int32_t kSecondLookUpType = 0, kSecondLookUpHand = 1;
// Custom holder types: none, dimensions, a profile path, a solid.
constexpr int32_t kNoShape = 0, kDimensionShape = 2, kProfileShape = 3, kSolidShape = 4;

int32_t gEditedTool = -1;
bool gHolderAssigned = false;
// The idle registration's token: the procedure's index in the idle list, -1 when not waiting.
int32_t gIdleToken = -1;

bool FirstLookUp(int32_t tool) { return LookUpLatheHolder(kFirstLookUpType, tool, kFirstLookUpHand); }
bool SecondLookUp(int32_t tool) { return LookUpLatheHolder(kSecondLookUpType, tool, kSecondLookUpHand); }

}  // namespace

// The tool is remembered before its type is tested, so the later shape question concerns it even
// when the type calls for no look-up.
void CheckLatheHolderAssignment(int32_t tool) {
  gEditedTool = tool;
  switch (GetLTlHolderType(tool)) {
    case 0: FirstLookUp(tool); break;
    case 1: SecondLookUp(tool); break;
    case 2:
    case 3:
      FirstLookUp(tool);
      SecondLookUp(tool);
      break;
    default: break;
  }
}

int32_t LatheHolderCheckTool() { return gEditedTool; }

// Relies on the lathe list the look-ups left, so CheckLatheHolderAssignment has to run first. Each
// call overwrites the flag of the tool before.
void AssignLatheHolder(int32_t tool) { gHolderAssigned = MatchLatheHolderAngle(tool); }

bool LatheHolderAssigned() { return gHolderAssigned; }

bool LatheToolLacksShape(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return false;
  switch (lathe->GetCustomHolderType()) {
    case kNoShape: return true;
    case kDimensionShape:
    case kProfileShape: {
      CPath path;
      // A path that cannot be opened counts as a missing shape.
      if (!path.open(2, -1)) return true;
      // The result is kept in a variable so that the path is closed before returning, whether or
      // not the tool's shape was fetched.
      const bool empty = !GetLatheToolShapePath(path, tool) || path.count() <= 0;
      path.close();
      return empty;
    }
    case kSolidShape: {
      const int32_t solid = lathe->GetCustomHolderSolidRef();
      const int32_t solids = solid > 0 && IsValidGeo(GeoRef{solid, kGeoSolid}) ? 1 : 0;
      return solids <= 0;
    }
    default: return false;
  }
}

// Runs once per registration: clearing the token lets the next opened dialog register again. When
// no tool was checked, the bridge's own dialog tool is asked about instead.
void ToolHasShapeCallback(int32_t) {
  gIdleToken = -1;
  RemoveIdleCallback(ToolHasShapeCallback);
  const int32_t tool = gEditedTool >= 0 ? gEditedTool : GetToolDlgBridge().dialogTool;
  GetToolDlgBridge().toolLacksShape = LatheToolLacksShape(tool);
}

void OnLatheToolDialogOpened(int32_t tool) {
  if (!QVTools::GetLatheTool(tool)) return;
  CheckLatheHolderAssignment(tool);
  AssignLatheHolder(tool);
  // A second dialog opened before the idle pass adds no second entry. After tools 12 and 15, the
  // one waiting call answers for 15, because it reads the edited tool only when it runs.
  if (gIdleToken < 0) gIdleToken = AddIdleCallback(ToolHasShapeCallback);
}

bool ToolShapeCheckPending() { return gIdleToken >= 0; }

void RemoveToolShapeCallback() {
  if (gIdleToken < 0) return;
  RemoveIdleCallback(ToolHasShapeCallback);
  gIdleToken = -1;
}
