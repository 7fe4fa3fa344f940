#pragma once
// The pieces of lathe threading and drilling: the record fields they read, the pass offsets of a
// thread, its profile, lead vectors and retract level.
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "platform/vecmat.h"

class CPath;

// Threading fields of a lathe record (kind 2).
namespace OpInfoLatheThread {
constexpr OpInfoField<double> kRetract{49};         // radial retract level
constexpr OpInfoField<int32_t> kInside{113};        // 0 outside thread, else inside
constexpr OpInfoField<int32_t> kThreadType{437};    // thread form index
constexpr OpInfoField<int32_t> kDepthMode{445};     // 2 constant depth, 3 constant area
constexpr OpInfoField<uint8_t> kUseRefAngle{450};
constexpr OpInfoField<uint8_t> kAlternate{451};
constexpr OpInfoField<uint8_t> kFinishPass{452};
constexpr OpInfoField<double> kStart{469};
constexpr OpInfoField<double> kEnd{477};
constexpr OpInfoField<double> kPitch{495};
constexpr OpInfoField<double> kMajor{503};
constexpr OpInfoField<double> kMinor{511};
constexpr OpInfoField<double> kDepth{519};
constexpr OpInfoField<double> kTaper{529};
constexpr OpInfoField<double> kInfeedAngle{537};
constexpr OpInfoField<double> kDepthOfCut{545};
constexpr OpInfoField<double> kFinishDepth{553};
constexpr OpInfoField<int16_t> kSpringPasses{561};
constexpr OpInfoField<int16_t> kStarts{563};
constexpr OpInfoField<double> kLeadIn{565};
constexpr OpInfoField<double> kLeadOut{573};
constexpr OpInfoField<double> kLeadInClear{581};
constexpr OpInfoField<double> kLeadOutClear{589};
constexpr OpInfoField<int32_t> kProfileSource{597};  // 1 follows the selected geometry
constexpr OpInfoField<double> kGeometryOffset{601};
}  // namespace OpInfoLatheThread

// Drilling fields of a lathe record (kind 3); the cycle kind is OpInfoLathe::kDrillCycle.
namespace OpInfoLatheDrill {
constexpr OpInfoField<double> kStartX{49};      // where the first feed starts
constexpr OpInfoField<double> kRetractX{57};    // final retract position
constexpr OpInfoField<double> kPeck{449};
constexpr OpInfoField<double> kReapproach{457};  // full-retract pecks: stop short of the last depth
constexpr OpInfoField<double> kChipBreak{465};   // chip-break pecks: back-off distance
constexpr OpInfoField<double> kFinalX{489};
constexpr OpInfoField<double> kPeckStartX{497};  // the hole's top
}  // namespace OpInfoLatheDrill

// The pass offsets of a thread, shallowest first; the last is always (0, 0, 0). y is the radial
// distance left to the finished thread line, x the axial shift of the infeed angle. False (list
// empty) when the pass count is refused.
bool CalcThreadPassOffsets(const trOpInfo& info, std::vector<TPt3d>& offsets);
// True below 10,000 passes; otherwise alerts and answers false.
bool CheckThreadStepCount(int32_t count);
// The lead vector for axial distance ab.x and radial clearance ab.y along the unit direction t;
// mirror puts the clearance on the other side of t. False when t is (nearly) across the axis.
bool CalcThreadLeadVector(TPt3d& out, const TPt3d& ab, const TPt3d& t, int32_t mirror);
// The unit XY tangent at the start of the first motion element; false without one.
bool GetPathStartTangent(CPath& path, TPt3d& tangent);
// The radius of a straight thread line the tool centre follows.
double GetThreadLineRadius(int32_t tool, const trOpInfo& info);
// The thread profile the tool centre follows, appended to profile.
void BuildThreadProfile(int32_t tool, const trOpInfo& info, CPath& geometry, CPath& profile);
// The Y level the tool retracts to between passes (a: lead-in start, b: lead-out end of pass 0).
double GetThreadRetractLevel(int32_t tool, const trOpInfo& info, const TPt3d& a, const TPt3d& b);
