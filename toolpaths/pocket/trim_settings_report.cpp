/*
 * Turns the offset-trim fields of an operation record into one readable line and hands it to the
 * usage statistics. Modes 0 to 2 have a fixed text; mode 3 spells out the four region methods and
 * the traverse option.
 */
#include "toolpaths/pocket/trim_settings_report.h"

#include <cstdint>
#include <cstdio>

#include "document/op_info.h"
#include "services/usage_stats.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/region_methods.h"

namespace {
// The category of the operation-creation rows ("CreateOps" and this one).
constexpr int16_t kUsageOpCreation = 2;
}  // namespace

const char* TraverseOptionName(int32_t option) {
  switch (option) {
    case 0: return "Retract & Rapid";
    case 1: return "Direct Rapid";
    case 2: return "Direct Feed";
    default: return "";
  }
}

// Mode 3 alone passes the switch. An unexpected mode is reported with its number, so 7 gives
// "Unknown (7)" and does not vanish from the statistics.
std::string OffsetTrimSettingsText(const trOpInfo& info) {
  using namespace OpInfoPocket;
  const int32_t mode = info.get(kOffsetTrimMode);
  switch (mode) {
    case 0: return "Offset From Part & Material";
    case 1: return "Offset From Part, Trim to Material";
    case 2: return "Offset From Part, Offset from Material";
    case 3: break;
    default: return "Unknown (" + std::to_string(mode) + ")";
  }
  const int32_t fill = info.get(kFillMethod), voids = info.get(kVoidMethod);
  // The traverse option only joins passes across stock breaks, which only trimmed material makes.
  std::string traverse = "NA";
  // With neither fill nor void on method 1 the option has no effect, and "NA" is reported whatever
  // the field holds.
  if (fill == 1 || voids == 1) {
    const int32_t option = info.get(kTraverseOption);
    traverse = option >= 0 && option <= 2 ? TraverseOptionName(option) : "Unknown (" + std::to_string(option) + ")";
  }
  char text[512];
  // snprintf cuts the text at 511 characters, so a longer name cannot overrun the buffer.
  std::snprintf(text, sizeof text, "Advanced: Pocket %s, Boss %s, Fill %s, Void %s, Traverse option: %s",
                OffsetMethodName(info.get(kPocketMethod)), OffsetMethodName(info.get(kBossMethod)),
                OffsetMethodName(fill), OffsetMethodName(voids), traverse.c_str());
  return text;
}

void ReportOffsetTrimSettings(const trOpInfo& info) {
  RecordData(kUsageOpCreation, "Pocketing: Offset Trim Settings", OffsetTrimSettingsText(info).c_str());
}
