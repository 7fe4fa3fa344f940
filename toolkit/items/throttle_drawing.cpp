// PLACEHOLDER bodies until the throttle's look lands: nothing is drawn or freed.
#include "toolkit/items/throttle_items.h"

void TKDrawThrottle(WindowPtr, int16_t) {}
void TKDrawThrottleThumb(WindowPtr, int16_t) {}
void TKDisposeThrottle(int16_t, int16_t) {}
