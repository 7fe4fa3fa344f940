/*
 * Answers the tick count from a replaceable source, chosen anew on every call.
 */
#include "services/ticks.h"

#include "platform/toolbox_util.h"

namespace {
TickSource gTickSource = nullptr;
}

uint32_t CurrentTicks() { return gTickSource ? gTickSource() : TickCount(); }

void SetTickSource(TickSource source) { gTickSource = source; }
