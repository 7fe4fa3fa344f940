#pragma once
// The machine state a flow of the program iterator stands in at its position: its turret group,
// work piece and tool, and whether the iterator holds that state at all. The lathe render asks
// it before it cuts a move given in machine axes (XYZABC).
#include <cstdint>

class ProgItr;

struct FlowMachState {
  // The iterator holds a state for the flow: the flow is active and stands on a feature. A move
  // in machine axes cannot be placed without it.
  bool known = false;
  int32_t tg = 0;
  int32_t wp = 0;
  int32_t tool = 0;
};

FlowMachState GetFlowMachState(const ProgItr& itr, int32_t flow);
