/* An operation data dialog module for the tests: the four entries (FULL defined) or all but
   "IsOperInfoDlgUp". What it was asked, and in which folder it initialised, is read back through
   "TestOperInfoCalls". */
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

static char calls[1024];
static int up;

static void Note(const char* what) {
  size_t n = 0;
  while (calls[n]) ++n;
  snprintf(calls + n, sizeof calls - n, "%s;", what);
}

void InitOperInfoDlg(void) {
  char cwd[512] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  Note("init in");
  Note(cwd);
}
void HideOperInfoDlg(void) {
  Note("hide");
  up = 0;
}
void ShowOperInfoDlg(int32_t op) {
  char text[32];
  snprintf(text, sizeof text, "show %d", (int)op);
  Note(text);
  up = 1;
}
#ifdef FULL
uint8_t IsOperInfoDlgUp(void) { return (uint8_t)up; }
#endif
const char* TestOperInfoCalls(void) { return calls; }
