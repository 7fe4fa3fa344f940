#pragma once
// The move buffer of the moves between operations. InterOpBuffer is a PathBuffer whose add can
// rewrite each motion element on its way into the path: in conversion mode 1 a plain move
// becomes a machine-axis move (LINE/RAPID XYZABC) through the flow's rotation state; in any
// other mode a machine-axis move whose rotary axes stand still at the state's angles becomes a
// plain move again. Machine-axis moves lose their axis masks on a single-flow machine.
#include <array>
#include <cstdint>
#include <memory>

#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
class MachRot;
struct InterpSet;

// Angle tolerance of the rotary comparisons: 2.6e-7 radian expressed in degrees.
double InterOpAngleTol();

// A machine point of a rotary move: position in machine coordinates, the three rotary values,
// the machine's six axis positions when the state has an axis-node set, and the axis mask.
struct StepPoint {
  TPt3d pos;
  TPt3d rot;
  std::unique_ptr<std::array<double, 6>> axes;
  int32_t mask = 0;

  StepPoint() = default;
  StepPoint(const StepPoint& o);
  StepPoint& operator=(const StepPoint& o);
  StepPoint(StepPoint&&) noexcept = default;
  StepPoint& operator=(StepPoint&&) noexcept = default;
};

// The point through the state's frame matrix 2, the state's angles.
StepPoint MakeStepPoint(const TPt3d& p, MachRot& rot);

// Layout of the custom block of LINE/RAPID XYZABC (63 bytes): start rotary values (3 doubles at
// 0), end rotary values (at 24), start and end axis masks (int32 at 48 and 52), work piece
// (int32 at 56), tool (int16 at 60), and the three-axis flag (byte 62).
inline constexpr int32_t kABCMaskStart = 48;
inline constexpr int32_t kABCMaskEnd = 52;
inline constexpr int32_t kABCWorkpiece = 56;
inline constexpr int32_t kABCTool = 60;
// The axis flags of a machine-axis move (bits 0 to 5 for X, Y, Z, A, B, C): int32 at byte 72 of
// the element, in the part of the record the custom kinds leave free.
inline constexpr int32_t kAxisMoveFlagsOffset = 72;
int32_t GetAxisMoveFlags(const CFeature& f);

// A LINE XYZABC (RAPID XYZABC when rapid) from a to b carrying the move code in attribute field
// 5, the axis flags, and the work piece and tool of rot (none: 1 and 0).
CFeature& MakeAxisMoveFeature(const StepPoint& a, const StepPoint& b, int32_t code, int32_t axes, bool rapid,
                              const MachRot* rot, CFeature& out);
// Attribute field 0 = code AND 7, field 1 = (code >> 3) AND 7; the other fields kept.
void SetMoveNibbles(CFeature& f, int32_t code);

// The tool's orientation angle on its axis plus the state's angle offset (degrees).
double MachRotToolAngle(const MachRot& rot);

// The back-conversion test of a machine-axis move: no axis mask set, rotary values unchanged
// along the move and equal to the state's angles, the tool axis at MachRotToolAngle for a tool
// of class 1, and a coordinate system given (the state's solved CS or cs).
bool IsStillMachineAxisMove(const CFeature& f, MachRot* rot, int16_t cs);
// Mode-1 conversion of a plain motion element into a machine-axis move (18 and 19 unchanged).
void ToMachineAxisMove(CFeature& f, MachRot* rot, int16_t cs);
// The back conversion: a still machine-axis move becomes a LINE (RAPID from 19).
void ToPlainMove(CFeature& f, MachRot* rot, int16_t cs);

class InterOpBuffer : public PathBuffer {
 public:
  // Base parameters {mode 0, the event flag, keep curves, xAccuracy, InterOpAngleTol()}.
  InterOpBuffer(CPath* path, bool eventFlag, MachRot* rot, int16_t cs, int32_t convertMode);
  ~InterOpBuffer() override;

  bool add(const CFeature& element) override;
  // The event flag the marker writers read.
  bool event_flag() const { return params_.AttrMergeType != 0; }

  int32_t convert_mode = 0;
  MachRot* mach_rot = nullptr;  // not owned
  int16_t cs = 0;
};

// The event flag of any path buffer (the second parameter).
inline bool BufferEventFlag(const PathBuffer& b) { return b.params().AttrMergeType != 0; }
