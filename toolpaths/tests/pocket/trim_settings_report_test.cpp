// The offset-trim settings row of an advanced pocket process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "services/usage_stats.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/trim_settings_report.h"

namespace {

// Checks the text that describes the offset-trim settings and the row that carries it to the usage
// statistics. An option block filled from six values feeds both tests. The first compares the text
// alone; the second installs a lookup that hands out a recording callback, initialises the
// statistics and then reads back the rows collected. Hooks and statistics are process-wide, so the
// second test clears them at its end.
trOpInfo Settings(int32_t mode, int32_t pocket, int32_t boss, int32_t fill, int32_t voids, int32_t traverse) {
  trOpInfo info{};
  using namespace OpInfoPocket;
  info.set(kOffsetTrimMode, mode);
  info.set(kPocketMethod, pocket);
  info.set(kBossMethod, boss);
  info.set(kFillMethod, fill);
  info.set(kVoidMethod, voids);
  info.set(kTraverseOption, traverse);
  return info;
}

TEST(OffsetTrimSettingsReport, TheTextFollowsTheModeAndMethods) {
  struct Case {
    trOpInfo info;
    std::string text;
  };
  // Outside mode 3 the methods do not show in the text. In mode 3 the traverse option is named
  // when fill or void is Trim; with boss Trim alone it reads NA. An unknown pocket method leaves
  // its name blank, whereas an unknown traverse option or mode shows its number.
  const Case cases[] = {
      {Settings(0, 1, 1, 1, 1, 2), "Offset From Part & Material"},
      {Settings(1, 0, 0, 0, 0, 0), "Offset From Part, Trim to Material"},
      {Settings(2, 0, 0, 0, 0, 0), "Offset From Part, Offset from Material"},
      {Settings(3, 0, 0, 0, 1, 2),
       "Advanced: Pocket Offset, Boss Offset, Fill Offset, Void Trim, Traverse option: Direct Feed"},
      {Settings(3, 2, 1, 0, 0, 1), "Advanced: Pocket Fewest Offsets, Boss Trim, Fill Offset, Void Offset, "
                                   "Traverse option: NA"},
      {Settings(3, 0, 0, 1, 0, 0), "Advanced: Pocket Offset, Boss Offset, Fill Trim, Void Offset, "
                                   "Traverse option: Retract & Rapid"},
      {Settings(3, 0, 0, 1, 0, 1), "Advanced: Pocket Offset, Boss Offset, Fill Trim, Void Offset, "
                                   "Traverse option: Direct Rapid"},
      {Settings(3, 7, 0, 1, 0, 9), "Advanced: Pocket , Boss Offset, Fill Trim, Void Offset, "
                                   "Traverse option: Unknown (9)"},
      {Settings(5, 0, 0, 0, 0, 0), "Unknown (5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(OffsetTrimSettingsText(c.info), c.text);
}

// The rows live in a static because the recorder is handed out as a plain function pointer and
// cannot capture a test's local variable.
std::vector<std::string>& Rows() {
  static std::vector<std::string> rows;
  return rows;
}
void Recorder(int16_t category, const char* name, const char* value) {
  Rows().push_back(std::to_string(category) + "|" + name + "|" + value);
}
void Consent(int32_t*) {}

TEST(OffsetTrimSettingsReport, TheRowGoesToTheUsageStatisticsWhenRecording) {
  const trOpInfo info = Settings(3, 0, 0, 0, 0, 2);
  ReportOffsetTrimSettings(info);  // nothing installed: nothing happens
  ::setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
  UsageStatsHooks hooks;
  hooks.getNamedCallback = [](const char* name, void** proc) {
    const std::string n = name;
    // The cast drops the function's type, so the recorder's signature must match the one the
    // caller casts back to.
    if (n == "QVUserStats") *proc = reinterpret_cast<void*>(&Recorder);
    else if (n == "QVUserStatsUI") *proc = reinterpret_cast<void*>(&Consent);
    else return -1;
    return 0;
  };
  SetUsageStatsHooks(hooks);
  InitUsageStatistics();
  // Emptied after initialisation, so the comparison below sees just what the report itself adds:
  // one row, with NA because no method trims.
  Rows().clear();
  ReportOffsetTrimSettings(info);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2|Pocketing: Offset Trim Settings|Advanced: Pocket Offset, Boss "
                                              "Offset, Fill Offset, Void Offset, Traverse option: NA"}));
  SetUsageStatsHooks({});
  ResetUsageStatistics();
  ::unsetenv("QV_RECORD_DONT_SEND_AUS");
}

}  // namespace
