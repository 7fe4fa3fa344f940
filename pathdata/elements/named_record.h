#pragma once
// Named records carried by some toolpath elements (the synchronisation record of AXIS SYNCH is
// one): a value, a name and a text. Stored packed, little-endian: 1 (int32), the value (int32),
// the name and the text, each zero-terminated; 10 bytes plus the two lengths.
#include <cstddef>
#include <cstdint>

struct NamedRecord {
  int32_t value = 0;
  char name[32] = {};  // at most 31 characters, always terminated
  char text[32] = {};
};

inline constexpr int32_t kNamedRecordFrame = 10;

int32_t NamedRecordSize(const NamedRecord& rec);
// Writes NamedRecordSize bytes; the position after the record.
uint8_t* WriteNamedRecord(const NamedRecord& rec, uint8_t* dst);
// Reads from the len bytes at src; the position after the record. A block shorter than the
// frame or a name or text whose terminator is not inside it reads nothing: src is returned and
// rec is left empty. Longer names and texts keep their first 31 characters.
const uint8_t* ReadNamedRecord(NamedRecord& rec, const uint8_t* src, size_t len);
void SetNamedRecordName(NamedRecord& rec, const char* text);
void SetNamedRecordText(NamedRecord& rec, const char* text);
