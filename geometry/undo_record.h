#pragma once
// The geometry database's side of undo: whether an undo record is being kept (deleted points,
// lines and circles then keep status 2 so the undo state can bring them back) and pushing an undo
// state before a command. The undo manager installs its recorder when it lands.
#include <cstdint>

void SetUndoRecorder(void* recorder);
void* GetUndoRecorder();
inline bool IsUndoRecording() { return GetUndoRecorder() != nullptr; }
// An undo state of the kind (10: geometry edit) through the undo manager's hook.
void PushGeoUndo(int32_t kind);
