#pragma once
// Key presses into a dialog's edit item, as the dialog takes them from the event queue: the
// item's text selected whole first, so that the keys replace it.
#include <cstdint>
#include <string>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "toolkit/table/window_table.h"

inline void TypeIntoDialogItem(int16_t window, int16_t item, const std::string& text) {
  DialogPtr d = GetWindowOfNumber(window);
  SelectDialogItemText(d, item, 0, 32767);
  for (char ch : text) {
    EventRecord e{};
    e.what = keyDown;
    e.message = uint8_t(ch);
    DialogPtr hitDialog = nullptr;
    int16_t hit = 0;
    DialogSelect(&e, &hitDialog, &hit);
  }
}
