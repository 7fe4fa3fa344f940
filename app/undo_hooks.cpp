#include "app/undo_hooks.h"

#include "app/menu_tables.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/geo_services.h"
#include "services/progress.h"
#include "tools/part/tool_undo_states.h"

void InstallUndoHooks() {
  RegisterToolUndoStates();
  UndoRefreshHooks refresh = GetUndoRefreshHooks();
  refresh.updateMenuStates = &UpdateMenus;
  SetUndoRefreshHooks(refresh);
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.pushUndoState = &PushUndoState;
  SetGeoServiceHooks(geo);
  UndoGuardHooks guard;
  guard.pushUndoState = [](int16_t kind) { PushUndoState(kind); };
  guard.undoLastStep = &RevertLastUndo;
  SetUndoGuardHooks(guard);
}
