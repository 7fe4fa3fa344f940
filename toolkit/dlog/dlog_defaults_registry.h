#pragma once
// The values a dialog keeps between openings, by window number: each record's owner registers a
// procedure that fills the open window's items from its stored record (show) and one that stores
// the items back (store). The shell calls ShowDlogDefaults after opening a window and
// ChangedDefaults when the user is done with it; a window without an entry keeps nothing.
#include <cstdint>

struct DlogDefaultsProcs {
  void (*show)(int16_t window) = nullptr;   // items from the stored record
  void (*store)(int16_t window) = nullptr;  // the stored record from the items
};

// One entry per window number (0 to 373); registering again replaces the entry. Numbers outside
// the table are refused (false).
bool RegisterDlogDefaults(int16_t window, const DlogDefaultsProcs& procs);
void UnregisterDlogDefaults(int16_t window);
bool HasDlogDefaults(int16_t window);
void ClearDlogDefaultsRegistry();  // tests

void ShowDlogDefaults(int16_t window);
// Stores only while the window is open (its slot holds a window), except for windows 19, 20
// and 102, whose records are kept from program state.
void ChangedDefaults(int16_t window);
