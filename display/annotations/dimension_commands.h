#pragma once
// The annotation palette's dimension tools (items 2 to 10): each turns the current geometry
// selection into dimensions of the current workgroup — linear, horizontal and vertical ones
// between two points or holes, coordinate dimensions of single points and holes, angles from
// three points or two lines, radius and diameter dimensions of circles. A command that creates
// a dimension records one undo step (kind 10), marks the part changed and clears the selection;
// a selection that gives no dimension changes nothing and records no undo step.
#include <cstdint>

#include "geometry/georef.h"

// Two positions coincide in x (in y) when their x (y) differ by at most this.
inline constexpr double kDimCoincide = 5e-5;

// Builds a dimension of `kind` from up to three references (null: none), adds it to the current
// workgroup's annotation list, draws it and tells the workgroup's geometry callbacks (workgroups
// above 0). False, nothing added, when the dimension cannot be built.
bool CreateDimension(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind);
// The same as one undo step: the step is opened only for a dimension that can be built; then
// the part is marked changed and the selection cleared.
bool CreateDimensionUndoable(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind);

void DimensionItem2();   // linear: two points or holes not coinciding in both x and y (kind 1)
void DimensionItem3();   // horizontal: not coinciding in x (kind 2)
void DimensionItem4();   // vertical: not coinciding in y (kind 3)
void DimensionItem5();   // x coordinate of each point, then hole, off the CS origin (kind 4)
void DimensionItem6();   // y coordinate of each point, then hole, off the CS origin (kind 5)
void DimensionItem7();   // coordinate label of each point, then hole (kind 10)
void DimensionItem8();   // angle: three points (kind 7), else two lines (kind 6)
void DimensionItem9();   // radius of each circle (kind 9)
void DimensionItem10();  // diameter of each circle (kind 8)

// The palette's command for its item (2 to 10; others do nothing).
void RunDimensionItem(int16_t item);
