/* A stand-in for the modeller-lock module "StationDyn.so": each entry answers a pointer of its
   own, YieldPSLock the pointer it was given one byte further on, so that a test sees which entry
   the program forwarded to and with what. */
#include <stdint.h>

static char gLock[4];

void* AcquirePSLock(void) { return &gLock[0]; }
void* YieldPSLock(void* lock) { return (char*)lock + 1; }
void* IncPSThreadCount(void) { return &gLock[2]; }
void* DecPSThreadCount(void) { return &gLock[3]; }
