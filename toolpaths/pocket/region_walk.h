#pragma once
// The region loop walk: the offset rings of one pocket level walked into one continuous run of
// cutting moves, leaving and re-entering at the transitions, and the traverse move that joins
// the two sides of a stock-trimmer break.
#include <cstdint>

#include "platform/vecmat.h"

class CPath;
struct trHitInfo;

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
