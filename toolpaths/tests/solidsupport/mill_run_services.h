#pragma once
// The services a solid run's test sets up around its one mill tool (number kRunTool of the test's
// tool table: type 0, every other number no tool), and puts back as they were after the test.
#include <cstdint>

#include "document/op_services.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/solidsupport/surface_run.h"

namespace runtest {

inline constexpr int16_t kRunTool = 3;

class MillRunServices {
 public:
  void Install() {
    hooks_ = GetOpServiceHooks();
    InstallToolInfoServices();
    steps_ = GetStepperServices();
    StepperServices steps = steps_;
    steps.GetToolType = [](int32_t t) { return t == kRunTool ? int32_t(0) : int32_t(99); };
    SetStepperServices(steps);
    run_ = SurfaceRun();
  }
  void Restore() {
    SurfaceRun() = run_;
    SetOpServiceHooks(hooks_);
    SetStepperServices(steps_);
  }

 private:
  OpServiceHooks hooks_;
  StepperServices steps_;
  SurfaceRunState run_;
};

}  // namespace runtest
