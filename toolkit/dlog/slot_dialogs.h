#pragma once
// The dialog objects that live in a window slot of their own: finding the one a slot shows, and
// closing the slot so that no object outlives its window.
#include <cstdint>

class CDlog;

// The slot's dialog object when it was made from that dialog resource; null otherwise.
CDlog* SlotDialog(int16_t slot, int16_t resId);
// Closes the slot's window; a dialog object that no shell took down with it is deleted.
void CloseSlotDialog(int16_t slot);
