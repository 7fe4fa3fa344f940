#pragma once
// A chain: one start region of a pocket level walked, then its chosen parents climbed outward and
// walked one by one, and on the first ring the regions queued on the way worked off, all through
// one pocket buffer into one path.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/vecmat.h"

class CPath;
class CPathRgn;
class CleanupRegionSet;
class trPockShapes;
struct trOpInfo;

// The stepover of the record (a length once the driver has run; a share of the tool diameter in
// percent mode) exceeds the tool's diameter plus the tolerance.
bool StepoverExceedsTool(const trOpInfo& info, int32_t tool, bool percent_mode);

// Writes the chain of region s on level into out. pending is raised when a region that must not
// be cut, or an open one, is met; visited receives every region walked; direction is the process's
// direction setting; force_late_entry builds the entry after the walk; pass is the pass number
// stored in every region walked.
void BuildRegionChain(int32_t s, int32_t level, trPockShapes& set, const trOpInfo& info, int32_t tool,
                      CleanupRegionSet* cleanup, CPathRgn* cleared, CPath& out, uint8_t& pending,
                      std::set<int32_t>& visited, int32_t direction, bool force_late_entry, int32_t pass);

struct trEntryHole;
using trPassList = std::vector<trEntryHole>;

// Drops the link lines that end path, keeping at least its first two features.
void DropTrailingLinkLines(CPath& path);
// The chain of region s on level into a new pass record of passes, or appended to the record a
// region it walked already hangs below. A new record's start is joined to the ring of the
// region's trim partner when it has one (entry_offset_only: offset by the wall offset alone).
void BuildRegionPassRecord(int32_t s, int32_t level, trPockShapes& set, int32_t tool, const trOpInfo& info,
                           trPassList& passes, CleanupRegionSet* cleanup, int32_t direction, bool force_late_entry,
                           bool entry_offset_only);
// A Trim region walked from its start (set by the caller), then the nearest open regions below it,
// into a new record that begins at start. No record when the walk wrote only link lines.
void BuildTrimmedRegionPassRecord(int32_t s, trPockShapes& set, int32_t tool, const TPt3d& start, const trOpInfo& info,
                                  trPassList& passes, CleanupRegionSet* cleanup, int32_t direction);
// When the record keeps its cut regions: slot 0 the regions of pass number pass, slot 1 what the
// cleanup material holds (moved out of it).
void AttachPassRecordRegions(trEntryHole& record, const trOpInfo& info, int32_t tool, int32_t pass, trPockShapes& set,
                             CPathRgn* cleanup_material);
