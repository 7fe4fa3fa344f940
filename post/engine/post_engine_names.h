#pragma once
// The fixed vocabulary of the posting engine: frame names of the post kinematic tree, reserved
// drilling-cycle parameter names, the drilling cycle set names, the synthetic linear axis and
// the standard axis letters. Names are compared byte for byte (case matters).
#include <cstdint>
#include <string_view>

namespace Korvanex::PostEngine {

// Frames of the post kinematic tree. The root's cache key is its name alone; the others get
// the state context's numbers appended.
inline constexpr std::string_view kFrameRoot = "PostEngine.ROOT";
inline constexpr std::string_view kFrameStraightPart = "PostEngine.STRAIGHT.PART";
inline constexpr std::string_view kFrameStraightWP = "PostEngine.STRAIGHT.WP";
inline constexpr std::string_view kFrameStraightCuttingCS = "PostEngine.STRAIGHT.CUTTINGCS";
inline constexpr std::string_view kFrameStraightToolTip = "PostEngine.STRAIGHT.TOOL.TIP";
inline constexpr std::string_view kFrameStraightToolCenter = "PostEngine.STRAIGHT.TOOL.CENTER";
inline constexpr std::string_view kFrameStraightToolGroup = "PostEngine.STRAIGHT.TOOL.GROUP";
inline constexpr std::string_view kFrameRotatedPart = "PostEngine.ROTATED.PART";
inline constexpr std::string_view kFrameRotatedWP = "PostEngine.ROTATED.WP";
inline constexpr std::string_view kFrameRotatedCuttingCS = "PostEngine.ROTATED.CUTTINGCS";
inline constexpr std::string_view kFrameRotatedOp = "PostEngine.ROTATED.OP";
inline constexpr std::string_view kFrameRotatedToolTip = "PostEngine.ROTATED.TOOL.TIP";
inline constexpr std::string_view kFrameRotatedToolCenter = "PostEngine.ROTATED.TOOL.CENTER";
inline constexpr std::string_view kFrameRotatedToolGroup = "PostEngine.ROTATED.TOOL.GROUP";
inline constexpr std::string_view kFrameRotatedToolHolder = "PostEngine.ROTATED.TOOL.HOLDER";
inline constexpr std::string_view kFrameRotatedToolStation = "PostEngine.ROTATED.TOOL.STATION";
inline constexpr std::string_view kFrameFixedPart = "PostEngine.FIXED.PART";
inline constexpr std::string_view kFrameFixedToolGroup = "PostEngine.FIXED.TOOL.GROUP";
inline constexpr std::string_view kFrameOpStartOp = "PostEngine.OPSTART.OP";
inline constexpr std::string_view kFrameOpStartOpPolar = "PostEngine.OPSTART.OP.POLAR";
inline constexpr std::string_view kFrameOpStartWorkplane = "PostEngine.OPSTART.WORKPLANE";

// All 21 frame names, the keys of the kinematic tree's frame table.
inline constexpr std::string_view kFrameNames[] = {
    kFrameRoot,
    kFrameStraightPart, kFrameStraightWP, kFrameStraightCuttingCS,
    kFrameStraightToolTip, kFrameStraightToolCenter, kFrameStraightToolGroup,
    kFrameRotatedPart, kFrameRotatedWP, kFrameRotatedCuttingCS, kFrameRotatedOp,
    kFrameRotatedToolTip, kFrameRotatedToolCenter, kFrameRotatedToolGroup,
    kFrameRotatedToolHolder, kFrameRotatedToolStation,
    kFrameFixedPart, kFrameFixedToolGroup,
    kFrameOpStartOp, kFrameOpStartOpPolar, kFrameOpStartWorkplane,
};
static_assert(std::size(kFrameNames) == 21);

// Reserved parameter names of a drilling cycle; what each receives from the operation.
enum class DrillField : int32_t { Depth, RLevel, Dwell, Retract, Peck, TapPitch, TapUPR, Custom };
inline constexpr std::string_view kDrillFieldNames[] = {
    "DrillCycle.Field.Depth",   "DrillCycle.Field.RLevel",  "DrillCycle.Field.Dwell",
    "DrillCycle.Field.Retract", "DrillCycle.Field.Peck",    "DrillCycle.Field.TapPitch",
    "DrillCycle.Field.TapUPR",
};
// The field a parameter name fills: exact match only, anything else is a custom field.
DrillField DrillFieldOf(std::string_view parameterName);

// Drilling cycle sets: entry 1 for a postable lathe operation, entry 0 otherwise.
inline constexpr std::string_view kDrillCycleSetNames[] = {"Default", "Turning"};
std::string_view DrillCycleSetName(bool postableLatheOp);

// An axis output description of this name is a synthetic linear axis, bound to no machine axis.
inline constexpr std::string_view kSyntheticLinearAxis = "Post.LumenarLinear";

struct AxisLetter {
  std::string_view letter;
  int32_t group;  // 1 linear, 2 rotary; 0 none
  int32_t index;  // position within the group; -1 none
};
inline constexpr AxisLetter AxisLetterTable[] = {
    {"X", 1, 0}, {"Y", 1, 1}, {"Z", 1, 2}, {"A", 2, 0}, {"B", 2, 1}, {"C", 2, 2},
};
// The first letter equal to the name byte for byte; {0, -1} when none is.
AxisLetter LookupAxisLetter(std::string_view axisName);

// The post's output settings that pick the frames of a state.
struct OutputFrameSettings {
  bool opOutputRotated = false;    // OpOutputRotated of the state's operation
  bool postableLatheOp = false;    // IsPostableLatheOp
  bool opStartWorkplane = false;   // operation-start output settings, in precedence order
  bool opStartPolar = false;
  bool opStartOp = false;
  int32_t legacyOutputMode = 0;
};
std::string_view SelectOutputFrame(const OutputFrameSettings& s);
std::string_view SelectToolPoint(const OutputFrameSettings& s);

}  // namespace Korvanex::PostEngine
