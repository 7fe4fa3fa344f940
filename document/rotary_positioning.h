#pragma once
// The rotary positioning fields of an operation's info record, set for the point the operation
// starts from, on machines with rotary axes.
#include <cstdint>

#include "platform/vecmat.h"

struct trOpInfo;

// Sets the record's rotary positioning fields from the tool and the point (null: from the current
// selection); lathe records are left alone.
void SetInfoRotaryFromPoint(trOpInfo& info, int32_t tool, const TPt3d* point);
