#pragma once
// The holder back-end types a turret group's back end can be (GetTGBackend): 33 kinds, 0 to 32,
// listed in a display order of their own. Each kind has a name (text kind + 1 of 'STR#' 153)
// and each display position a per-user switch that says whether the kind is offered there: the
// 33 bytes from offset 10 of the machining preferences record (pathdata/regions/part_mach_pref.h).
#include <cstdint>

constexpr int32_t kNumBackends = 33;
constexpr int16_t kBackendNamesList = 153;

int32_t GetNumBackends();
// The kind shown at a display position into *kind and 0; -1 (nothing written) for a position
// outside 0 to 32 or a null kind.
int32_t GetBackendKindByDisplayIndex(int32_t position, int32_t* kind);
// The offered switch of the display position (0 or 1) into *offered and a name into `text` (at
// least 256 bytes): by kind, the name of the kind shown there; else text position + 1 of the
// list. 0; -1 (nothing written) for a position outside 0 to 32.
int32_t GetBackendStringByIndex(int32_t position, int32_t* offered, char* text, uint8_t byKind);
