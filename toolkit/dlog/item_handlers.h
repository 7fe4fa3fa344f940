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

void StoreItemByWindow(int16_t window, int16_t item);
void LoadItemByWindow(int16_t window, int16_t item);
