#pragma once
// The shape records of the selected shapes as plug-ins read and edit them: the records the
// utility markers are drawn from (the marker shape list, ui/markers/util_markers.h), rebuilt from
// the selection, read and changed field by field, or given a start, end and direction at once.
// Every change refreshes the utility markers when they apply. The functions are declared in
// plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// The marker calls a change of a record makes; unset members call the utility markers' own.
struct ShapeRecordMarkerCalls {
  bool (*markersApply)() = nullptr;
  void (*showMarkers)(bool on) = nullptr;
  void (*updateMarkers)(bool single, bool fresh) = nullptr;
  void (*deriveSide)(int32_t shape) = nullptr;
};
void SetShapeRecordMarkerCalls(const ShapeRecordMarkerCalls& calls);
// True while the markers refresh after a plug-in's change of a record.
bool ShapeMarkersUpdateFromApi();
