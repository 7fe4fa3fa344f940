#pragma once
// Deferred "changed" marks of the preference records, one pending handle per slot letter: a
// record stored again and again (a slider dragged, a part opened) is written once. Marking a
// new handle in a slot first marks the handle that was waiting there; the defaults flush gives
// every waiting mark.
#include "platform/types.h"

void DeferChangedResource(char slot, Handle h);
// Gives every waiting mark and empties the slots.
void FlushDeferredResources();
// A handle about to be removed from its file no longer waits anywhere.
void ForgetDeferredResource(Handle h);
// The handle waiting in a slot (null for none or a slot that is not a letter).
Handle PendingDeferredResource(char slot);
