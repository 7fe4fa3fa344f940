#pragma once
// The small searches the region walk and the relinking use between offset levels: the next open
// child, the first piece transition, the next piece along a stock trimmer, and two region tests.
#include <cstdint>
#include <vector>

#include "toolpaths/pocket/offset_levels.h"

class trPockShapes;
struct trTransition;

// The target of the first transition of list that is a piece of g without a start, else of the
// first that is a piece of g; -1 when g has no pieces or none matches.
int32_t FirstPieceTransitionTarget(const trPockShapes& set, int32_t g, const std::vector<trTransition>& list);
// The open child to walk next from v, or one of a taken parent's other open children; -1 when none.
int32_t NextOpenChild(trPockShapes& set, int32_t v);
// The piece met before region r's hit after its last feature, along the same stock trimmer, when
// that entry ends a piece listed in list; -1 otherwise. Strict: a visited entry on the way ends it.
int32_t NextTrimmerRegion(trPockShapes& set, const std::vector<int32_t>& list, int32_t r, LinkSplitMap& splits,
                          bool strict);
// The same from r's hit at its first feature, forwards, for an entry that starts a piece.
int32_t NextTrimmerRegionAt(trPockShapes& set, const std::vector<int32_t>& list, int32_t r, LinkSplitMap& splits,
                            bool strict);
// A level-0 region split from r holds a feature with feature a's ends (within the tolerance).
bool SplitSourceHasFeature(trPockShapes& set, int32_t r, const CFeature& a);
// A is a Fill region whose only island below it is the plain-walled B.
bool IsFillWithSoleBoss(trPockShapes& set, int32_t a, int32_t b);
