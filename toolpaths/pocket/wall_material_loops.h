#pragma once
// The first offset loop of a pocket boundary made of part walls and material edges: the walls
// keep the wall distance while the tool may pass beyond the material edges (features
// FeatureIsMarked calls marked). The loops are written to the engine's output path and described
// by loop records of kind 3.
#include <cstdint>
#include <memory>
#include <vector>

class CPath;
struct trOpInfo;
struct trShape;

// A group of the engine's loop records: the first record is the group's boundary loop.
struct trLoopGroup {
  int32_t number = 0;          // the group's own number
  int32_t tag = 0;             // the group's second value, carried into its loop records
  std::vector<int32_t> loops;  // record indices
};

// A default loop record appended to the engine's records; the caller fills it.
trShape& AppendLoopRecord(std::vector<std::shared_ptr<trShape>>& records);

// Loop record fields as this engine keeps them in trShape: the kind in wall_class, the side flag
// in nesting_parity, the empty flag (last < first) in flag, the group index in walk_group, the
// group's number in selection_index and its tag in pass_record.
void FillLoopRecord(trShape& record, int32_t kind, int32_t side, int32_t first, int32_t last, int32_t group,
                    const trLoopGroup& g);

struct RangePair;

// The band of the wall distance c around the wall run `run` of the closed loop `loop` in source:
// the run offset on both sides (side value s), closed by arc caps around its ends, cleaned into
// loops; the loops that keep a live element are appended to bands with their ranges. g is the
// group's side flag, dir the walking direction, sharp: offset corners stay sharp. False when
// neither side of the run gives an offset.
bool BuildWallBand(CPath& source, const RangePair& loop, const RangePair& run, double c, int32_t s, bool sharp,
                   int32_t g, int32_t dir, CPath& bands, std::vector<RangePair>& ranges);

// Merges the loops of path (ranges into it) that cross: loops of the same orientation are united;
// of a pair with different orientations, the one against the walking direction dir is cut out of
// the other. The path and the ranges are rewritten with the merged loops.
void MergeLoops(CPath& path, std::vector<RangePair>& ranges, int32_t dir);

// The strips just outside the material runs of the closed loop `loop` in source: each run shifted
// to lie distance - h off it on the side away from side value s, closed against a small offset of
// the run on that side, cleaned into loops that are appended to strips with their ranges (merged
// when there are several). h is the tool-diameter fraction of the record (or the value itself
// without a mill tool), kept within [tolerance, distance - tolerance].
void BuildMaterialStrips(CPath& source, const RangePair& loop, const std::vector<RangePair>& material,
                         double distance, int32_t s, bool sharp, int32_t g, int32_t dir, const trOpInfo& info,
                         int32_t tool, CPath& strips, std::vector<RangePair>& ranges);

// A crossing of a strip feature with a band loop.
struct StripBandHit {
  double point[3] = {0, 0, 0};
  int16_t band = 0;           // index into the band ranges
  int32_t band_feature = 0;   // in the band path
  int16_t strip = 0;          // index into the strip ranges
  int32_t strip_feature = 0;  // in the strip path
  uint8_t open = 1;           // not yet used by the walk
};

// The crossings of every strip feature (the connecting lines excluded) with every band loop, in
// strip order, all open; collected within a tenth of the tolerance.
void CollectStripBandHits(CPath& strips, const std::vector<RangePair>& strip_ranges, CPath& bands,
                          const std::vector<RangePair>& band_ranges, std::vector<StripBandHit>& hits);
// Two hits lie within the tolerance of each other in x and y.
bool HitsTouch(const std::vector<StripBandHit>& hits);

// Walks the strips and bands into closed loops (appended to walked, a range per loop). A loop
// starts at an open hit on a band, follows the strip to its next hit, then the band that hit lies
// on to its next hit, and so on until it is back at its start; where a strip piece ends on the
// offset of a plain wall, the wall is followed up to its end and back by a thin return offset
// (side from the group's side flag g and the walking direction dir). A band without hits and a
// strip without connectors are loops of their own. Hits are closed as they are used. False (walked
// and its ranges emptied, a beep) when a strip or band has no next hit to go on to.
bool WalkStripsAndBands(CPath& strips, const std::vector<RangePair>& strip_ranges, CPath& bands,
                        const std::vector<RangePair>& band_ranges, std::vector<StripBandHit>& hits, int32_t g,
                        int32_t dir, bool sharp, CPath& walked, std::vector<RangePair>& walked_ranges);

// Keeps the walked loops (ranges of loops) that belong to the group: a loop against the walking
// direction dir only for a group of side flag 1 and with a live element, and only loops that meet
// the group's boundary (range boundary of source) on material features alone, or not at all. The
// kept loops are appended to out, each with a loop record of kind 3 for group index `group`.
void KeepMaterialLoops(CPath& loops, const std::vector<RangePair>& ranges, CPath& source, const RangePair& boundary,
                       int32_t g, int32_t dir, int32_t group, const trLoopGroup& group_record,
                       std::vector<std::shared_ptr<trShape>>& records, CPath& out);

// Builds the loops of group `group` (its boundary loop read from source) into out and appends
// their records. The engine calls it with first_try set and, when it answers false, once more
// with distance + 2 x tolerance and first_try clear. A call that fails leaves neither loops in
// out nor records behind; a failing second try is logged.
bool BuildWallMaterialLoops(int32_t group, const std::vector<trLoopGroup>& groups,
                            std::vector<std::shared_ptr<trShape>>& records, CPath& source, CPath& out,
                            const trOpInfo& info, int32_t tool, double distance, bool first_try);
