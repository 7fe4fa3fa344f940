#pragma once
// Opening, bringing forward and showing windows by number, and the pictures of the program's
// layered resource files.
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

// Opens 'WIND' resId into its slot (its window record in the slot's storage): the window, or
// null when it could not be made (the slot then stays empty).
WindowPtr NewWindowSlot(int16_t resId, int16_t window, bool visible);
// Opens 'DLOG' dlogId into its slot and sets up its item records; false (the slot empty, the id
// logged) when the dialog could not be made.
bool NewDlogWindow(int16_t dlogId, int16_t window, bool useCurrentResFile);
void SelectWindowSlot(int16_t window, int16_t mode);
void ShowWindowSlot(int16_t window, bool show);
PicHandle GetPictFromResFiles(int16_t pictId);
