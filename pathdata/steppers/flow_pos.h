#pragma once
// Where a flow of the program iterator stands: its operation instances, counters, segment state
// and step parameter. The program iterator fills it; posting keeps copies in its step records,
// which is why it sits at this layer.
#include <cstdint>

#include "pathdata/steppers/mach_tree.h"

struct FlowPos {
  int32_t FlowNum = 0;
  OpInstID CurOp;
  OpInstID NextOp;
  int32_t OpCounter = -1;
  int32_t RotationIndex = 0;
  int32_t OriginIndex = 0;
  int32_t ZPassIndex = 0;
  int32_t FeatState = 1;  // phase: 0 toolpath, 1 after, 2 link, 3 before, 4-12 rotation/origin/depth changes
  int32_t FeatIndex = 0;  // index within the phase
  double StepEnd = 1;
  double ElapsedTime = -1;  // -1 when the iterator keeps no time
};
