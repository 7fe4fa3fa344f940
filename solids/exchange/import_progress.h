#pragma once
// The import status window (dialog 3152 of the exchange file): the live counts of what the
// sink made and the reading and joining bars. Counts are redrawn at most about twice a second
// (31 ticks), bars three times (21 ticks), unless forced. Without the exchange file there is no
// window; the counts are kept all the same.
#include <cstdint>
#include <string>

#include "platform/windows.h"

inline constexpr int16_t kImportProgressDialogId = 3152;
inline constexpr int16_t kImportProgressWindow = 49;
// Items of the window.
enum : int16_t {
  kProgressReadingBar = 2,
  kProgressJoiningText = 3,
  kProgressJoiningBar = 4,
  kProgressPoints = 5,
  kProgressLines = 7,
  kProgressArcs = 9,
  kProgressTitle = 11,
  kProgressCurves = 14,
  kProgressSolids = 16,
};

inline constexpr int16_t kImportProgressBarPicture = 10503;

// The shell's window table: the window is entered at number kImportProgressWindow while it is
// open (with its dialog id and the exchange file), and taken out when it goes. Unset: the window
// is the dialog manager's alone.
struct ImportProgressWindowHooks {
  void (*opened)(int16_t number, WindowPtr window, int16_t dialogId, int16_t resFile) = nullptr;
  void (*closed)(int16_t number) = nullptr;
};
void SetImportProgressWindowHooks(const ImportProgressWindowHooks& hooks);

// Zeroes the counts and reservations and opens the window.
void OpenImportProgress();
// Two beeps (none while a script plays), then the window goes.
void CloseImportProgress();
// Items 2 and 4: the bar of their fraction, picture 10503 of the exchange file shown from the
// left (a filled rectangle without it; a bar only grows); 5, 7, 9, 14, 16: the count;
// 11: the title. Nothing while the window is closed.
void DrawImportProgressItem(int16_t item, bool force);
// Item 2 or 4 erased and picture 10503 drawn into the whole of it (a filled rectangle without
// the picture): the stage of that bar is marked done, and the bar counts as full.
void DrawImportProgressPicture(int16_t item);
// The title item's text for the rest of this window's life (the run's own title); null or empty:
// the import's usual title. Closing the window goes back to the usual one.
void SetImportProgressTitle(const char* title);
// Every count drawn now.
void ResetImportCounterDisplay();

// What the window shows (tests, and the readers that report it): false / "" / -1 while closed.
bool IsImportProgressOpen();
std::string ImportProgressItemText(int16_t item);
double ImportProgressBarShown(int16_t item);
bool IsImportProgressItemShown(int16_t item);
