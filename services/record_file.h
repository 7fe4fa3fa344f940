#pragma once
// The record file of the material database: a file of records, each with a record type (0 to 5)
// and an entry in the file's index, loaded when first asked for and kept in memory until the
// file is rewritten. Record types bring their own handlers (new, load, save, upgrade), which
// position, read and write through the open file's stream.
//
// Only the in-memory part is here so far: the entry table, the handler table, the stream and the
// record operations over them. Creating, opening and rewriting the file are not built yet.
#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/types.h"

struct RecordFile;
using RecordProc = bool (*)(RecordFile* file, int16_t index);

struct RecordEntry {
  int16_t next = -1;     // next entry of the same list, -1 at the end
  int16_t type = 0;      // record type, selects the handlers
  int32_t position = 0;  // file offset of the record's bytes, 0 while it has no place
  int32_t length = 0;    // bytes the record occupies in the file
  Handle data = nullptr; // contents in memory, null until loaded or created
  int32_t size = 0;      // bytes it will occupy when written, kept by the owner
  uint8_t dirty = 0;
};

struct RecordHandlers {
  RecordProc create = nullptr;
  RecordProc load = nullptr;
  RecordProc save = nullptr;
  RecordProc upgrade = nullptr;
};

inline constexpr int16_t kRecordTypes = 6;

struct RecordFile {
  uint8_t modified = 0;  // set by a record marked dirty; a modified file is rewritten on close
  std::fstream stream;   // opened binary, for reading and writing
  std::vector<RecordEntry> entries;
  std::array<RecordHandlers, kRecordTypes> handlers{};
};

// Stores the four handlers of a record type (types outside 0 to 5 are ignored).
void SetRecordHandlers(RecordFile* file, int16_t type, RecordProc create, RecordProc load,
                       RecordProc save, RecordProc upgrade);
// The entry of a record number; null for a negative number or one beyond the table.
RecordEntry* GetRecordEntry(RecordFile* file, int16_t index);
// The record's contents. Null for a bad number; a record not in memory yet is loaded by its
// type's load handler (stored length above 0) or made by its create handler; null when the
// handler made none or the type has no handler.
Handle GetRecordData(RecordFile* file, int16_t index);
void SetRecordData(RecordFile* file, int16_t index, Handle data);
int32_t GetRecordSize(RecordFile* file, int16_t index);  // 0 for a bad number
void SetRecordSize(RecordFile* file, int16_t index, int32_t bytes);
// A set flag also marks the file modified.
void SetRecordDirty(RecordFile* file, int16_t index, bool dirty);
