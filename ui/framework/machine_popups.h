#pragma once
// The pop-up items of the process dialogs, the machine utility-operation dialog and the transform
// dialog that pick a turret group, a work piece or a flow of the current machine. Entries are
// labelled from a prefix text, the node's number and its user name ("3:Main" with the work
// pieces' empty prefix), appended in the machine's order, skipping nodes that do not exist, so an
// entry's position and the node's number differ whenever a number is skipped. Positions count
// from 1 and are selected with redraw off.
#include <cstdint>

// What a work-piece choice tells the layers above; an empty hook does nothing.
struct MachinePopUpHooks {
  void (*setCurrentToolTurretGroup)(int32_t tg) = nullptr;
  void (*rebuildUtilMarkers)() = nullptr;
  void (*refreshProcessTiles)() = nullptr;     // the tiles of every process
  // The open dialog of a window: its CS pop-up (item 7, menu 21) rebuilt on the current CS, or
  // (a mill feature tab) its values reloaded from its process.
  void (*rebuildCSPopUp)(int16_t window) = nullptr;
  void (*reloadFromProcess)(int16_t window) = nullptr;
  // The CS the solid slicing finds for a workgroup without a CS of its own (0: none).
  int16_t (*slicingCS)(int16_t wg) = nullptr;
};
void SetMachinePopUpHooks(const MachinePopUpHooks& hooks);
const MachinePopUpHooks& GetMachinePopUpHooks();

// Turret groups 1 .. GetTGCount that exist, prefixed by text 34 of string list 0. The entry of
// `current` is selected; when none matches, the current tool's group becomes 1 and entry 1 is.
void FillTurretGroupPopUp(int16_t window, int16_t item, int32_t current);
// Work pieces 1 .. GetWPCount, prefixed by text 36 of string list 0, each followed by " suffix"
// when one is given. True when the entry of `current` was found and selected.
bool FillWorkPiecePopUp(int16_t window, int16_t item, int32_t current, const char* suffix = nullptr);
// The work pieces the turret group reaches, in its order, that exist.
bool FillTGWorkPiecePopUp(int32_t tg, int32_t current, int16_t window, int16_t item, const char* prefix);
// The item set up as a pop-up of menu 327 holding only those work pieces (the menu's own entries
// removed), the entry of `current` selected; false when the item has no such menu or `current`
// is not listed.
bool SetUpTGWorkPiecePopUp(int16_t window, int16_t item, int32_t tg, int32_t current);
// A process dialog's work-piece choice: the current operation CS is first moved onto the first
// work piece the process tool's turret group reaches when its own work piece is out of the
// group's reach (the process tiles told), then the item is set up as that group's pop-up.
bool SetUpProcessWorkPiecePopUp(int16_t window, int16_t item);
// Of those, the ones that spin the part. `current` is kept only when it is the current operation
// CS's work piece and listed; else the first listed one is made current (SetCurCSForWP). 1 when
// an entry was selected, 0 when none, 255 when the machine has no work piece that spins the part.
uint8_t FillTGPartWorkPiecePopUp(int32_t tg, int32_t current, int16_t window, int16_t item, const char* prefix);
// "Flow 1" .. of the machine's flows (text 1 of string list 533 as prefix); entry 1 when there is
// no flow or no match.
void FillFlowPopUp(int16_t window, int16_t item, int32_t current);
// The strings of the plug-in API's string list 0.
bool FillAPIStringPopUp(int16_t window, int16_t item);

// The number an entry's label starts with: the text before its first ':' (all of it without
// one) read as a decimal integer; 0 when it starts with none.
int32_t WorkPieceNumberOfEntry(const char* label);
// Nothing with at most one work piece. Else the item pops up; the chosen entry's work piece gets
// a CS made current, the utility markers and the process tiles follow, and with a rotary axis the
// dialogs of dialogWindowA (its CS pop-up) and dialogWindowB (a mill feature tab) are refreshed
// (374: none). A chosen number that names no work piece of the machine changes nothing.
void TrackWorkPiecePopUp(int16_t window, int16_t item, int16_t dialogWindowA, int16_t dialogWindowB);

// Entry `index` (from 0) of the work pieces the turret group reaches; -1 for an index with the
// 0x8000 bit or past the end.
int16_t GetTGAccessWP(int32_t tg, int16_t index);
bool IsWPAccessibleByTG(int32_t tg, int32_t wp);

// The work piece of a workgroup: that of its CS when positive, else that of the CS the solid
// slicing finds for it; -1 when it has neither (or does not exist).
int16_t GetWGWorkpiece(int16_t wg);
