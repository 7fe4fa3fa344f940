#pragma once
// The shape-path list as plug-ins read it: one path per selected shape (built by
// qv_BuildSelectedShapesList or installed by the plug-in), its elements by index, the shape's
// clockwise flag, and a shape reversed in place. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

// Degrees of (x, y) about (cx, cy) on a circle of radius r, in [0, 360): from the cosine, turned
// to 360 less it below the centre.
double ShapeArcAngle(double x, double y, double cx, double cy, double r);

extern "C" {
int32_t qv_GetNumSelShape(int32_t* count);
int32_t qv_GetSelShapeNumFeat(int32_t shape, int32_t* count);
int32_t qv_GetSelShapePath(int32_t shape, void** path);
int32_t qv_GetSelShapePoint(int32_t shape, int32_t element, double* pt3);
int32_t qv_GetSelShapeLine(int32_t shape, int32_t element, double* start3, double* end3);
int32_t qv_GetSelShapeCircle(int32_t shape, int32_t element, double* centre3, double* radius);
int32_t qv_GetSelShapeArcEnds(int32_t shape, int32_t element, double* start3, double* end3, int32_t* ccw);
int32_t qv_GetSelShapeArcAngles(int32_t shape, int32_t element, double* startAngle, double* endAngle);
int32_t qv_GetSelShapeFeatLen(int32_t shape, int32_t element, double* length);
int32_t qv_GetSelShapeFeatType(int32_t shape, int32_t element, int32_t* type);
int32_t qv_IsSelShapeCW(int32_t shape);
int32_t qv_ReverseSelShape(int32_t shape);
int32_t qv_SetShapesList(int32_t count, void** paths);
}
