#pragma once
// The values of the tabs that keep no copy of their own: the drilling dialog's bore tab (window
// 134, tab 3) and pre-drill tab (window 135, tab 4) and the thread-milling dialog's main tab
// (window 132, tab 1). Each item is shown from, and stored into, the current process's record
// field by field; which table applies follows the process's kind and the dialog's current tab.
#include <cstdint>

// The thread pitch as the thread-milling tab shows it: threads per inch (1 / the inch pitch) and
// millimetres. An inch pitch of 5e-5 or less shows as it stands in threads per inch, and counts
// as no thread when it is typed as threads per inch or when it is turned back from millimetres.
double PitchToThreadsPerInch(double inchPitch);
double ThreadsPerInchToPitch(double threadsPerInch);

// Shows one item of the current tab's table (tab with bit 15 set: the current tab of window
// 131). Nothing while window 131 is closed or for an item the table does not hold.
void LoadProcTabItem(int16_t item, int16_t tab);
// Stores one item of the current tab's table into the current process (the window does not
// matter: the current tab decides) and saves it as the defaults of its kind; on tab 1 of a
// drilling dialog the main tab commits the item itself. Every call ends by handing the record's
// heights to the other kinds' defaults. Answers what that last step answers (1).
int32_t CommitProcTabItem(int16_t window, int16_t item);

// The bore tab's states from the record (the helix bore's own items, the rough bore's step, the
// allowance radios and their values); nothing while window 134 is closed.
void UpdateBoreTabItems();

// A typed count for a 16-bit field: false for a value that is not finite or lies outside the
// 16-bit range once truncated (it would wrap into a wrong count).
bool TruncatesToInt16(double value, int16_t* out);

// The frame's windows (131, the tab windows 132 to 136, 369 and 371) served by window number
// when no dialog object takes an item: a set-up shows it from the current tab's table
// (LoadProcTabItem with the current tab), a change stores it (CommitProcTabItem).
void RegisterProcTabItemHandlers();
