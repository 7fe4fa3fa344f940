#pragma once
// A surface process of kind 2 made into an operation with pencil passes: the faces are cut along
// X and along Y, the sharp upward turns of the cut profiles become corner points, the points are
// linked into chains along each valley, ordered nearest first and written; with multiple passes
// on each chain is widened into a band of passes across the valley or parallel to it.
#include <cstdint>

class SurfaceModel;
struct SurfaceParams;
struct trOpInfo;

// The parameter record of a pencil run: the cutter from the tool; pass spacing 2 sqrt(2 R t - t^2)
// (the chord whose sagitta is the tolerance t); the check values from the record's check fields
// in pencil mode 1, from the drive values otherwise; mode 6, 7 or 8 for pencil mode 0, 1, 2;
// the run-wide tolerances, engine mode and retract settings. With multiple passes and cross
// passes both on, info's pass direction flag is set. 0 or -5253 (no mill tool).
int16_t FillPencilSurfaceParams(int32_t tool, trOpInfo& info, SurfaceParams& params);
// The params' box grown over every part-list face's box.
void GrowModelBoxByFaces(const SurfaceModel& model, SurfaceParams& params);

// info: a copy of the process's record. op: 0 first, then the new operation's number. 0 the path
// is stored; -5265 no pencil pass (no cut, or no chain); otherwise the error (-5251 process 0,
// -5253 no mill tool, -5255 no part face, -5256 stopped before the chains were made, -5262 no
// memory, or the engine's and the boundary chains' codes). A stop while chains are widened keeps
// what was made and gives 0.
int16_t RunSurfaceKind2(const trOpInfo& info, int16_t process, int16_t& op);
