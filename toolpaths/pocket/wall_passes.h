#pragma once
// Passes that follow the walls of a pocket level: the wall pass round a whole region (several
// depths, ramps or steps between them, alternating directions, spring passes, an overlap past the
// start) and one pass along each open piece of a region's boundary. Each becomes a pass record of
// the level with its own path holding the entry, the pass and the exit. Entries and exits wrap
// the lead pieces in the control codes the post and the pocket buffer rely on.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/pass_records.h"

class CPath;
class trPockShapes;
struct trOpInfo;

// The entry of pass into out: the approach (with approach_side) to the first lead piece, or to
// the pass itself when there is none, between the entry marks (and the entry feed pair when the
// record's first limit pair is ascending), the compensation code (CRCRevCT when reversed) and the
// lead pieces. Kind 2 builds no lead pieces; kinds 0 and 1 choose their side. A pass without
// motion gets no entry.
void WritePassEntry(const trOpInfo& info, int32_t tool, int32_t approach_side, int32_t kind, CPath& pass,
                    CPath& out, bool reversed);
// The exit of pass into out: the lead pieces between the exit marks with the compensation
// switched off after the first (fewer than three pieces) or the second; CRCOffCT alone without
// pieces. A pass without motion gets no exit.
void WritePassExit(const trOpInfo& info, int32_t kind, CPath& pass, CPath& out);
// The entry codes, the approach (BuildPassEntry with approach_side) to the first piece present,
// or to first when none is, the compensation code and the pieces (cutting order, NOTHING:
// absent). Without pieces the entry marks frame the approach alone and the code follows them.
void WriteEntryPieces(const trOpInfo& info, int32_t tool, int32_t approach_side, const CFeature& first,
                      const CFeature pieces[3], CPath& out, int32_t compensation);
// The exit codes around up to three pieces in cutting order (NOTHING: absent).
void WriteExitPieces(const CFeature pieces[3], CPath& out);

// The wall pass of region i over features first..last of the set's path (or of other over
// other_first..other_last when other has motion), appended as a new pass record whose index the
// region keeps.
void BuildRegionWallPass(int32_t i, trPockShapes& set, int32_t first, int32_t last, CPath* other, int32_t other_first,
                         int32_t other_last, trPassList& passes, trOpInfo& info, int32_t tool, int32_t approach_side);
// One pass record per open piece (run of part wall) of the regions first..last, entered and left
// by lead pieces that clear the walls of the set.
void BuildSegmentWallPasses(int32_t region, trPockShapes& set, int32_t first, int32_t last, trPassList& passes,
                            const trOpInfo& info, int32_t tool, int32_t side, int32_t record_option);

// Writes the saved wall pass count back into the record copy and stores it into the process.
void RestoreWallPassCount(uint16_t saved, int16_t process, trOpInfo& info);
