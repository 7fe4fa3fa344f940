#pragma once
// Operations a plug-in makes, copies and deletes itself, without a process: the creators take a
// free operation number, a tool and the toolpath as points, a path or a shape of points with
// bulges; the copies, the deletion with the plug-ins' veto, the pattern path, the path marker and
// the region container of an operation; the small result lists other functions fill; the coolant
// code and menu position conversions of the parameter functions. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>
#include <vector>

#include "plugins/api/qv_plugin.h"

class CPathRgn;

// The result lists behind the opaque handles of the interface.
struct QV_OpNumberVec {
  std::vector<int16_t> ops;
};
struct QV_MatRemovedRecord {
  CPathRgn* region = nullptr;  // owned
  int32_t tool = 0;
};
struct QV_MatRemovedVec {
  std::vector<QV_MatRemovedRecord> records;
};

// What the creators and the deletion refresh in the shell, which fills them at start-up. Empty:
// nothing is refreshed (no shell windows).
struct ApiOpCreateHooks {
  void (*updateDeleteButton)() = nullptr;       // the actions palette's delete button
  void (*invalOpTile)(int16_t op) = nullptr;    // the operation's tile in the operation tile list
  void (*updateCAMPaletteItems)() = nullptr;    // the CAM palette's items
};
void SetApiOpCreateHooks(const ApiOpCreateHooks& hooks);
const ApiOpCreateHooks& GetApiOpCreateHooks();
