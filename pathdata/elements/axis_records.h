#pragma once
// Blocks of the machine-axis elements: the axis-move list of AXIS MOVE / INIT AXIS STATE and the
// synchronisation record of AXIS SYNCH, in the byte form an element's custom block holds
// (little-endian).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace MachTree {
struct NodeID;
}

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

// An axis move value with the defaults the program iterator expects: kind 1 (a plain, relative
// value), settings 10, -1, 0 (the machine node the value belongs to: a custom node of no
// number). The name is kept as the block stores it, 16 UTF-16 units with a terminator: a longer
// name is cut to 15 characters (each byte of the name one unit).
struct AxisMoveValue : AxisMoveEntry {
  AxisMoveValue() : AxisMoveValue(std::string_view{}) {}
  explicit AxisMoveValue(std::string_view name);
  // A value of the given kind (0 absolute, 1 relative, 2 the short way round, ...) with its two
  // extra values (the first is the step the iterator may take).
  AxisMoveValue(std::string_view name, double value, int32_t kind, double first_extra = 0, double second_extra = 0);
  // A reference value (kind 3, value 0): the node that owns the axis stands in the three
  // settings (its type, then its two numbers), the iterator resolves the value from it.
  AxisMoveValue(std::string_view name, const MachTree::NodeID& reference, double first_extra = 0,
                double second_extra = 0);
  AxisMoveValue(const AxisMoveEntry& e) : AxisMoveEntry(e) {}  // NOLINT: the same record
};

inline constexpr int32_t kAxisMoveReference = 3;

// The list of an AXIS MOVE / INIT AXIS STATE element with its block operations; the list's
// eight-byte head value (a real, the rate of the move) is kept in context as the block holds it.
struct AxisMoveValueList : AxisMoveList {
  AxisMoveValueList() = default;
  AxisMoveValueList(const AxisMoveList& l) : AxisMoveList(l) {}  // NOLINT: the same record
  int32_t BlockSize() const { return AxisMoveListSize(*this); }
  void Write(uint8_t* block) const { WriteAxisMoveList(*this, block); }
  // False (the list unchanged) for a block cut short, a format word other than 2 or a negative
  // count.
  bool Read(const uint8_t* block, size_t len) { return ReadAxisMoveList(*this, block, len); }
  // Every value negated when every entry has kind 1; false (nothing changed) otherwise.
  bool Negate();
  double Real() const;
  void SetReal(double v);
};

int32_t AxisSynchSize(const AxisSynchRec& rec);  // both name lengths + 10
void WriteAxisSynch(const AxisSynchRec& rec, uint8_t* dst);
// False (rec unchanged) when the format word is not 1 or a name is not terminated inside the
// block; names longer than 31 characters are cut.
bool ReadAxisSynch(AxisSynchRec& rec, const uint8_t* src, size_t len);
