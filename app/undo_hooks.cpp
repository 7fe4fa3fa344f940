#include "app/undo_hooks.h"

#include <cstdint>
#include <cstring>

#include "app/menu_tables.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "geometry/geo_services.h"
#include "geometry/undo_record.h"
#include "machine/workpieces/stock_undo_state.h"
#include "services/progress.h"
#include "tools/part/tool_undo_states.h"
#include "toolkit/table/window_table.h"
#include "solids/table/attr_marks.h"

namespace {

// The step the latest guard recorded; null when its push recorded nothing (a kind without a
// state, a silent run). A guard's revert undoes only that step, never an unrelated earlier one.
const UndoState* gGuardStep = nullptr;

void GuardPush(int16_t kind) {
  const UndoState* before = LatestUndoStep();
  PushUndoState(kind);
  const UndoState* after = LatestUndoStep();
  gGuardStep = after != before ? after : nullptr;
}

void GuardRevert() {
  if (gGuardStep && LatestUndoStep() == gGuardStep) RevertLastUndo();
  gGuardStep = nullptr;
}

// The undo steps ask whether a window is open before they refresh or close it: the window table
// knows. Other questions go on to whoever answered them before.
bool (*gEarlierQuery)(const char*, int32_t) = nullptr;

bool AnswerUndoQuery(const char* name, int32_t a) {
  if (name && std::strcmp(name, "IsWindowOpen") == 0)
    return a >= INT16_MIN && a <= INT16_MAX && GetWindowOfNumber(int16_t(a)) != nullptr;
  return gEarlierQuery && gEarlierQuery(name, a);
}

}  // namespace

void InstallUndoHooks() {
  RegisterToolUndoStates();
  RegisterStockUndoState();
  // With a recorder, deleted geometry keeps its records until no undo step can bring it back.
  static int recorder = 0;
  SetUndoRecorder(&recorder);
  UndoRefreshHooks refresh = GetUndoRefreshHooks();
  refresh.updateMenuStates = &UpdateMenus;
  if (refresh.query != &AnswerUndoQuery) gEarlierQuery = refresh.query;
  refresh.query = &AnswerUndoQuery;
  SetUndoRefreshHooks(refresh);
  // Marks that plug-ins put on faces and edges come and go with their steps.
  InstallAttrMarkReplay();
  GeoServiceHooks geo = GetGeoServiceHooks();
  geo.pushUndoState = &PushUndoState;
  SetGeoServiceHooks(geo);
  UndoGuardHooks guard;
  guard.pushUndoState = &GuardPush;
  guard.undoLastStep = &GuardRevert;
  SetUndoGuardHooks(guard);
}
