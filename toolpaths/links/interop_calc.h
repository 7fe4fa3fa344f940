#pragma once
// The link calculators between the operations of a flow: the factory that the machine layer's
// link paths reach through their calculator slot, the event emitters every calculator writes in
// the same order, and the operations the lathe, rotary-head and rotary-table calculators share.
//
// Link positions are the machine layer's StepPoint (point in the rotation's machine frame, its
// angles, the axis block, the flags word in `mask`); MakeStepPoint makes one from a part point.
#include <cstdint>
#include <memory>

#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_services.h"
#include "platform/vecmat.h"

class CFeature;
class CMachDef;
class CPath;
class MachRot;
class PathBuffer;
class ProgItr;
struct OpInst;

// ---- Events ----
// "First Synch Pos" and start sync 3 of op; "Op Switch"; "Last Synch Pos" and end sync 2 of op.
void EmitFirstSynchPos(int16_t op, PathBuffer& buf);
void EmitOpSwitch(PathBuffer& buf);
void EmitLastSynchPos(int16_t op, PathBuffer& buf);
// Sync slots 0 and 1 (end of op); 4 and 5 (start of op).
void EmitOpEndSyncs(int16_t op, PathBuffer& buf);
void EmitOpStartSyncs(int16_t op, PathBuffer& buf);
void AppendOpStartSyncs(int16_t op, CPath& path);
// A turning operation with its tool and toolpath sets its spindle at the link: milling
// operations take their tool speed event instead.
bool OpNeedsSpindleEvents(int16_t op);
// SpindleModeCT, then LatheRPMCT, when the operation needs them; true when written.
bool EmitSpindleEvents(int16_t op, PathBuffer& buf);
bool AppendSpindleEvents(int16_t op, CPath& path);
// The ToolRPMCT event of an existing milling operation, without its speed; false otherwise.
bool EmitMillToolEvent(int16_t op, PathBuffer& buf);
// The ToolRPMCT event with the operation's speed, for an existing milling operation.
bool EmitMillToolSpeedEvent(int16_t op, PathBuffer& buf);

// The middle of a full link, before the cross moves: "Op End" (markers on), end syncs 0 and 1
// of cur, "Retract End", "Last Synch Pos" with end sync 2.
void EmitLinkEndEvents(int16_t cur, PathBuffer& buf);
// After the cross moves: "Op Switch", "First Synch Pos" with start sync 3 of next, "Approach
// Start", start syncs 4 and 5, "Op Start" (markers on), the spindle events of next.
void EmitLinkStartEvents(int16_t next, PathBuffer& buf);

// ---- Shared operations ----
// A temporary path whose elements are appended, reversed, to the target when it goes; on a
// buffer the buffer is flushed first and its path is the target.
class ReversedPathSegment {
 public:
  explicit ReversedPathSegment(CPath& target);
  explicit ReversedPathSegment(PathBuffer& buf);
  ~ReversedPathSegment();
  ReversedPathSegment(const ReversedPathSegment&) = delete;
  ReversedPathSegment& operator=(const ReversedPathSegment&) = delete;
  CPath& path() { return *temp_; }

 private:
  std::unique_ptr<CPath> temp_;
  CPath* target_;
};

// The largest projection of a path's points on a direction, and where it occurs.
struct FarthestQuery {
  TPt3d direction;
  double best = -3.4e38;
  TPt3d point;
};
void UpdateFarthest(FarthestQuery& q, const CFeature& f);
void FindFarthest(CPath& path, FarthestQuery& q);
// -3.4e38 for a path without motion.
double FarthestAlongPath(CPath& path, const TPt3d& direction);

// (0, 0, z) through a's frame-2 matrix and b's frame-3 matrix: a clearance level of one
// operation expressed in the other's frame.
double CarryZThroughRotations(double z, MachRot& a, MachRot& b);
// The most negative ray parameter accepted against a clearance plane: -1200 inch, -30480 mm.
double LinkFarLimit();
// A move of class 4 to 7 that goes nowhere (ends within 0.0002 x the unit tolerance, no rotary
// change): the links do not write it.
bool IsNullLinkMove(const CFeature& f);

// A link position from a flow position: its point, angles and flags, the axis block of rot.
StepPoint LinkPosOf(const FlowMachinePos& p, MachRot& rot);
// A link move from a to b (class in attribute field 5, axis mask 63, attribute field 6 = 1 when
// marked) through buf, unless it is a null link move; true when written.
bool WriteLinkMove(const StepPoint& a, const StepPoint& b, int32_t moveClass, bool rapid, bool mark,
                   InterOpBuffer& buf);
// The same with the axis mask given (attribute fields 0 and 1 and the move's axis flags); keepNull
// writes a move that goes nowhere whatever its class.
bool WriteLinkMove(const StepPoint& a, const StepPoint& b, int32_t moveClass, int32_t mask, bool rapid, bool mark,
                   bool keepNull, InterOpBuffer& buf);
// The moves from a position onto an approach's first point top: across at the higher of their two
// levels along axis (a unit direction in link coordinates, the tool axis), then straight along it,
// so that from above the tool crosses at its own level and comes down over the operation, and from
// below it first climbs. The crossing carries the rotary change. Moves that go nowhere are
// dropped; a rapid never moves across while it moves along the axis.
void MoveOntoApproachAlong(const StepPoint& from, const StepPoint& top, const TPt3d& axis, InterOpBuffer& buf);
// The tool axis of rot in link coordinates: the Z of its operation frame through matrix 2 (Z when
// the matrix has no direction there).
TPt3d LinkToolAxis(MachRot& rot);
// The end of the buffer's last move as a link position through rot (a machine move keeps its
// point and takes rot's angles and axis block; a plain move's end goes through rot's frame-2
// matrix), flags from mask; false when nothing was written.
bool BufferLastLinkPos(InterOpBuffer& buf, MachRot& rot, int32_t mask, StepPoint& out);
// The end of the buffer's last move in rot's operation frame (machine moves taken back through
// rot's frame-3 matrix); fallback when nothing was written.
TPt3d BufferLastPoint(InterOpBuffer& buf, MachRot& rot, const TPt3d& fallback);

// The machine definition of the links: the iterator's own, or the program's.
const CMachDef& GetLinkMachDef(ProgItr* itr);
// The explicit link level of an operation instance; false when it carries none.
bool GetOpInstLinkLevel(const OpInst& inst, double& level);
// The flows' current and next operations (0 when none).
int16_t LinkCurOp(ProgItr* itr, int32_t flow);
int16_t LinkNextOp(ProgItr* itr, int32_t flow);

// ---- Calculators ----
// The calculator of the part: the lathe one on a lathe part, else the rotary-head one on a
// rotary-head machine, else the rotary-table one.
std::unique_ptr<InterOpCalc> MakeLinkCalculator(ProgItr* itr, int32_t flow, bool markers);
// Registers MakeLinkCalculator as the machine layer's calculator factory, and the reposition links
// as its machine-link builder.
void InstallLinkCalculators();

// The calculator of lathe parts: each side is built by the builder of its kind (turning or
// milling with a driven tool); two compatible operations link directly, just off the part,
// any other pair goes out to both clearance points and crosses between them.
class LatheInterOpCalc : public InterOpCalc {
 public:
  using InterOpCalc::InterOpCalc;
  void LinkOps(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos& toPos,
               int16_t toCS, MachRot& toRot, CPath& out) override;
  void RetractFromOp(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos* endPos,
                     CPath& out) override;
  void ApproachToOp(const FlowMachinePos& toPos, int16_t toCS, MachRot& toRot, const FlowMachinePos& startPos,
                    CPath& out) override;
};
