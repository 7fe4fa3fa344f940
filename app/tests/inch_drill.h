#pragma once
// Tool n made a ready inch drill of the given radius and tip angle, as the drilling tests use it.
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"

namespace drilltest {

inline ::testing::AssertionResult MakeInchDrill(int16_t n, double radius, double tipAngle) {
  if (QVTools::CreateMarskTool(n, QVTools::ToolType(6), "", nullptr) != 0)
    return ::testing::AssertionFailure() << "tool " << n << " not made";
  auto* drill = dynamic_cast<QVTools::QV_Drill*>(QVTools::GetTool(n));
  if (!drill) return ::testing::AssertionFailure() << "tool " << n << " is no drill";
  drill->SetUnits(QVTools::kToolInch);
  drill->SetRad(radius);
  drill->SetTipAngle(tipAngle);
  SetToolStatus(n, 2);
  return ::testing::AssertionSuccess();
}

}  // namespace drilltest
