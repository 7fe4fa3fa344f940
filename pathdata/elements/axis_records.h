#pragma once
// Blocks of the machine-axis elements: the axis-move list of AXIS MOVE / INIT AXIS STATE and the
// synchronisation record of AXIS SYNCH, in the byte form an element's custom block holds
// (little-endian).
#include <cstddef>
#include <cstdint>
#include <vector>

struct AxisMoveEntry {
  char16_t name[16] = {};
  int32_t kind = 0;
  double value = 0;
  int32_t ivals[3] = {};
  uint64_t extra[2] = {};  // two 8-byte values kept as they are
};

struct AxisMoveList {
  uint8_t context[8] = {};
  std::vector<AxisMoveEntry> entries;
};

inline constexpr int32_t kAxisMoveEntrySize = 72;
inline constexpr int32_t kAxisMoveHeadSize = 16;

struct AxisSynchRec {
  int32_t kind = 0;  // 0 to 3; kind 3 has no second name
  char name[32] = {};
  char name2[32] = {};
};

int32_t AxisMoveListSize(const AxisMoveList& list);  // 72 x entries + 16
void WriteAxisMoveList(const AxisMoveList& list, uint8_t* dst);  // AxisMoveListSize bytes
// False (list unchanged) when the block is shorter than its head and entries say, or its format
// word is not 2 or its count negative.
bool ReadAxisMoveList(AxisMoveList& list, const uint8_t* src, size_t len);
// Every value negated when every entry is of kind 1; otherwise unchanged.
AxisMoveList& ReverseAxisMoveList(AxisMoveList& list);

int32_t AxisSynchSize(const AxisSynchRec& rec);  // both name lengths + 10
void WriteAxisSynch(const AxisSynchRec& rec, uint8_t* dst);
// False (rec unchanged) when the format word is not 1 or a name is not terminated inside the
// block; names longer than 31 characters are cut.
bool ReadAxisSynch(AxisSynchRec& rec, const uint8_t* src, size_t len);
