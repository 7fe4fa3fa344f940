#pragma once
// The stock of a work piece as the machine-simulation module takes it: a 56-byte record with
// arrays of 64-byte profile entries and of 104-byte lathe stock records. The record and every
// array it points to are one malloc block, so the module, which owns it, frees it with one
// free(). Little-endian, natural alignment, 64-bit pointers; the padding is written out.
#include <cstddef>
#include <cstdint>

struct SimProfilePoint {
  double x, y, z;
};

struct SimProfileEntry {
  int32_t kind;          // as the stock services give it
  int32_t cs;            // coordinate system number
  int32_t cs2;           // second coordinate system number
  int32_t pointCount;
  double depth;
  double offset[3];      // placement offset
  SimProfilePoint* points;
  int32_t csMode;        // 0 the current CS, 1 one of the CS table, 2 the work piece's own
  int32_t pad;
};
static_assert(sizeof(SimProfileEntry) == 64);
static_assert(offsetof(SimProfileEntry, depth) == 16 && offsetof(SimProfileEntry, offset) == 24 &&
              offsetof(SimProfileEntry, points) == 48 && offsetof(SimProfileEntry, csMode) == 56);

struct SimLatheStockRecord {
  int32_t number;        // taken from a 16-bit number
  int32_t number2;
  double values[12];
};
static_assert(sizeof(SimLatheStockRecord) == 104);

// A profile list: its 64-bit element count, then the entries; the record points at the count.
struct SimProfileList {
  int64_t count;
  SimProfileEntry entries[1];
};
static_assert(offsetof(SimProfileList, entries) == 8);

struct SimStockProfile {
  SimProfileList* outer;
  SimProfileList* inner;            // or null
  SimLatheStockRecord* lathe1;      // or null
  int32_t lathe1Count;
  int32_t pad1;
  SimLatheStockRecord* lathe2;      // or null
  int32_t lathe2Count;
  int32_t outerCount;
  int32_t innerCount;
  uint8_t shown;                    // the work piece is shown
  uint8_t exists;                   // the work piece exists
  uint8_t pad2[2];
};
static_assert(sizeof(SimStockProfile) == 56);
static_assert(offsetof(SimStockProfile, lathe1) == 16 && offsetof(SimStockProfile, lathe1Count) == 24 &&
              offsetof(SimStockProfile, lathe2) == 32 && offsetof(SimStockProfile, lathe2Count) == 40 &&
              offsetof(SimStockProfile, outerCount) == 44 && offsetof(SimStockProfile, innerCount) == 48 &&
              offsetof(SimStockProfile, shown) == 52 && offsetof(SimStockProfile, exists) == 53);

// Flag bit 16: only the two trailing bytes are wanted.
constexpr int32_t kStockProfileFlagsOnly = 0x10000;

// A new record (never null, but when memory runs out) for the work piece. A profile whose
// points cannot be read is left out: the counts are those of the profiles written.
SimStockProfile* GetStockProfilePoints(int32_t flags, int32_t workPiece, double tolerance, int32_t option);
// qvi_GetStockProfilePoints: a tolerance of 0 is the default tolerance; -1 for a null out.
int32_t GetStockProfilePointsFromPlugIn(int32_t flags, int32_t workPiece, double tolerance, int32_t option,
                                        void** record);
