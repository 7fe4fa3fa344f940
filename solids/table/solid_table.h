#pragma once
// The part's solid table: solid numbers (1-based) tied to modeller bodies. Two solid groups;
// group 0 (workgroup 0) never holds a solid, every solid of the part is in group 1. Accessors
// work on the group of the current workgroup and take a solid number; numbers outside
// 1..count give the neutral answer and change nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"

// ---- Neighbours that come later (each empty hook gives the neutral answer) -----------------

struct SolidTableHooks {
  // The body history window (window 127) is invalidated when open.
  void (*invalBodyHistoryWindow)() = nullptr;
  // The blending dialog, when it exists, refreshes its solid list.
  void (*refreshBlendingDialog)() = nullptr;
  // A hole feature tied to the solid: 0 when one exists (hole data then reloaded), else -1.
  int32_t (*reloadHolesOfSolid)(int32_t solid) = nullptr;
};
void SetSolidTableHooks(const SolidTableHooks& hooks);
const SolidTableHooks& GetSolidTableHooks();
// Runs at the end of every load of the table (the body bag rebuilds its rows from the stashed
// flags); none by default.
void SetSolidTableLoadedProc(void (*proc)());

// ---- The table -------------------------------------------------------------------------------

bool SolidTableLoaded();
// Group sg's record and list (null / empty outside 0..1 or before the table is loaded).
SolidGroupRec* GetSolidGroup(int16_t sg);
std::vector<SolidRec>* GetSolidList(int16_t sg);
int32_t SolidCount();  // count of the current group
// The record of a solid of the current group; null outside 1..count.
SolidRec* GetSolidRecPtr(int32_t solid);
bool GetSolidRec(SolidRec& out, int32_t solid);
void MarkSolidGroupChanged(int16_t sg);

CBiId GetSolidBiId(int32_t solid);
void SetSolidBiId(int32_t solid, CBiId id);
int16_t GetSolidCS(int32_t solid);
void SetSolidCS(int32_t solid, int16_t cs);
int32_t SolidTypeOf(int32_t solid);
void SetSolidType(int32_t solid, int32_t type);
int32_t GetSolidAttrSet(int32_t solid);
void SetSolidAttrSet(int32_t solid, int32_t set);
int32_t GetSolidStatus(int32_t solid);  // 1 (free) outside 1..count
void SetSolidStatus(int32_t solid, int32_t status);
bool IsSolidLive(int32_t solid);
bool IsSolidBody(int32_t solid);
bool IsFacetSolid(int32_t solid);
bool IsMultiRegionBody(CBiId id);
bool IsBaseSolidOp(int32_t solid);
bool AnySolidShown();
int32_t LiveSolidCount();
// First slot 1..count that is not free and holds the body; 0 when none.
int32_t BitoVuzID(CBiId id);
int32_t GetSolidWorkpiece(int32_t solid);  // -1 none

// Exchanges two records whole: 0, -1 (a outside 1..count), -2 (b outside 1..count).
int32_t SwapSolidRecords(int32_t a, int32_t b);

int32_t FindStockSolid(int32_t wp);
int32_t FindWpStockBody(int32_t wp, bool allowFacet);
bool IsWpSolidOfType(int32_t solid, int32_t type, int32_t wp);
// A live, shown (not stashed) solid of type 2 belongs to the work piece.
bool WorkpieceHasType2Solid(int32_t wp);
bool HasWpFixture(int32_t wp);
void ListWpFixtureSolids(int32_t wp, std::vector<int32_t>& out);
void ListWpFixtureBodies(int32_t wp, std::vector<int32_t>& out);

// Adds a solid to group 1 from a record (its body id, CS and operation fields are kept, the rest
// made new) with an info entry of that name; the solid number, 0 when the list cannot grow.
int32_t AddSolidToList(const SolidRec& record, const char* name);
int32_t AddSolidNamedLike(int32_t solid, const SolidRec& record);
// Drops trailing free slots of group 1 (the entity-list compaction).
void TrimSolidList();

// ---- Temporary solids ------------------------------------------------------------------------
// A body made for one run entered in group 1 in CS cs (no name; the caller records its history);
// the solid number, 0 when the list cannot grow (the body is then not entered).
int32_t AddTemporarySolid(CBiId body, int16_t cs);
// Frees slot solid of group 1 when it still holds body: its info entry goes and the slot is
// free for the next solid, the list as long as before. The body itself is the caller's.
// False, with nothing changed, when the slot holds another body or is free already.
bool RemoveTemporarySolid(int32_t solid, CBiId body);

// ---- Part life ---------------------------------------------------------------------------------

// Builds the table from the open part. False, with an alert and nothing changed, when the
// stored solid blocks are damaged: the part must then not be used.
bool LoadSolidTable();
void SaveSolidTable();
void DisposeSolidTable();

// The whole table (groups, lists, info entries) as bytes, and put back from such bytes; the
// undo of geometry changes swaps it as one piece.
std::vector<uint8_t> CaptureSolidTable();
bool RestoreSolidTable(const std::vector<uint8_t>& bytes);
// Group sg's list (slot 0 first) out of such bytes, the live table untouched; false, with out
// empty, for bytes that hold no table or a group outside 0..1.
bool DecodeCapturedSolidList(const std::vector<uint8_t>& bytes, int16_t sg, std::vector<SolidRec>& out);

// Fills the geometry layer's solid hooks and registers the part flow steps.
void InstallSolidTable();
