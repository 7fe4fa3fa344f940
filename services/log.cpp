/*
 * Formats messages into one line, prints it to stderr and hands it to an optional sink. Debug
 * messages pass a switch that is read from the environment on first use unless it was set before.
 */
#include "services/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int gDebug = -1;  // -1: not yet read from the environment
KvLogSink gSink = nullptr;

void Write(bool debug, const char* fmt, va_list ap) {
  // Longer messages are cut to 1023 characters; the sink gets the line without the printed prefix.
  char line[1024];
  std::vsnprintf(line, sizeof line, fmt, ap);
  std::fprintf(stderr, "korvanex: %s%s\n", debug ? "debug: " : "", line);
  if (gSink) gSink(debug, line);
}

}  // namespace

bool KvLogDebugEnabled() {
  if (gDebug < 0) {
    const char* v = std::getenv("KV_LOG");
    gDebug = (v && std::strcmp(v, "debug") == 0) ? 1 : 0;
  }
  return gDebug == 1;
}

void KvSetLogDebug(bool on) { gDebug = on ? 1 : 0; }
void KvSetLogSink(KvLogSink sink) { gSink = sink; }

void KvLogInfo(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  Write(false, fmt, ap);
  va_end(ap);
}

void KvLogDebug(const char* fmt, ...) {
  // Tested before any formatting, so disabled debug messages cost little.
  if (!KvLogDebugEnabled()) return;
  va_list ap;
  va_start(ap, fmt);
  Write(true, fmt, ap);
  va_end(ap);
}
