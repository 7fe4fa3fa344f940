#pragma once
// Reading an item into the program and putting the program's value into an item, by window:
// the slot's dialog object (StoreItem / LoadItem) answers first; a window without an object,
// or whose object does not take the item, goes to the handler registered for its number.
#include <cstdint>

struct WindowItemHandler {
  void (*storeItem)(int16_t window, int16_t item) = nullptr;  // the user changed the item
  void (*loadItem)(int16_t window, int16_t item) = nullptr;   // show the program's value
};
void RegisterWindowItemHandler(int16_t window, const WindowItemHandler& handler);
void UnregisterWindowItemHandler(int16_t window);

void StoreItemByWindow(int16_t window, int16_t item);
void LoadItemByWindow(int16_t window, int16_t item);
