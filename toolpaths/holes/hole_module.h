#pragma once
// The hole recognition module: a loadable module outside the program that recognises holes on
// solids. None ships with the program: LoadBoreFinder looks once per
// run for "BoreFinder.so" in the program folder, binds its "init_plugin" and its nineteen
// "qvhf_" entries (a module lacking one is freed and never tried again), and says once in the
// debug log why there is none. The depths and levels of hole features are the program's own
// (toolpaths/holes/hole_queries.h), not the module's.
#include <cstdint>

// True when the hole recognition module is loaded and a part is open.
bool LoadBoreFinder();
// Whether a part is open, for LoadBoreFinder (null: one is).
void SetBoreFinderPartOpenQuery(bool (*partOpen)());
// The module's "dispatch" (0), called inside the in-native-dialog flag (OpServiceHooks::
// setInWinDialog); -2 when the module is not loaded or has no "dispatch".
int32_t CallBoreFinderDispatch();
// The bound entry of that name (one of the nineteen "qvhf_" entries) while the module is
// loaded, else null.
void* BoreFinderEntry(const char* name);
// Frees the module; loading is not tried again in this run.
void FreeBoreFinder();
// Tests: forget that loading was tried (the module, if loaded, is freed first).
void ResetBoreFinderForTests();
