#pragma once
// Links between operations on machines whose tool is carried by rotary axes (a rotary head).
// Each side of a link leaves (or, built backwards, enters) its operation in up to three stages: a
// move along the tool axis, then moves to the levels of stages 2 and 3, with the head's rotary
// axes turned to 0 at a chosen point and tool-centre-point mode switched at a chosen stage (the
// side's options, rot_head_options.h). Between the sides the cross moves turn the head before,
// with or after the XY move. A short link keeps the head as it is and runs at the higher of the
// two heights.
//
// Link positions carry the head's angles by axis index (MachRot::GetAxisAngles), as the flows'
// machine positions do.
#include <cstdint>

#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_services.h"
#include "platform/vecmat.h"

class CPath;
class CRotHeadPathOptions;
class MachRot;

// 8 << the axis index of each rotary slot of the rotation's interpolation set (two at most).
int32_t RotaryAxisMask(const MachRot& rot);
// angles takes from's value at the index of each of the rotation's rotary axes.
void SetActiveAngles(const MachRot& rot, TPt3d& angles, const TPt3d& from);
// The link position of a part point with the head's angles.
StepPoint HeadLinkPos(const TPt3d& p, MachRot& rot);
// pos turned to new angles: unchanged when the angles are equal within the angle tolerance;
// otherwise the angles are replaced and the point is kept (keepTip, or a rotation without rotary
// axes) or moved so that the machine's linear axes stay while the head turns.
StepPoint RotateLinkPos(const StepPoint& pos, const TPt3d& angles, MachRot& rot, bool keepTip);
// The two positions' angles agree on the rotation's rotary axes.
bool SameActiveAngles(const StepPoint& p, const StepPoint& q, const MachRot& rot);
// Equal angles within the angle tolerance, and X, Y, Z each within tol.
bool SameLinkPos(const StepPoint& p, const StepPoint& q, double tol);

// ---- One side ----
// Writes the side of op into buf (whose rotation is the side's) from pos; pos ends where the
// side ends. fixedEnd gives stage 3 and the last rotary move their final classes (1 and 2)
// instead of the intermediate ones. Returns whether the side should have switched TCP mode and
// did not.
bool BuildRotHeadSide(int16_t op, StepPoint& pos, const CRotHeadPathOptions& options, InterOpBuffer& buf,
                      bool fixedEnd);
// Stage 1: along the tool axis to the operation's level, then on by the stage-1 rule.
void RotHeadToolAxisMoves(int16_t op, StepPoint& pos, InterOpBuffer& buf, const CRotHeadPathOptions& options);
// Stage 2 or 3: along the link position's Z to the stage's level (with the head turned to 0 when
// the rotary order says so).
void RotHeadStageMove(int32_t stage, StepPoint& pos, InterOpBuffer& buf, int32_t moveClass, bool tcpPending,
                      const CRotHeadPathOptions& options);
// The rotary axes alone to 0; written even when they stand there already.
void RotHeadUnwindMove(int16_t op, StepPoint& pos, InterOpBuffer& buf, int32_t moveClass, bool tcpPending,
                       const CRotHeadPathOptions& options);

// ---- The middle of a link ----
// The corner of a short link, in fromRot's tool frame: true (corner above the retract end, at the
// approach start's height) when the retract end is not higher; false (corner above the approach
// start at the retract end's height) otherwise. The corner keeps the retract end's flags.
bool ShortLinkCorner(const StepPoint& retractEnd, const StepPoint& approachStart, MachRot& fromRot, MachRot& toRot,
                     StepPoint& corner);
// "Retract End" (and "Last Synch Pos" of a), the cross move(s) by rotary order, then "Op Switch",
// "First Synch Pos" of b and "Approach Start" as the operation numbers allow.
void RotHeadCrossMoves(int32_t order, bool tcpPending, const StepPoint& retractEnd, const StepPoint& approachStart,
                       const CRotHeadPathOptions& retractOptions, int16_t a, int16_t b, InterOpBuffer& buf);
// The corner of a short link and the cross moves; retractEnd comes back where the cross ended and
// the buffer's rotation becomes toRot.
void RotHeadLinkMiddle(bool shortLink, bool tcpPending, StepPoint& retractEnd, StepPoint approachStart, MachRot& toRot,
                       const CRotHeadPathOptions& retractOptions, int16_t a, int16_t b, InterOpBuffer& buf);
// The descent from the end of the cross moves to the approach start, when they differ.
void FinishAtApproachStart(const StepPoint& from, const StepPoint& to, const CRotHeadPathOptions& retractOptions,
                           bool tcpPending, InterOpBuffer& buf);

// ---- Operation queries ----
// Both operations exist with a tool and their tool-length offset numbers differ.
bool IsToolOffsetChange(int16_t a, int16_t b);
// The operation asks for a program stop (false for operation 0 or one that does not exist): its
// utility tools hold a program stop whose flag is on.
bool OpHasProgStop(int16_t op);

class RotHeadInterOpCalc : public InterOpCalc {
 public:
  using InterOpCalc::InterOpCalc;
  void LinkOps(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos& toPos,
               int16_t toCS, MachRot& toRot, CPath& out) override;
  // The new-tool retract from the current operation.
  void RetractFromOp(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos* endPos,
                     CPath& out) override;
  // The next operation's start events, then its new-tool approach.
  void ApproachToOp(const FlowMachinePos& toPos, int16_t toCS, MachRot& toRot, const FlowMachinePos& startPos,
                    CPath& out) override;
};
