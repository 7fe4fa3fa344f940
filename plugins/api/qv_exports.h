#pragma once
// The addresses of every function plugins/api/qv_plugin.h declares. The program's libraries are
// static archives, and a function nothing in the program calls would not be linked in: the
// program references this table, so that every export is in the binary and its dynamic symbol
// table. Each new export of that header gets its row here.
#include <cstddef>

struct QvExport {
  const char* name;
  void (*address)();
};
// The rows and their number.
const QvExport* QvPluginExports(size_t* count);
