#pragma once
// What the plug-in interface hands out of a solid's edges and faces: an edge as a toolpath
// element, a face's surface as neutral geometry in the part's world frame (metres, the base CS
// of the first work piece) with, when asked, the face's boundary in its parameter plane as a
// region. Each answers 0, or one of the codes below; nothing is handed out on failure.
#include <cstdint>
#include <memory>

#include "solids/bi/body_interface.h"

class CFeature;
class CPathRgn;
class CUiCurve;
class CUiSurface;
struct trMatrix;

enum : int32_t {
  kExtractBadSolid = -1,       // not a live solid of the current solid group
  kExtractNoConversion = 253,  // the modeller gives nothing for it, or it does not convert
  kExtractNoSuchEntity = 254,  // the solid's body has no edge or face of that id
  // The face's own failures, after the modeller's (kExtractNoConversion: no extraction):
  kExtractNoSurface = 252,  // the extracted face carries no surface the neutral objects describe
  kExtractNoCopy = 251,     // its surface does not copy or move into the world frame
  kExtractNoLoops = 250,    // a region was asked for and the face has no loops
};

// The edge of the solid's body with that id as an element in the solid's CS and part units
// (CBiEdge::extract takes the flag). f is NOTHING unless the answer is 0.
int32_t ExtractEdgeAsFeature(int32_t solid, CBiId edge, int extractFlag, CFeature& f);
// The face of the solid's body with that id: when region is given, a new region of one shape
// per loop of the face's parameter-space boundary (kExtractNoLoops for a face without loops);
// then a copy of its surface moved into the world frame. The failures in the order they are
// met: kExtractNoConversion when the modeller extracts nothing, kExtractNoSurface,
// kExtractNoLoops, kExtractNoCopy. Both outputs are emptied first; the region stays with the
// caller even when the surface copy then fails.
int32_t ExtractFaceSurf(int32_t solid, CBiId face, std::unique_ptr<CUiSurface>* surface,
                        std::unique_ptr<CPathRgn>* region);

// The matrix from the solid's CS to the world frame, in modeller units.
trMatrix WorldFrameMatrix(int16_t solidCS);
// Neutral geometry carried by a rigid motion m already in modeller units (metres): positions
// move, directions turn; a B-spline's control points move by their first three coordinates (one
// of two coordinates as a point at z 0, written back as two), a weight stays. False, the object
// unchanged, for a curve kind the motion does not know or a vertex dimension below 1. The plug-in
// interface's forms over a part matrix are plugins/api/api_curve_data.h's.
bool TransformUiCurveInModeller(CUiCurve& c, const trMatrix& m);
bool TransformUiSurfaceInModeller(CUiSurface& s, const trMatrix& m);
