#pragma once
// A chain: one start region of a pocket level walked, then its chosen parents climbed outward and
// walked one by one, and on the first ring the regions queued on the way worked off, all through
// one pocket buffer into one path.
#include <cstdint>
#include <set>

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
