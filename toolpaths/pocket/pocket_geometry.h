#pragma once
// The geometric questions the pocket engine asks many times while it links regions, walks loops
// and places entries: the nearest point of a feature, probes across loops, the normal link into a
// neighbouring region, where an offset corner falls on its two features, and a few feature tests.
// LINE, RAPID and CIRCLE features are measured; other kinds fall back to the nearer end.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPath;
class trPockShapes;
struct LoopHit;

// Q is the point of F nearest P, clamped to F; true when the perpendicular foot lies on F, false
// when Q is an end of F. R (the feature asking) decides how a CIRCLE is approached.
bool NearestPointOnFeature(const CFeature& R, const CFeature& F, const TPt3d& P, TPt3d& Q);
// F's start or end, whichever is nearer P in XY (the start on a tie).
TPt3d NearerEnd(const CFeature& F, const TPt3d& P);
// A LINE from F's point at u, 999999.9 long along the left normal of F (the right one for s 1).
bool ProbeRay(const CFeature& F, double u, int32_t s, CFeature& L);
// The first hit the loop intersection collector lists for F.
bool FirstCrossing(const CFeature& F, CLoopReader& loop, LoopHit& hit);
// F meets the loop twice, or once anywhere but at F's start.
bool CrossesLoop(const CFeature& F, CLoopReader& loop);
// A meets the path other than at its own start, or B other than at its own end.
bool CrossesOnlyAt(CPath& path, const CFeature& A, const CFeature& B);
// The straight link normal to F at u from region i into region j of level k, at most m long;
// feature receives the hit feature of j, L the link. See link_seams.h for the test override.
bool NormalLinkToRegion(const CFeature& F, double u, int32_t i, int32_t j, int32_t k, trPockShapes& set, double m,
                        int32_t s, int32_t& feature, CFeature& L);
// Where the corner of A and B offset by d falls on each, as parameters: ra >= 0.5, rb <= 0.5.
void SplitRatios(const CFeature& A, const CFeature& B, double d, double& ra, double& rb);
// The reader's first feature is a CIRCLE with its corner byte set.
bool FirstFeatureIsMarkedCircle(CLoopReader& reader);
// F is a CIRCLE with its leading attribute integer 1, and F or its source feature in path is a marked circle.
bool IsMarkedCircleFeature(const CFeature& F, CPath& path);
// F's source feature in path is a motion feature with attribute nibble 1 = 4.
bool SourceHasNibble1Of4(const CFeature& F, CPath& path);
// F is a LINE whose closing word is 2.
bool IsSplitLine(const CFeature& F);
