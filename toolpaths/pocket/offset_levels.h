#pragma once
// The offset level loop of a pocket Z level: the regions of the newest level are offset by the
// distance their kind takes from the level's distance table, and the loop graph orders and links
// what the offsets wrote into the next level; the series runs until an offset leaves nothing.
// Also the entries through which the rest of the engine runs the loop, and the report of the
// pocket status.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/offset_tables.h"

class CAttStamper;
class CTrimmer;
class trPockShapes;
struct trOpInfo;

// Alerts of string list 12 for a failure code: 2 for -1, 3 for -3, 7 for -4; nothing for 0, -2
// or any other code, while a script runs or in silent mode.
void ReportPocketError(int32_t code);

// The level heights are the ten distances of a table taken as five pairs.
LevelHeights HeightsOfTable(const OffsetDistanceTable& t);
OffsetDistanceTable TableOfHeights(const LevelHeights& h);
// Each height less the tolerance, each second value less half of it.
void LowerLevelHeights(LevelHeights& h);

// What one offset level is made with besides the heights and the stamper.
struct OffsetLevelArgs {
  const trOpInfo* info = nullptr;
  int32_t tool = 0;
  int32_t caller_flag = 0;  // loops on material are not told apart from plain ones
  int32_t setting = 0;      // first pass-through value: the direction setting (0: boundaries ccw)
  int32_t f1 = 0;           // second pass-through value
  const std::vector<uint8_t>* bits = nullptr;  // per region: take the first-flag distance
  std::shared_ptr<CTrimmer> trimmer;
  uint8_t trimming = 0;
  uint8_t final_level = 0;
  uint8_t alternative = 0;  // the last try: the level is made with the alternative offset
  uint8_t fine_step = 0;    // the level is made again with steps no wider than the tool radius
};

// One level from the regions of the newest level. try_first: the first try (the loop graph may
// stop on overlaps). True when the loop graph finished.
bool OffsetOneLevel(trPockShapes& set, const LevelHeights& heights, bool try_first, const OffsetLevelArgs& args,
                    const CAttStamper& stamper);
// Up to three tries: as given, with lowered heights, then with lowered heights and the
// alternative offset. A status of -1 left by a failed try is cleared. The record is not changed.
bool OffsetLevelWithRetry(trPockShapes& set, const LevelHeights& heights, const OffsetLevelArgs& args,
                          const CAttStamper& stamper);

// The whole series of one Z level with the first and second depth a and b. True when the
// series is complete or the creation was stopped.
bool RunOffsetLevels(trPockShapes& set, double a, double b, bool progress, const trOpInfo& info, int32_t tool,
                     int32_t setting, int32_t f1, bool stock, bool completeness, std::vector<uint8_t>& bits,
                     const std::shared_ptr<CTrimmer>& trimmer, bool trimming, bool copy);

// One offset level of a region set with the basic (signed: leftover) distance table; the regions
// it leaves outside every level are closed as one more level. display: draw that level.
void GenerateOffsetLevels(trPockShapes& set, double a, double b, bool display, int32_t level_option,
                          const trOpInfo& info, int32_t tool, int32_t setting, int32_t f1, const CAttStamper& stamper);
void GenerateOffsetLevelsSigned(trPockShapes& set, double a, double b, bool display, int32_t level_option,
                                const trOpInfo& info, int32_t tool, int32_t setting, int32_t f1,
                                const CAttStamper& stamper);
// RunOffsetLevels with up to three attempts: with the stock mode when some region lies mostly
// on material, then without it on the original regions, then once more from the first material
// region of level 1 that sits in a material island.
bool GenerateLevelsWithFallback(trPockShapes& set, double a, double b, int32_t f2, const trOpInfo& info,
                                const std::shared_ptr<CTrimmer>& trimmer, int32_t tool, int32_t setting, int32_t f1,
                                bool flag_p, bool h);

// Marks in bits the regions that need another run of the series; false when some were marked.
// gap: the check of material islands against the level heights (made by the pass building).
bool CheckLevelCompleteness(trPockShapes& set, bool gap, const LevelHeights& heights, std::vector<uint8_t>& bits);

// Re-runs one offset level of an existing set with the tool distance table; regions mostly on
// material take the first-flag distance only where ForwardRegionBits says so.
void RegenerateOffsetLevels(trPockShapes& set, double a, double b, const trOpInfo& info, int32_t tool, int32_t setting,
                            int32_t f1);

// ---- Small tests on regions and records ----
// {one past the last level's last index (0 without levels); last region index}.
trLevShapes UnleveledRegionRange(const trPockShapes& set);
trLevShapes AllRegionsRange(const trShapeList& regions);
// a holds a region of wall class 3 and b none.
bool OnlyHereWallClass3(const trShapeList& a, const trShapeList& b);
int32_t ChildTransitionCount(int32_t region, const trShapeList& regions);
int32_t ParentTransitionCount(int32_t region, const trShapeList& regions);
// One of the four wall allowances exceeds the tolerance.
bool HasWallAllowance(const trOpInfo& info);

// A stock hit handed on to a piece cut at link runs: side 256 at the piece's first feature, 0
// after its last.
struct LinkSplit {
  int32_t side = 0;
  int32_t shape = -1;
  trHitInfo hit;
  uint8_t visited = 0;  // passed by the trimmer-order searches of the relinking
};
using LinkSplitMap = std::vector<LinkSplit>;
// Every shape of range holding a feature in air (move class 2) is cut into pieces at those
// features: each run between them becomes a piece shape over the same features of the path, and
// the shape is marked done.
void SplitShapesAtLinkRuns(trPockShapes& set, const trLevShapes& range, LinkSplitMap& splits);

