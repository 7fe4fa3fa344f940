#pragma once
// Process groups: the processes that were in the process list when operations were created
// from it, stored in the part under one group id (1..32766) with the geometry selection made for
// them. Every operation keeps its group id, its process's item number and an item offset, so
// reopening an operation's group reloads exactly the processes that still have operations.
//
// Stored process record ('prcs', one per complete process, 3,851 bytes, little-endian):
//   +0 int16 process number, +2 int16 item number, +4 four reserved bytes (written as zeros),
//   +8 int32 plain custom data size, +12 its offset in 'pcst', +16 int32 named-stream data
//   offset in 'pcsx', +20 its size, +24 the 3,827-byte information record.
#include "document/op_info.h"
#include "platform/types.h"

#include <cstdint>

constexpr int32_t kStoredProcessSize = 3851;
constexpr int16_t kMaxGroupId = 32766;
constexpr int16_t kNoFreeGroupId = 32767;

struct StoredProcess {
  int16_t number = 0;
  int16_t item = 0;
  int32_t plainSize = 0;
  int32_t plainOffset = 0;
  int32_t streamOffset = 0;
  int32_t streamSize = 0;
  trOpInfo info{};
};
void EncodeStoredProcess(const StoredProcess& r, uint8_t* out);  // kStoredProcessSize bytes
StoredProcess DecodeStoredProcess(const uint8_t* in);
// Event 13 before a stored or incoming record goes into the list; false when its custom type
// refuses it.
bool AcceptStoredRecord(const trOpInfo& info);

// ---- Group ids and state -----------------------------------------------------------------------
int16_t AllocProcessGroupId();
bool IsProcessGroupIdInUse(int16_t g);
int16_t GetCurrentGroupId();
void SetCurrentGroupId(int16_t g);
int16_t GetOpenedFromGroupId();
void SetOpenedFromGroupId(int16_t group);
void ResetProcessGroups();
// Forgets the group state (part closed).
void DisposeProcessGroups();

// ---- Stored groups -----------------------------------------------------------------------------
void PurgeUnreferencedGroups();
void DeleteProcessGroupRes(int16_t g);
void CloseCurrentGroup();
// Puts the processes of group g that still have operations into the list. Custom data whose
// offset and size do not lie inside the group's 'pcst' / 'pcsx' is skipped; the process stays.
void LoadProcessList(int16_t g);
void OpenProcessGroup(int16_t g);
// Opens the stored group g (its processes and its geometry selection) in the process list for
// an operation made from it; false, the list untouched, when the part holds no group g.
bool LoadProcessForOp(int16_t g);
void RestoreGroupSelection(int16_t g);
int16_t CopyProcessGroup(int16_t g);
void StartGroupAfterCreate();
// Kinds 0 'pshp', 1 'pdcs', 2 'ppnt', 3 'pedg', 4 'psol'.
bool GroupHasGeoList(int16_t op, int32_t kind);

void ShowPendingSolidWarning();
bool GetPendingSolidWarning(int16_t* code, int32_t* solid);
void ResetPendingSolidWarning();
// Code 97 with the solid's number, 99 with -1.
void SetPendingSolidWarning(int16_t code, int32_t solid);
// Set by the solid-list restore when a referenced solid is pending (97 one, 99 several).
void NotePendingSolid(int32_t solid);

// ---- Saving a group ----------------------------------------------------------------------------
// Every group resource in order, the processes last; nothing when the current group id is 0.
void SaveProcessGroup();
// 'prcs', 'pcst' and 'pcsx' of the current group.
void SaveGroupProcesses();
