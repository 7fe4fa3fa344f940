#pragma once
// Plane and tool-axis questions the built-ins ask about an operation instance: the machining
// plane of the current operation (cached per operation start), the post's current plane, the
// tool axis in the output frame or the part frame and the axis it runs along.
#include <cstdint>

struct OpInstID;
struct TPt3d;

// The tool axis of the current (state 27) or previous (state 11) operation of the operation
// loop in the origin frame of the Z output, or in the part frame; (0, 0, 1) for any other
// operation or outside the loop.
TPt3d GetOpToolAxis(const OpInstID& op);
TPt3d GetOpToolAxisInPart(const OpInstID& op);
// The tool axis points radially from the part's turning axis.
bool IsToolAxisRadial(const OpInstID& op);
// The tool axis is the part's +Z.
bool IsToolAxisPlusZ(const OpInstID& op);
// The index (0 X, 1 Y, 2 Z) of the machine axis along the tool.
int32_t GetOpToolAxisIndex(const OpInstID& op);

// The tool direction the operation's machine rotation sets (its lathe tool frame turns +Z).
TPt3d GetOpMachToolAxis(const OpInstID& op);
// On a turning part, for an operation that is no lathe operation: that direction is radial (no
// Z), along the part's +Z (no X, Z above 0; Y not looked at), or neither. All false on a part
// that does not turn.
bool IsMachToolAxisRadial(const OpInstID& op);
bool IsMachToolAxisAlongZ(const OpInstID& op);
bool IsMachToolAxisAngled(const OpInstID& op);
// The tool's tilt in degrees about axis 1 (0 about any other axis and for a lathe operation):
// from the part-frame tool axis when the operation has a tool, else the middle tool-side angle
// of its machine rotation.
double GetOpToolTiltAngle(const OpInstID& op, int32_t axis);
// The switch a built-in sets to take the radial test out (IsToolAxisRadial and
// IsMachToolAxisRadial then answer false).
bool& RadialToolAxisTestOff();

// The machining-plane record of the current operation: plane code 1 XY (tool along Z), 2 ZX
// (tool along Y), 3 YZ (tool along X); whether no axis direction was found; whether the tool
// points the negative way.
struct MachiningPlane {
  int32_t plane = 1;
  int32_t undetermined = 1;
  int32_t negative = 0;
};
const MachiningPlane& CurrentMachiningPlane();
// Discards the cached record (each operation start).
void ResetMachiningPlaneCache();
int32_t GetMachiningPlane();
// The machining plane of the current operation is known, and positive (its normal along +Z, +Y
// or +X of the machine).
bool IsMachiningPlaneKnown();
bool IsMachiningPlanePositive();
// The post's current plane; before any, 2 for a turning part and 1 otherwise.
int32_t GetCurrentPlane();
int32_t GetPlaneForPost();
// The axis normal to the current plane: 2 for XY, 1 for XZ, 0 for YZ.
int32_t GetCurrentPlaneAxis();
bool IsOpInCurrentPlane();
// Cutter compensation applies to the post's current operation: its record switches it on, its
// tool side is left or right and its machining plane is known.
bool OpHasCRCForPost();
