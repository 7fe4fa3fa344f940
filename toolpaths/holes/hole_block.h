#pragma once
// The hole data block: every valid hole feature and every group that lists one, as tagged
// little-endian records (version 2). The part keeps it as the custom data item "qvHF_data1",
// the undo snapshot of a geometry change keeps a copy, and the geometry clipboard carries it
// under "MARSK_HFDATA" with a header that maps the copied solids and entities.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolpaths/holes/hole_tables.h"

inline constexpr const char* kHoleCustomDataName = "qvHF_data1";
inline constexpr const char* kHoleClipboardFormat = "MARSK_HFDATA";

// 0 with out holding the block; -1, out untouched, when no hole feature is valid.
int32_t WriteHoleBlock(std::vector<uint8_t>& out);
// Appends what the block holds to the tables (callers reset them first): every hole feature and
// group under its stored number, the gaps deleted entries. 0, or -1 at the first malformed
// record (a wrong version, a record past the end, a body that does not parse to its length, a
// stored number below the one expected or more than a million above it); what was appended
// before it stays.
int32_t ReadHoleBlock(const uint8_t* data, size_t size);

// The body parsers alone, for the tests and the fuzz harness: the bytes consumed, or -1 (no
// leading version field), -2 (a field of the wrong length or past the body), -3 (a version the
// body does not allow).
int32_t ParseHoleSegmentBody(const uint8_t* data, int32_t size, HoleSegment& out);

// The part's custom data item: written from the tables (removed when no hole feature is
// valid), and read back into reset tables (0 with empty tables for an item of 8 bytes or fewer
// or none at all).
bool SaveHolesToCustomData();
int32_t LoadHolesFromCustomData();

// Clipboard data: header (current workgroup, P block size, S solids, E entities), S solid
// records of 100 bytes, E entity keys, then the block. CheckHoleClipboardData answers the
// block's offset when the data holds the whole block for exactly that many solids and entities,
// else -1 (counts below zero or sizes that do not fit the data included).
int64_t CheckHoleClipboardData(const uint8_t* data, size_t size, int32_t solids, int32_t entities);

// One copied solid: its number and the 3 x 4 matrix (row by row, the translation last) from its
// CS to the reference CS.
struct HoleClipSolid {
  int32_t solid = 0;
  double matrix[12] = {};
};
// The clipboard data for the whole block with those solids and entity keys (index * 20 + type);
// empty when no hole feature is valid.
std::vector<uint8_t> BuildHoleClipboardData(int32_t workgroup, const std::vector<HoleClipSolid>& solids,
                                            const std::vector<int32_t>& entityKeys);
// Pastes clipboard data onto the selections of the paste: the i-th stored solid becomes the i-th
// selected solid and the j-th stored entity the j-th selected entity; hole features on anything
// else are dropped. The pasted hole features are appended after the last entry and join the
// group of their stored number, or a copy of the stored group when the table has no such entry.
// -1, with nothing changed, when the data does not match the selections or its block is damaged.
int32_t PasteHoleClipboardData(const uint8_t* data, size_t size, const std::vector<int32_t>& solids,
                               const std::vector<int32_t>& entityKeys);

// The names the plug-in interface's hole functions see.
inline int32_t HoleTableCodec(const uint8_t* data, size_t size) { return ReadHoleBlock(data, size); }
