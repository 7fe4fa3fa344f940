/* What the test plug-ins do is written, one line each, to the file KV_PLUGIN_RECORD names. */
#ifndef KV_TEST_PLUGIN_RECORD_H
#define KV_TEST_PLUGIN_RECORD_H
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void record(const char* format, ...) {
  const char* path = getenv("KV_PLUGIN_RECORD");
  FILE* f = path ? fopen(path, "a") : NULL;
  if (!f) return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fputc('\n', f);
  fclose(f);
}
#endif
