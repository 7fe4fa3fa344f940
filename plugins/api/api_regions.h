#pragma once
// Regions, region containers and the selected-shapes list of the plug-in interface, with the
// coordinate transforms between part and machine CSs, the rounding of values to the program's
// precision, the automatic connection of a workgroup and the redraw switch. Plug-ins hold
// regions (CPathRgn), containers (CRgnContainer) and paths (CPath) through untyped pointers;
// the C declarations are in plugins/api/qv_plugin.h.
#include <cstdint>
#include <vector>

#include "plugins/api/qv_plugin.h"

class CPath;

// The process-wide result of the last qv_BuildSelectedShapesList: one temporary path per shape
// (owned here), its orientation as the loop reader gives it (1 counter-clockwise, 0 clockwise,
// 2 unknown; kept true to the path after a shape is reversed) and its nesting depth (0 when no
// depths were computed; its lowest bit is the shape's clockwise flag as the shape queries answer
// it, set on the islands of a nesting build). records is the shape list of the last shape build,
// which qv_BuildSelShapePath reads.
struct SelectedShapesList {
  std::vector<CPath*> paths;
  std::vector<int32_t> orientation;
  std::vector<int32_t> depth;
  char** records = nullptr;  // a shape list handle (pathdata/regions/selected_shapes.h)
  bool borrowed = false;     // the paths are a plug-in's (qv_SetShapesList): never freed here
};
// The list the shape queries of the interface read.
const SelectedShapesList& GetSelectedShapesList();
int32_t SelectedShapeCount();
// Shape i's path; null outside the list.
CPath* SelectedShapePath(int32_t i);
// Shape i's path was reversed in place: its orientation follows.
void NoteSelectedShapeReversed(int32_t i);
// The plug-in's count and array of paths become the list, as they are: no orientation, depths
// or records; the paths stay the plug-in's.
void InstallBorrowedShapesList(int32_t count, CPath* const* paths);
