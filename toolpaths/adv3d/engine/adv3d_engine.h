#pragma once
// Our advanced 3-D engine, "SurfMill3.so": one custom process, "Advanced 3D Machining", that
// cuts raster finishing passes over the part's mesh with a flat, ball or bull-nose cutter inside
// the containment boundaries. The host reaches it through "Adv3D_Run" (adv3d_protocol.h); it is
// loaded with dlopen and never linked into the program.
//
// What each command answers:
//   0  start: sends request 30 once (the process's name and palette texts) and registers the
//      named callbacks below with the host's qv_AddNamedCallback when the host exports it; 0.
//   1  writes "Advanced 3D Machining" into the name record; 0.
//   2  1, making nothing: the host's creation run makes the one operation itself.
//   5  0 (no compatible operations); 6  1 (every operation of a batch computed together).
//   13, 15, 17, 25  0: valid, a solid selection is enough, valid, no dialog open.
//   16 the run (below); 0, -1 for a tessellation error (a request refused, a file short or
//      damaged, no triangles), -2 for a strategy it does not know; a slice run (below) answers
//      -5256 when the user stopped it.
//   27 keeps the setup record of the slice runs that follow (its first int16 32767, the tool
//      record at offset 64: inch flag int16 at 0, corner radius double at 16, cutting diameter
//      double at 32, lengths in the part's units); 0, or -1 for a record that is not one.
//   3, 4, 8-12, 14, 18, 19, 21-24, 28 and any other code: 0, nothing changed.
// A null argument where a record is needed answers 0 and does nothing.
//
// The run of command 16, per operation of the run record, in its order:
//   request 29 the cutter (of the operation's process), request 31 the stock top, request 27
//   the part's triangles (file 0: machined faces and facet bodies, file 1: every face of the
//   solid part bodies, file 2: the stock), request 28 the containment script (under the run's
//   first operation, the key the host registered the batch's inputs under; fetched once).
//   The cutter is dropped onto the triangles of files 0 and 1 together, so no face is gouged.
//   Passes are zig-zag at the stepover and angle, heights refined to 0.01 mm, clipped in XY to
//   the containment (outer boundaries less islands), or without one to the stock's box (the
//   part's box when there is no stock file). Between cuts the cutter rises with kind-0 moves to
//   the stock top (or the part's top, if higher) plus 5 mm and comes down again. Each operation
//   is one piece: 2, the moves as 3, then 7, with expectedPieces 1; progress goes through
//   request 1 after each pass and a stop ends the operation's stream and the run; request 0
//   with status 101 ends each operation computed. The engine's own files live in a private
//   folder under the temporary folder that is removed before the command returns.
//   Only the raster strategy (1) is cut; Z-level passes (request 38) and other strategies come
//   later and answer -2.
//
// A slice run is a command 16 whose run record's current operation is 32767: request 38 (op
// 32767) for the levels, in the part's units (none: 0, nothing streamed); request 1 (a 1, b 0,
// c the fraction done) before the file, after it, and before each level's loops, a stop ending
// the stream with 7 and the run with -5256; request 27 (key 32767, path 0) for the solid's STL
// file in millimetres, binary or ASCII; then the slicing kernel's tool-centre loops of the setup
// record's cutter (flat, bull nose or ball by its corner radius; a tolerance of 0.01 mm) at every
// level. They stream as one toolpath in millimetres: 2 once, then per level in the order of the
// list and per loop a kind-0 move to its start, its lines (3) and arcs (4, at most a quarter turn
// each, axis z up for counter-clockwise) as kind 2 at the level's z, and a kind-0 move 5 mm up,
// which ends the loop; 7 last. Answers 0, or -1 without a setup record or for a file that cannot
// be read or a level the kernel cannot cut.
#include <cstdint>

// The named callbacks "cbAdv3DApiGetInfo" and "cbAdv3DApiSetInfo" (their forms are the host's,
// adv3d_protocol.h). Keys: 1 stepover (mm), 2 cut angle (degrees), 3 strategy (1 raster).
// Get answers 0 and the value into every output it is given: the double, the integer (the
// value rounded to the nearest whole number) and the text (the shortest decimal form that reads
// back the same, at most 32 bytes with its terminator); the default when the process has none
// of its own: a stepover of 0 meaning 10 % of the tool diameter, the angle 0, strategy 1. It
// answers -1 for an unknown key or when no output is given. Set takes the double when it is
// given, else the text when given (a number and nothing after it), else the integer; it
// answers 0, or -1 for an unknown key, a process outside 1-99, a text that is not a number or
// a value that is not finite (a stepover not above 0, a strategy not a whole number) and keeps
// the old value.
#include "toolpaths/adv3d/adv3d_protocol.h"

constexpr const char* kAdv3DEngineProcessName = "Advanced 3D Machining";
constexpr int32_t kAdv3DKeyStepover = 1;
constexpr int32_t kAdv3DKeyAngle = 2;
constexpr int32_t kAdv3DKeyStrategy = 3;
constexpr int32_t kAdv3DStrategyRaster = 1;
