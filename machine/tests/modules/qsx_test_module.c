/* A machine-simulation module for the bridge's tests: every entry, the match entry under its
   "CheckMTKMatch" name, a call log and a count of live iterator states. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Answers the bridge's calls with fixed results chosen by the argument values, so a test can bring
   about an acceptance, a refusal or a malformed reply at will. Several entries also append to one
   static text log, and the state entries keep a running count of allocations not yet disposed. */
static char call_log[4096];
static int live_states;
static int next_state = 1;

/* Every format must consume a string and then an int; "%.0d" prints nothing for 0, which lets an
   entry leave the number out. */
static void note(const char* fmt, const char* s, int n) {
  char line[300];
  snprintf(line, sizeof line, fmt, s, n);
  /* The 2 covers the semicolon and the terminator; an entry that would not fit is dropped whole. */
  if (strlen(call_log) + strlen(line) + 2 < sizeof call_log) {
    strcat(call_log, line);
    strcat(call_log, ";");
  }
}

const char* qsx_test_log(void) { return call_log; }
int qsx_test_live_states(void) { return live_states; }
/* Empties only the log: the live count and the state numbering run on. */
void qsx_test_clear(void) { call_log[0] = 0; }

int32_t LoadQSX(const char* path) {
  note("load:%s%.0d", path, 0);
  size_t n = strlen(path);
  /* Only the name decides, and the file is never opened; a bare ".qsx" fails because n must exceed
     4. */
  return n > 4 && strcmp(path + n - 4, ".qsx") == 0 ? 0 : -2;
}
void UnloadQSX(void) { note("unload%s%.0d", "", 0); }
void OnProgItrReset(void* itr) { note("reset%s%.0d", "", itr != 0); }

void CreateQSXStateData(void** state) {
  int* s = malloc(sizeof *s);
  *s = next_state++;
  *state = s;
  ++live_states;
  note("create%s%d", "", *s);
}
void CopyQSXStateData(void** dst, void** src) {
  int* s = malloc(sizeof *s);
  *s = *(int*)*src + 100;
  *dst = s;
  ++live_states;
}
void DisposeQSXStateData(void** state) {
  free(*state);
  *state = 0; /* the program clears it again */
  --live_states;
}

int32_t OverrideInitialAxisSet(int32_t flow, void* itr, void* state, char* buf) {
  (void)itr;
  (void)state;
  if (flow == 1) {
    strcpy(buf, "XYZ");
    return 1;
  }
  if (flow == 2) { /* no terminator at all */
    memset(buf, 'A', 256);
    return 1;
  }
  return 0;
}
int32_t OverrideAxisSet(int32_t op, void* itr, void* state, char* buf) {
  (void)itr;
  if (op == 7 && state) {
    /* Puts the state's number in the reply, "XZC1" for state 1, showing which state was passed. */
    snprintf(buf, 256, "XZC%d", *(int*)state);
    return 1;
  }
  return 0;
}
int32_t SetInterpNodes(int32_t op, void* itr, void* state, int32_t* tg, int32_t* wp) {
  (void)itr;
  (void)state;
  if (op == 3) {
    *tg = 2;
    *wp = 1;
    return 1;
  }
  *tg = 99; /* scribbles, then says no */
  return 0;
}
int32_t SetInterpAxes(int32_t op, void* itr, void* state, int32_t* count, char (*names)[32]) {
  (void)itr;
  (void)state;
  if (op == 5) { /* more names than the buffer, none terminated */
    *count = 9;
    /* Fills five 32-byte slots, 160 bytes, although the count says 9. */
    memset(names, 'N', 5 * 32);
    return 1;
  }
  if (op == 6) {
    *count = 2;
    strcpy(names[0], "X");
    strcpy(names[1], "C");
    return 1;
  }
  *count = 3;
  return 0;
}
int32_t ForceDeduceInterpAxes(int32_t op, void* itr, void* state) {
  (void)itr;
  (void)state;
  return op == 8;
}
int32_t MoveToParkLoc(const char* park, const char* axisSet, int32_t flow, void* itr, void* state, void* path) {
  (void)itr;
  (void)state;
  (void)path;
  /* Logged before the answer, so refused moves appear too. */
  note("park:%s%d", park, flow);
  return strcmp(park, "HOME") == 0 && strcmp(axisSet, "XZ") == 0;
}
int32_t MakeToolPosChangeAxisMoves(int32_t tool, int32_t flow, void* itr, void* path) {
  (void)itr;
  (void)path;
  return tool == 4 && flow == 1;
}
void ShowUtilDlog(int32_t process, int32_t inch) { note(inch ? "util-inch%s%d" : "util%s%d", "", process); }
void CloseUtilDlog(int32_t window) { note("close%s%d", "", window); }
int32_t CheckMTKMatch(const char* key) { return strcmp(key, "MILL3") == 0 ? 1 : 0; }
void InitForQSXReflection(int32_t flag) { note("reflect%s%d", "", flag); }
