#pragma once
// TEST_WIND_RES: a fixed tour that opens and closes every palette and nearly every dialog in a
// set order, one LOG line before each step, so the LOG file shows how far it got. Each opening
// is a named step that the shell and the dialogs fill as they exist; a step nobody filled writes
// its line and does nothing.
#include <cstdint>
#include <string>

// A step of the tour; argument: the item, window, page or number the step names (0 when none).
using TourStep = void (*)(int32_t argument);
// Registers (or, with null, removes) the step of that name.
void RegisterTourStep(const std::string& name, TourStep step);
bool HasTourStep(const std::string& name);
// The step registered under the name, null when none: a later owner of some of a step's
// arguments chains the earlier step for the others.
TourStep GetTourStep(const std::string& name);
void ClearTourSteps();
// Runs the named step; nothing when nobody registered it.
void RunTourStep(const std::string& name, int32_t argument = 0);

// Steps the shell fills today: "ToggleActionsItem" (item), "CloseWindowByNumber" (window),
// "FlushWindowEvents", "ResizeMainWindow" (0 normal, otherwise maximised), "SetInterfaceLevel"
// (level), "InterfaceLevel" through the query below, "OpenToolTileDialog". The dialog issues
// fill the rest under the names dialogs_tour.cpp gives them.
struct TourQueries {
  int32_t (*interfaceLevel)() = nullptr;
  bool (*exchangeFileOpen)() = nullptr;  // default: the exchange resource file's reference is set
  bool (*plainLathePart)() = nullptr;
  int32_t (*solidCount)() = nullptr;     // solids of the current group, numbered from 1
  bool (*solidDeleted)(int32_t solid) = nullptr;
  int32_t (*selectedSolidCount)() = nullptr;  // after "SelectVisibleSolids"
};
void SetTourQueries(const TourQueries& queries);

void DialogsPalettesMenusCheck(const std::string& logPath);
// Lets the toolbox process every pending window event.
void FlushWindowEvents();
// Opens dialog 15014 as window 123 and closes window 123 again.
void OpenToolTileDialog();
