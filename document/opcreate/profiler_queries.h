#pragma once
// What operation creation asks of the profiler (the solid-profile marker and its process
// geometry). The profiler lives above this layer and answers through these hooks; without them
// there is no profiler: no profile path is selected and no geometry programs the tool at its
// centre.
struct ProfilerQueryHooks {
  bool (*isToolCenter)() = nullptr;
  bool (*anyProfilerPathSelected)() = nullptr;
};
void SetProfilerQueryHooks(const ProfilerQueryHooks& hooks);
// The hooks as set (two layers fill one each).
const ProfilerQueryHooks& GetProfilerQueryHooks();

// The profiler's current process geometry is valid and programs the tool at its centre.
// Exported by name to the dialog modules as well.
extern "C" bool qv_IsToolCenter();
// The profiler is active and one of its profile paths is selected.
bool AnyProfilerPathSelected();
