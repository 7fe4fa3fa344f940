#pragma once
// Boring by interpolation: a mill drilling process with cycle 12 (radial roughing, then full
// circles), 13 (full circles) or 15 (a helix down the hole) mills each hole with a milling tool.
// One bore is generated about the hole centre at the origin; equal holes share it over a pattern
// of points, unequal holes are bored one after the other with rapid links.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "platform/vecmat.h"

class CPath;
struct GeoRef;
struct HoleRecord;

// Record fields of the boring cycles beside those in OpInfoDrill: the lead-in is the allowance
// block there (mode 3374, values 3378, 3386, 3394); the lead-out has its own, each lead a style.
namespace OpInfoBore {
constexpr OpInfoField<uint8_t> kLeadInStyle{3402};
constexpr OpInfoField<double> kLeadOutLine{3407};
constexpr OpInfoField<double> kLeadOutArc{3415};
constexpr OpInfoField<double> kLeadOutSingle{3423};
constexpr OpInfoField<uint8_t> kLeadOutStyle{3431};
constexpr OpInfoField<uint8_t> kStepByHole{3432};  // the path was built hole by hole
}  // namespace OpInfoBore

#pragma pack(push, 1)
// One lead of a bore (in or out).
struct BoreLead {
  uint8_t style = 0;     // 1: the lead runs to (from) the centre side
  uint8_t lineFlag = 0;
  double line = 0;       // A, the line's length
  uint8_t arcFlag = 0;
  double arc = 0;        // B, the arc's radius
};
#pragma pack(pop)
static_assert(sizeof(BoreLead) == 19);

// Error codes of a bore; each is also the item of the boring alert list that explains it.
inline constexpr int16_t kBoreNoDepth = -22;
inline constexpr int16_t kBoreToolTooLarge = -30;
inline constexpr int16_t kBoreBadPitch = -31;
inline constexpr int16_t kBoreAlertList = 146;

void GetBoreLeads(const trOpInfo& info, BoreLead& in, BoreLead& out);

// The lead limits of cycles 13 and 15 (x the tool-centre radius, c the stock left on a
// pre-drilled hole), each acting only on a lead of the style it names.
void AdjustLeadsForRadius(BoreLead& lead, double x);
void AdjustLeadsForPreHole(BoreLead& lead, double x, double c);
void AdjustLeadsForRapidPreHole(BoreLead& lead, double x, double c);
void ClampLeadsToRadius(BoreLead& lead, double x);

// point moved by sign × distance along the tangent (y, −x) of the circle about centre through
// it; a point at the centre is returned unchanged.
TPt3d OffsetAlongTangent(const TPt3d& centre, const TPt3d& point, double distance, int sign);

// Element types whose tool-axis fields are reset when an element is copied into a working record.
bool IsAxisMoveType(int32_t type);
// The radial step of cycle 12 is wider than the tool can take.
bool ExceedsToolDiameter(int32_t tool, const trOpInfo& info);

// The moves of one bore about the origin into path: 0, kBoreNoDepth, kBoreToolTooLarge or
// kBoreBadPitch. The record's equal Z step and level count are brought up to date.
// direction 1 cuts counter-clockwise seen from +z. centreEnds starts and ends at the centre.
int16_t GenerateBorePath(CPath& path, trOpInfo& info, double toolRadius, int32_t direction,
                         double holeRadius, bool centreEnds);
// As GenerateBorePath; with repeat (cycles 12 and 13) the bore is repeated in equal Z levels
// down the hole, each level reached by a plunge.
int16_t AppendBorePath(CPath& path, trOpInfo& info, double toolRadius, int32_t direction,
                       double holeRadius, bool repeat, bool centreEnds);

// One POINT per hole at (x, y, bottom − the first hole's bottom) with the hole's reference.
void WriteHolePatternPath(CPath& pattern, const std::vector<HoleRecord>& holes);

// The operation's toolpath (kind 0) as one bore of the given hole radius and depth.
int16_t BuildBoreOpPath(int16_t op, double holeRadius, double depth);
// The operation's toolpath as every hole bored in turn, linked by rapids.
int16_t BuildStepBorePath(int16_t op, const std::vector<HoleRecord>& holes);
// Collects the operation's holes again into holes and builds its bore from its record (the
// hole diameter, the level count times the equal Z step). False when there is no hole.
bool RebuildBoreFromProcess(int16_t op, std::vector<HoleRecord>& holes);

// Bores the holes with the operation's cycle: one bore over a pattern of the holes when they
// are all alike, else every hole in turn. 0, or the error code, after which the operation has
// status 1 and no toolpath (alerted unless quiet, a script runs or the program is silent).
int16_t BoreHoles(int16_t op, const std::vector<HoleRecord>& holes, bool quiet);

// The boring operation of a process; 0 when none was made. A bore that cannot be made leaves
// the operation with status 1 and no toolpath, and says why unless the program is silent.
int16_t CreateBoringOps(int16_t process, const GeoRef* firstHole, double* clearance,
                        double* retract);
