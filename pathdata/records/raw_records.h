#pragma once
// Record type 4 of the material record file: a block of raw bytes that the file neither reads
// nor interprets. In the file the record is exactly its stored length of bytes at its offset,
// with no header or length word of its own. These are the type's create, load and save handlers
// (the record file calls them; its upgrade handler does nothing and succeeds).
#include <cstdint>

struct RecordFile;

inline constexpr int16_t kRawRecordType = 4;

// An empty block, current length 0, changed flag set (so the next save writes it). False when
// no block could be made.
bool RawRecordNew(RecordFile* file, int16_t index);
// The stored-length bytes at the record's offset into a new block; current length := stored
// length, changed flag untouched. False, with the entry left without a block, when the block
// cannot be made or the stream cannot be positioned or read in full.
bool RawRecordLoad(RecordFile* file, int16_t index);
// Writes the current-length bytes of the block at the record's offset; lengths and flags are
// the save pass's. False when there is no block, the block is shorter than the current length,
// or positioning or writing fails.
bool RawRecordSave(RecordFile* file, int16_t index);
bool RawRecordUpgrade(RecordFile* file, int16_t index);  // nothing to do: true

// The four handlers, registered for type 4.
void RegisterRawRecordHandlers(RecordFile* file);
