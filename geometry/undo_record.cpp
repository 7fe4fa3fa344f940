/*
 * Keeps one global recorder pointer, null until set, and passes undo pushes on to
 * GeoPushUndoState.
 */
#include "geometry/undo_record.h"

#include "geometry/geo_services.h"

namespace {
void* gRecorder = nullptr;
}

void SetUndoRecorder(void* recorder) { gRecorder = recorder; }
void* GetUndoRecorder() { return gRecorder; }
void PushGeoUndo(int32_t kind) { GeoPushUndoState(kind); }
