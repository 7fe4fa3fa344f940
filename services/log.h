#pragma once
// The program's diagnostic log on stderr, one line per message, prefixed "korvanex: ".
// Information lines are always written; debug lines only when the environment variable
// KV_LOG is "debug" (read once). Tests may capture the lines through a sink.
#include <string>

void KvLogInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void KvLogDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
bool KvLogDebugEnabled();
void KvSetLogDebug(bool on);  // overrides KV_LOG

// Receives every line written (debug lines only when enabled), without the prefix. Null: none.
using KvLogSink = void (*)(bool debug, const std::string& line);
void KvSetLogSink(KvLogSink sink);
