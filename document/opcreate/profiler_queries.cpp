/*
 * Forwards each profiler question to a function pointer in one shared record, and answers false
 * while that pointer is unset.
 */
#include "document/opcreate/profiler_queries.h"

namespace {
ProfilerQueryHooks gHooks;
}  // namespace

void SetProfilerQueryHooks(const ProfilerQueryHooks& hooks) { gHooks = hooks; }
const ProfilerQueryHooks& GetProfilerQueryHooks() { return gHooks; }

bool qv_IsToolCenter() { return gHooks.isToolCenter && gHooks.isToolCenter(); }

bool AnyProfilerPathSelected() {
  return gHooks.anyProfilerPathSelected && gHooks.anyProfilerPathSelected();
}
