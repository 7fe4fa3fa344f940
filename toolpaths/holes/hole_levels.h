#pragma once
// Levels of hole features for the rest of the program, and the heights of the selected hole:
// wrappers over the hole-feature queries (toolpaths/holes/hole_queries.h) that check the
// reference is a hole feature, ask for Z levels, and can measure in the hole's own coordinate
// system.
//
// Codes of the measuring queries: 0 success; -1 the queries are not filled or not a hole feature;
// -2 the current CS cannot be read; -3 the hole's CS cannot be made; -4 it cannot be made
// current; otherwise the query's own code.
#include <cstdint>
#include <string>

#include "geometry/georef.h"

struct HoleDepthRef;
struct WindowRecord;  // a dialog (platform/dialogs.h)

int32_t HoleEndDepth(int32_t tool, bool ownCS, const HoleDepthRef* ref, const GeoRef& hole,
                     int32_t mode, double* z, double* diameter, double* diameter2);
// Mode 1: the first start level; other modes: the module's start depth in that mode.
int32_t HoleStartDepth(bool ownCS, const HoleDepthRef* ref, const GeoRef& hole, int32_t mode,
                       double* z);
bool HoleStartLevels(bool ownCS, const GeoRef& hole, double* first, double* second);
// flags: four bytes, used only with useFlags. 0, or -1 as above.
int32_t SetHoleDepthReference(const GeoRef& hole, int32_t count, const uint8_t* flags,
                              bool useFlags, HoleDepthRef* out);

// A hole feature, or a point or circle joined to nothing.
bool IsDrillableEntry(const GeoRef& ref);
// The first drillable entry of the selection, in selection order.
bool FirstSelectedDrillable(GeoRef* out);
// The top Z of the first drillable entry when it is a hole feature, else 0.
double SelectedHoleTopZ();
// With the process's first-hole counts and modes: the hole's start (top) or end (bottom) depth.
bool HoleTopForProcess(int16_t process, const GeoRef& hole, double* z);
bool HoleBottomForProcess(int16_t process, const GeoRef& hole, double* z);
// Heights of ref, or of the first drillable selection entry when ref is null: a point's Z or a
// circle's centre Z in the current operation CS; for a hole feature the process's bottom, top or
// second start level (0 when it fails); 0 for other kinds and for an empty selection.
double SelectionBottomZ(int16_t process, const GeoRef* ref);
double SelectionTopZ(int16_t process, const GeoRef* ref);
double SelectionStartZ(bool ownCS, const GeoRef* ref);
bool HasSelectedHoleFeatures();

// SelectionBottomZ of the current process shown in a number item of a dialog: 5 decimals in
// an inch part, 3 in a millimetre part.
void ShowSelectionBottomZ(WindowRecord* dialog, int16_t item);
// The text such an item shows for a level.
std::string FormatHoleLevel(double z, bool inch);
