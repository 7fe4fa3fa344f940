/*
 * Splits newly created operations into groups, queues each group as a background task, and runs
 * the engine for such a task. GenerateAdv3DBatch builds one geometry manager and one boundary
 * manager for the whole batch, and RunGroup registers these same two under the first operation of
 * each group. RunAdv3DGeneration hands the lists of one CAdv3DMach to the engine, closes the
 * streams left open and turns a non-zero answer into a task error.
 */
#include "toolpaths/adv3d/adv3d_batch.h"

#include <map>
#include <memory>

#include "document/operations.h"
#include "document/processes.h"
#include "document/processes/task_manager.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_stl.h"
#include "toolpaths/solidsupport/process_sections.h"

namespace {

// Shared by the groups of one batch, so the managers live as long as some holder keeps its
// pointer. processOf lacks an operation whose item matches no process from 1 to 99, so each lookup
// must allow for a miss.
struct BatchInputs {
  std::shared_ptr<CAdv3DInputGeomMgr> geom;
  std::shared_ptr<CAdv3DInputBoundaryMgr> boundaries;
  std::map<int16_t, int16_t> processOf;
};

int32_t SendOp(int32_t command, int16_t op) {
  int16_t arg = op;
  return SendAdv3DCommand(command, nullptr, &arg);
}

// One group becomes a task: its inputs are registered under its first operation, the engine
// learns a group of several (command 4) and may ask for compatible operations (command 5).
void RunGroup(const BatchInputs& in, std::vector<int16_t> group) {
  if (group.empty()) return;
  const int16_t first = group.front();
  SetGeomMgr(first, in.geom);
  SetInputBoundaryMgr(first, in.boundaries);
  if (group.size() > 1) {
    Adv3DOpListArg list = group;
    SendAdv3DCommand(kAdv3DBatchOps, nullptr, &list);
  }
  TaskManagerEvent record;
  record.number = first;
  record.first = group;
  if (SendOp(kAdv3DWantsCompatible, first) == 1) {
    const auto p = in.processOf.find(first);
    // An operation without a known process is taken to lie in plane 0.
    const int16_t plane = p == in.processOf.end() ? 0 : int16_t(GetProcessCSRecord(p->second).cs);
    CollectCompatibleOps(plane, first, record.second);
  }
  for (const int16_t op : group) {
    const auto p = in.processOf.find(op);
    if (p != in.processOf.end()) record.opProcess[op] = p->second;
  }
  AddTaskManagerTask(record, Adv3DProcessBookCallback, nullptr);
}

}  // namespace

void GenerateAdv3DBatch(const std::vector<int16_t>& batch) {
  if (batch.empty()) return;
  BatchInputs in;
  in.geom = std::make_shared<CAdv3DInputGeomMgr>();
  in.geom->Build();
  CollectFlatFaceLevels(*in.geom);
  for (const int16_t op : batch) {
    const int16_t item = GetOpProcessItem(op);
    for (int16_t p = 1; p <= 99; ++p) {
      // The first process with the operation's item wins; without a match, command 3 is not sent
      // for the operation.
      if (GetProcessItem(p) != item) continue;
      in.processOf[op] = p;
      Adv3DOpProcessArg arg;
      arg.op = op;
      arg.process = p;
      SendAdv3DCommand(kAdv3DOpProcess, nullptr, &arg);
      break;
    }
  }
  in.boundaries = std::make_shared<CAdv3DInputBoundaryMgr>();
  in.boundaries->Build();

  if (batch.size() == 1) {
    RunGroup(in, batch);
    return;
  }
  std::vector<int16_t> group{batch.front()};
  for (size_t i = 1; i < batch.size(); ++i) {
    // Only neighbours in batch order can share a group. With operations 4, 5, 6, 7 and answer 1
    // for 5 and 7, the groups are {4, 5} and {6, 7}.
    if (SendOp(kAdv3DWithFirstOp, batch[i]) == 1) {
      group.push_back(batch[i]);
      continue;
    }
    RunGroup(in, group);
    group = {batch[i]};
  }
  // The loop queues a group when the next one begins, so the last group is still waiting here.
  RunGroup(in, group);
}

int32_t RunAdv3DGeneration(CAdv3DMach& mach) {
  if (!IsAdv3DModuleLoaded()) return 0;
  Adv3DRunRecord run;
  run.run = &mach;
  run.ops = mach.ops_;
  run.second = mach.second_;
  run.processOf = mach.process_of_;
  const int32_t answer = SendAdv3DCommand(kAdv3DGenerate, Adv3DHostCallback, &run);

  // An engine that fails in the middle of an operation leaves its stream open: closed here, the
  // stream holds every record written, and the read-back finds the end missing.
  for (auto& [op, mgr] : mach.toolpaths_)
    if (mgr && mgr->out_.is_open()) mgr->out_.close();
  for (auto& [op, mgr] : mach.output_)
    if (mgr && mgr->out_.is_open()) mgr->out_.close();
  mach.current_toolpath_.reset();
  mach.current_output_.reset();

  if (answer != 0 && !run.ops.empty()) {
    // The position is the engine's: one outside the list names its nearest end.
    int32_t at = run.position;
    // With three operations, position 7 becomes 2 and position -2 becomes 0.
    if (at < 0) at = 0;
    if (at >= int32_t(run.ops.size())) at = int32_t(run.ops.size()) - 1;
    const int16_t op = run.ops[size_t(at)];
    SendTaskErrorReport(op);
    SendTaskErrorMessage(op, answer == kAdv3DNotSupported ? "Not Supported."
                                                          : "General error in tessellation.");
  }
  return 0;
}
