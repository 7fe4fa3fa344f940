#pragma once
// Run-wide state that lower layers read: whether start-up runs quietly. Set once during
// start-up ("-h" with "-p", "-q", the secondary and compactor instances) and kept for the run.
// While set, warnings that would otherwise appear during and after start-up (graphics,
// material database) are left out.

void SetStartupQuiet(bool quiet);
bool IsStartupQuiet();

// The window-less secondary instance ("-minimarsk"): it sets up no default tool and no window.
void SetWindowlessInstance(bool on);
bool IsWindowlessInstance();

// True while a part is being opened without user interaction (inter-process open, simulator
// hand-over); cleared when the part is closed.
void SetQuietPartOpen(bool quiet);
bool InQuietPartOpen();
