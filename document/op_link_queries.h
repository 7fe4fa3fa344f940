#pragma once
// Operation queries that the moves between operations ask: does the operation have a toolpath
// for the link steps, does it move its tool, does it end or start off the part, does it need
// polar or cylindrical interpolation markers, does its toolpath carry tool-axis vectors, its
// part-zero and start heights, its coordinate-system lists and its rapid-in setting.
//
// Every predicate is false for an operation number below 1 and for an operation whose status
// is not 2 (a complete operation).
#include <cstdint>
#include <vector>

// Wrap settings of a mill operation: enabled flag, instance count and the angle (degrees) of
// each wrap instance.
struct OpWrapInfo {
  bool enabled = false;
  int32_t count = 1;
  std::vector<double> angles;
};

// The wrap answers come from the records' rotary blocks and the machine's work-piece axis
// (document/op_rotary.h, installed with the link queries); without them every operation has
// wrapping off and no CS lies along or across a work-piece axis.
struct OpWrapQueryHooks {
  bool (*getOpWrapInfo)(int16_t op, OpWrapInfo& out) = nullptr;  // false: wrap off
  bool (*isWPAxisAlongCSZ)(int16_t cs) = nullptr;                 // false
  bool (*isWPAxisInCSPlane)(int16_t cs) = nullptr;                // false
  // The Z of the work piece's part offset carried through the operation's CS and rotation hint
  // into its turret group's frame (the machine tree); without it the untransformed offset Z.
  double (*partZeroThroughRotation)(int16_t op) = nullptr;
};
void SetOpWrapQueryHooks(const OpWrapQueryHooks& hooks);
const OpWrapQueryHooks& GetOpWrapQueryHooks();

// A boolean custom parameter of the operation: true only when it exists with type code 4 and a
// non-zero value; a missing parameter or one of another type reads as false.
bool GetOpBoolParam(int16_t op, const char* name);

// A generated toolpath: status 2, except a lathe utility operation that leaves its tool alone.
bool OpHasToolpath(int16_t op);
bool OpMovesTool(int16_t op);     // tool status 2 and "MovesTool"
bool OpMovesToolHome(int16_t op);  // tool status 2, "MovesTool" and "AtHome"
bool OpEndsOffPart(int16_t op);
bool OpStartsOffPart(int16_t op);

bool GetOpWrapInfo(int16_t op, OpWrapInfo& out);
bool IsWPAxisAlongCSZ(int16_t cs);
bool IsWPAxisInCSPlane(int16_t cs);
bool OpUsesPolarInterp(int16_t op);
bool OpUsesCylInterp(int16_t op);
// The toolpath holds a tool-axis element (types 32, 33, 35, 36, 38).
bool OpPathHasIJK(int16_t op);
bool OpNeedsInterpMarkers(int16_t op);

// 0 for lathe operations and mill operations other than drilling; the end-level kind of a mill
// drilling record. False (mode 0) for an operation without a toolpath for the link steps.
bool OpPartZeroMode(int16_t op, int32_t* mode);
double GetOpPartZeroZ(int16_t op);
double GetOpStartZ(int16_t op);
// Installs GetOpPartZeroZ into the path layer's accessor, the CS lists into the steppers'
// services and the wrap answers (InstallRotaryQueries).
void InstallOpLinkQueries();

// Coordinate systems of an operation: its effective CS, and its base CS (head +42); empty for
// a missing operation.
std::vector<int16_t> GetOpCSList(int16_t op);
std::vector<int16_t> GetOpBaseCSList(int16_t op);
// "GetMOpRapidIn: Bad op status" and false for a missing operation.
bool GetMOpRapidIn(int16_t op);
