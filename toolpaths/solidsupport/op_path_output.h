#pragma once
// The last step of a surface run of kind 0: the linked passes copied into the operation's stored
// path, moved from the operation's own coordinate system into the one it is machined in, with
// the engine's splines rewritten as the output mode asks (1 line segments at the segment
// tolerance, 2 simplified lines and arcs for flat splines at the fit tolerance and segments for
// the rest, 3 splines kept). A LINE XYZIJK always arrives as a plain LINE.
#include <cstdint>

class CPath;
struct trOpInfo;

void WriteOpPath(CPath& passes, CPath& stored, const trOpInfo& info, int16_t op);
