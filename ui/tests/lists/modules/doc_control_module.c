/* A document-control module for the tests: the five entries (FULL defined) or all but "HideRTP"
   and "SuppressRTPCallbacks". What it was asked is read back through "TestRTPCalls". */
#include <stdint.h>
#include <stdio.h>

static char calls[256];
static int up;

static void Note(const char* what) {
  size_t n = 0;
  while (calls[n]) ++n;
  snprintf(calls + n, sizeof calls - n, "%s;", what);
}

void InitRTP(void) { Note("init"); }
void ShowRTP(void) {
  Note("show");
  up = 1;
}
uint8_t IsRTPUp(void) { return (uint8_t)up; }
#ifdef FULL
void HideRTP(void) {
  Note("hide");
  up = 0;
}
void SuppressRTPCallbacks(uint8_t flag) { Note(flag ? "suppress 1" : "suppress 0"); }
#endif
const char* TestRTPCalls(void) { return calls; }
