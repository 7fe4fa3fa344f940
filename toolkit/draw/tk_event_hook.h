#pragma once
// The toolkit's event hook: the dialog manager asks it to draw an item in the program's look
// (hook kind 5, after its own look of the item) and to find the item under a click (kind 6, with
// the tab under the point of a TABS item). Installed by the program's one CDlogTKInit, a global
// object built before the entry, so that the first dialog already draws through it.
#include "platform/events.h"
#include "platform/windows.h"

#include <cstdint>

// Kind 5: a request with its draw flag set draws the item (TKDrawItem) unless the dialog's item
// records are stale. Kind 6: the item under the event's global point, as FindDialogItem finds it,
// + 1 into the data (-1 for none) and for a TABS item the tab (TKHitTab; 0 for none). Other
// kinds and requests without data do nothing. Answers 0.
int32_t TKEventHook(int32_t kind, EventRecord* event);

// Installs TKEventHook for kinds 5 and 6 with itself as the hook's context.
class CDlogTKInit {
 public:
  CDlogTKInit();
  virtual ~CDlogTKInit();
  CDlogTKInit(const CDlogTKInit&) = delete;
  CDlogTKInit& operator=(const CDlogTKInit&) = delete;
};
extern CDlogTKInit gDlogTKInit;

// The window number whose slot holds the window (kNoWindow for none). The last window asked and
// its number are remembered, checked against the table before they are used again.
int16_t TKWindowNumberOfPort(WindowPtr window);
