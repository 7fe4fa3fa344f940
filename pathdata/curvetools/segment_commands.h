#pragma once
// The segmentation commands: selected curves of the current workgroup become joined chains of
// lines and arcs within a tolerance, or selected curves and circles become polylines. Junctions
// get point entities whose two links name the segments meeting there; the segmented entity is
// deleted. One geometry-edit undo state covers a run.
#include <cstdint>

void SegmentCurvesToLinesArcs(double tolerance);
void SegmentCurvesToPolylines(double tolerance);

// Runs fn once per workgroup of the part, each made current with all its points, lines, circles
// and curves selected; the selection is cleared afterwards and the current workgroup restored.
void ForEachWorkgroupAllSelected(void (*fn)(double), double value);

// Plug-in entry, exported as it stands: -1 for a tolerance below the unit tolerance, -2 when nothing is selected in
// single-workgroup mode, else 0 after the chosen command ran.
extern "C" int32_t qv_SegmentSplines(double tolerance, int32_t linesOnly, int32_t allWorkgroups);

// The OK action of the segment-spline dialog with the values its items hold. With all
// workgroups on, the run is confirmed first (Continue/Cancel); false when it was cancelled.
bool SegmentSplineDialogOK(double tolerance, bool linesOnly, bool allWorkgroups);
// Whether that dialog enables OK for the current selection.
bool SegmentSplineDialogCanOK(bool linesOnly, bool allWorkgroups);
