/* A preferences module of the tests, loaded as the plug-in "settingsui.so". It records every
   message it gets, answers 4102 with its menu text, keeps the host callback of 4096 and, when the
   preferences command (4104) reaches it, makes from inside its getinfo the requests the test
   queued, recording each answer. With KV_PREFS_MODULE_EDIT set (the program's end-to-end run)
   and nothing queued, 4104 edits the graphics and part machining pages itself: facet accuracy
   0.005, the grey level the variable names, the part tolerance KV_PREFS_MODULE_TOLERANCE. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int32_t (*HostCallback)(int32_t type, intptr_t a, void* record);

static HostCallback gHost;
static char gLog[8192];
static struct {
  int32_t type;
  intptr_t a;
  void* record;
} gQueue[64];
static int gQueued;

static void Note(const char* text) {
  if (strlen(gLog) + strlen(text) + 2 >= sizeof gLog) return;
  if (gLog[0]) strcat(gLog, " ");
  strcat(gLog, text);
}

const char* prefs_module_log(void) { return gLog; }
void prefs_module_reset(void) {
  gLog[0] = 0;
  gQueued = 0;
  gHost = 0;
}
void prefs_module_clear_log(void) { gLog[0] = 0; }
void prefs_module_queue(int32_t type, intptr_t a, void* record) {
  if (gQueued < 64) {
    gQueue[gQueued].type = type;
    gQueue[gQueued].a = a;
    gQueue[gQueued].record = record;
    ++gQueued;
  }
}

static void PutDouble(unsigned char* p, double v) {
  uint64_t bits;
  int i;
  memcpy(&bits, &v, 8);
  for (i = 0; i < 8; ++i) p[i] = (unsigned char)(bits >> (8 * i));
}
static void Put32(unsigned char* p, int32_t v) {
  int i;
  for (i = 0; i < 4; ++i) p[i] = (unsigned char)((uint32_t)v >> (8 * i));
}

static void EditPages(void) {
  unsigned char graphics[84], part[32];
  const char* level = getenv("KV_PREFS_MODULE_EDIT");
  const char* tolerance = getenv("KV_PREFS_MODULE_TOLERANCE");
  memset(graphics, 0, sizeof graphics);
  memset(part, 0, sizeof part);
  gHost(4097, 5, graphics);
  PutDouble(graphics + 8, 0.005);
  Put32(graphics + 48, atoi(level));
  gHost(4098, 5, graphics);
  gHost(4097, 3, part);
  PutDouble(part, tolerance ? atof(tolerance) : 0.0025);
  gHost(4098, 3, part);
  gHost(4105, 0, 0);
  Note("edited");
}

int32_t init_plugin(char* title) {
  strcpy(title, "Settings");
  return 0;
}

int32_t getinfo(int32_t id, int32_t code, intptr_t a, intptr_t b) {
  char text[64];
  int i;
  (void)id;
  snprintf(text, sizeof text, "%d", (int)code);
  Note(text);
  if (code == 4096) gHost = (HostCallback)a;
  if (code == 4102 && b) strcpy((char*)b, "Settings from the module...");
  if (code == 4104 && gHost) {
    for (i = 0; i < gQueued; ++i) {
      const int32_t answer = gHost(gQueue[i].type, gQueue[i].a, gQueue[i].record);
      snprintf(text, sizeof text, "%d:%d", (int)gQueue[i].type, (int)answer);
      Note(text);
    }
    if (gQueued == 0 && getenv("KV_PREFS_MODULE_EDIT")) EditPages();
    gQueued = 0;
  }
  return 7;
}
