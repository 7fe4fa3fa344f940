#pragma once
// The process list: up to 99 numbered processes, each a tool number, an item number and an
// information record, standing for one process group. The list is 100 16-bit entries (status in
// bits 15-14, record slot in bits 13-0) over a growable store of in-memory process records; the
// same copy-on-write rule as the operation table keeps old records alive while an undo step
// records.
#include "document/op_info.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kProcessRecordSize = 3847;
constexpr int16_t kMaxProcesses = 99;
constexpr int32_t kProcessListBytes = 200;

// In memory only: the two handle fields mean nothing in a file (the stored form is the
// 3,851-byte 'prcs' record of the process groups).
#pragma pack(push, 1)
struct ProcessRecord {
  int16_t tool;      // -1 none
  int16_t item;      // unique within the group; kept by the operations made from it
  Handle custom;     // plain custom data, null none
  Handle customEx;   // named-stream custom data, null none
  trOpInfo info;
};
#pragma pack(pop)
static_assert(sizeof(ProcessRecord) == kProcessRecordSize);

// ---- Queries (status 0 gives the neutral value) ----------------------------------------------
uint16_t GetProcessEntry(int16_t n);  // 0 when there is no list or n is outside 0..99
int32_t GetProcessStatus(int16_t n);
// Copies the record of the entry's slot (no status test); false (out zeroed) for a slot outside
// the store.
bool GetProcessRecord(ProcessRecord* out, int16_t n);
// Alerts "GetProcessOpInfo: Bad process status" for status 0 and gives a zeroed record.
trOpInfo* GetProcessOpInfo(trOpInfo* out, int16_t n);
// The same record, returned.
trOpInfo ProcessOpInfo(int16_t n);
int32_t GetProcessMachineType(int16_t n);
int32_t GetMProcessType(int16_t n);
int32_t GetLProcessType(int16_t n);
int16_t GetProcessTool(int16_t n);
int32_t GetProcessToolTG(int16_t n);
int32_t GetProcessFlow(int16_t n);
int16_t GetProcessItem(int16_t n);
bool HasProcessCustomName(int16_t n);
std::string GetProcessName(int16_t n);
int16_t CountSelectedProcesses();
// The information record bytes of process n's record for writes in place (no copy-on-write, no
// notification); null for status 0.
uint8_t* ProcessInfoBytes(int16_t n);
bool ProcessPassesFilter(bool selectedOnly, int16_t n);

// ---- Changes --------------------------------------------------------------------------------
void NewProcessSlot(int16_t n);
void SetProcessStatus(int16_t n, int32_t s);
void SetProcessTool(int16_t n, int16_t tool);
void SetProcessMachineType(int16_t n, int32_t m);
void SetProcessType(int16_t n, int32_t kind, bool force);
void SetLProcessType(int16_t n, int32_t kind, bool force);
void SetProcessItem(int16_t n, int16_t item);
bool SetProcessOpInfo(int16_t n, const trOpInfo& info);
// A change of process n's stored record (not the adjusted copy GetProcessOpInfo hands out, so a
// block the current machine does not use, such as the rotary settings, survives), stored whole.
// A process that does not exist is told by GetProcessOpInfo's alert and nothing is stored
// (false).
bool CommitProcessRecord(int16_t n, void (*change)(trOpInfo& info, const void* context), const void* context);
void SetProcessLatheFlag(int16_t n, bool on);
// The chain flag (+426) of a lathe process; the record is made private first and its tile
// redrawn. Nothing for other processes or an unchanged value.
void SetProcessRotaryFlag(int16_t n, uint8_t value);
// 0 done, -1 source not complete, -2 target in use.
int32_t CopyProcess(int16_t src, int16_t dst);
void DeleteProcess(int16_t n);
void MoveProcess(int16_t from, int16_t to);
bool NotifyProcessChanged(int16_t n);

// ---- Custom data blocks (whole blocks; streams of the second block: document/custom_data.h) ---
Handle GetProcessCustomDataHandle(int16_t n);
Handle GetProcessCustomDataExHandle(int16_t n);
int32_t GetProcessCustomDataSize(int16_t n);
// Copy the block into dst when given; return its length (0 when absent).
int32_t GetProcessCustomData(int16_t n, void* dst);
// length > 0: the block becomes a copy of source; 0: removed. Copy-on-write first, then
// NotifyProcessChanged.
void SetProcessCustomData(int16_t n, int32_t length, const void* source);
// Replaces the whole named-stream block with raw bytes (0: removes it).
void SetProcessCustomDataExBlock(int16_t n, int32_t length, const void* source);

// ---- Lifecycle --------------------------------------------------------------------------------
void InitProcessList();
// Every existing process is reported with event 25 (to the operation-event callbacks, its type's
// custom callbacks and the general ones), the open process group is closed, every slot freed and
// the process selection dropped. Nothing while no group is open.
void FreeAllProcesses();
// Discards the process list and opens an empty one: the process dialog closed (as with process
// 0), the process geometry holder cleared, the processes of an open group freed, no current
// process, all 100 entries free under a new process-group id.
void ResetProcessList();
// The same as ResetProcessList, under the name the part and shell code has always used.
void ClearProcessList();
void DisposeProcessList();
void CloseProcessDialogs(int16_t n);

// ---- Record store ------------------------------------------------------------------------------
int16_t AllocProcessSlot();
void FreeProcessSlot(int16_t slot);
void ReleaseProcessSlot(int16_t slot);
bool CopyProcessSlotOnWrite(int16_t& slot);
void DeferProcessSlotFree(int16_t slot);
void RecordNewProcessSlot(int16_t slot);
void CommitProcessSlots();
void SwapProcessSlotLists(std::vector<int16_t>& newList, std::vector<int16_t>& freeList);
void SwapProcessListHandle(Handle& holder);
bool IsProcessCopyOnWriteMode();
int16_t GetProcessStoreCapacity();
// Whether record slot s of the store is free (true outside the store).
bool IsProcessSlotFree(int16_t slot);

// ---- List state --------------------------------------------------------------------------------
int16_t GetProcessItemCounter();
void SetProcessItemCounter(int16_t value);
int16_t GetProcessListClassCache();
void SetProcessListClassCache(int16_t value);
uint8_t GetProcessFlag(int16_t n);  // 2 selected, 4 anchor of the selection
void SetProcessFlag(int16_t n, uint8_t value);
// Exchanges the 100 flag bytes as they are (no anchor rule), for undo.
void SwapProcessFlags(uint8_t (&flags)[100]);
int16_t GetCurrentProcess();
void SetCurrentProcess(int16_t n);
// Told after the current process changed to another number (the operation-modifier manager
// ends the modifier being edited); null: nobody.
void SetCurrentProcessListener(void (*listener)(int16_t previous, int16_t current));
int16_t GetProcessAnchor();
void SetProcessAnchor(int16_t n);
int32_t GetLastDialogProcess();
void SetLastDialogProcess(int32_t n);
