// The ".err" log of a DXF import: one header line, one line per problem, deleted when empty.
#include <cstdio>
#include <string>

#include "exchange/dxf/dxf_reader.h"
#include "services/alerts.h"
#include "services/qa_log.h"
#include "services/run_mode.h"

namespace {

// One log for the whole process: a non-null file means open, and count outlives the close, until
// the next open resets it.
struct DxfLog {
  FILE* file = nullptr;
  std::string path;
  // 32-bit: a file with tens of thousands of problems must still report their true number.
  int32_t count = 0;
};

DxfLog& Log() {
  static DxfLog log;
  return log;
}

std::string LocalText(int16_t list, int16_t item) {
  char text[256] = {};
  getlocalresstr(text, list, item);
  return text;
}

}  // namespace

std::string DxfDateStamp(const std::tm& t) {
  char out[32];
  // Precision 0 prints a zero as no digits, so width 2 leaves blanks that the loop below turns
  // into zeros: 7 gives " 7" then "07", 0 gives two blanks then "00".
  std::snprintf(out, sizeof out, "%2.0d%2.0d%2.0d.%2.0d%2.0d%2.0d", (t.tm_year + 1900) % 100,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string s = out;
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

bool DxfOpenErrorLog(const char* path, const char* displayName) {
  DxfLog& log = Log();
  if (log.file) std::fclose(log.file);
  // Reset before the path is checked, so a failed open still leaves count at 0 and no log open.
  log = DxfLog{};
  if (!path || !*path) return false;
  log.file = std::fopen(path, "w");
  if (!log.file) return false;
  log.path = path;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(log.file, "%s\t\t\t\t%s\n\n\n", displayName ? displayName : "",
               DxfDateStamp(local).c_str());
  std::fflush(log.file);
  return true;
}

bool DxfErrorLogOpen() { return Log().file != nullptr; }

void DxfLogMessage(int16_t item) {
  DxfLog& log = Log();
  if (!log.file) return;
  std::fprintf(log.file, "%s\n", LocalText(28, item).c_str());
  ++log.count;
}

void DxfLogEntity(const char* entity, int16_t item) {
  DxfLog& log = Log();
  if (!log.file) return;
  std::fprintf(log.file, "\t%s%s%s\n", LocalText(28, 3).c_str(), entity ? entity : "",
               LocalText(28, item).c_str());
  ++log.count;
}

void DxfLogText(const std::string& text) {
  DxfLog& log = Log();
  if (!log.file) return;
  std::fprintf(log.file, "\t%s\n", text.c_str());
  ++log.count;
}

// Without an open log nothing is counted, so 0 does not prove a clean import; ScanSections tests
// this count when it finds no ENTITIES section.
int32_t DxfErrorCount() { return Log().count; }

std::string DxfCloseErrorLog(const char* shownName) {
  DxfLog& log = Log();
  if (!log.file) return {};
  std::fclose(log.file);
  // Makes a second close return an empty message instead of closing the file twice.
  log.file = nullptr;
  std::string message;
  if (log.count == 0) {
    std::remove(log.path.c_str());
  } else {
    char text[1400];
    // A very long shownName is cut to fit the buffer, which loses the tail of the message but
    // never overruns.
    std::snprintf(text, sizeof text, "%d %s%s%s", log.count, LocalText(23, 2).c_str(),
                  shownName ? shownName : "", LocalText(23, 3).c_str());
    message = text;
    if (IsScript())
      WriteToScriptErrFile(message.c_str());
    else
      OK_Alert(message.c_str(), "", "");
  }
  return message;
}
