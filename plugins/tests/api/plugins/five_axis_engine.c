/* A stand-in for the five-axis engine module: at initialisation it registers the two callbacks
   the program's five-axis functions ask, and it keeps every value it is given, by kind, number
   and field, to give it back when it is read. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"

#define MAX_VALUES 64

struct Value {
  int32_t kind, number, field;
  int32_t i;
  double d;
  char text[256];
};
static struct Value gValues[MAX_VALUES];
static int32_t gCount = 0;

static struct Value* Find(int32_t kind, int32_t number, int32_t field, int make) {
  int32_t n;
  for (n = 0; n < gCount; ++n)
    if (gValues[n].kind == kind && gValues[n].number == number && gValues[n].field == field) return &gValues[n];
  if (!make || gCount == MAX_VALUES) return 0;
  memset(&gValues[gCount], 0, sizeof gValues[gCount]);
  gValues[gCount].kind = kind;
  gValues[gCount].number = number;
  gValues[gCount].field = field;
  return &gValues[gCount++];
}

/* -3 for a value never given. */
static int32_t GetInfo(int32_t kind, int32_t number, int32_t field, int32_t* i, double* d, char* text) {
  const struct Value* v = Find(kind, number, field, 0);
  if (!v) return -3;
  if (i) *i = v->i;
  if (d) *d = v->d;
  if (text) strcpy(text, v->text);
  return 0;
}

static int32_t SetInfo(int32_t kind, int32_t number, int32_t field, int32_t i, double* d, char* text) {
  struct Value* v = Find(kind, number, field, 1);
  if (!v) return -4;
  v->i = i;
  if (d) v->d = *d;
  if (text) {
    strncpy(v->text, text, sizeof v->text - 1);
    v->text[sizeof v->text - 1] = 0;
  }
  return 0;
}

int32_t init_plugin(char* title) {
  strcpy(title, "Five-axis engine");
  if (qv_AddNamedCallback("cb5AxisApiGetInfo", (qv_named_callback_proc)GetInfo) != 0) return -1;
  if (qv_AddNamedCallback("cb5AxisApiSetInfo", (qv_named_callback_proc)SetInfo) != 0) return -1;
  /* The session's own values until a plug-in sets them. */
  SetInfo(1, 0, 1, 102, 0, 0);
  return 0;
}

int32_t dispatch(int32_t command) { return command == 0 ? 0 : -1; }
