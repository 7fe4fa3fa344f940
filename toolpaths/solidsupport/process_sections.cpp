/*
 * Passes a section request on to the function installed in one process-wide hook set, and answers
 * -1 while that hook is empty.
 */
#include "toolpaths/solidsupport/process_sections.h"

ProcessCSRecord GetProcessCSRecord(int16_t /*process*/) { return {}; }

ProcessSectionHooks& ProcessSectionHooks::Get() {
  static ProcessSectionHooks hooks;
  return hooks;
}

int32_t ComputeProcessSections(int16_t process, int16_t op, int32_t cs, int32_t flag,
                               const std::vector<double>& heights, CPathRgn& regions) {
  // Calling an empty std::function would throw, hence the test.
  const auto& compute = ProcessSectionHooks::Get().compute;
  return compute ? compute(process, op, cs, flag, heights, regions) : -1;
}
