#pragma once
// Runs of a ring that follow the stock edge after a pass crossed the stock: the features of the
// run get the lead mark (attribute nibble 1 = 1) so that they are treated as material and not cut
// as a wall.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CRandomReader;
class trPockShapes;
struct StockTrimSet;

// Marks the features of shape from s forwards (after the last comes the first) up to feature a,
// which ends the run at parameter t: a is marked too when its part up to t is at least the
// tolerance long (its geometry is kept: the ring stays closed). With first_only only s is marked.
// Nothing happens when s is a and t is 1.
void MarkRunForward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only);
// The same walk backwards (before the first comes the last), ending at parameter t of a measured
// from a's end; nothing happens when s is a and t is 0.
void MarkRunBackward(trPockShapes& set, int32_t shape, int32_t s, int32_t a, double t, bool first_only);

// The nearest point P of other's loop to point (its feature and parameter in out); true when the
// nearest point of self's loop to P lies within 10 tolerances of point in X and Y.
bool NearBothWays(CRandomReader& self, CRandomReader& other, const TPt3d& point, int32_t& feature,
                  double& parameter);

// After a crossing at feature a of shape with stock feature b: finds where the ring rejoins the
// stock edge (walking forwards, or backwards) and marks the run up to there.
void MarkStockRunForward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                         StockTrimSet& second);
void MarkStockRunBackward(trPockShapes& set, int32_t shape, int32_t a, int32_t b, StockTrimSet& stock,
                          StockTrimSet& second);

class CFeature;
class CPath;
class CPathRgn;

// The extension line at the end of run a towards run b: from a's last point moved sideways by the
// tool radius (left of travel without side, right with it), along a's end direction (with
// second_try and a turn that way, along the normal of b's start), cut at its first crossing with
// path. NOTHING when it does not turn that way or the cut line is not longer than 0.005; the line
// is marked as an extension (nibble 1 = 4). With shapes in region, a is first replaced by its
// unmarked run there.
CFeature RunEndExtension(CPath& a, CPath& b, CPathRgn& region, CPath& path, double radius, int32_t side,
                         bool second_try);
// Extends the end of a and the start of c (through the reversed copies) where they meet b.
void ExtendRunEnds(CPath& a, CPath& b, CPath& c, CPathRgn& region, CPath& path, double radius, int32_t side);
// Every pair of consecutive runs (the last with the first) gets its ends extended over the level
// path. A list of fewer than two runs, or of an odd number, is left as it is.
void ExtendRunList(std::vector<CPath>& runs, CPathRgn& region, CPath& level_path, double radius, int32_t side);
