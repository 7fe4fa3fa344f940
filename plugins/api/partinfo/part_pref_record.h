#pragma once
// The part machining preferences in the 28-byte form the program's internal interface hands
// around: the tolerance (double at 0), the mill and lathe modes (int32 at 8 and 12) and the three
// flags of bytes 16, 17 and 18 of the stored record as int32 values 0 or 1 (at 16, 20, 24). All
// little-endian.
#include <cstddef>
#include <cstdint>

constexpr size_t kPartPrefRecordSize = 28;

// The stored preferences (made with the defaults of the units when missing).
void GetPartPrefRecord(uint8_t record[kPartPrefRecordSize]);
// Writes them into the user defaults and, with a part open, into the part's 'MPrf' copy (the
// part is then marked changed). A flag is on only when it holds 1. Nothing happens while the
// preferences layer has not installed its storer.
void StorePartPrefRecord(const uint8_t record[kPartPrefRecordSize]);
