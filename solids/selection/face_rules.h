#pragma once
// Face selection by rule: a face picked in one of the face pick modes of the solid context menu
// (SetFacePickMode, solids/windows/solid_context_menus.h) spreads the selection across the shared
// edges to every connected face that meets the mode's rule; the mode's select flag says whether
// the faces reached are added to the solid selection list or taken out of it.
//
// Modes (against the current CS: its Z, carried into the solid's CS, is the reference axis;
// boxes are the faces' exact boxes in the current CS, compared within 2.5e-6 part units):
// 1 tangent: the shared edge is smooth (0.25 degree);
// 2 upward: the face rises above the shared edge (a level face counts when a face next to it
//   rises above their edge, or one already reached lies above it);
// 3 downward: the mirror of 2;
// 4 floors, 5 walls: CBiFace::IsFloor / IsWall with the face selection angle (GetSelectionDefs,
//   degrees), its cosine for floors and its sine for walls;
// 6 neither a floor nor a wall (slopes and curved faces);
// 7 neither, with a floor and a wall among its neighbours (a fillet or chamfer between them);
// 8 blends (CBiFace::IsBlend), of the seed's radius when the seed is a blend itself;
// 9 the hole-recognition plug-in's "cbSelFaceHolesAFR" selects the holes at the face; the seed
//   alone when no plug-in registered it.
// The normals of a curved face are sampled on a 33 x 33 grid of its parameter box (the 32 of
// IsFloor and IsWall).
#include <cstdint>

#include "solids/bi/body_interface.h"

// The face selection angle in degrees (10 when none is stored).
double GetFaceSelectAngle();

// The pick of a face of solid in the current face pick mode. Nothing happens in mode 0, for a
// solid that is not live or a face that is not one of that solid's body.
void SelectFacesByRule(int32_t solid, UBiEntity face, bool redraw);

// Adds (select flag true) or removes every wall face of the edge with respect to the reference
// axis; SelectWallFacesOfListedEdges does it for every edge of the solid selection list.
void SelectWallFacesAtEdge(int32_t solid, UBiEntity edge, bool redraw);
void SelectWallFacesOfListedEdges(bool redraw);

// The hole-recognition plug-in's entry as it is registered under "cbSelFaceHolesAFR": solid
// number, the face's 64-bit id, select flag, redraw flag.
using SelFaceHolesProc = void (*)(int32_t solid, uint64_t face, int32_t select, int32_t redraw);
inline constexpr char kSelFaceHolesCallback[] = "cbSelFaceHolesAFR";
