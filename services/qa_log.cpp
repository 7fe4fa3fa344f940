#include "services/qa_log.h"

#include "services/ticks.h"

#include <cstdio>
#include <string>

namespace {

constexpr size_t kMaxPrefix = 1023;
constexpr size_t kMaxName = 259;

std::string gPrefix;
std::string gName = "QA_Log.txt";
std::string gFullPath;
int32_t gErrorCount = 0;
uint32_t gStartTicks = 0;
QaLogGeomCounts gTotals;
bool gCountsDumped = false;

const std::string& FullPath() {
  gFullPath = gPrefix + gName;
  return gFullPath;
}

// A log that cannot be opened is not written; the callers still answer 0.
void Append(const char* text) {
  FILE* f = std::fopen(FullPath().c_str(), "a");
  if (!f) return;
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

int32_t qv_Log_FilePath(const char* path) {
  std::string prefix = path ? path : "";
  bool ok = prefix.size() <= kMaxPrefix;
  if (ok) {
    gPrefix = prefix;
    FILE* f = std::fopen(FullPath().c_str(), "a");
    ok = f != nullptr;
    if (f) std::fclose(f);
  }
  if (!ok) {
    gPrefix.clear();
    qv_Log_WriteError("API ERROR - Log file path is bad. Make sure the path exists\n\n\n");
    return -1;
  }
  return 0;
}

int32_t qv_Log_FileName(const char* name) {
  gName = name ? name : "";
  if (gName.size() > kMaxName) gName.resize(kMaxName);
  return 0;
}

int32_t qv_Log_ClearFile() {
  FILE* f = std::fopen(FullPath().c_str(), "w");
  if (f) std::fclose(f);
  return 0;
}

void qv_Log_Append(const char* text) { Append(text ? text : ""); }

int32_t qv_Log_Write(const char* text) {
  std::string line = text ? text : "";
  line += '\n';
  Append(line.c_str());
  return 0;
}

int32_t qv_Log_WriteError(const char* text) {
  std::string line = "Error: ";
  if (text) line += text;
  qv_Log_Write(line.c_str());
  ++gErrorCount;
  return 0;
}

int32_t qv_Log_WriteHeader(const char* text) {
  const std::string rule(70, '-');
  std::string block = "\n" + rule + "\n";
  if (text) block += text;
  block += "\n" + rule + "\n";
  Append(block.c_str());
  return 0;
}

int32_t qv_Log_InitStats() {
  gStartTicks = CurrentTicks();
  gErrorCount = 0;
  gTotals = QaLogGeomCounts{};
  gCountsDumped = false;
  return 0;
}

int32_t qv_Log_WriteStats() {
  const uint32_t ticks = CurrentTicks() - gStartTicks;
  const long hours = long(ticks / 216000u);
  const long minutes = long((ticks % 216000u) / 3600u);
  const long seconds = long((ticks % 3600u) / 60u);
  char text[512];
  std::snprintf(text, sizeof text, "\n\n\nTotal Time: %02ld:%02ld:%02ld,   Total Seconds: %02ld", hours,
                minutes, seconds, (hours * 60 + minutes) * 60 + seconds);
  Append(text);
  std::snprintf(text, sizeof text, "\nTotal Errors: %d\n", gErrorCount);
  Append(text);
  if (gCountsDumped) {
    const QaLogGeomCounts& t = gTotals;
    const long total = long(t.points) + t.lines + t.circles + t.curves + t.solids + t.sheets;
    std::snprintf(text, sizeof text,
                  "WGs: %ld, Points: %ld, Lines: %ld, Circles: %ld, Curves: %ld, Solids: %ld, Sheets: %ld, "
                  "TOTAL: %ld\n",
                  long(t.workgroups), long(t.points), long(t.lines), long(t.circles), long(t.curves),
                  long(t.solids), long(t.sheets), total);
    Append(text);
  }
  return 0;
}

void qv_Log_AddGeomTotals(const QaLogGeomCounts& c) {
  gTotals.workgroups += c.workgroups;
  gTotals.points += c.points;
  gTotals.lines += c.lines;
  gTotals.circles += c.circles;
  gTotals.curves += c.curves;
  gTotals.solids += c.solids;
  gTotals.sheets += c.sheets;
  gCountsDumped = true;
}

QaLogGeomCounts qv_Log_GetGeomTotals() { return gTotals; }
bool qv_Log_CountsDumped() { return gCountsDumped; }

void WriteToScriptErrFile(const char* text) { qv_Log_WriteError(text ? text : ""); }

int32_t qv_Log_GetErrorCount() { return gErrorCount; }

const char* qv_Log_GetFullPath() { return FullPath().c_str(); }
