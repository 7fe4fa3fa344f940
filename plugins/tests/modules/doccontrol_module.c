/* A stand-in for the document-control module: it keeps the last callback switch it was given,
   under the module's switch name and under the panel's older one, so that a test sees which the
   program called and with what byte. */
static int gLast = -1;
static int gCalls = 0;

void SuppressZURCallbacks(unsigned char flag) {
  gLast = flag;
  ++gCalls;
}
void SuppressRTPCallbacks(unsigned char flag) {
  gLast = 1000 + flag;
  ++gCalls;
}
int ProbeLastSuppress(void) { return gLast; }
int ProbeSuppressCalls(void) { return gCalls; }

/* The dialog's own "is it up" entry, switched by the test. */
static unsigned char gUp = 0;
unsigned char IsZURUp(void) { return gUp; }
void ProbeSetZURUp(int up) { gUp = up ? 1 : 0; }
