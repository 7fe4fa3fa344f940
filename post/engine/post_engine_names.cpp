/*
 * Turns names and output settings into the posting engine's fixed names and codes. The two lookups
 * scan their tables and answer a miss with a fallback value, and the two frame selectors let the
 * first matching setting win.
 */
#include "post/engine/post_engine_names.h"

namespace Korvanex::PostEngine {

DrillField DrillFieldOf(std::string_view name) {
  // The index is cast straight to the enum, so names and enumerators must keep the same order:
  // index 4 is Peck in both.
  for (size_t i = 0; i < std::size(kDrillFieldNames); ++i)
    if (kDrillFieldNames[i] == name) return DrillField(i);
  return DrillField::Custom;
}

std::string_view DrillCycleSetName(bool postableLatheOp) {
  return kDrillCycleSetNames[postableLatheOp ? 1 : 0];
}

AxisLetter LookupAxisLetter(std::string_view axisName) {
  for (const AxisLetter& a : AxisLetterTable)
    if (a.letter == axisName) return a;
  return {{}, 0, -1};
}

std::string_view SelectOutputFrame(const OutputFrameSettings& s) {
  if (s.opOutputRotated) return s.postableLatheOp ? kFrameRotatedCuttingCS : kFrameRotatedOp;
  if (s.opStartWorkplane) return kFrameOpStartWorkplane;
  if (s.opStartPolar) return kFrameOpStartOpPolar;
  if (s.opStartOp) return kFrameOpStartOp;
  // Mode 4 acts only here; SelectToolPoint sends it to the default tool tip.
  if (s.legacyOutputMode == 4) return kFrameRotatedPart;
  return kFrameStraightCuttingCS;
}

std::string_view SelectToolPoint(const OutputFrameSettings& s) {
  if (s.opOutputRotated) return kFrameRotatedToolTip;
  switch (s.legacyOutputMode) {
    case 1: return kFrameRotatedToolCenter;
    case 2: return kFrameStraightToolGroup;
    case 3: return kFrameStraightToolTip;
    case 5: return kFrameStraightToolCenter;
    default: return kFrameRotatedToolTip;
  }
}

}  // namespace Korvanex::PostEngine
