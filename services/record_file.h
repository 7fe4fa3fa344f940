#pragma once
// The record file of the material database: a text file of records, each with a record type (0
// to 5) and an entry in the file's index, loaded when first asked for and kept in memory until
// the file is closed. Record types bring their own handlers (new, load, save, upgrade), which
// position, read and write through the open file's stream.
//
// The file: a state line at offset 0 ("state,index position" with the position right-aligned in
// ten characters), the records' bytes, and the index at the index position (header line, count
// line, one line per entry). Every line ends in CR LF; a CR inside a field is the byte 29.
//
// Closing a modified file writes the new form into a temporary file beside it and puts that in
// place with one rename, so an interrupted or failed rewrite leaves the old file as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/types.h"

struct RecordFile;
using RecordProc = bool (*)(RecordFile* file, int16_t index);
// Frees a record's contents that are more than one handle; answers the bytes freed.
using RecordRelease = int32_t (*)(Handle data);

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
  RecordRelease release = nullptr;  // null: the contents are the one handle
};

inline constexpr int16_t kRecordTypes = 6;
inline constexpr size_t kRecordNameChars = 24;     // longer names read from a file are cut
inline constexpr size_t kRecordLineBytes = 1023;   // the longest line the file layer reads
inline constexpr int16_t kRecordTableGrowth = 10;  // entries of a new table, and each growth

// The owners' mask values, combined with every stored record position of a current-form file.
inline constexpr uint32_t kMaterialFileMask = 0x4B56'4D31u;  // files named "MATERIAL"
inline constexpr uint32_t kVidoFileMask = 0x4B56'5644u;      // files named "VIDO"

struct RecordFile {
  uint8_t state = 1;     // 1 when the index in the file is complete; 0 for a file that does not open
  uint8_t modified = 0;  // set by creating, freeing or dirtying a record; a modified file is rewritten on close
  int32_t indexPosition = 0;
  int16_t formatVersion = 2;  // 1 the old form (positions stored plain), 2 the current one
  std::string name;           // at most kRecordNameChars
  uint32_t mask = 0;
  int16_t dataVersion = 0;   // the owner's version of its record contents
  int16_t secondNumber = 0;  // given at creation, kept and written back unchanged
  std::string path;
  std::fstream stream;  // opened binary, for reading and writing
  int16_t freeHead = -1;
  int16_t usedHead = -1;
  std::vector<RecordEntry> entries;
  std::array<RecordHandlers, kRecordTypes> handlers{};
};

// ---- The file's text, parsed from bytes of known length ---------------------------------------

// The next line of [*p, end): bytes up to the next CR, at most kRecordLineBytes (or `maxBytes`),
// with LF bytes dropped and 29 turned back into CR. *p moves past the line and its CR. False when
// no byte is left. `ended` (optional) tells whether a CR ended the line inside the bytes.
bool NextRecordLine(const char** p, const char* end, std::string* line, bool* ended = nullptr,
                    size_t maxBytes = kRecordLineBytes);
// A field for writing: CR becomes 29.
std::string RecordLineText(const std::string& text);

struct RecordStateLine {
  uint8_t state = 0;
  int32_t indexPosition = 0;
  size_t length = 0;  // bytes of the line with its line end
};
// "%u,%10lu" and its line end. An empty file reads as state 0, position 0 (true); a line that
// is cut off or not two numbers is refused (false, message in `error`).
bool ParseRecordStateLine(const char* data, size_t size, RecordStateLine* out, std::string* error);
std::string FormatRecordStateLine(uint8_t state, int32_t indexPosition);  // with CR LF

struct RecordIndex {
  int16_t formatVersion = 2;
  int16_t dataVersion = 0;
  int16_t secondNumber = 0;
  std::string name;
  int16_t freeHead = -1;
  int16_t usedHead = -1;
  std::vector<RecordEntry> entries;  // positions unmasked
};
// The index at `indexPosition` of the file's bytes. Refused (false, message in `error`) when the
// position lies outside the bytes, a line is missing or malformed, the count is more than the
// bytes can hold, a record runs outside [recordsStart, indexPosition), or a list has a cycle,
// a link outside the table or an entry on both lists.
bool ParseRecordIndex(const char* data, size_t size, int32_t indexPosition, size_t recordsStart,
                      uint32_t mask, RecordIndex* out, std::string* error);
// Header, count line and entry lines, positions masked as the format version says.
std::string FormatRecordIndex(const RecordFile& file);

// ---- The file ---------------------------------------------------------------------------------

// Creates the file at `path` (an existing one is replaced), state line with state 0; in memory
// version 2, state 1, index just after the state line, an empty table of 10 entries, modified.
// Null when the file cannot be created.
RecordFile* CreateRecordFile(const std::string& path, int16_t dataVersion, int16_t secondNumber,
                             const std::string& name, uint32_t mask);
// Null (logged) when the file cannot be opened or its state line or index is refused. A file of
// state 0 comes back closed, with state 0. A version-1 file becomes version 2 named "MATERIAL"
// and is marked modified, so that closing writes it in the current form.
RecordFile* OpenRecordFile(const std::string& path, uint32_t mask);
// True when the file reads and its state is not 0; its index header's name is copied out.
bool PeekRecordFileName(const std::string& path, std::string* name);
// Rewrites a modified file (see the top of this header), closes it, releases every record's data
// and the RecordFile itself. False (logged) when the rewrite failed: the old file is then as it
// was. A null file is a no-op answering true.
bool CloseRecordFile(RecordFile* file);
// Calls the upgrade handler of every used record in list order, then sets the data version.
void UpgradeRecords(RecordFile* file, int16_t dataVersion);

// Stores the four handlers of a record type (types outside 0 to 5 are ignored); its release
// procedure is kept.
void SetRecordHandlers(RecordFile* file, int16_t type, RecordProc create, RecordProc load,
                       RecordProc save, RecordProc upgrade);
// The procedure that frees a type's contents, for types whose contents own further handles.
void SetRecordRelease(RecordFile* file, int16_t type, RecordRelease release);
// Frees a record's contents through its type's release procedure (DisposeHandle without one)
// and clears the entry's data; the bytes freed, 0 when there was nothing.
int32_t ReleaseRecordData(RecordFile* file, int16_t index);

// ---- Records ------------------------------------------------------------------------------------

// Takes the free-list head (the table grows by 10 when the list is empty), calls the type's new
// handler and appends the entry to the used list; -1 when the table is full or the type is bad.
int16_t NewRecord(RecordFile* file, int16_t type);
// Unlinks a used record and puts its cleared entry at the head of the free list. The caller
// disposes the data first.
void FreeRecord(RecordFile* file, int16_t index);
// The first used record of a type in list order, or -1.
int16_t FindRecordOfType(RecordFile* file, int16_t type);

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
// The record's stored bytes, read from the open file; false when they cannot be read in full.
bool ReadRecordBytes(RecordFile* file, int16_t index, std::string* bytes);
