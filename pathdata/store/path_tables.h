#pragma once
// The directory of stored paths in the part document: one table per path kind (0 to 14) that
// maps an index to the path's own four-character resource type (its path code), and a bitmap
// of the serial numbers from which codes are made.
//
// Stored form: 'pres' id kind "Path ResType Array" holds the slots, four bytes each (the code's
// bytes in memory order, four zero bytes for an empty slot); 'pmap' 0 "Path Map" holds the
// serial bitmap, 16,000 bytes, bit n as BitTst numbers it.
#include "platform/types.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int16_t kPathKinds = 15;
constexpr int32_t kPathSerials = 128000;     // serials 0 to 127,999
constexpr int32_t kOldPathSerials = 10000;   // what documents for older versions allow
constexpr int32_t kPathMapBytes = kPathSerials / 8;
constexpr int32_t kOldPathMapBytes = kOldPathSerials / 8;
constexpr int16_t kPathTableNoteList = 911;  // string list of the orphan alert
constexpr int16_t kPathOrphanNote = 50;

// Serial n gives the bytes 'a' + n / 1000 and the three digits of n mod 1000 (1234 -> "b234").
// 0 for a serial out of range.
ResType PathCodeFromSerial(int32_t serial);
// The serial of a path code, -1 when the value is not one. oldVersion admits serials under
// 10,000 only.
int32_t PathSerialFromCode(ResType code, bool oldVersion = false);
bool IsPathCode(ResType code, bool oldVersion = false);

// Part open: reads the tables and the serial map of the part document (refnums.docRefNum).
// A corrupt table (size not a multiple of 4, more slots than an int16 index reaches, a slot
// that is not a path code, a code held by two slots) is refused: the error is returned
// (mapReadErr), the in-memory tables stay empty and nothing can be allocated or saved until a
// later load succeeds. Missing tables are empty; a missing or short map is created or resized
// (dirty) and every code the tables hold gets its bit set, so that no live path counts as an
// orphan.
OSErr LoadPathTables();
// Writes every dirty table and the map back as document resources (not to disk).
void SavePathTables();
// Forgets everything (part closed); no file is touched.
void ResetPathTables();
bool PathTablesLoaded();

// The slot's code. With create, a short table is extended and an empty slot gets a new code;
// 0 when the key is out of range, the tables are not loaded or no serial is free.
ResType GetPathResID(int16_t kind, int16_t index, bool create);
bool StoredPathExists(int16_t kind, int16_t index);

// The map of open paths: every live shared state of an open path is entered under its key.
// Entries whose state has gone count as absent and are dropped when met.
void RegisterOpenPath(int16_t kind, int16_t index, std::weak_ptr<void> state);
void UnregisterOpenPath(int16_t kind, int16_t index);
bool FindOpenPath(int16_t kind, int16_t index);
// True when no path of the kind is open (kind 2: the temporary paths an operation must close).
bool NoOpenPathOfKind(int16_t kind);
// The live state of an open key, null when there is none.
std::shared_ptr<void> LockOpenPath(int16_t kind, int16_t index);

void DeleteStoredPath(int16_t kind, int16_t index);
// The destination's former path (its code and its resources) is deleted at once, so that its
// serial can be handed out again without a new path adopting its pages.
void MoveStoredPath(int16_t kind, int16_t index, int16_t kind2, int16_t index2);
void SwapPathSlots(int16_t kind1, int16_t index1, int16_t kind2, int16_t index2);
int16_t FirstFreePathIndex(int16_t kind);
// The lowest free index of the kind with its slot given a code at once, so that a second
// caller cannot be handed the same index. -1 when no index or no serial is left.
int16_t ReserveFreePathIndex(int16_t kind);
void ListStoredPathIndices(int16_t kind, std::vector<int16_t>& list);
// Kind, then index order; restart begins at (0, 0). False after the last one (the next call
// starts over).
bool NextStoredPath(bool restart, int16_t& kind, int16_t& index);
bool DeleteStoredPathsOfKind(int16_t kind);
void DeleteTemporaryPaths();
// Removes every path-code resource type whose serial is not in the map; returns how many types
// went (an alert says so when any did).
int32_t DeleteOrphanPathResources();

// For a document written for an older version, on that file: renumbers every path whose code
// is not below 10,000 into a free serial below 10,000 (its resources move to the new type) and
// cuts the map to 1,250 bytes. Everything is planned first: when the file's tables are corrupt
// or there are not enough free serials, the file is left untouched and an error returned
// (mapReadErr, or dskFulErr when the serials run out).
OSErr LimitPathSerials(int16_t file);

// Introspection for tests and diagnostics.
int32_t PathTableCount(int16_t kind);
bool PathTableDirty(int16_t kind);
bool PathSerialUsed(int32_t serial);
bool PathMapDirty();
