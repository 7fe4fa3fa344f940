/*
 * Sends each report to the log and keeps recent ones in memory.
 */
#include "toolkit/debug_report.h"

#include "services/log.h"

namespace {
std::vector<std::string> gReports;
constexpr size_t kKept = 64;
}  // namespace

void DebugReport(const char* text) {
  // Null becomes empty text, because a std::string must not be built from null.
  const char* t = text ? text : "";
  KvLogDebug("%s", t);
  if (gReports.size() == kKept) gReports.erase(gReports.begin());
  gReports.emplace_back(t);
}

const std::vector<std::string>& DebugReportsSeen() { return gReports; }
void ClearDebugReports() { gReports.clear(); }
