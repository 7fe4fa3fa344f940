#pragma once
// The per-operation utility tools (tool sets) of the tool service, as the operation table and
// operation creation call them. The tool service is not built yet: no operation has a tool set,
// so every call answers as for an operation without one.
#include <cstdint>

// Tool sets follow their operation's number (MoveOp) and go with it (KillOp).
void MoveOpUTools(int16_t from, int16_t to);
void DeleteOpUTools(int16_t op);
void CopyOpUTools(int16_t from, int16_t to);
void SetOpUToolSet(int16_t op);
void SyncOpUToolSet(int16_t op);
// Whether KillOp disposes of the killed operation's tool set (true unless suppressed).
bool DeleteUToolsWithOp();
void SetDeleteUToolsWithOp(bool on);
// Keeps (keep = true) or disposes of op's tool set before it is regenerated.
void ResetOpUTools(int16_t op, bool keep);
void UpdateSelectedOpUTools();
void InitOpUTools(int16_t op);
// Whether op's toolpath lets compensation be switched off (no tool set: false).
bool OpPathAllowsCompensationOff(int16_t op);
void CheckOpUTools(int16_t op);
