#pragma once
// The toolbox's keyed configuration files: a set of byte records, each addressed by a name, kept
// in one file ("UIState.dat" of the user folder holds the program's layout records). A caller
// opens the file, reads or writes records and closes it, saving when it wrote.
//
// The file is ours, little-endian throughout:
//   header   "KVCF" | uint16 format version (1) | uint16 0 | uint32 record count
//   record   uint8 name length (1..255) | name bytes | uint32 size | size bytes
// A file that is cut short, holds bytes after its last record or is not of this format is read
// as holding no records (the log says why) and is never overwritten: a write to it answers -1,
// so that a file another program keeps under that name survives. A file of the earlier layout
// of "UIState.dat" (8-byte records after "KVUISTATE1\n") is read and saved in this one.
//
// Saving writes a temporary file beside the path and renames it over the old one: a save that
// fails leaves the previous file as it was.
#include <cstdint>
#include <string>

struct KvConfigFile;
using ConfigFileRef = KvConfigFile*;

// The user folder's file of layout records.
constexpr char kUiStateFileName[] = "UIState.dat";
// Longest record name; record sizes above kConfigRecordMax are refused.
constexpr int32_t kConfigNameMax = 255;
constexpr int32_t kConfigRecordMax = 1 << 20;
// A file above this size is not read (it is taken as damaged).
constexpr int64_t kConfigFileMax = int64_t(16) << 20;

extern "C" {
// Opens (reads) the file at path into *file. A missing file opens as an empty one, created by
// the first save. -1 (and *file null) for no path, or a path that cannot be read (a folder, no
// permission).
int32_t qv_OpenConfigFile(const char* path, ConfigFileRef* file);
// *size: in, the room of buffer; out, the record's size (0 when there is none). Copies at most
// the room of the record's bytes (none with a null buffer). 0 when the record exists, else -1.
int32_t qv_GetConfigFileRecord(ConfigFileRef file, const char* name, int32_t* size, void* buffer);
// Records by number: index counts the file's records from 0 in their order (a record replaced
// keeps its place, a new one comes last), so a caller walks them all by asking for 0, 1, ...
// until -1. The name of record index as a C string: *size, in, the room of key; out, the name's
// length without its NUL. -1 (nothing written, *size 0) for no file, size or key, or an index
// outside the records; -2 when the name and its NUL do not fit (key holds "": a cut name would
// address another record).
int32_t qv_GetConfigFileRecordKey(ConfigFileRef file, int32_t index, int32_t* size, char* key);
// The bytes of record index, as qv_GetConfigFileRecord reads a record by its name.
int32_t qv_GetConfigFileRecordNum(ConfigFileRef file, int32_t index, int32_t* size, void* buffer);
// Stores (replaces) the record in the open file; written by a close with saving. -1 for a file
// that was damaged or not ours, an empty name or one above 255 bytes, a negative size or one
// above kConfigRecordMax, or a null buffer with a size.
int32_t qv_PutConfigFileRecord(ConfigFileRef file, const char* name, int32_t size, const void* buffer);
// Closes the file; with save set and records put since the open, writes it first. -1 when that
// write failed (the old file is then as it was), else 0. The handle is gone either way.
int32_t qv_CloseConfigFile(ConfigFileRef file, int32_t save);
}

// Where the log lines of damaged files and failed saves go (null: stderr).
void SetConfigFileLogSink(void (*sink)(const char* text));
