#pragma once
// The host's side of the engine protocol: the callback that answers the engine's requests while
// a command runs, and the run object of one batch that writes the toolpaths and boundaries the
// engine hands over into per-operation stream files.
#include "document/processes/task_manager.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

int32_t Adv3DHostCallback(uint32_t request, void* record, void* context);

class CAdv3DMach {
 public:
  CAdv3DMach(std::vector<int16_t> ops, std::vector<int16_t> second,
             std::map<int16_t, int16_t> processOf,
             std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output,
             std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths);
  // Requests 0 to 37 of a running command 16; others answer 0.
  int32_t HandleRequest(uint32_t request, void* record, Adv3DRunRecord* run);
  std::shared_ptr<CAdv3DToolpathMgr> GetToolpathMgr(int16_t op) const;
  std::shared_ptr<CAdv3DOutputBoundaryMgr> GetOutputBoundaryMgr(int16_t op) const;

  std::vector<int16_t> ops_;
  std::vector<int16_t> second_;
  std::map<int16_t, int16_t> process_of_;
  std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output_;
  std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths_;
  std::shared_ptr<CAdv3DOutputBoundaryMgr> current_output_;
  std::shared_ptr<CAdv3DToolpathMgr> current_toolpath_;
};

// The task-manager module's callback at the stages of a batch: 0 names the process (command 1),
// 1 makes and registers the operations' managers and runs command 16 over them
// (RunAdv3DGeneration), 2 takes them out and reads their
// streams back (boundaries, then the toolpath), 3 registers the batch's
// compatible-operations manager under the record's number. Always true.
uint8_t Adv3DProcessBookCallback(int32_t stage, TaskManagerEvent* record, int64_t, int64_t);

// One text of the coolant and CS lists (requests 35 and 36): a 256-character string holding at
// most 255 characters of the text, zero-filled behind it, so an engine that copies the field into
// a buffer of that size always finds the text terminated.
std::string Adv3DListText(const char* text);

// Stock heights for the engine: rounded up to a multiple of 0.0001.
double Adv3DRoundStockZ(double v);

// Calls of the layers above the bridge.
struct Adv3DHostHooks {
  void (*closeWindow)(int16_t number) = nullptr;  // request 33 closes window 23
};
void SetAdv3DHostHooks(const Adv3DHostHooks& hooks);

// What request 30 registered last (RegisterAdv3DProcess registers the process from it).
bool Adv3DRegistrationReceived(Adv3DRegistration* out);
void ForgetAdv3DRegistration();
