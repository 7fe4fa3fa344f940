#pragma once
// Operations on the passes of blend faces shared by the pass builders of the face classes, the
// flow-line sampling and the surface link: equal point counts across passes, reversal and marks,
// trimming parameter-plane passes at polylines, and runs along a face's boundary. The members of
// CBlendFace among them are declared with the face (blend_face.h).
#include <cstdint>
#include <vector>

#include "toolpaths/surfacepasses/blend_face.h"

class CFeature;
struct TPt3d;

// With a reference pass, every point of the first pass is marked and the others are divided to
// its count; without, the first is divided into n intervals and the others likewise.
void EqualizePassPoints(const CBlendFace& face, const BlendPass& reference, int32_t n, BlendPassList& passes);
void EqualizeTwoPasses(const CBlendFace& face, const BlendPass& reference, int32_t n, BlendPass& passA,
                       BlendPass& passB);

void ReversePasses(BlendPassList& passes, bool reversePoints, bool reverseOrder);
void ClearPassMarks(BlendPassList& passes);

// Trims every pass where it first crosses the polyline (at exit: walked from its end).
void TrimPassesAtEntry(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPassList& passes);
void TrimPassesAtExit(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPassList& passes);
// The pass walked from its start in the parameter plane up to its first crossing with the
// polyline; a pass that ends short of it is extended along its last step by up to the larger side
// of the face's box to meet it.
void TrimPassAtPolyline(const CBlendFace& face, const std::vector<stUV>& polyline, BlendPass& pass);
// The feature (a LINE in the parameter plane) ends at its first crossing with a polyline segment;
// false, with the feature unchanged, when it crosses none.
bool CutAtPolyline(const CBlendFace& face, const std::vector<stUV>& polyline, CFeature& feature);

// The way along the boundary ring from a to b (the ring's (u, v) into run) and its 3-D length; 0
// for points of two faces or off the ring.
double BoundaryRun(const CBlendFace& face, const stBlendPassPoint& a, const stBlendPassPoint& b,
                   const std::vector<stUV>& boundary, std::vector<stUV>& run);
// The segment (i - 1, i) of the ring nearest the point's (u, v), with the parameter of the
// nearest point on it; -1 when none.
int32_t NearestBoundarySegment(const CBlendFace& face, const stBlendPassPoint& point,
                               const std::vector<stUV>& ring, double* t);
// The squared plan distance of P from the segment A B, with the nearest point in Q.
double DistanceToSegment2D(const CBlendFace& face, const TPt3d& A, const TPt3d& B, const TPt3d& P, TPt3d* Q);
