#pragma once
// The region loop walk: the offset rings of one pocket level walked into one continuous run of
// cutting moves, leaving and re-entering at the transitions, and the traverse move that joins
// the two sides of a stock-trimmer break.
#include <cstdint>
#include <set>

#include "platform/vecmat.h"
#include "toolpaths/pocket/pocket_records.h"
#include "toolpaths/pocket/work_records.h"

class CPath;
class CPathRgn;
class CPocketBuffer;
class CleanupRegionSet;
class trPockShapes;
struct trHitInfo;
struct trOpInfo;

using WalkFrameStack = RecordArray<WalkFrame>;

// Link kinds of the traverse move (AddTraverseLink).
enum : int32_t { kTraverseRetract = 0, kTraverseRapid = 4, kTraverseFeed = 5 };

// The traverse kind joining from and to across a stock break, by the traverse option (0 retract
// and rapid, 1 direct rapid, 2 direct feed) and the stock shape of the hit's trimmer; fallback is
// the kind of a direct feed that may not be made. -1: nothing to write.
int32_t TrimBreakLinkKind(int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to, const trHitInfo& hit);
// Appends that traverse move to path.
void AddTrimBreakLink(CPath& path, int32_t fallback, int32_t option, const TPt3d& from, const TPt3d& to,
                      const trHitInfo& hit);
// The traverse move itself: 0 retract, rapid and plunge (between RetractStartCT and RetractEndCT),
// 4 one RAPID, 5 one feed move (nothing when the points agree in plan).
void AddTraverseLink(int32_t kind, CPath& path, const TPt3d& from, const TPt3d& to, bool draw);

// Walks region r and every region reached from it into the buffer. pending is raised when a walk
// meets a loop or a last feature that must not be cut; r goes into visited; every region walked
// takes pass as its pass record; direction is the process's direction setting (the cutting side
// of entries and exits); use_entry_marks brackets plain approach links with the entry feed pair.
// cleanup holds the level's leftover loops: where the walk meets one it cuts the corner off through
// it, or goes out into it and back; each loop is entered once. cleared is not filled yet.
void WalkRegionLoop(int32_t r, trPockShapes& set, const trOpInfo& info, CleanupRegionSet* cleanup, CPathRgn* cleared,
                    CPocketBuffer& buffer, uint8_t& pending, std::set<int32_t>& visited, int32_t pass,
                    int32_t direction, bool use_entry_marks, WalkFrameStack& frames);
// Forgets the (region, child) pair of the previous walk. The walks of a level call it before they
// begin, so that a pair left by another level or another pocket cannot undo a transition of this
// one.
void ResetWalkRepeatGuard();
// The pair the guard holds now (region, first open child), for the chain builders' checks.
void WalkRepeatGuard(int32_t& region, int32_t& child);
