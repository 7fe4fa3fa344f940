#pragma once
// The debug-report hook: diagnostics such as "Rebuild failed!" that the user never sees. Each
// report goes to the debug log and is kept (the last 64) so that a test can read what was said.
#include <string>
#include <vector>

void DebugReport(const char* text);
// The reports kept since the last clear, oldest first.
const std::vector<std::string>& DebugReportsSeen();
void ClearDebugReports();
