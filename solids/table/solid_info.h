#pragma once
// The variable-length things of a solid, kept beside its fixed record: name, comment, thumbnail
// picture and mask, and the operation data of the solid history. Entries are keyed by the
// modeller body id, so they follow a body when records move; the open part's entries are one
// list, stored as 'sinf' 0 "Solid Info".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "solids/bi/body_interface.h"

inline constexpr size_t kSolidTextMax = 255;  // names and comments, no terminator stored

struct SolidInfoEntry {
  CBiId bodyId;
  // Empty blocks stand for "no handle".
  std::vector<uint8_t> name, comment, picture, mask, opData;
  // Bytes of the entry in the stored form: 32 plus the five blocks (older form: 28 plus).
  int32_t size() const;
};

struct SolidInfoList {
  std::vector<SolidInfoEntry> entries;
  int32_t count() const { return int32_t(entries.size()); }
};

// The open part's list.
SolidInfoList& OpenSolidInfo();

int32_t FindSolidInfo(CBiId id);  // index in the open list, -1 none
// Removes any entry of the id, appends an empty one and returns it.
SolidInfoEntry& NewSolidInfo(CBiId id);
void RemoveSolidInfo(CBiId id);
void CopySolidInfoEntry(SolidInfoEntry& target, const SolidInfoEntry& source);
void ClearSolidInfoList(SolidInfoList& list);

// Block readers: the list is cleared, then filled from the block (nothing for no block). A count,
// size or length that is negative or runs past the block leaves the list empty.
void ReadSolidInfoList(SolidInfoList& list, const uint8_t* block, size_t len);
void ReadSolidInfoListOld(SolidInfoList& list, const uint8_t* block, size_t len);
std::vector<uint8_t> WriteSolidInfoList(const SolidInfoList& list);
std::vector<uint8_t> WriteSolidInfoListOld(const SolidInfoList& list);

// The older form's 32-bit ids and the current 64-bit ids.
CBiId SolidIdFromOld(int32_t old);
int32_t SolidIdToOld(CBiId id);

// ---- By solid number (the solid's body id; an empty entry is made when missing) ------------

char* GetSolidName(int32_t solid, char* buffer);  // buffer: 256 bytes
void SetSolidName(int32_t solid, const char* text);
char* GetSolidComment(int32_t solid, char* buffer);
void SetSolidComment(int32_t solid, const char* text);
void AppendSolidComment(int32_t solid, const char* text);
// The name, then "(%d)" of the low 32 bits of the body id, then " %s" of entry opKind + 1 of
// string list 45.
char* GetFullSolidName(int32_t solid, bool withId, bool withKind, char* buffer);
void ClearSolidPicture(int32_t solid);
// Appends the handle's bytes (none: nothing), after its size as 32 bits with the length flag;
// without keep the data is emptied first. Returns the bytes added.
int32_t AppendSolidOpData(int32_t solid, Handle data, bool keep, bool lengthFlag);
// A new handle of what the cursor reaches (see the callers' notes in solid_info.cpp), or none.
Handle ReadSolidOpData(int32_t solid, int32_t* cursor, bool lengthFlag);
// List `which` (0 or 1) of the operation data: a kind with one list keeps it without a length,
// a kind with two keeps both behind their lengths. A new handle the caller disposes, or none.
Handle ReadRecordedOpList(int32_t solid, int which, bool twoLists);
