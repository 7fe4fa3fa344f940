#pragma once
// The window table: one record per window number (0 to 374; 374 means "no window"), and the
// storage block the window records of those numbers are created in. The dialog toolkit fills
// the records as it opens windows; start-up clears them and gives each its item-record handle.
#include "platform/types.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kWindowCount = 375;
constexpr int16_t kNoWindow = 374;
constexpr Size kWindowRecordStorageSize = Size(kWindowCount) * Size(kWindowStorageSize);  // 103,500
static_assert(kWindowRecordStorageSize == 103500);

struct WindowSlotRec {
  WindowPtr window;     // the open window of this number, or null
  Handle itemRecords;   // the dialog item records (empty, non-purgeable handle once allocated)
  void* object;         // the window's object of the dialog toolkit
  void* userObject;     // a second object the window's owner attaches
  int16_t resFile;      // resource file the window came from, -1 for none
  int16_t dialogId;     // its dialog resource id, -1 for none
  int32_t tag;
};

extern WindowSlotRec gWindowTable[kWindowCount];

// The block of kWindowCount x 276 bytes (null until InitMemory); slot n lies at n x 276.
extern Ptr gWindowRecordStorage;
void* WindowStorageOf(int16_t windowNumber);  // null out of range or before InitMemory

// Clears every record: no window, no handle, no objects, files and ids -1, tag 0. Handles held
// are not disposed (the caller frees what it allocated first).
void ClearWindowTable();
// The window of a number, null when out of range or not open.
WindowPtr GetWindowOfNumber(int16_t windowNumber);
