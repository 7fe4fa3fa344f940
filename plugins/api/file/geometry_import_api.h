#pragma once
// The import settings a plug-in's filter record stands for (the flag: write the error log).
#include "plugins/api/qv_plugin.h"
#include "solids/exchange/import_filter.h"

ImportFilter ImportFilterFromRecord(const qv_ImportFilterRec& record, bool log);
