#pragma once
// The waterline regions of a set of faces: the parameter record the waterline runs share, the
// machining box around a list of faces, and the run over both scan families that turns the
// faces of a model into one region per depth level.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "pathdata/intervals/interval_lists.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"

class CRgnContainer;
class SurfaceModel;
class TessellationSet;
struct VSPathSet;

namespace OpInfoWaterline {
constexpr OpInfoField<double> kRetractHeight{49};
constexpr OpInfoField<double> kClearanceZ{57};
constexpr OpInfoField<double> kWallAllowance{3119};  // mill contour records
constexpr OpInfoField<uint8_t> kLimitToBox{3522};
}  // namespace OpInfoWaterline

// The scan spacing for a cutter of radius r at tolerance t: twice the half chord whose sagitta
// is t, sqrt(2 r t - t^2), or 2 t when t is not below 2 r.
double WaterlineSpacing(double radius, double tolerance);

// The record of a waterline run in the given engine mode; also the run-wide tolerances,
// retract settings and level lift. A mill contour record with a wall allowance runs its ball
// tool as a bull nose that much wider. 0, or -5253 (no mill tool) with the record unchanged.
int16_t FillWaterlineParams(int32_t tool, const trOpInfo& info, SurfaceParams& params, int32_t mode);

// The params box: the XY extent of the face boxes of a list (3 stock, 5 fixture, else part),
// grown on each side by the extent's own width and height.
void SetParamsBoxToModel(const SurfaceModel& model, SurfaceParams& params, int32_t listKind);
// How far past a face the allowances reach beyond the cutter: the larger of the primary and
// the alternate allowance sums (each with its per-block third value), less the tool radius,
// never below 0.
double AllowanceReach(const trOpInfo& info, const SurfaceParams& params);
// In mode 4 only, every box grows in X and Y by the allowance reach, and by the tool radius as
// well when the params do not extend the scans by the boxes; nothing for an empty list.
void GrowFaceBoxesByAllowance(const trOpInfo& info, const SurfaceParams& params, BoxList& boxes);
// The part list holds a check face.
bool ModelHasCheckFaces(const SurfaceModel& model);
// Every region of the set turned inside out.
void InvertRegionSet(CRgnContainer& regions);

// The regions of every level from the faces of the model's part list: the cutter runs over the
// offset faces along lines of constant Y and then of constant X at the params spacing, and the
// loops of each level become its region (see LevelRegionsFromScans). 0, or a code of the cut
// computation, -5256, -5262 or -5271.
int16_t WaterlineRegionsOfModel(CRgnContainer& regions, SurfaceParams& params, const SurfaceModel& model,
                                const ZLevelList& levels, bool extend, bool reverse, int32_t type,
                                TessellationSet& tessel, int32_t tool, double tolerance);

// The cuts of the cutter along the section lines of the model's boundary chains, inside them:
// the lines at the offsets lie across the params' cut angle, each crossing pair of a line one
// segment, each segment cut on its own into the cut set. The status of the last segment; 0 with
// no cuts when no line meets the chains; -5262, before any cut, when the crossings cannot be kept.
int16_t ScanCutsInBoundary(SurfaceParams& params, const SurfaceModel& model, TessellationSet& tessel, VSPathSet& cuts,
                           const std::vector<double>& offsets);
// WaterlineRegionsOfModel for a model that carries boundary chains: both families cut only
// inside the chains, type 2.
int16_t WaterlineRegionsInBoundary(CRgnContainer& regions, SurfaceParams& params, const SurfaceModel& model,
                                   const ZLevelList& levels, bool reverse, TessellationSet& tessel, int32_t tool);
