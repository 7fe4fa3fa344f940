#pragma once
// What the hole model asks of the windows above it: the wizard's pages and manager, the hole-data
// dialog, and the shell's lists and palettes. The shell and the wizard pages fill the entries at
// start-up; an empty entry does nothing (no dialog, no report, no window touched).
#include <cstdint>

struct HoleWizardPrefs;

struct HoleWizardHooks {
  // The hole-data dialog of window 191: edits the record in place, the angle tables through its
  // angleTableAccess, and returns when it closes.
  void (*callBoreInfo)(HoleWizardPrefs* record) = nullptr;

  // The wizard manager and its hole page.
  bool (*isHoleWizardOpen)() = nullptr;
  void (*openHoleWizard)() = nullptr;
  void (*closeHoleWizard)() = nullptr;
  void (*advanceWizard)(int16_t pageCount) = nullptr;
  void (*notifyHolePage)(int32_t which) = nullptr;  // 0 the tables changed, 1 show the steps
  void (*requestHolePageRefresh)(int32_t which) = nullptr;
  void (*refreshHolePage)() = nullptr;
  // The checker block that describes the tool a step lacks.
  void (*reportMissingTool)(int16_t step) = nullptr;

  // The shell: every process selected and deleted through the process list's Delete (item 4 of
  // the actions palette on first), the list kind restored after.
  void (*deleteAllProcesses)() = nullptr;
  // The tool list shown (item 3 of the actions palette on), its selection cleared and the rows
  // of the given tools selected, in order.
  void (*selectToolsInList)(const int16_t* tools, int32_t count) = nullptr;
  // The CAM palette switched to a mill (false) or lathe (true) machine.
  void (*setCAMPaletteMachine)(bool lathe) = nullptr;
  // The CAM palette's Do-It pressed from the wizard (item 2 when an operation is selected).
  void (*pressDoIt)(int16_t item) = nullptr;
  bool (*anyOperationSelected)() = nullptr;
  // The CAM palette's items brought up to date after a process was made.
  void (*updateCAMPaletteItems)() = nullptr;
  // The deselection of window 3's tiles (the operation list).
  void (*deselectOperationTiles)() = nullptr;
};

void SetHoleWizardHooks(const HoleWizardHooks& hooks);
const HoleWizardHooks& GetHoleWizardHooks();
