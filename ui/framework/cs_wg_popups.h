#pragma once
// The coordinate-system and workgroup pop-ups of the shell's palettes: every CS (or workgroup)
// of the part by name, then an entry that makes a new one, and what a choice does.
#include "platform/menus.h"

#include <cstdint>
#include <vector>

// Menu ids of the two pop-ups while they are up.
constexpr int16_t kCSPopUpMenuID = 247;
constexpr int16_t kWGPopUpMenuID = 248;

// The pop-ups' menus: one entry per CS of the CS list (per workgroup of the workgroup list), in
// list order, then the "new" entry of string list 14 entry 25 (15 entry 4) in italics. The
// caller disposes them.
MenuHandle BuildCSPopUpMenu();
MenuHandle BuildWGPopUpMenu();

// The CS numbers in the order of the CS pop-up's entries, one table for every CS pop-up of the
// program (palettes and process tabs): FillCSMenuList rebuilds it from the part's CS list, and
// BuildCSPopUpMenu does so each time it builds the menu.
std::vector<int16_t>& CSMenuList();
void FillCSMenuList();
// The 1-based entry of cs in CSMenuList; a CS that is not there is told in an OK box
// ("CS2MenuCS - Cannot find CS Match") and answers 1, the first entry.
int16_t CS2MenuCS(int16_t cs);

// The choice of entry n (from 1): the last one makes a new CS (undo kind 11 first); another CS
// than the current one is selected with SelectCSByIndex; the current one changes nothing.
void ChooseCSPopUpEntry(int16_t entry);
// The last entry makes a new workgroup (undo kind 9 first); another workgroup becomes current
// after the palette tool state is reset, and the windows that show it are told.
void ChooseWGPopUpEntry(int16_t entry);

// Shows the pop-up under the item of the window and acts on the choice; the item is redrawn.
void TrackCSPopUp(int16_t window, int16_t item);
void TrackWGPopUp(int16_t window, int16_t item);

// Makes the CS at that index of the CS list current with undo and brings the windows that show
// it up to date.
void SelectCSByIndex(int16_t index);

// What the choices tell the layers above; an empty hook does nothing.
struct CSWGPopUpHooks {
  void (*selectCSRow)(int16_t index) = nullptr;      // window 57's row (SelectCSRow)
  void (*refreshConstructionPlane)() = nullptr;       // RefreshConstructionPlane
  void (*updateAxisLabels)() = nullptr;
  void (*redrawCSWGLabel)() = nullptr;
  void (*refreshGeoWindow)() = nullptr;               // RefreshGeoWindow (0)
  void (*resetPaletteState)() = nullptr;              // ResetPaletteState before another workgroup
  void (*updateWGWindowTitle)() = nullptr;
  void (*tellWGSummary)() = nullptr;                  // window 53
};
void SetCSWGPopUpHooks(const CSWGPopUpHooks& hooks);
const CSWGPopUpHooks& GetCSWGPopUpHooks();
