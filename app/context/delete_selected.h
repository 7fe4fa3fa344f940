#pragma once
// The one Delete command of every list: the Delete key, the list command palette's delete button
// and bin, the cut commands and the plug-in API all call DeleteSelected, which deletes what is
// selected in the current front work window (gFrontWorkWindow, app/globals.h; 374 when none):
// 4 the tools, 5 the processes, 3 the operations (201: those selected in the synchronisation
// chart), 52 the current workgroup, 57 the current CS, any other the selected geometry and
// solids. Each delete is one undoable step, and plug-ins may keep single items.
#include <cstdint>
#include <vector>

// confirm: kept for the callers' form; every branch asks where it must. Answers 0.
int16_t DeleteSelected(int16_t confirm = 1);

// The plug-in interface's delete of a kind: 0 operations, 1 tools, 2 processes, 3 calculator
// materials, 4 the current workgroup, 5 the current CS, 6 geometry. The kind's window is the
// front work window for the call only. -1 (nothing deleted) for any other kind, else 0.
int32_t DeleteWithUndo(int32_t kind);

// Closes the operation data window (215) and tells plug-ins (event 30: the operation-event
// callbacks, then the custom-operation callbacks of the empty type name and of the operation's).
void CloseOpDataWindow(int16_t op);

// What the branches reach above the stores; an unset hook does the least: no material is
// deleted, the chart has nothing selected, no window is told.
struct DeleteSelectedHooks {
  void (*deleteSelectedMaterial)() = nullptr;          // the machining calculator's entry
  // The operations selected in the synchronisation chart, in order.
  std::vector<int16_t> (*syncChartSelectedOps)() = nullptr;
  void (*updateDeleteButton)() = nullptr;
  void (*updateProcDlogItems)() = nullptr;
  void (*toolDialogClose)(int32_t tool) = nullptr;      // the tool dialog bridge's message 4101
  void (*refreshWizard)() = nullptr;                    // window 181 and the wizard's tool data
};
void SetDeleteSelectedHooks(const DeleteSelectedHooks& hooks);
const DeleteSelectedHooks& GetDeleteSelectedHooks();
