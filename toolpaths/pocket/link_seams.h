#pragma once
// The link, offset and level routines of the later pocketing stages that the shape starts, links
// and retries call: the link end tests and the direct link, the link chain test, the normal link
// into a region and the range offset of a shape set. Until each stage is built its routine
// answers through the seam below; an empty seam gives the neutral answer noted.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vecmat.h"

class CAttStamper;
class CFeature;
class CPath;
class trPockShapes;
struct trLevShapes;
struct trOpInfo;

// The heights of one offset level: five pairs of a height and a second value.
struct LevelHeights {
  double height[5] = {0, 0, 0, 0, 0};
  double second[5] = {0, 0, 0, 0, 0};
};

// What one offset level is generated with besides its heights.
struct LevelOffsetOptions {
  const trOpInfo* info = nullptr;
  int32_t tool = 0;
  int32_t caller_flag = 0;
  int32_t a = 0;  // passed through to the level generation
  int32_t b = 0;
  uint8_t trimming = 0;
  uint8_t final_level = 0;
};

struct PocketLinkSeams {
  std::function<bool(int32_t f, const TPt3d& point, bool routed, trPockShapes& set, const trOpInfo& info, int32_t a,
                     int32_t b)>
      linkEndsAllowed;
  std::function<bool(int32_t a, int32_t b, int32_t shape, int32_t level, trPockShapes& set, const void* context,
                     TPt3d& first, TPt3d& second)>
      findDirectLink;
  std::function<bool(int32_t f, int32_t shape, int32_t steps, trPockShapes& set, bool strict)> followLinkChain;
  std::function<bool(const CFeature& f, double u, int32_t from, int32_t to, int32_t level, trPockShapes& set,
                     double max_length, int32_t side, int32_t& feature, CFeature& link)>
      normalLinkToRegion;
  std::function<bool(trPockShapes& set, CPath& path, double distance, const trLevShapes& level, int32_t a,
                     int32_t kind, int32_t source, int32_t target, bool first_try)>
      offsetShapeRange;
  std::function<bool(trPockShapes& set, const LevelHeights& heights, const LevelOffsetOptions& options,
                     const CAttStamper& stamper)>
      offsetLevelWithRetry;
  // Answers in place of the rebuild when set (tests watch the ranges it is given).
  std::function<void(trPockShapes& set, const trLevShapes& range, CPath* target, const std::vector<int32_t>* links,
                     int32_t tool)>
      rebuildOpenRegions;

  static PocketLinkSeams& Get();
};

// The link ends at feature f and point are allowed: an entry lead fits at the point and an exit
// lead at the far end, which with routed (the overlap applies) is the point moved along the link
// routing by the record's overlap length. a is the direction setting, b the strict flag (the
// leads must also be clear). The seam, when set, answers instead.
bool LinkEndsAllowed(int32_t f, const TPt3d& point, bool routed, trPockShapes& set, const trOpInfo& info, int32_t a,
                     int32_t b);
// FindDirectLink (direct_links.h) answers through findDirectLink when it is set.
// The chain of links from feature f of shape holds over steps levels (link_chain.h); the seam,
// when set, answers instead.
bool FollowLinkChain(int32_t f, int32_t shape, int32_t steps, trPockShapes& set, bool strict);
// NormalLinkToRegion (pocket_geometry.h) answers through normalLinkToRegion when it is set.
// The offset of the shapes of set by distance (the range offset). Empty: false (nothing made).
bool OffsetShapeRange(trPockShapes& set, CPath& path, double distance, const trLevShapes& level, int32_t a,
                      int32_t kind, int32_t source, int32_t target, bool first_try);
// One offset level of set's last level with one retry. Empty: false (no level made).
bool OffsetLevelWithRetry(trPockShapes& set, const LevelHeights& heights, const LevelOffsetOptions& options,
                          const CAttStamper& stamper);
// The open regions of range rebuilt with their wall extensions (wall_extensions.h), extended past
// every turn (no turn check). The extensions search the set's own regions for open ones, so the
// target path and the link list are not read.
void RebuildOpenRegions(trPockShapes& set, const trLevShapes& range, CPath* target, const std::vector<int32_t>* links,
                        int32_t tool);
