#pragma once
// The solid table's stored records: the 165-byte solid record and the 22-byte solid group
// record. Both images are part of the part file ('slst' 0 and 'VSol' 0), so they are read and
// written field by field, little-endian, never as memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct SolidGroupRec {
  uint8_t changed = 0;     // the group's solids changed since the last save
  int32_t count = 0;       // highest solid number; the list holds count + 1 records
  int32_t lowestFree = 1;  // lowest solid number that may be free
  uint8_t freeKnown = 0;   // 1: record lowestFree is a free slot
  uint64_t list = 0;       // handle of the list in memory; meaningless in the file
  int32_t reserved = 0;
};

struct SolidRec {
  int32_t status = 1;  // 0 active, 1 free slot, 2 deleted, 3 dormant
  int32_t type = 0;    // 0 part, 1 stock, 2 fixture, 3 second stock kind, 4 second fixture kind
  uint8_t selected = 0;
  uint8_t stashed = 0;  // in the body bag
  uint64_t bodyId = 0;
  int16_t cs = 0;
  int16_t thumbRect[4] = {0, 0, 0, 0};  // top, left, bottom, right
  int32_t opKind = 0;
  int32_t revision = 0;
  int32_t sourceRevision = 0;
  int32_t secondRevision = 0;
  int16_t useCount = 0;
  int32_t rebuildStamp = 0;
  uint8_t orphaned = 0;
  uint8_t multiRegion = 0;
  int16_t opWorkgroup = 0;
  int16_t opCS = 0;
  int32_t source = 0;
  int32_t secondSource = 0;
  int32_t familyStamp = 0;
  int16_t pieceIndex = 0;
  int16_t copyCount = 0;
  uint8_t opParams[44] = {};
  uint8_t opParam116[4] = {};
  uint8_t opParam120 = 0;
  uint8_t scaleState[36] = {};  // scaleKind and four doubles, kept as their stored bytes
  uint8_t attributes = 0;       // bit 3 hidden, bits 5 and 7 marks of the geometry operations
  uint8_t reserved = 0;
  int32_t attrSet = -1;
  int16_t wpCs = -1;
};
#pragma pack(pop)

inline constexpr size_t kSolidGroupRecSize = 22;
inline constexpr size_t kSolidGroupBlockSize = 2 * kSolidGroupRecSize;  // 'VSol' 0
inline constexpr size_t kSolidRecSize = 165;
static_assert(sizeof(SolidGroupRec) == kSolidGroupRecSize);
static_assert(sizeof(SolidRec) == kSolidRecSize);
static_assert(offsetof(SolidGroupRec, count) == 1 && offsetof(SolidGroupRec, lowestFree) == 5 &&
              offsetof(SolidGroupRec, freeKnown) == 9 && offsetof(SolidGroupRec, list) == 10);
static_assert(offsetof(SolidRec, bodyId) == 10 && offsetof(SolidRec, cs) == 18 &&
              offsetof(SolidRec, opKind) == 28 && offsetof(SolidRec, useCount) == 44 &&
              offsetof(SolidRec, source) == 56 && offsetof(SolidRec, opParams) == 72 &&
              offsetof(SolidRec, scaleState) == 121 && offsetof(SolidRec, attributes) == 157 &&
              offsetof(SolidRec, attrSet) == 159 && offsetof(SolidRec, wpCs) == 163);

// A record as AddSolidToList makes it: status 0, type 0, history counters -1, no attribute set,
// no work-piece CS.
SolidRec NewSolidRec();

// Codecs of one record (exactly the record's size of bytes).
void EncodeSolidGroupRec(const SolidGroupRec& g, uint8_t* out);
SolidGroupRec DecodeSolidGroupRec(const uint8_t* in);
void EncodeSolidRec(const SolidRec& r, uint8_t* out);
SolidRec DecodeSolidRec(const uint8_t* in);

// The two stored blocks of a solid table, checked against each other: the group block is
// exactly 44 bytes, the list exactly count + 1 records of group 1, lowestFree in
// 1..count + 1, count not negative. False (outputs untouched) with the reason in why.
bool DecodeSolidTableBlocks(const uint8_t* groups, size_t groupsLen, const uint8_t* list,
                            size_t listLen, SolidGroupRec out[2], std::vector<SolidRec>& records,
                            std::string* why);
std::vector<uint8_t> EncodeSolidGroups(const SolidGroupRec groups[2]);
std::vector<uint8_t> EncodeSolidList(const std::vector<SolidRec>& records);
