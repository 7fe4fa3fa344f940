#pragma once
// Geometric questions the built-ins ask of the post kinematic tree at a stepper state: where the
// tool tip stands in the part frame, which way the tool points, the transform from an operation
// frame to the frame the Z output is measured in, and the rotary axis that turns the work piece
// of the current operation.
#include <cstdint>
#include <string>

#include "pathdata/steppers/mach_tree.h"
#include "post/output/axis_value_queries.h"

struct AxisStateRecord;

// The tree takes the axis values, then the transform of the first frame into the second for
// the state's context; "Invalid nodes" when either frame is missing.
trMatrix FrameTransform(const AxisStateRecord& r, const std::string& first, const std::string& second,
                        const MachTree::NamedAxisVals& values);
// The same with the state's tool mounted on its turret group for the query.
trMatrix StateFrameTransform(const AxisStateRecord& r, const std::string& first, const std::string& second,
                             const MachTree::NamedAxisVals& values);
TPt3d FrameOffset(const AxisStateRecord& r, const std::string& first, const std::string& second,
                  const MachTree::NamedAxisVals& values);
TPt3d StateFrameOffset(const AxisStateRecord& r, const std::string& first, const std::string& second,
                       const MachTree::NamedAxisVals& values);
TPt3d StateFrameZAxis(const AxisStateRecord& r, const std::string& first, const std::string& second,
                      const MachTree::NamedAxisVals& values);

// At a stepper state, with its own axis values.
TPt3d ToolTipInPart(int32_t state);
TPt3d ToolGroupInPart(int32_t state);  // the tool is not mounted
TPt3d ToolCenterInPart(int32_t state);
TPt3d ToolCenterInWorkplane(int32_t state);
double ToolCenterDepthInWorkplane(int32_t state);
TPt3d RotatedToolTipInPart(int32_t state);
TPt3d ToolAxisIn(int32_t state, const std::string& frame);
TPt3d ToolAxisInPart(int32_t state);

// An operation frame in the origin frame of the Z output, at the tree's present axis values.
trMatrix RotatedOpToZOrigin(int32_t state);
trMatrix RotatedCuttingToZOrigin(int32_t state);
trMatrix OpStartToZOrigin(int32_t state);
trMatrix WorkplaneToZOrigin(int32_t state);

// The rotary axis number of the axis that turns the work piece of the operation; -1 for none.
int32_t OpSpindleAxis(const OpInstID& op);
// The state a stepper post stands in (28 for other posts).
int32_t CurrentStepState();
bool HasSpindleRotary();
// The value of the work piece's rotary axis of the operation the post works on, at the current
// state, and whether that output moves there (false when the work piece has no such axis).
AxisVal SpindleRotaryValue();
bool SpindleRotaryMoves();

// What rotary output a would write at the start of operation o, measured on scratch stepper
// state 20 set to the machine the replay recorded there; post errors "Op start rotation
// lookahead past a Part Station change" (o on another part station than the current operation)
// and "Unable to get requested op rotation information" (nothing recorded).
AxisValuePair OpStartRotaryValue(int32_t a, const OpInstID& o);
// Set only while a lookahead computes its value; the post's operation start clears it.
extern bool PostRotationLookahead;

// Whether cutter compensation reverses its side (posts with the old-style XZ plane only).
bool CRCSideReversed();
