/* A stand-in for the toolpath test module: it records what the program gives it, one line each,
   into the file named by KV_MODULE_RECORD. Built twice: the second (PROBE_REFUSES) answers 1
   from "init_plugin". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void record(const char* a, const char* b) {
  const char* path = getenv("KV_MODULE_RECORD");
  FILE* f = path ? fopen(path, "a") : NULL;
  if (!f) return;
  fprintf(f, "%s%s\n", a, b ? b : "");
  fclose(f);
}

int init_plugin(char* buffer) {
  /* The buffer is 80 bytes: it comes zeroed and the module may fill all of it. */
  int zero = 1;
  for (int i = 0; i < 80; ++i)
    if (buffer[i] != 0) zero = 0;
  record("init ", zero ? "80 zero bytes" : "not zeroed");
  memset(buffer, 'p', 79);
  buffer[79] = 0;
#ifdef PROBE_REFUSES
  return 1;
#else
  return 0;
#endif
}

int run_pathprobe(const char* command, const char* errLog) {
  char text[600];
  snprintf(text, sizeof text, "%s|%s", command, errLog);
  record("run ", text);
  return 0;
}
