#pragma once
/* "ToolpathCore.so": our surfacing engine module, the drop-cutter of
 * toolpaths/surfacepasses/engine/ behind the entry points the surfacing host resolves by name.
 * C linkage and fixed-width types only, so the host needs none of our C++ to call it.
 *
 * What the module makes of a request (VSCutRequest):
 * - The cutter is the request's radius (R, field 56) and corner radius (r, field 64): a ball
 *   when r = R, a flat cutter when r = 0, a bull nose between; R = r = 0 is a point, whose
 *   heights are the facets' own along the plane (the section of the face). VS_get_cuts and VS_get_cuts_bull
 *   compute alike; the first is the host's call for ball cutters and finds the face's drop
 *   index already hung by HS_OffsetSurf, the second builds it on the first request for a face.
 *   The radius difference (field 72) is not read: it is R - r.
 * - Heights are corner-centre heights (tip + r) in Z of the tessellation's coordinate system;
 *   positions u run from each plane's own point along d = (-n.y, n.x, 0). Every cut is a
 *   straight chord between two exact drops, kept while the drop at its middle lies within the
 *   chordal tolerance (field 80) of it, down to a hundredth of the tolerance; a run ends exactly
 *   where the cutter leaves the face. Cuts come with rising u, the runs of one plane in order.
 * - VS_get_cuts_in_range and VS_get_cuts_bull_in_range take the stretch range[0] < u < range[1]
 *   (a null range or a NaN bound: the whole line). The line is sampled on the grid of the whole
 *   line and only its intervals that meet the stretch, with one more on either side, are worked,
 *   so every cut given is one the whole line gives, bit for bit and in the same order, and every
 *   cut of the whole line that reaches into the stretch is given.
 * - The sample count, the curve flag and the axis flag are not needed: contacts are exact and
 *   the host builds its curves from the chords.
 * - The side flags are not read: the cutter always comes down from above, on whichever side
 *   the host asks for (HS_CheckSurfSide tells which sides face up or down).
 * - The floor flag, floor offset, second flag and second offset are not read: the cuts are the
 *   face's alone, and the host adds its floor cuts and trims at the floor itself.
 * - VSCut: face index 0 (the host writes its own); attribute word = the face class (1, 2 or 3)
 *   in bits 8-9, every other bit 0; normals = the contact normal as (along d, up, across along
 *   n), unit, its up component never negative.
 * - A batch: plane count k (1 to 10) with one count and one array place per plane; plane i lies
 *   at i * spacings[0] beyond the first with the constant-spacing flag set, else at
 *   spacings[i - 1]. A plane without cuts gets count 0 and a null array.
 *
 * The arrays are the module's (malloc); VS_free_cuts frees one. On a non-zero status the module
 * hands out no array: with a plane count outside 1 to 10 it writes nothing at all, otherwise it
 * sets every count to 0 and every array place to null. The module never writes into the
 * request.
 *
 * Module data on a tessellation: one kind-8 entry linked in after the chain's head. Its side A
 * is our face data (the mesh and its drop index), side B null; its triangle block holds the
 * face's triangles as indices into the kind-6 arrays (empty when the chain has no kind-6 entry);
 * the chain does not name its face, so the entity and the face of every triangle are 0, no
 * entity, and no face's selection skips them. HS_FreeTubesFromTessel drops the drop index (a
 * later request builds it again); HS_FreeOffsetSurf unlinks and frees the whole entry, and
 * either finds nothing to do a second time. HS_OffsetSurf builds the entry
 * afresh (replacing one already there) and reads none of its other arguments: the work area,
 * plane normal, offset distance, radius difference and face-side flag, since the drop of a ball
 * is its offset surface and the index serves every cutter. HS_CheckSurfSide answers 1 for side A
 * when some triangle faces up (unit normal Z above 1e-9, by its winding), 1 for side B when some
 * faces down, 0 otherwise and for a chain it cannot read; a null side place is skipped.
 * VS_GetVersion gives "Korvanex drop-cutter 1.0", whatever its argument.
 */
#include <stdint.h>

#define KV_TOOLPATH_CORE_MODULE
#include "toolpaths/surfacepasses/toolpath_core_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of VS_get_cuts and VS_get_cuts_bull. A request the contract does not allow gets a
 * positive code, apart from the host's own negative ones; memory running out is the host's
 * kVSNoMemory. */
enum {
  kCoreOk = 0,
  kCoreBadPlaneCount = 1,  /* plane count outside 1 to 10 */
  kCoreNullArgument = 2,   /* null request, tessellation, count place or array place */
  kCoreBadCutter = 3,      /* radius below 0 or not finite, corner radius below 0 or above the
                              radius */
  kCoreBadTolerance = 4,   /* chordal tolerance not above 0 */
  kCoreBadPlane = 5,       /* plane point or normal not finite, normal without a plan part,
                              a batch without its spacings or with one that is not finite */
  kCoreBadFaceClass = 6,   /* face class outside 1 to 3 */
  kCoreBadTessel = 7,      /* a chain the module cannot read: no kind-2 (or kind-1) entry,
                              a triangle index out of range, a position not finite */
  kCoreNoMemory = kVSNoMemory
};

#ifdef __cplusplus
}
#endif
