#pragma once
// Copies of the engraving parameter record between its stored layouts. The current layout is 874
// bytes (exchange/text/engraving.h); two older ones differ only in where the 74-byte tail of
// numbers starts: byte 800 now, 796 in the 870-byte layout, 804 in the 878-byte one. Bytes 0 to
// 791 (the texts, the base point and the font names) sit alike in all three; bytes 792 to 799 of
// the current layout belong to no copy.
#include <cstddef>
#include <cstdint>

constexpr size_t kEngravingRecordSize = 874;
constexpr size_t kEngravingRecordSize870 = 870;
constexpr size_t kEngravingRecordSize878 = 878;

// Each copies bytes 0 to 791 unchanged unless tailOnly is set, and always the tail, field by
// field, from the source's tail into the destination's (current) tail. The destination is a
// current record; the source is of the layout the name says.
void CopyEngravingRecord(uint8_t* dest, const uint8_t* source, bool tailOnly);
void CopyEngravingRecord870(uint8_t* dest, const uint8_t* source, bool tailOnly);
void CopyEngravingRecord878(uint8_t* dest, const uint8_t* source, bool tailOnly);
