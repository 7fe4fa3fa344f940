#pragma once
// The shape records of the selected shapes as plug-ins read and edit them: the records the
// utility markers are drawn from (the marker shape list, ui/markers/util_markers.h), rebuilt from
// the selection, read and changed field by field, or given a start, end and direction at once.
// Every change refreshes the utility markers when they apply. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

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

extern "C" {
int32_t qv_UpdateSelectedShapes(int32_t closed, int32_t open, int32_t* count);
int32_t qv_UpdateSelectedShapesEx(int32_t closed, int32_t open, int32_t circleStart, int32_t* count);
int32_t qv_GetSelShapeInfoI(int32_t shape, int32_t field, int32_t* value);
int32_t qv_GetSelShapeInfoD(int32_t shape, int32_t field, double* value);
int32_t qv_SetSelShapeInfoI(int32_t shape, int32_t field, const int32_t* value);
int32_t qv_SetSelShapeInfoD(int32_t shape, int32_t field, const double* value);
int32_t qv_SetShapeInfo(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startElem,
                        double startParam, int32_t endElem, double endParam, int32_t flag);
int32_t qv_SetShapeInfoMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                            int32_t startElem, double startParam, int32_t endElem, double endParam,
                            int32_t flag);
int32_t qv_SetShapeInfoEx(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams, int32_t startId,
                          double startParam, int32_t endId, double endParam, int32_t flag);
int32_t qv_SetShapeInfoExMike(int32_t shape, int32_t direction, int32_t mode, int32_t keepParams,
                              int32_t startId, double startParam, int32_t endId, double endParam,
                              int32_t flag);
int32_t qv_GetShapeFeatIndex(int32_t shape, int32_t id, int32_t* element);
}
