// Not built yet: the rotary positioning of a record from a point. The record keeps the rotary
// fields it has (those of its process).
#include "document/rotary_positioning.h"

void SetInfoRotaryFromPoint(trOpInfo& /*info*/, int32_t /*tool*/, const TPt3d* /*point*/) {}
