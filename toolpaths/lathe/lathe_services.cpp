#include "toolpaths/lathe/lathe_services.h"

// The form-tool sweep belongs to the lathe toolpath generators; until it is built it writes
// nothing.

CFormToolPathBuffer::CFormToolPathBuffer(CPath& shape, CPath& toolOutline, bool sameSide,
                                         int32_t side, int32_t code, double tolerance, bool flag)
    : shape_(shape), tool_(toolOutline), same_side_(sameSide), side_(side), code_(code),
      tolerance_(tolerance), flag_(flag) {}

bool CFormToolPathBuffer::Build(CPathRgn& /*region*/) { return false; }
