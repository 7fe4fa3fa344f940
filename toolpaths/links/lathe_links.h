#pragma once
// Links between the operations of a flow on a lathe part. A flow may hold turning operations and
// milling operations with driven tools; each side of a link is built for its kind, and the middle
// of the link depends on the next operation's kind. Two compatible turning operations (or two
// milling operations at one spindle angle) link directly, lifting just off the part; any other
// pair goes the full way out to the clearance positions and back.
#include <cstdint>

#include "machine/interop/interop_buffer.h"
#include "platform/vecmat.h"

class CFeature;
class CMachDef;
class CPath;
class MachRot;
class OpToolFrame;
class ProgItr;
struct FlowOpContext;
struct InterpSet;

// A side is milling when its operation exists and is a milling operation; a missing one counts as
// turning.
bool IsMillLinkSide(int16_t op);
// Whether the link from cur to next goes the full way: sides of different kinds always; two
// turning operations unless they link directly (same ID/OD side and cut direction, neither
// leaving nor entering off the part); two milling operations only when their spindle angles
// (third angle) differ and the machine's rotary-link mode is 1.
bool LatheLinkIsFull(int16_t cur, int16_t next, const MachRot& fromRot, const MachRot& toRot, const CMachDef& md);
// The common clearance of a direct link between two milling operations: the next operation's
// approach level carried into the current operation's frame, when it lies above the current
// one's retract level by more than the unit tolerance. False when there is none.
bool MillCommonClearance(int16_t cur, int16_t next, const StepPoint& fromPos, MachRot& fromRot,
                         const StepPoint& toPos, MachRot& toRot, double& level);
// Whether the operation has a sync point at its end (slots 0 to 2) or at its start (3 to 5).
bool OpHasEndSync(int16_t op);
bool OpHasStartSync(int16_t op);

// The middle of a link into a milling operation, into out: the end events of cur, the cross at
// the retract level to over the approach start, the start events of next, and the descent to the
// approach start. With start sync points of next the rotation turns only after them, standing
// over the approach start.
void MillLinkMiddle(int16_t cur, int16_t next, const StepPoint& retractEnd, const StepPoint& approachStart,
                    MachRot& fromRot, MachRot& toRot, bool markers, CPath& out);

// ---- Moves in a side's tool frame ----
// A link move between two positions carrying the frame's tool and work piece, the class, the axis
// mask and, for sameOp, the same-operation mark (attribute field 6).
CFeature& MakeFrameMove(OpToolFrame& frame, const StepPoint& from, const StepPoint& to, int32_t moveClass,
                        int32_t mask, bool rapid, bool sameOp, CFeature& out);
// pos taken into the frame, its coordinate on axis (0 X, 1 Y, 2 Z) set to value and taken back:
// a link move there with pos's angles and flags at both ends. A class 4 to 7 move that goes
// nowhere is not written and pos stays; otherwise pos moves to the new point. True when written.
bool MoveInToolFrame(OpToolFrame& frame, bool rapid, StepPoint& pos, int32_t axis, double value, int32_t moveClass,
                     InterOpBuffer& buf);
// The same setting the frame's Z and X at once.
bool MoveInToolFrame2(OpToolFrame& frame, bool rapid, StepPoint& pos, double z, double x, int32_t moveClass,
                      InterOpBuffer& buf);
// The ray parameter from start along dir to the nearer of the clearance's X level (clear[1]) and
// Z level (clear[0]); a plane the ray runs along, or meets further back than LinkFarLimit, counts
// as 3.4e38.
double RayToClearance(const TPt3d& start, const TPt3d& dir, const double clear[3]);
// The clearance move of a milling operation on a lathe (class 8 + side: 9 retract, 10 approach),
// written as a plain rapid from point, which moves with it. A tool pointing down the frame goes
// out along the CS frame's X to the X level; otherwise the tool rises along the operation's Z to
// the nearer clearance level, or, already beyond it, stays and widens the clearance to itself.
void MoveMillToClearance(TPt3d& point, double clear[3], OpToolFrame& frame, int32_t side, InterOpBuffer& buf);
// The link position at the end of the path's last move: a machine move's end with rot's angles
// and axis block, another move's end point made a link position with rot; the flags the
// interpolation set leaves free. False (out untouched) for a path without moves.
bool PathEndLinkPos(CPath& path, MachRot& rot, const InterpSet* set, StepPoint& out);

// The clearance point of a side in its tool frame: [0] the Z level, [1] the X level on the
// operation's side, [2] the X level on the other side, each offset by the tool's reach so that
// the tool's extreme stands at the level. A tool without a shape reaches nowhere (offset 0), so
// its levels stay finite.
void ClearancePoint(OpToolFrame& frame, double z, double x, bool flip, double out[3]);
// The clearance point of a milling side: the work piece's part offsets (Z, X), with the tool's
// reach.
void MillClearancePoint(OpToolFrame& frame, int32_t wp, double clear[3]);
// Poses the iterator's tree at a link position for a side's context: its linear axes at the
// position, the rotary axes of mask at its angles (through a scratch path of axis moves).
void PoseTreeAtPos(const StepPoint& pos, int32_t mask, const FlowOpContext& ctx, ProgItr* itr);

// The link between two machine states of one milling operation on a lathe part, appended to out:
// the milling retract from posA to its clearance, a same-operation cross move, and the milling
// approach from the clearance into posB, each side in its own state (machine moves).
void BuildRepositionLink(ProgItr* itr, int16_t op, const StepPoint& posA, const StepPoint& posB, MachRot& rotA,
                         MachRot& rotB, const InterpSet* set, bool markers, CPath& out);

// The middle of a link between turning operations, into out: the end events of cur, a single-axis
// rapid in the current side's tool frame (built from the flow's current-operation context and
// fromCS) that lines the retract end up with the approach start, and the start events of next.
// A full link crosses from there to the approach start (class 7) before the start events, along
// the frame's X when next is on ID/OD side 0 or 4, else along Z; a direct one lines up along X
// for a facing cur (codes 3, 4), else along Z, and comes down to the approach start (class 10)
// after the spindle events.
void LatheFullMiddle(ProgItr* itr, int32_t flow, int16_t cur, int16_t next, const StepPoint& retractEnd,
                     const StepPoint& approachStart, MachRot& fromRot, int16_t fromCS, bool markers, CPath& out);
void LatheDirectMiddle(ProgItr* itr, int32_t flow, int16_t cur, int16_t next, const StepPoint& retractEnd,
                       const StepPoint& approachStart, MachRot& fromRot, int16_t fromCS, bool markers, CPath& out);
