#pragma once
// The depth levels of the solid-based processes: even steps between two heights for face
// milling, and for pocketing, contouring, the waterlines and the solid profiles a descending
// list from the stock top to the floor that also stops exactly at the Z of every selected flat
// face, optionally spaced by the slopes of the faces. Also the run-wide level lift: the amount
// by which lifted levels are computed above their Z.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "toolpaths/solidsupport/point_lists.h"

struct CTessInfo;

// The fields of contour and pocket records the solid-based levels read.
namespace OpInfoSolidLevels {
constexpr OpInfoField<int32_t> kAdaptiveLevels{3432};  // 1: levels spaced by the faces' slopes
constexpr OpInfoField<double> kDriveAllowance{3444};   // allowance left on the solid's faces
constexpr OpInfoField<uint8_t> kStopAtFlats{3520};     // the levels stop at every flat face
constexpr OpInfoField<uint8_t> kLimitToBox{3522};      // the faces are cut only inside the stock box
constexpr OpInfoField<uint8_t> kMergedLevels{3800};    // flat levels merged into the plain steps
}  // namespace OpInfoSolidLevels
class TessellationSet;

// from - e, from - 2e, ... and, last, exactly to: NumDepthCuts (from - to, step) values with
// e = (from - to) / n, each the previous one minus e.
void EvenLevels(double from, double to, double step, std::vector<double>& out);
// The face-mill levels: EvenLevels (top Z, floor Z, maximum depth step).
void FaceMillLevels(const trOpInfo& info, std::vector<double>& out);
// EvenLevels appended as plain levels {z, 0, 0}.
void AddEvenLevels(double from, double to, double step, ZLevelList& list);
// The engine's levels spaced by the slopes of the selected faces of the current model, between
// to and from (the cutter's corner centre raised by the corner radius for the spacing),
// appended descending so that the list ends at to.
void AddAdaptiveLevels(double from, double to, double step, TessellationSet& tessel, double cornerRadius,
                       ZLevelList& list);
// The same over the 3-D roughing driver's tessellations (part units, the operation's frame):
// every facet of every node list counts, all their faces being the run's. Without a node list
// (null or none in it) the even levels.
void AddAdaptiveLevels(double from, double to, double step, const CTessInfo* tess, double cornerRadius,
                       ZLevelList& list);
// Adaptive levels when the flag is set and a tessellation set is given, else even ones.
void AddLevelsBetween(double from, double to, double step, bool adaptive, TessellationSet* tessel,
                      double cornerRadius, ZLevelList& list);

// The record asks for levels spaced by the engine (its adaptive-levels mode is 1).
bool UsesAdaptiveLevels(const trOpInfo& info);
// That, and a tessellation set (or the 3-D roughing driver's list of them) with an entry.
bool CanUseAdaptiveLevels(const trOpInfo& info, const TessellationSet* tessel);
bool CanUseAdaptiveLevels(const trOpInfo& info, const CTessInfo* tessel);
// The record's drive allowance while solids are selectable in the current mode, else 0.
double SolidDriveAllowance(const trOpInfo& info);
// 0 when the process machines its own process geometry on a solid selection (the geometry
// already lies where it is cut), else SolidDriveAllowance.
double LevelAllowance(const trOpInfo& info);
// Whether the process takes its process geometry on a solid selection. Until the process
// geometry can be told from a record this answers false (the allowance is applied); a routine
// set with SetSolidProcGeoQuery answers instead (null restores the default). Returns the one
// replaced.
bool UsesSolidProcGeo(const trOpInfo& info);
using SolidProcGeoQuery = bool (*)(const trOpInfo& info);
SolidProcGeoQuery SetSolidProcGeoQuery(SolidProcGeoQuery query);

// In a descending list, every value less than minGap below the previous kept value removed.
void DropCloseLevels(std::vector<double>& levels, double minGap);

// The descending levels of a process from its stock top (less the bottom stock) to its floor,
// both moved by LevelAllowance. flatLevels (descending) are the Z values of its flat faces.
// With stopAtFlats the levels stop exactly at every flat level between the two (flagged flat
// and lifted); without, a level within the geometric tolerance of a flat level snaps to it.
// The last level is always lifted; an empty range gives one level at the floor.
void BuildDepthLevels(const trOpInfo& info, double cornerRadius, const std::vector<double>& flatLevels,
                      ZLevelList& list, TessellationSet* tessel, bool stopAtFlats);
// The same with the flat levels merged into the plain steps from top to floor: a step within
// the tolerance of a flat level takes its Z (lifted), the others are inserted between the
// steps (flat and lifted).
void BuildDepthLevelsMerged(const trOpInfo& info, double cornerRadius, const std::vector<double>& flatLevels,
                            ZLevelList& list, TessellationSet* tessel, bool stopAtFlats);

void SetLevelLift(double lift);
// The lift set to the record's cut tolerance.
void SetLevelLiftToTolerance(const trOpInfo& info);
double LevelLift();
