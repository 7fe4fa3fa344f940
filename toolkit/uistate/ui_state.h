#pragma once
// The layout records the program keeps between runs in "UIState.dat" of the user folder (folder
// code 5): the tile counts of the three tile lists ("TLCINFO") and the column layouts of the list
// dialogs ("<class>::coldefs"). Every access opens the file, reads or writes one record and
// closes it, saving only after a write. Records are little-endian; one of the wrong size or
// version is ignored.
#include <cstdint>
#include <string>

// The visible tile counts of the operations (window 3), tools (window 4) and processes (window 5)
// lists. The shell's count setters keep them; 16-bit in memory, 32-bit in the record.
struct TileListCounts {
  int16_t ops = 5;
  int16_t tools = 5;
  int16_t processes = 5;
};
TileListCounts& UiTileListCounts();

// The file's path; empty when the user folder cannot be had.
std::string UiStateFilePath();

// Write: the counts into "TLCINFO" (version 1, each count sign-extended), true. Read: the counts
// from it (their low 16 bits), true only when a record of 16 bytes and version 1 was read; the
// counts change only then. False when the file cannot be opened (or a write not be saved).
bool SyncTileListCounts(bool write);

// A list dialog's column layout: the first `count` entries of the arrays are used.
constexpr int32_t kMaxListColumns = 8;
struct ListColumnDefs {
  int32_t widths[kMaxListColumns] = {};
  int32_t order[kMaxListColumns] = {};
  int32_t count = 0;
  int32_t sortColumn = 0;
  uint8_t sortFlags[kMaxListColumns] = {};
};
// The 84-byte record "<className>::coldefs", version 2.
constexpr int32_t kColumnDefsRecordSize = 84;
// Fills defs from the record when it is of size 84, version 2 and a column count of 0 to 8
// (another count does not fit the arrays: the record is ignored and the log says so); true then.
bool ReadListColumnDefs(const char* className, ListColumnDefs* defs);
// Writes the record (a count outside 0 to 8 is refused: false, nothing written); the entries
// past the count are zero. False when the file cannot be opened or saved.
bool WriteListColumnDefs(const char* className, const ListColumnDefs& defs);
