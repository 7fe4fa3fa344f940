#pragma once
// Where the tool starts on a shape and where it links between shapes: the start feature of a
// shape, a link feature on a shape's loop, moving a shape's entry to a feature that allows it,
// the walk down the source references to a link, and the offset with one retry.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class trPockShapes;
struct trLevShapes;
struct trOpInfo;
struct LevelHeights;
struct LevelOffsetOptions;

// The start feature of shape x (-1 none) and its start point. A first feature not to be cut
// gives -1 at once. With one level, use_marks and a shape not all on material the start follows
// the first move in air (mode 1, a late entry); otherwise (mode 0) the first feature whose link
// chain holds over the levels, where mixed shapes and islands look further for one that leads to
// a plain-wall shape or an outer shape on the first level.
int32_t FindShapeStart(int32_t x, int32_t levels, trPockShapes& set, bool use_marks, TPt3d& point, int32_t& mode);
// The first feature of shape's loop whose link chain holds and from which a normal link reaches
// target (tried at the middle, the start and the end of the feature).
bool FindLinkFeature(int32_t shape, int32_t target, int32_t source, trPockShapes& set, double a, int32_t b,
                     int32_t& feature, int32_t& q, CFeature& link);
// Moves shape i's chosen parent transition to the first feature, from the current one on, whose
// midpoint passes the link end tests; with skip_short, features of 0.005 or less are passed over.
// False (nothing changed) when no feature passes.
bool MoveParentTransitionPoint(int32_t i, trPockShapes& set, const trOpInfo& info, int32_t a, int32_t b,
                               bool skip_short);
// From feature f of shape i on level, down the source references to level 0: the last feature
// before the first reversed stock shape, when the direct link test passes for it; -1 otherwise.
int32_t FindLinkAlongSources(int32_t f, int32_t i, int32_t level, trPockShapes& set, const void* passes,
                             TPt3d link[2], bool allow_odd);
// The offset of the shapes by distance; when it fails, once more with twice the tolerance added.
bool OffsetWithRetry(trPockShapes& set, CPath& path, double distance, const trLevShapes& level, int32_t a,
                     int32_t kind, int32_t source, int32_t target);
// The level offset again as one level from source: set takes a copy of source's shapes and path
// as its level 0 (material shapes cut by Trim switch to Offset) and gets one offset level with
// retry; then the open regions of the shapes after the last level of set and of its former
// contents are rebuilt. False, with set holding its former contents, when the level could not be
// made or the creation was stopped.
bool RedoLevelAsOne(trPockShapes& set, trPockShapes& source, const LevelHeights& heights,
                    const LevelOffsetOptions& options, const std::vector<int32_t>* links);
