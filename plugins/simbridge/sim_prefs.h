#pragma once
// The machine-simulation module's preference record, kept as resource 'fcpr' 0
// "VozuzIVU Prefs" in the open part and in the defaults file, and the host procedure the module
// calls back (SimHostProc of plugins/simbridge/sim_session.h).
#include "platform/types.h"

#include <cstdint>

// The longest record the module may store; a longer or negative length stores nothing.
constexpr int32_t kMaxSimPrefsLength = 16 * 1024 * 1024;

// where: 1 the part's record, 2 the defaults file's; null for another value, a file that is not
// open or no record.
Handle GetSimPrefsRecord(int32_t where);
// flags: 1 the part, 2 the defaults file (both allowed). The part's record changes, and the part
// is marked changed, only when its bytes differ; the defaults file's always takes the bytes and
// never marks the part. Nothing for null data or a length out of range.
void StoreSimPrefsRecord(int32_t flags, const void* data, int32_t length);
// The host procedure handed to the module (slot 1); every code answers 0.
int32_t SimPrefsCallback(int32_t code, intptr_t a, intptr_t b);
