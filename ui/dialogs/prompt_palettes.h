#pragma once
// The prompt palettes: two frameless dialogs that hang below the geometry palette (window 10, or
// window 11 while it is open; dialog 131) and below the CAM palette (window 13; dialog 132) and
// tell the user what to do next. The geometry prompt's sentence follows the palette mode or the
// geometry-creation state, the CAM prompt's the state of the part; the sentences are 'STR#' 128
// and 129 of the prompt file, and in edit mode a retyped sentence is written back into its list.
// In the toolbox's native mode the toolbox shows the prompt (ZMKXSetPromptState) and no prompt
// window is made.
#include "platform/events.h"
#include "platform/types.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kGeoPromptDialog = 131, kCamPromptDialog = 132;
constexpr int16_t kGeoPromptList = 128, kCamPromptList = 129;
constexpr int16_t kPromptFontRecord = 3;  // 'fntr' of the prompt file
constexpr int16_t kPromptTextItem = 1, kPromptSelectItem = 2;
constexpr uint32_t kPromptIntervalTicks = 60;

// What the prompts read of the shell; unset: prompts hidden and not editable, palette mode 12,
// creation state 40, no companion window.
struct PromptPaletteHooks {
  bool (*promptsShown)() = nullptr;
  bool (*promptsEditable)() = nullptr;
  int16_t (*paletteMode)() = nullptr;     // the geometry palette's mode
  int32_t (*creationState)() = nullptr;   // the geometry-creation state (40: none)
  // The window that moves with window 10 in palette mode 3 or 9 (374 or -1: none).
  int16_t (*companionWindow)(int16_t mode) = nullptr;
};
void SetPromptPaletteHooks(const PromptPaletteHooks& hooks);
const PromptPaletteHooks& GetPromptPaletteHooks();

// The reference record of a prompt window, 5 bytes in a handle: list, index (both -1 at
// creation: nothing shown yet) and the edited flag.
struct PromptRef {
  int16_t list = -1;
  int16_t index = -1;
  uint8_t edited = 0;
};
// The record of a prompt window (false when it has none).
bool GetPromptRef(WindowPtr prompt, PromptRef* out);

// ---- Choosing the sentence -------------------------------------------------------------------
// The string of list 128 for window 10 (palette mode) or 11 (creation state); window 10 counts
// as 11 unless the state is 40. `current` comes back for a mode or state without a sentence.
int16_t GeoPromptIndex(int16_t window, int16_t paletteMode, int32_t creationState, int16_t current);

struct CamPromptState {
  bool geoSelected = false;        // the geometry selection has entries
  bool workgroupGeometry = false;  // a part is open and one of its workgroups holds geometry
  // The first process of status 1 (0: none), with its tool and machine type.
  int16_t activeProcess = 0;
  bool activeHasTool = false;
  int32_t activeMachineType = 0;
  bool someProcessReady = false;   // a process of status 2
  bool solidSelection = false;     // a solid selection is possible
  bool liveSolid = false;          // the current solid group holds a solid not deleted
  bool anyTool = false;            // one of tools 1 to 999 exists
};
int16_t CamPromptIndex(const CamPromptState& s);
// The state read from the part (selection, processes, solid table, tools).
CamPromptState GatherCamPromptState();

// ---- The windows -----------------------------------------------------------------------------
void OpenPromptWindows();
void ClosePromptWindows();
// The prompt window of a palette (10 and 11: the geometry prompt; 13 the CAM prompt); null.
WindowPtr PromptWindowOf(int16_t window);
void ShowPromptText(int16_t window);
void PlacePromptWindow(int16_t window, bool keepOnScreen);
void SetPromptsEditable(bool editable);
void SavePromptIfEdited(int16_t window);
void IdlePrompts();
// Sets the edited flag of a palette's prompt (the user typed into its text).
void MarkPromptEdited(int16_t window);
// Lines the counted text takes wrapped at the width (in the current port's font).
int16_t CountTextLines(ConstStr255Param text, int16_t width);
// Writes the prompt's item 1 back into its string list of the current resource file; false
// (nothing written) without a prompt, for an index outside the list or a missing list.
bool StorePromptText(int16_t window);
// The counted-string list with string `index` (from 1) replaced: false when the index lies
// outside 1 .. count or the list is damaged.
bool ReplaceListString(Handle list, int16_t index, ConstStr255Param text);

// The Help menu's commands: 87 shows or hides the prompts, 89 flips their edit mode. The flags
// have already been changed (wasShown, wasEditable: before the command).
void PromptsCommand(int32_t command, bool wasShown, bool wasEditable);

// ---- Events and the window layout ------------------------------------------------------------
// The palette whose prompt the window is (10 for the geometry prompt, 13 for the CAM prompt),
// -1 for any other window.
int16_t PromptPaletteOf(WindowPtr window);
// An event of a palette's prompt window (a click in it, a key while it is in front). In edit
// mode a click brings the prompt to the front with the caret in its sentence and the keys retype
// the sentence, a change marking the prompt edited; outside edit mode a click on the sentence is
// taken and does nothing. Command keys, keys while another window is in front and other events
// go on (false).
bool HandlePromptWindowEvent(EventRecord* event, int16_t palette);
// The same for the event of a window slot's second window (the shell's routing): the prompt
// recorded in that slot takes it; false when the slot holds no prompt.
bool RoutePromptWindowEvent(EventRecord* event, int16_t slot);
// Around a switch of the window layout, while prompts are shown: before it the edited sentences
// are written back and the prompt windows closed; after it they are opened again under their
// palettes with the edit mode applied.
void ClosePromptsForLayout();
void ReopenPromptsAfterLayout();
