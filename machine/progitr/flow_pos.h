#pragma once
// Where a flow of the program iterator stands: its operation instances, counters, segment state
// and step parameter. ProgItr::GetFlowInfo fills it; posting keeps copies.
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
  int32_t FeatState = 1;
  int32_t FeatIndex = 0;
  double StepEnd = 1;
  double ElapsedTime = -1;  // -1 when the iterator keeps no time
};
