#pragma once
// Plunge roughing: the material is taken out by straight plunges down the plunge direction, as a
// grooving tool cuts. In the work frame every plunge runs down a vertical line from its top hit
// to its bottom hit with the cut boundary; the plunge positions are X values. The run's level
// list holds one plunge line per level (its two hits), and span node i is plunge line i.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "toolpaths/lathe/rough_run.h"

namespace OpInfoPlunge {
constexpr OpInfoField<double> kLimitLine{475};
constexpr OpInfoField<uint8_t> kFromMiddle{767};
constexpr OpInfoField<uint8_t> kExactLevels{768};
constexpr OpInfoField<uint8_t> kMultiDepth{769};
constexpr OpInfoField<int32_t> kFirstPeckMode{770};  // 1 full retract, 2 chip break, else none
constexpr OpInfoField<double> kStep{782};
constexpr OpInfoField<double> kFeedPercent{790};
constexpr OpInfoField<double> kPeckDepth{798};       // also the slab depth
constexpr OpInfoField<double> kRetract{806};
constexpr OpInfoField<int32_t> kMoveMode{814};       // 0 full retract, 1 chip break, 2 single
}  // namespace OpInfoPlunge

// One slab of a multi-depth run, and its place among the slabs of the rows above and below.
struct PlungeSlab {
  int32_t index = 0;  // into the context's slab lists
  int32_t level = 0;  // 0 for the first slab row, counting down
  bool processed = false;
  double top_max = 0, top_min = 0;
  double bottom_max = 0, bottom_min = 0;
  double top_y = 0, bottom_y = 0;
  std::vector<int32_t> parents;
  std::vector<int32_t> children;
};

// The run values of one plunge roughing pass over a region pair.
struct PlungeRun {
  RoughRun* run = nullptr;
  RoughContext* ctx = nullptr;
  bool first_plunge = true;
  bool mode2 = false;
  double d1 = 0;  // -|slab depth|
  double r1 = 0;  // -|retract|
  std::vector<PlungeSlab> slabs;  // in cutting order once ordered
  std::vector<std::pair<int32_t, int32_t>> ranges;  // boundary shapes of the prepared paths
};

// +1 for ID/OD codes 0 and 3, -1 otherwise: the side of the limit line the tool's nose keeps to.
double IDODSign(int32_t code);

// ---- Levels -------------------------------------------------------------------------------
// The X of each plunge along the profile run of the current boundary shape.
std::vector<double> PlungePositions(RoughRun& run);
// Adds the plunge line at x (its top and bottom hit) to the level list.
void CalculatePlungeLevels(RoughRun& run, double x);
// Plunge lines at a fixed step across the box, against the cut boundary shape `shape`.
void ExactPlungeLevels(RoughRun& run, CPathRgn& cut, int32_t shape, const CBox3d& box,
                       std::vector<RoughHitList>& list);
// The exact lines cut again against the whole boundary path, into the level list.
void FilterExactLevels(RoughRun& run, const std::vector<RoughHitList>& list);
void CutAtLimitLine(RoughRun& run, RoughContext& ctx);
void MakePlungeSlabs(RoughContext& ctx, const trOpInfo& info);
void SlabTop(CPathRgn& region, PlungeSlab& slab);
void SlabBottom(CPathRgn& region, PlungeSlab& slab);
bool SlabBelow(const PlungeSlab& upper, const PlungeSlab& lower);
// The slabs of the context in cutting order (parents first, then depth first down the children).
void OrderPlungeSlabs(PlungeRun& p);
void PlungeRegion(PlungeRun& p, CPathRgn& material, CPathRgn& cut,
                  const std::vector<RoughHitList>* exact, bool retractFromTop, bool join,
                  double top, bool lastSlab);

// ---- Moves --------------------------------------------------------------------------------
int32_t TurnIndex(RoughRun& run, int32_t last);
bool WallBeside(RoughRun& run, int32_t i, int32_t last, int32_t turn, double y, int32_t& dir);
void PeckPlunges(PlungeRun& p);
void FirstPlunge(PlungeRun& p);
void SinglePlunges(PlungeRun& p);
void SlabPlunges(PlungeRun& p, double x, int32_t last, const CBox3d& box, bool retractFromTop,
                 double top);
