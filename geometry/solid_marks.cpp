/*
 * Keeps one program-wide callback and tests it for null before each call.
 */
#include "geometry/solid_marks.h"

namespace {
HasMarkedSolidProc gProc = nullptr;
}

bool HasMarkedSolid() { return gProc && gProc(); }

HasMarkedSolidProc SetHasMarkedSolidProc(HasMarkedSolidProc proc) {
  const HasMarkedSolidProc old = gProc;
  gProc = proc;
  return old;
}
