#pragma once
// ASCII DXF output of the part's wire geometry: one ENTITIES section holding every point, line,
// circle or arc and curve (as a POLYLINE of vertices within the document tolerance: a 2-D one at
// its elevation for a level curve, else a 3-D one) of the shown workgroups, each on the layer
// named after its workgroup. Positions are world coordinates; an arc or circle of a tilted or
// mirrored CS carries the extrusion that turns it the right way. Every group code and value is
// a line ending in CR LF; coordinates are in the part's units. Solids are never written.
#include <cstdint>
#include <string>

#include "solids/exchange/export_filter.h"

// filter null: the script filter while a script runs (no solids, no 2-D flag), else the filter
// dialog (Cancel gives false). False without a file when the filter lets nothing through; false
// with the older file untouched when the output cannot be written completely.
bool DxfExportFile(const std::string& path, const ExportFilterRec* filter);
// Writes the whole file; false when the user stopped (the end lines are written all the same).
bool DxfWriteEntities(TextFile& file, const ExportFilterRec& filter);
// One workgroup, made current for the call: points, lines, circles, curves as switched on.
// False on a stop by the user.
bool DxfWriteWorkgroup(TextFile& file, int16_t wg, const ExportFilterRec& filter);
// The layer of a workgroup: its name without the number prefix, or, when the name holds the
// DXF reader's layer prefix, the text between the apostrophes that follow it (with an empty
// prefix, between the apostrophes it begins with).
std::string DxfLayerName(int16_t wg);
std::string DxfLayerNameFrom(const std::string& name, const std::string& prefix);
