#pragma once
// What the program iterator and the links ask of an operation instance: the coordinate systems it
// runs in (with its wrap instance and placement applied), its wrap and pattern counts and pattern
// points, the reference points of a lathe operation's path, its first element in the instance's
// direction, and the scan that gives the instance's first or last position, CS list and rotation.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class MachRot;
class ProgItr;
struct OpInst;
struct OpWrapInfo;

using CSList = std::vector<int16_t>;

// An instance as the scan reads it: the operation instance with its piece indices (negative: the
// last one), the element it starts from and whether it runs reversed.
struct InstanceRef {
  const OpInst* inst = nullptr;
  int32_t repeat_index = 0;
  int32_t repeat_count = 1;  // the depth-cut repeats the iterator runs (for a negative index)
  int32_t pattern_index = 0;
  int32_t wrap_index = 0;
  int32_t feature_index = 0;
  bool reversed = false;
};

// What the exit state hands the scan: the exit flag with the flow's reference value and side.
struct ScanData {
  bool exit = false;
  double reference = 0;
  int32_t side = 0;
};

// The reference CS of a work piece (its standard XY CS).
int16_t GetWPRefCS(int32_t wp);
// A temporary CS: cs turned by degrees about its work piece's rotary axis; cs itself when the
// angle is below 5e-5 degrees.
int16_t RotateCSAboutWrapAxis(int16_t cs, double degrees);
// The angle (degrees) of a point given in cs about its work piece's rotary axis, measured from
// reference when given.
double AngleAboutWrapAxis(const TPt3d& point, int16_t cs, const double* reference);

int32_t GetOpWrapCount(int16_t op);
// The number of values of the first instance index of an operation's machining (its wrap
// instances); 1 for lathe operations and for operation 0 or below.
int32_t GetOpInstCount(int16_t op);
int32_t GetOpPatternCount(int16_t op);
bool GetOpPatternPoint(int16_t op, int32_t index, TPt3d& point);

bool ApplyWrapToCSLists(int32_t wrapIndex, const OpWrapInfo& info, CSList& list, CSList& second);
bool ApplyInstanceCS(const OpInst& inst, CSList& list, CSList& second);
bool GetOpInstCSLists(const OpInst& inst, int32_t wrapIndex, bool effectiveOnly, CSList& list, CSList& second);
CSList GetOpProgCSList(const OpInst& inst, int32_t wrapIndex);
// The first CS of the program list of op's plain instance (its first wrap instance: a wrapped
// operation's CS turned about the wrap axis by the first wrap angle); the operation's own CS
// when the list is empty, 0 for op below 1. A temporary CS made for it stays held until the next
// ask gives another, the operation goes or a part is opened or closed. The utility tools take
// their toolpath in it.
int16_t OpFirstProgCS(int16_t op);

bool OpPathExitPoint(int16_t op, TPt3d& point);
bool OpPathEntryPoint(int16_t op, TPt3d& point);
bool FirstPathFeature(const InstanceRef& ref, CPath* path, CFeature& out);
// The instance's first position (its last when walking backwards: reversed ends) with its CS list;
// rot, when given, is set from the list's first CS. point null: only the CS list is asked.
bool ScanOpInstance(const InstanceRef& ref, const ScanData& data, CPath* path, CSList& list, TPt3d* point,
                    MachRot* rot);

// Where a flow stands: {kind, operation, next operation or counters}.
struct FlowPosKeyRec {
  int32_t kind = 4;
  int16_t op = 0;
  int16_t next = 0;
  int32_t counters[3] = {0, 0, 0};
  bool operator==(const FlowPosKeyRec& o) const;
};
FlowPosKeyRec FlowPosKey(ProgItr* itr, int32_t flow);
void FlowPosCounters(ProgItr* itr, int32_t flow, int32_t out[3]);
