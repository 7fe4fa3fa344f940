#pragma once
// The stored paths a tool takes with it into a tool file: its profile cell (kind 1 under its
// cell index) under PathTypeCode(n), and its lathe shape (kind 13) under PathTypeCode(n + 1000).
//
// A copy is resources of that type: id 0 the element count (int32, little-endian), id 1 the
// elements as 121-byte records, and, when some element is of a custom-data kind, id 2 the data of
// each such element in order (an int32 length, then its bytes). A copy whose count is not its
// records' size divided by 121, or whose data does not fit its elements, is no copy: it is never
// read past its data.
#include <cstdint>
#include <vector>

class CFeature;

// Writes the copies of tool n's profile cell and lathe shape into the file (any earlier copies
// under its two types go first). True when at least one copy was written.
bool WriteToolPathCopies(int16_t file, int32_t n);
// Removes tool n's two copies from the file.
void RemoveToolPathCopiesOf(int16_t file, int32_t n);
// Removes every copy (types of 1 to 999 and 1001 to 1999) from the file.
void RemoveToolPathCopies(int16_t file);
// The elements of the copy under PathTypeCode(k); false (out empty) when the file holds none,
// or one whose count is 0 or disagrees with its records.
bool ReadToolPathCopy(int16_t file, int32_t k, std::vector<CFeature>& out);
// Source tool srcNo's copies become part tool n's profile cell and lathe shape (each only when
// the file holds a sound copy; the tool's own paths of that kind are replaced). False when n has
// no cell.
bool ImportToolPathCopies(int16_t file, int32_t srcNo, int32_t n);
// Whether the part path (kind, index) holds the copy's elements, position by position, each the
// same within the point tolerance. False when the part path is missing or empty.
bool StoredPathMatchesCopy(int16_t kind, int32_t index, int16_t file, int32_t k);
