#pragma once
// The idle pass the event loop runs when it finds no event: the cooperative background work of
// the program (automatic saving, one slice of an active posting run, idle callbacks, pending
// redraws) and the pacing that keeps a pass at least 10 ms long while the application is
// active and up to 250 ms while it is in the background with nothing to render or post.
#include "platform/quickdraw.h"

#include <cstdint>

bool DoIdle();  // false: the loop goes on

// The window under the mouse (374 when none, or while a script runs); sets the cursor.
int16_t AdjustCursorAndIdleText();
void AdjustCursor(int16_t windowNumber, Point globalWhere, int16_t part);

// Selects `select` at the next idle pass, when `mustStayFront` (374: no condition) is still in
// front then; otherwise the front window is selected again.
void DeferWindowSelect(int16_t mustStayFront, int16_t select);
void SelectDeferredWindow();

bool IsSpreadsheetRefreshPending();
void SetSpreadsheetRefreshFlag(bool value, int32_t flag);  // flag 0 or 1
bool GetSaveAsNeeded();
void SetSaveAsNeeded(bool needed);

// Help-menu pairs: balloon help and its detail, prompts and their detail.
void SetBalloonHelp(bool on, bool detail);
void SetPrompts(bool on, bool detail);
bool GetBalloonHelp();
bool GetBalloonDetail();
bool GetPromptsOn();
bool GetPromptDetail();

// Set by the posting run: its time slices are suspended while it holds.
void SetPostHold(bool hold);

// Resume pass counter: the resumed flag lasts two idle passes.
int16_t GetResumePassCount();
// The pass length in milliseconds the last DoIdle aimed at (10 or 250; 0 without pacing).
int32_t GetLastIdlePaceLimit();
void ResetIdleState();  // tests

// SIGINT and SIGTERM ask the program to end at the next idle pass, without a question and with
// the open part's changes kept in a copy (app/run_end.h), so that a run stopped from outside
// still shuts down in order (settings home, working folder gone). A second signal before then
// ends the process at once, and so does the passing of kQuitGraceSeconds after the first (the
// environment's KV_QUIT_GRACE_SECONDS, 1 to 3600, sets another grace) while the run is busy
// elsewhere. Installed for the event loop, the previous handlers back afterwards.
constexpr unsigned kQuitGraceSeconds = 10;
void InstallQuitSignals();
void RemoveQuitSignals();
bool TakeQuitSignal();  // true once after a signal arrived
