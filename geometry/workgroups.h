#pragma once
// The workgroup store: the table of workgroup records, the ordered list of workgroup numbers,
// the current workgroup every entity access works on, and the loading, purging and saving of
// each workgroup's storage as resources of the part file (refnums.docRefNum).
//
// Workgroup w's storage in the part: 'plst', 'llst', 'clst', 'blst' (count + 1 records each,
// slot 0 first), 'bdat' (curve data), 'cmnt' (256-byte name); annotations 'alst', 'dlst',
// 'tlst' with id w and 'tchr' with id w x 500 + text index in 16 signed bits. The table itself
// is 'wkgp' 0 "Workgroup array".
#include "geometry/georef.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

class AnnotationList;

#pragma pack(push, 1)
struct WGRec {
  uint8_t inUse;
  uint8_t attached;        // storage is attached to part resources
  int32_t displayState;    // 0 current, 1 hidden, 2 shown, 3 clipboard with copied geometry
  uint8_t commentChanged;
  uint8_t pointsChanged;
  uint8_t linesChanged;
  uint8_t circlesChanged;
  uint8_t curvesChanged;   // curve array and curve data
  uint8_t reserved11;
  int32_t pointCount;      // slot counts
  int32_t lineCount;
  int32_t circleCount;
  int32_t curveCount;
  int32_t reserved28;
  int32_t freePoint;       // lowest free slot and has-free flag per array
  uint8_t hasFreePoint;
  int32_t freeLine;
  uint8_t hasFreeLine;
  int32_t freeCircle;
  uint8_t hasFreeCircle;
  int32_t freeCurve;
  uint8_t hasFreeCurve;
  int32_t reservedFree;
  uint8_t reserved56;
  // Memory only: stored as zeros, never read back.
  Handle comment;          // 256 bytes: "     %3.0d: %s"
  Handle points;
  Handle lines;
  Handle circles;
  Handle curves;
  Handle curveData;
  uint8_t reserved105;
  int32_t role;            // 0 part geometry, 1 stock
  uint8_t reserved110[8];
  uint8_t info2;           // option byte 118
  uint8_t info3;           // option byte 119
  uint8_t reserved120[8];
  int16_t editCounter;
  AnnotationList* annotations;  // memory only
  int32_t info1;           // option value 0, 1 or 2
  uint8_t reserved142;
  int32_t attrSet;         // -1 none
  int16_t workpiece;
};
#pragma pack(pop)
static_assert(sizeof(WGRec) == 149);
constexpr int32_t kWGRecSize = 149;
constexpr int32_t kWGCommentSize = 256;

// Explicit codec of the stored record: the memory-only fields are written as zeros and read
// back as null.
void EncodeWGRec(const WGRec& r, uint8_t* out);
void DecodeWGRec(const uint8_t* in, WGRec& r);

// Members of the packed record by entity type (0, 1, 2, 5) or block index (0 to 3 the arrays,
// 4 the curve data, 5 the comment), by value.
constexpr int kWGBlockCount = 6;
Handle WGArrayHandle(const WGRec& r, int32_t type);
void SetWGArrayHandle(WGRec& r, int32_t type, Handle h);
int32_t WGArrayCount(const WGRec& r, int32_t type);
void SetWGArrayCount(WGRec& r, int32_t type, int32_t count);
Handle WGBlock(const WGRec& r, int i);
void SetWGBlock(WGRec& r, int i, Handle h);

// ---- Table and list -------------------------------------------------------------------------
bool LoadWorkgroupTable();
// At part close, before the part's file closes: releases the table, the list and every block
// that is not a resource of the part.
void ReleaseWGTable();
// Writes all changed storage and the table. False when something could not be saved (the
// part must then not be written as complete); what could not be saved stays in memory.
bool SaveWorkgroups();
bool IsValidWG(int16_t wg);
int16_t GetWGTableCount();
WGRec* GetWGRec(int16_t wg);  // null outside the table; re-read after any allocation
int16_t WGNumberToIndex(int16_t wg);  // list index from 1; 0 when not listed
int16_t InsertWGInList(int16_t wg);
void RemoveWGFromList(int16_t wg);
int16_t GetWGListCount();
int16_t GetWGListEntry(int16_t index);  // workgroup number at a list index from 1; -1 none
int16_t FindFreeWGSlot();
// The marked byte beside a list entry (index from 1): memory only, never saved; it goes with the
// entry and with the list's undo state. False outside the list.
bool GetWGListMarked(int16_t index);
void SetWGListMarked(int16_t index, bool on);
// Cursor over the list positioned at the workgroup shown as current.
struct WGListCursor {
  int16_t index;  // from 1
  int16_t count;
};
WGListCursor CurWGListCursor();

// ---- Current workgroup ----------------------------------------------------------------------
int16_t GetCurWG();  // -1 none, 0 the clipboard workgroup
bool SetCurWG(int16_t wg);
void UnloadCurWG();
struct TempWGRec {
  int16_t saved;  // workgroup to return to
  uint8_t load;   // load and purge storage
};
void SwitchTempWG(TempWGRec& rec, int16_t wg);
void RestoreTempWG(TempWGRec& rec);
int32_t GetCurWGState();
void SetCurWGState(int32_t state);
bool GetCurWGSetFlag();
void SetCurWGSetFlag(bool value);
int32_t GetWGUndoMark();
void SetWGUndoMark(int32_t value);

// ---- Undo: the list and a record, exchanged whole -----------------------------------------
struct WGListState {
  std::vector<int16_t> numbers;  // the workgroup list, ascending
  std::vector<int16_t> marked;   // the listed workgroups whose marked byte is set, ascending
  int16_t curIndex = 0;
  int16_t tableCount = 0;        // records in the table
};
WGListState CaptureWGListState();
// Exchanges the list and the current index with the live ones; the table count too with
// withTableCount (the table grows to it when needed).
void SwapWGListState(WGListState& held, bool withTableCount);
// Exchanges workgroup wg's 149-byte record with held; false (nothing done) outside the table.
bool SwapWGRecord(int16_t wg, WGRec& held);
// The workgroup a create or delete command is about to make or remove (-1 none); its undo
// state reads it when it captures.
int16_t GetPendingWGNumber();
void SetPendingWGNumber(int16_t wg);
// Frees what a record copy of DuplicateWGRec holds (its blocks and annotation list).
void DisposeWGRecCopy(WGRec& copy);

// ---- Creation and deletion ------------------------------------------------------------------
int16_t NewWorkgroup(int16_t* outListIndex);
void OpenWorkgroupSlot(int16_t wg);
void DeleteWorkgroup(int16_t wg);
void DeleteWorkgroupStorage(int16_t wg);
void InitWGRec(int16_t wg);
void DuplicateWGRec(const WGRec& source, WGRec& out);

// ---- Storage --------------------------------------------------------------------------------
void LoadWGLists(int16_t wg);
// Bytes written; *ok false when some workgroup's storage could not be saved.
int32_t SaveWGLists(bool all, bool* ok = nullptr);
bool PurgeWGLists(int16_t wg);
void LoadWGAnnotations(int16_t wg);
// False, with an alert and the list kept in memory, when the texts cannot get distinct ids.
bool SaveWGAnnotations(int16_t wg);
int16_t TextCharsResId(int16_t wg, int32_t textIndex);
AnnotationList* GetWGAnnotations(int16_t wg);
void MarkWGListChanged(int16_t wg, int32_t type);
void MarkWGCommentChanged(int16_t wg);
void NoteStockWGChanged(int16_t wg);

// The array of one entity type of a workgroup, loading purged storage on demand: its records
// and the slot count it can hold (the record's count, never more than the block holds).
uint8_t* WGArrayData(int16_t wg, int32_t type, int32_t* count);

// ---- Names and attributes -------------------------------------------------------------------
void SetWGName(int16_t wg, const char* name, bool noUndo);
// out: 256 bytes. Null for an invalid workgroup.
char* GetWGName(int16_t wg, char* out, bool stripLong, bool stripShort);
std::string GetWGNameString(int16_t wg, bool stripLong, bool stripShort);
int32_t GetWGAttrSetIndex(int16_t wg);
void SetWGAttrSetIndex(int16_t wg, int32_t index);
bool WGHasLiveGeometry(int16_t wg);
bool PartHasLiveGeometry(bool withSolids);

// ---- Window and callbacks -------------------------------------------------------------------
void UpdateWGWindowItems();
using WGCallback = int32_t (*)(int16_t wg, int32_t arg);
void SetWGCallback(int32_t event, WGCallback fn);
void ClearWGCallback(int32_t event, WGCallback fn);
int32_t CallWGCallbacks(int32_t event, int16_t wg, int32_t arg);
