#pragma once
// Links between operations on milling machines whose part is turned by rotary axes (and on plain
// 3-axis mills): the tool leaves the current operation along Z, climbs to a clearance level,
// crosses over with the table turning before, after or during the move, and comes down into the
// next operation. The level is chosen once per link; the approach is built backwards and
// appended reversed.
#include <cstdint>

#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_services.h"

class CMachDef;
class CPath;
class MachRot;
struct OpInst;

// Which level a link climbs to: 0 none (each side to its own clearance level), 1 the common level
// of both operations, 2 a given level. In the frame of the side that uses it.
struct RotTblLinkLevel {
  int32_t kind = 0;
  double level = 0;
};

RotTblLinkLevel ComputeRotTblLinkLevel(const OpInst& curInst, const OpInst& nextInst, MachRot& fromRot,
                                       MachRot& toRot, const StepPoint& fromPos, const StepPoint& toPos,
                                       const CMachDef& machDef);
// The current operation's retract level (its toolpath's end Z for tool-axis paths), raised to
// the next operation's approach level carried into its frame when that is higher and the
// program's common-clearance switch is set.
double CommonOpLevel(int16_t curOp, int16_t nextOp, MachRot& fromRot, MachRot& toRot, double zCur, double zNext);

void RotTblRetract(int16_t op, const StepPoint& pos, const RotTblLinkLevel& level, bool toolEvent, bool endMarkers,
                   InterOpBuffer& buf);
// Written backwards from the start of op.
void RotTblApproach(int16_t op, const StepPoint& pos, const RotTblLinkLevel& level, bool startEvents,
                    bool endMarkers, InterOpBuffer& buf);
// The cross from the retract end R to the approach start A by the machine's rotary-table order.
void RotTblCrossMoves(const StepPoint& R, const StepPoint& A, const CMachDef& machDef, const RotTblLinkLevel& level,
                      InterOpBuffer& buf);
// From the flow's position to the top of an approach: across at the higher of the two heights,
// then along Z, so that no move comes down while it moves across.
void RotTblMoveOntoApproach(const StepPoint& from, const StepPoint& top, InterOpBuffer& buf);
// A link move from pos up to the tilted-tool level of the buffer's rotation.
void RotTblLevelMove(const StepPoint& pos, int32_t moveClass, InterOpBuffer& buf);
double RotTblClearLevel(MachRot& rot, int16_t op);
// The work piece's part-offset Z, as it stands (raw) or carried through rot's frame-3 matrix.
double WPClearLevel(MachRot& rot, bool raw);

class RotTblInterOpCalc : public InterOpCalc {
 public:
  using InterOpCalc::InterOpCalc;
  void LinkOps(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos& toPos,
               int16_t toCS, MachRot& toRot, CPath& out) override;
  void RetractFromOp(const FlowMachinePos& fromPos, int16_t fromCS, MachRot& fromRot, const FlowMachinePos* endPos,
                     CPath& out) override;
  void ApproachToOp(const FlowMachinePos& toPos, int16_t toCS, MachRot& toRot, const FlowMachinePos& startPos,
                    CPath& out) override;
};
