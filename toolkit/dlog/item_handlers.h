#pragma once
// Reading an item into the program and putting the program's value into an item, by window:
// the slot's dialog object (StoreItem / LoadItem) answers first; a window without an object,
// or whose object does not take the item, goes to the handler registered for its number (the
// windows whose items the shell or a process dialog serves without an object of their own).
#include <cstdint>

struct WindowItemHandler {
  void (*storeItem)(int16_t window, int16_t item) = nullptr;  // the user changed the item
  void (*loadItem)(int16_t window, int16_t item) = nullptr;   // show the program's value
};
// One handler per window number (0 to 373); registering again replaces it. Numbers outside
// the table are refused.
void RegisterWindowItemHandler(int16_t window, const WindowItemHandler& handler);
void UnregisterWindowItemHandler(int16_t window);
bool HasWindowItemHandler(int16_t window);
void ClearWindowItemHandlers();  // tests

// The item notices. NotifyItemChanged: the user changed the item. Nothing when the window does
// not exist, nor (unless force) when ItemChangeAllowed says no; the object's StoreItem first, a
// true answer ends it, then the window number's handler; a window with neither does nothing.
void NotifyItemChanged(int16_t window, int16_t item, bool force);
// The toolkit has set an edit or text item up: the object's LoadItem first, then the handler.
void NotifyItemSetUp(int16_t window, int16_t item);
// A NumericEditText with a change check in its record answers through it (a
// RadDiaNumericEditText's second extra is its own procedure, not a check); every other item may
// change.
bool ItemChangeAllowed(int16_t window, int16_t item);

// The older names of the two notices, kept for their callers: StoreItemByWindow is
// NotifyItemChanged without force, LoadItemByWindow is NotifyItemSetUp.
inline void StoreItemByWindow(int16_t window, int16_t item) { NotifyItemChanged(window, item, false); }
inline void LoadItemByWindow(int16_t window, int16_t item) { NotifyItemSetUp(window, item); }
