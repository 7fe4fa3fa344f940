#pragma once
// Named-stream custom data of operations and processes: a block holding any number of named
// byte streams in one stored container. The block is never edited in place: every change reads
// the whole set of streams, changes it and writes the whole block again.
//
// Container (integers 32-bit little-endian): the 36-character signature and a zero byte, then
// entries {N, name of N bytes with its zero, L, L bytes of data} back to back, in ascending
// byte order of the names. A block without the signature reads as the one stream "_QVBase".
#include "platform/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

constexpr int32_t kNamedStreamHeaderSize = 37;
constexpr const char* kRawStreamName = "_QVBase";
constexpr size_t kMaxStreamName = 1023;

// Ordered by the names' bytes (unsigned), a prefix first.
using NamedStreams = std::map<std::string, std::vector<uint8_t>>;

// Reads a block. Reading stops at the end, when fewer than 4 bytes remain for a length, when a
// length exceeds what remains, or at a name field without a zero; the streams read before that
// are kept. Entries of length 0 are not streams; a repeated name replaces the earlier stream.
NamedStreams ReadNamedStreams(const uint8_t* block, size_t size);
std::vector<uint8_t> WriteNamedStreams(const NamedStreams& streams);

// ---- Operations (blocks in 'cusx' of the operation's slot) -------------------------------------
// Stream given: its length (0 when absent); none: the whole block's length; 0 without a block.
int32_t GetOpCustomDataSizeEx(int16_t op, const char* stream);
// No block: 0. Stream and dst: copies the stream, its length, -1 when there is no such stream.
// No stream, dst: the whole raw block. No dst: -1.
int32_t GetOpCustomDataEx(int16_t op, const char* stream, void* dst);
// No stream: length > 0 with a source stores the raw block, 0 removes it. A stream: length <= 0
// removes it, else it becomes a copy of source (empty bytes without one). Reports the change.
void SetOpCustomDataEx(int16_t op, const char* stream, int32_t length, const void* source);
// Non-empty names in order, without zeros, into names (capacity bytes) with their lengths;
// the count, -2 when the next name does not fit (what was written stays), -1 without a block.
int32_t GetOpCustomDataStreamNames(int16_t op, char* names, int32_t* lengths, int32_t capacity);
int32_t GetOpCustomDataStreamCount(int16_t op);
int32_t GetOpCustomDataStreams(int16_t op, std::vector<std::pair<std::string, std::vector<uint8_t>>>& list);

// ---- Processes (blocks in the record's in-memory handle) ---------------------------------------
int32_t GetProcessCustomDataSizeEx(int16_t n, const char* stream = nullptr);
int32_t GetProcessCustomDataEx(int16_t n, const char* stream, void* dst);
void SetProcessCustomDataEx(int16_t n, const char* stream, int32_t length, const void* source);
int32_t GetProcessCustomDataStreamNames(int16_t n, char* names, int32_t* lengths, int32_t capacity);
int32_t GetProcessCustomDataStreams(int16_t n, std::vector<std::pair<std::string, std::vector<uint8_t>>>& list);
