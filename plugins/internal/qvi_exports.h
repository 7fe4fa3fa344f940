#pragma once
// The addresses of every function the internal interface's headers (qvi.h, qv_cdc.h, pxa.h)
// declare. The program's libraries are static archives and a function nothing calls would not be
// linked in: the program references this table, so that every function is in the binary and in
// its dynamic symbol table. Each new function of those headers gets its row here.
#include <cstddef>

#include "plugins/api/qv_exports.h"

const QvExport* QviExports(size_t* count);
