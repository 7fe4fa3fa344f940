#include "exchange/text/engraving_copies.h"

#include <cstring>

namespace {

constexpr size_t kHeadBytes = 792;
constexpr size_t kTail = 800;
constexpr size_t kTail870 = 796;
constexpr size_t kTail878 = 804;

// The tail's fields in order, by width: an 8-byte value, an int32, two int16, an int32, 16
// bytes, an int16, three 8-byte values, three int32 (74 bytes).
constexpr size_t kTailFields[] = {8, 4, 2, 2, 4, 16, 2, 8, 8, 8, 4, 4, 4};

constexpr size_t TailBytes() {
  size_t n = 0;
  for (size_t w : kTailFields) n += w;
  return n;
}
static_assert(TailBytes() == 74);
static_assert(kTail + TailBytes() == kEngravingRecordSize);
static_assert(kTail870 + TailBytes() == kEngravingRecordSize870);
static_assert(kTail878 + TailBytes() == kEngravingRecordSize878);

void Copy(uint8_t* dest, const uint8_t* source, size_t sourceTail, bool tailOnly) {
  if (!dest || !source) return;
  if (!tailOnly) std::memmove(dest, source, kHeadBytes);
  // Stored fields are little-endian bytes in every layout, so each one moves as it stands.
  size_t from = sourceTail, to = kTail;
  for (size_t width : kTailFields) {
    std::memmove(dest + to, source + from, width);
    from += width;
    to += width;
  }
}

}  // namespace

void CopyEngravingRecord(uint8_t* dest, const uint8_t* source, bool tailOnly) {
  Copy(dest, source, kTail, tailOnly);
}
void CopyEngravingRecord870(uint8_t* dest, const uint8_t* source, bool tailOnly) {
  Copy(dest, source, kTail870, tailOnly);
}
void CopyEngravingRecord878(uint8_t* dest, const uint8_t* source, bool tailOnly) {
  Copy(dest, source, kTail878, tailOnly);
}
