#pragma once
// Multi-flow operation timing: the timeline items of all flows replayed against each other in
// time, each item with a duration, flows held at sync points until every item that shares the
// sync id has reached it. Within a flow the items must stand in the flow's order.
#include <cstdint>
#include <vector>

#include "toolpaths/lathe/run_time.h"

// Durations in minutes; a negative one means the item's own (input end minus start).
struct FlowTimingDurations {
  double minimum = 0;   // lower bound of every duration when above 0
  double operation = -1;
  double utility = -1;  // Machining items of lathe utility operations
  double link = -1;
  double retractApproach = -1;
};

// Fills out with the items at their new times. A sync-time list, when given, is emptied and gets
// each released sync id with its time, then (-1, the end of the whole schedule). Sync points
// that can never complete are released when the schedule stalls.
void ScheduleFlowItems(const std::vector<RTBlockInfo>& items, std::vector<RTBlockInfo>& out,
                       std::vector<SyncTime>* syncTimes, const FlowTimingDurations& durations);

// The sync ids standing at an item's start: Machining slots 4 and 5 of its operation, Retract
// slots 0 and 1 of the operation it comes from, Link slot 2 of that one, Approach slot 3 of the
// operation it goes to; ids above 0 only.
void GetItemSyncs(const std::vector<RTBlockInfo>& items, int32_t index, std::vector<int32_t>& list);

// A flow's place in the schedule: its item (-1 when it has no further one) and the sync id it
// stands at (0 none).
struct FlowCursor {
  int32_t item = -1;
  int32_t sync = 0;
};
FlowCursor FirstFlowItem(const std::vector<RTBlockInfo>& items, int32_t flow);
FlowCursor FindFlowItem(const std::vector<RTBlockInfo>& items, int32_t after, int32_t flow);
FlowCursor AdvanceFlowCursor(const std::vector<RTBlockInfo>& items, const FlowCursor& cursor);
// Nothing for id 0 or an id already listed.
void AddSyncTime(std::vector<SyncTime>& list, int32_t id, double time);

// Fills the program iterator's operation timing with this schedule, and its turning times (cuts
// and rapids at constant surface speed, rapids through the flow's axes) with the lathe timing.
void InstallLatheTiming();
