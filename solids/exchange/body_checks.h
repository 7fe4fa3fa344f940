#pragma once
// Maintenance of the selected solids: the modeller's checks of bodies and faces, with faulty
// entities taken out of the selection; the merge (removal of redundant topology) and simplify of
// bodies, which keep each solid's identity; the surface class names; the tolerance of boundary
// edges; and the modeller memory dialog.
#include <cstdint>

#include "solids/bi/body_interface.h"

// The total number of faults. quiet 0 reports every fault; 1 only writes them to the script
// error file while a script runs.
int32_t CheckSelectedBodies(int32_t quiet);
int32_t CheckSelectedFaces(int32_t quiet);
void RemoveUnTopologySolids();
void SimplifySolids();
// "PLANE" ... "BLEND", "UNKNOWN" for any other class (buffer: 16 bytes at least).
char* SurfaceClassName(const CBiFace& face, char* buffer);
// In part units; only the edges of one face (a sheet's rim) are changed.
void SetBoundaryEdgeTolerance(double tolerance);
// Dialog 15025, modal: the modeller's memory figures and its auditing and tracing switches.
void ModellerMemoryDialog();
