#include "post/output/output_settings.h"

#include "post/output/output_mode.h"
#include "post/run/program_setup.h"

PostOutputSettings& PostOutput() {
  static PostOutputSettings s;
  return s;
}

void ResetPostOutputSettings() { PostOutput() = PostOutputSettings{}; }

void SetLegacyOutputMode(int32_t mode) {
  PostRun().legacyOutputMode = mode;
  PostOutputMode().MarkDirty();
}

void SetLegacyPolar(bool on) {
  PostOutput().legacyPolar = on;
  PostOutputMode().MarkDirty();
}

void SetOriginMode(int32_t mode) {
  PostOutput().originMode = mode;
  PostOutputMode().MarkDirty();
}

void SetStartFrameFlag(bool on) {
  PostOutput().startFrame = on;
  PostOutputMode().MarkDirty();
}

bool SetAxisLabelOverride(int32_t component, const std::string& label) {
  if (label.empty()) return false;
  if (component >= 0 && component <= 5) PostOutputMode().MarkDirty();
  PostOutput().labelOverrides[component] = label;
  return true;
}

void SetRotaryDirectionOverride(bool all, const std::string& axis, bool active, bool value) {
  auto& s = PostOutput();
  const int32_t one = axis == "B" ? 1 : axis == "C" ? 2 : 0;
  for (int32_t i = 0; i < 3; ++i) {
    if (!all && i != one) continue;
    s.rotaryOverrideActive[static_cast<size_t>(i)] = active;
    s.rotaryOverrideValue[static_cast<size_t>(i)] = value;
  }
  PostOutputMode().Reset();
}

bool LegacyModesApply(int16_t) { return false; }
bool RotatedOpTest(const OpInstID&) { return false; }

const std::string& GetRequestedOutputMode() {
  static const std::string none;
  return none;
}
