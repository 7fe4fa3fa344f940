#include "document/opcreate/solid_process_ops.h"

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"

#include <string>

namespace {

constexpr int32_t kCreateEvent = 8;
constexpr int32_t kOpMadeEvent = 37;

}  // namespace

void CreateOpsForProcessList(const std::vector<int16_t>& processes, std::vector<int16_t>& slots) {
  for (const int16_t b : processes) {
    OpCallEventCallbacks(kCreateEvent, b, 0, nullptr);
    OpCustomTypeEvent("", kCreateEvent, b, 0, nullptr);
    const std::string type = ProcessOpInfo(b).customName();
    if (type.empty()) continue;  // the program's own surfacing kinds come with their builders
    int32_t mode = 0;
    if (!OpCustomTypeEvent(type.c_str(), kCreateEvent, b, 0, &mode)) continue;
    if (mode != 1) continue;  // 2: the type makes its operations itself
    const int16_t op = NewOpFromProcess(b, CProcGeoID{});
    if (op == 0) continue;
    AddOpSlotToList(op, slots);
    RefreshOpDisplay(op);
    OpCustomTypeEvent(type.c_str(), kOpMadeEvent, b, 0, nullptr);
  }
}

void CreateSolidProcessOps(std::vector<int16_t>& newOps) {
  newOps.clear();
  std::vector<int16_t> selected;
  for (int16_t p = 1; p <= kMaxProcesses; ++p)
    if (GetProcessStatus(p) == 2) selected.push_back(p);
  if (selected.empty()) return;
  std::vector<int16_t> slots;
  CreateOpsForProcessList(selected, slots);
  OpSlotsToOpList(slots, newOps);
  // Announced only once every operation of the list is made: a custom type that computes its
  // operations together starts at the last announcement.
  for (const int16_t op : newOps) AnnounceNewOp(op);
}

void InstallSolidProcessOpCreator() { SetOpCreator(10, CreateSolidProcessOps); }
