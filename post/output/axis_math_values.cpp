#include "post/output/axis_math_values.h"

#include <memory>

#include "post/output/axis_output_info.h"
#include "post/output/axis_val.h"

MathVal ToMathVal(AxisVal v) {
  v.SetOffset(1).SetUnits(1).SetScale(1).SetDiameter(1);
  MathVal m{v.value, nullptr};
  if (v.info && v.info->axisNode) {
    auto axis = std::make_shared<MathAxisInfo>();
    axis->axisName = v.info->name;
    axis->stepperState = v.provenance.stateID;
    axis->flags = v.provenance.flags.applied;
    m.axis = std::move(axis);
  }
  return m;
}
