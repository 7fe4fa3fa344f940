#pragma once
// The default contents of the viewport records as a new set starts them, and of the display
// settings block that closes a set record (772 bytes, little-endian, packed).
#include <cstddef>
#include <cstdint>

#include "display/viewports/viewport_records.h"

constexpr size_t kDisplaySettingsBlockSize = 772;
constexpr int32_t kDisplaySettingsVersion = 21;

// Kind 0 and 2 give the settings of a set record; kind 1 the coarser ones. Layout: int32
// version, int32 two counts, then two pairs of doubles (tolerance, step); the rest zero.
void InitDisplaySettingsBlock(uint8_t* block, int32_t kind);
// A viewport record with its defaults (version 1, size 962, both render items shown).
void InitViewportRecord(ViewportRec* rec);
// A set record with its defaults: every viewport record from InitViewportRecord and the display
// settings block of kind 0.
void InitViewportSetRecord(ViewportSetRec* rec);
