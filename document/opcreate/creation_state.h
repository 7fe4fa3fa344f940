#pragma once
// Operation creation from processes: the shared state of a creation run, the record that ties
// an operation to the process that made it, new operation records and the run itself.
#include "document/op_setters.h"

#include <cstdint>
#include <functional>
#include <vector>

// Ties an operation to the process and the geometry item it was made from.
struct ProcMatchRecord {
  int16_t processId = -1;
  int16_t processItem = 0;
  CProcGeoID ref;
  int32_t creationIndex = -1;
};
// Both kinds none (or kind 1 of type 11) on either side match anything; otherwise the kinds
// must be equal with equal index and type (kind 1) or identifier (kind 2).
bool ProcessRefsMatch(const CProcGeoID& a, const CProcGeoID& b);
bool MatchRecordsEqual(const ProcMatchRecord& a, const ProcMatchRecord& b);

// ---- Run state ---------------------------------------------------------------------------------
bool IsOpCreationAborted();
void SetOpCreationAborted(bool on);
// A stop the user asked for during the run. The abort flag may be cleared again to let later
// work go on after a failure; this one stays until the next run, so a user stop ends the rest.
bool IsOpCreationStopRequested();
void SetOpCreationStopRequested(bool on);
// Polls for a user stop (CheckUserAbort kind 0); on a stop sets both flags and answers true.
bool PollOpCreationStop();
int16_t GetOpInsertionPoint();
void SetOpInsertionPoint(int16_t op);
int32_t GetOpCreationRunMode();  // 1 appending, 2 redoing (the first value)
void SetOpCreationRunMode(int32_t mode);
int32_t GetCurrentCreationIndex();  // -1 outside a feature-group walk
void SetCurrentCreationIndex(int32_t index);
void SetForceSaveProcessGroup(bool on);
void SetPlugInCalcRunning(bool on);
bool IsPlugInCalcRunning();
// Result codes of a run: slots 0 and 1 are used.
void RecordOpCreationResult(int32_t code, int32_t slot);
void ClearOpCreationResults();
// The last match record of NewOpFromProcess forgotten (its process id -1).
void ForgetLastMatchRecord();
// Back to the state of a fresh program.
void ResetOpCreationState();

// ---- Slot lists ----------------------------------------------------------------------------------
void AddOpSlotToList(int16_t op, std::vector<int16_t>& slots);
void OpSlotsToOpList(const std::vector<int16_t>& slots, std::vector<int16_t>& out);
void OpListToSlots(const std::vector<int16_t>& ops, std::vector<int16_t>& out);

// A fraction of a mill tool's diameter (at height 0, else its cutting diameter) as a length;
// other tools, and a diameter that is not positive, give the value unchanged.
double PercentOfToolDia(int32_t tool, double fraction);
// Its inverse: a length as a fraction of a mill tool's diameter (the same radius); other tools,
// and a radius that is not positive, give the length unchanged.
double LengthToToolDiaFraction(int32_t tool, double length);
// The same two with the tool's cutting radius always.
double PercentOfToolCuttingDia(int32_t tool, double fraction);
double LengthToToolCuttingDiaFraction(int32_t tool, double length);
// The largest cutting radius among the part's mill tools 1 to 999 of mill tool type 6, 7 or 8
// (the drills); 0 when there is none.
double GetLargestDrillRadius();
// The name the process dialogs call the inverse by.
inline constexpr auto& ToolDiaFraction = LengthToToolDiaFraction;

// ---- New operations --------------------------------------------------------------------------------
// The operation record for one operation process p makes from geometry item ref; 0 when none
// was made (tool refused, or no free number: then the abort flag is set).
int16_t NewOpFromProcess(int16_t p, const CProcGeoID& ref);
int16_t FindOpNumberForProcess(const ProcMatchRecord& k, int16_t offset,
                               const std::vector<int32_t>* list);
int16_t FindOpForSelection(int16_t p, const CProcGeoID& ref);
// With an empty reference: the operation just made when the match record repeats the last one,
// else the number a creation for p would use.
int16_t FindOpForProcess(int16_t p);
// The lathe road: the number for the next operation of a (non-utility) lathe process, and the
// record for it.
int16_t NextOperation(int16_t p);
void RegenerateLatheOp(int16_t p, int16_t n);
// The operations of lathe utility process p, one per machine flow its custom data names, in
// flow order, made afresh or in place of the earlier ones; two operations or more are tied by
// fresh sync numbers in slots 5 and 0.
void NewUtilityOps(int16_t p, std::vector<int16_t>& out);
// Selected lathe processes after the chain head h up to and including p.
int16_t CountChainedLatheProcesses(int16_t p, int16_t h);
// True, with the text, when p's tool cannot be used by it.
bool CheckProcessTool(int16_t p, std::string* text);
// Copies the locked fields of old into info; lock flags and (bit 0x1) the old CS out.
void CopyLockedInfo(int16_t old, trOpInfo& info, int32_t* flags, int16_t* cs);
bool CopyProcessCustomData(int16_t p, int16_t op);
// Sync numbers of slots 3, 4, 1 and 2.
void SaveOpSyncs(int16_t op, int32_t syncs[4]);
void RestoreOpSyncs(int16_t op, const int32_t syncs[4]);
int32_t FillOpProcMatchID(int16_t op, uint8_t* record, int32_t* size);
// Shows a just-made operation: selected in the operation list.
void RefreshOpDisplay(int16_t op);
