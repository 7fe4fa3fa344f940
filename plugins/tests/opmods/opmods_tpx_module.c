/* The modifier module as the program finds it ("TpxManager.so" in the plug-in folder): it
   keeps the host's callback from message 4096, and for 4097 with (1, op) reads the operation's
   list through the callback, appends one record of its own and writes the list back. */
#include <stdlib.h>
#include <string.h>
#include "plugins/api/qv_plugin.h"
#include "../host/plugins/record.h"

/* Weak: a host program that exports nothing still loads the module; only the list reading,
   which a host with the modifier functions asks for, needs it. */
#pragma weak qv_TPTDeleteAttrList

static OpModHostCallback host = NULL;
static int hellos = 0;

int32_t init_plugin(char* title) {
  strcpy(title, "Modifier Manager");
  return 0;
}

int32_t dispatch(int32_t command) {
  (void)command;
  return 0;
}

static void AppendOwnRecord(int32_t op) {
  OpModAttrList list = {0, NULL};
  int32_t r = host(4105, op, &list);
  record("tpx list %d count %d", r, list.count);
  OpModEntry* entries = (OpModEntry*)calloc((size_t)list.count + 1, sizeof(OpModEntry));
  if (list.count > 0) memcpy(entries, list.entries, (size_t)list.count * sizeof(OpModEntry));
  static uint8_t config[2] = {0x4d, 0x4f};
  OpModEntry* e = &entries[list.count];
  e->priority = -1;
  e->identifier = -1;
  e->name = (char*)"FROM_MODULE";
  e->enabled = 1;
  e->configSize = 2;
  e->config = config;
  OpModAttrList out = {list.count + 1, entries};
  r = host(4106, op, &out);
  record("tpx set %d", r);
  free(entries);
  qv_TPTDeleteAttrList(&list);
}

int32_t getinfo(int32_t id, int32_t code, intptr_t a, intptr_t b) {
  (void)id;
  switch (code) {
    case 4096:
      host = (OpModHostCallback)a;
      ++hellos;
      record("tpx hello %d callback %d", hellos, host != NULL);
      return 0;
    case 4097:
      record("tpx open %ld %ld", (long)a, (long)b);
      if (a == 1 && host && qv_TPTDeleteAttrList) AppendOwnRecord((int32_t)b);
      return 7;
    case 4110:
      record("tpx edit changed");
      return 0;
    default:
      record("tpx info %d", code);
      return 0;
  }
}
