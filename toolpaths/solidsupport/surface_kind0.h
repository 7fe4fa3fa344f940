#pragma once
// A surface process of kind 0 made into an operation with a toolpath in one call: the faces of
// the process's solids are gathered, tessellated and cut by the surfacing engine along parallel
// passes at the cut angle (inside the machining boundary when one is drawn), the passes stepped
// down from the top Z in depth levels that cut only where stock is left, linked, and written
// into the new operation's path with its splines converted as the output mode asks.
#include <cstdint>

struct trOpInfo;

// info: a copy of the process's record. op: 0 first, then the new operation's number. 0 the path
// is stored; -5265 nothing but markers and rapids came out; otherwise the error code (the
// operation stays for the caller to delete): -5251 process 0, -5253 no mill tool, -5255 no part
// face, -5256 stopped, -5262 no memory, -5279 crossing boundary chains, or the engine's and the
// link steps' codes.
int16_t RunSurfaceKind0(const trOpInfo& info, int16_t process, int16_t& op);
