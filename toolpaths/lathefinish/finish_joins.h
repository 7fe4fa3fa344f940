#pragma once
// The join from the end of what a lathe finish writer has written to the start of its next
// stroke: round the remaining stock when it can, else up along the ID/OD axis, across and down.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class CPathRgn;
struct LoopHit;
struct trOpInfo;

// The corner of the two-rapid link from a to b: along the axis of the larger component first.
TPt3d FacetCorner(const TPt3d& a, const TPt3d& b);
// Joins p's end and q's start where their lines meet; otherwise p's end moves onto q's start (q's
// start onto p's end when p has no length in plan).
void ClipFacet(CFeature& p, CFeature& q);

// The side of the stock boundary a facet chain follows between the hits h1 and h2 of a link with
// the ID/OD codes q1 and q2: 0 from h1 to h2 in the boundary's order, 1 from h2 to h1.
int32_t ChooseFacetSide(int32_t q1, int32_t q2, CPathRgn& stock, const LoopHit& h1,
                        const LoopHit& h2);

// The link round the remaining stock of the tool; false when none was written.
bool TryRapidFacets(CPath& path, const TPt3d& from, const TPt3d& to, int32_t q1, int32_t q2,
                    bool redraw, int32_t mode, int32_t tool, bool xPlus, double allowance,
                    bool* hit);

// The link allowance: the record's own when its flag is set, else the part's default when the
// operation uses the in-process stock, else 0.
double FinishLinkAllowance(const trOpInfo& record);

// Writes the join from the path's last point to target; nothing when the path is empty or
// already ends there.
void JoinPathTo(CPath& path, const TPt3d& target, int32_t tool, const trOpInfo& record,
                bool facetRedraw, bool fastApproach);
