#pragma once
// What plug-ins do with the part's coordinate systems: create them, set their matrices, names,
// work fixture offsets and work pieces, choose the current, operation and path CS, find a CS
// that matches another on a work piece; the matrix arithmetic on the 12-double form; and the
// mapping of points between a CS and the screen. The functions are declared in plugins/api/qv_plugin.h.
//
// A plug-in's matrix is 12 doubles, the three rows of a 3 x 4 transform; points and directions
// are three doubles (x, y, z).
#include <cstdint>

#include "plugins/api/qv_plugin.h"

#include "platform/vecmat.h"

// The shell's part of qv_UpdateCSWindow, filled by app/ at start-up. Unset: nothing drawn.
struct ApiCSHooks {
  void (*drawCSWGLabel)(bool workgroup, bool onlyWhenNeeded, bool viewSet) = nullptr;
};
void SetApiCSHooks(const ApiCSHooks& hooks);
const ApiCSHooks& GetApiCSHooks();

// The plug-in's 12 doubles as a matrix, marked with the classification code the library is
// handed (7 a general transform, 5 one to be normalised) and then classified.
trMatrix ApiMatrixIn(const double* m12, int16_t code = 7);
void ApiMatrixOut(const trMatrix& m, double* m12);
