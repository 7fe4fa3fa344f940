#pragma once
// The window table: one record per window number (0 to 374; 374 means "no window"), and the
// storage block the window records of those numbers are created in. The toolkit fills the
// records as it opens windows and dialogs; start-up clears them and gives each slot its
// item-record handle.
#include "platform/types.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kWindowCount = 375;
constexpr int16_t kNoWindow = 374;
constexpr Size kWindowRecordStorageSize = Size(kWindowCount) * Size(kWindowStorageSize);  // 103,500
static_assert(kWindowRecordStorageSize == 103500);

struct WindowSlotRec {
  WindowPtr window;      // the open window or dialog of this number, or null
  WindowPtr secondWindow;  // a second window the prompt palettes attach to their slot
  Handle itemRecords;    // the dialog item records (an empty, non-purgeable handle once allocated)
  void* ownerObject;     // the slot's window object (a CWind), null when none
  int16_t resFile;       // resource file the 'DLOG' was found in (a 'WIND''s home file), -1 none
  int16_t resourceId;    // the 'DLOG' or 'WIND' id, -1 for none
  int32_t kindTag;       // 'DLOG' or 'WIND', 0 for none
};

extern WindowSlotRec gWindowTable[kWindowCount];

// The block of kWindowCount x 276 bytes (null until InitMemory); slot n lies at n x 276.
extern Ptr gWindowRecordStorage;
void* WindowStorageOf(int16_t windowNumber);  // null out of range or before InitMemory

// Clears every record: no window, no handle, no objects, files and ids -1, tag 0. Handles held
// are not disposed (the caller frees what it allocated first).
void ClearWindowTable();
// Fills the window-slot access of the layers below from this table (ClearWindowTable does).
void InstallWindowSlotAccess();
// The window of a number, null when out of range or not open.
WindowPtr GetWindowOfNumber(int16_t windowNumber);
// The slot of a number, null out of range (374 included: it is "no window").
WindowSlotRec* WindowSlotOf(int16_t windowNumber);
// Resets the window's part of a slot after its window closed: no window, files and ids -1,
// tag 0 (the handle and the objects stay).
void ResetWindowSlot(int16_t windowNumber);

// The window slot recorded as the front one (kNoWindow: none; cleared with the table).
int16_t GetFrontWindowSlot();
void SetFrontWindowSlot(int16_t windowNumber);  // a number outside the table records none
