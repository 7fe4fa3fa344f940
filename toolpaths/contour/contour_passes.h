#pragma once
// One contour pass (a path at one depth) wrapped into toolpath features: the approach, entry
// moves and compensation marker in front, the spring passes, overlap and exit moves behind, and
// the repetition of the pass at every depth cut (alternating or ramped). The shapes of the
// leads, approach, overlap and spring passes come from the finishing-move builders; this code
// fixes their order, their markers and when each is written.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
struct trOpInfo;

// What the solid route's finishing pass links an entry or exit to; the chain route has none.
struct ContourLinkDesc;

// The contour's entry and exit builder: the lead features of the loop of path at element a from
// point p, for side 1 (right of travel) or any other (left). entry and exit receive the builder's
// three output pairs in order (the lead arc or line, the extension, the lead line); a missing one
// has type NOTHING.
void BuildContourEntryExit(const trOpInfo& info, int32_t a, const TPt3d& p, CPath& path, int32_t side,
                           CFeature entry[3], CFeature exit[3]);

// The side after a direction change: 0 and 1 exchanged, anything else unchanged.
int32_t SwapSide(int32_t side);

// The approach, the entry moves and the compensation marker (CRCRevCT when reversed, else
// CRCOnCT) in front of pass P, written into O. Nothing for a pass without motion.
void WriteContourEntry(int16_t op, const trOpInfo& info, int32_t tool, int32_t side, CPath& P,
                       CPath& O, const ContourLinkDesc* link, bool reversed);
// The spring passes and overlap of a closed pass, then the exit moves and CRCOffCT; for an open
// pass the spring passes follow the exit, built from what O holds.
void WriteContourExit(const trOpInfo& info, int32_t side, CPath& P, CPath& O,
                      const ContourLinkDesc* link);
// The record's spring passes of A from its first point, copied (or joined) onto B.
void AppendSpringPasses(const trOpInfo& info, CPath& A, CPath& B);
// The overlap past the end of closed pass P for the record's overlap length, appended to O; the
// exit index and point move to its end when one was made.
bool AppendOverlap(const trOpInfo& info, CPath& P, CPath& O, int32_t& exitIndex, TPt3d& exitPoint);

// The pass repeated at n depth cuts d apart, alternating its direction (and side) at each level,
// each level after the first entered anew and joined with link mode 1 (depthLink) or 0. The last
// level gets no exit: the caller writes it with the side left in `side`. Returns whether the side
// changed.
bool BuildZigZagDepthPasses(int16_t op, const trOpInfo& info, int32_t tool, int32_t& side,
                            CPath& pass, bool& reversed, bool closed, int32_t n, bool depthLink,
                            double d, double overlap);
// The pass turned into a ramp descending d over its length and repeated n times, then cut flat
// at full depth with the spring passes and the overlap. A closed pass cut in one direction
// descends continuously; otherwise every level is entered, exited and joined (link mode 5 with
// depthLink, else 0). The record's spring passes are expanded here (its spring-expanded byte is
// set) and their count returned. side tells the caller the side of the final pass.
int32_t BuildRampedDepthPasses(int16_t op, trOpInfo& info, int32_t tool, int32_t& side,
                               CPath& pass, bool& reversed, bool closed, int32_t n,
                               bool oneDirection, bool depthLink, double d, double overlap);
