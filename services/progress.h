#pragma once
// The program's side of the utility library: the hooks it installs for alerts, cursors and the
// progress display, the progress constructors the rest of the program uses, progress titles by
// key, and small glue for the VDA import and the solid operations' undo.
#include "platform/util.h"

#include <cstddef>
#include <cstdint>

// What the progress display needs from the window layer, filled at start-up. An empty hook
// does nothing.
struct ProgressDisplayHooks {
  // The progress window: the bar at the fraction (0 to 1) with the text; a negative fraction
  // closes the window (no progress object is left).
  void (*showProgress)(double fraction, const char* text) = nullptr;
  void (*setProgressTitle)(const char* title) = nullptr;
  // One step of the busy cursor; without a hook the toolbox's SpinCursor.
  void (*spinCursor)(int16_t step) = nullptr;
};
void SetProgressDisplayHooks(const ProgressDisplayHooks& hooks);

// Sets the utility library's six hooks; once at start-up, before the first progress object.
void InstallUtilityHooks();

// Room for a progress object that the constructors below build in place.
struct alignas(CUtProgress) ProgressStorage {
  unsigned char bytes[sizeof(CUtProgress)];
};

// Build a progress object in the storage and return it; with steps not 0 a first level of that
// many steps is opened. The caller ends it with DisposeProgress. When opening the level throws,
// the object is destroyed before the exception goes on.
CUtProgress* NewProgress(void* object, int32_t steps);
CUtProgress* NewProgressTitled(void* object, const CUtString& title, int32_t steps);
CUtProgress* NewProgressByKey(void* object, int32_t key, int32_t steps);  // titles below
void DisposeProgress(CUtProgress* progress);

// A progress object for one scope, made by the constructors above.
class ProgressScope {
 public:
  explicit ProgressScope(int32_t steps) : p_(NewProgress(&storage_, steps)) {}
  ProgressScope(const CUtString& title, int32_t steps)
      : p_(NewProgressTitled(&storage_, title, steps)) {}
  static ProgressScope ByKey(int32_t key, int32_t steps) { return ProgressScope(key, steps, 0); }
  ~ProgressScope() { DisposeProgress(p_); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  CUtProgress* operator->() const { return p_; }
  CUtProgress& operator*() const { return *p_; }

 private:
  ProgressScope(int32_t key, int32_t steps, int) : p_(NewProgressByKey(&storage_, key, steps)) {}
  ProgressStorage storage_;
  CUtProgress* p_;
};

// Titles of the utility library's own computations: item key of 'STR#' 59. A key of 14 or more
// (or below 0) is reported ("IvUtProgressString: title out of bounds") and taken as the nearest
// valid one. One buffer, overwritten by the next call.
const char* IvUtProgressString(EUtProgress key);

// The title of progress key 0 to 53: empty for 0, fixed texts for 32 and 53, else an item of
// 'STR#' 43. A key outside 0 to 53 is reported (UtUnexpected) and gives an empty title.
CUtString ProgressTitleForKey(int32_t key);
constexpr int32_t kProgressTitleKeyCount = 54;
// The item of 'STR#' 43 that titles a key; 0 for the keys without one.
int16_t ProgressTitleItem(int32_t key);

// True when the VDA import module can be loaded from the program folder; tried on the first
// call only.
bool IsVdaReaderAvailable();
constexpr char kVdaReaderModule[] = "VdaReader.so";
// How a module is tried: true when it loads (it is unloaded at once). Setting a probe also
// forgets the kept answer, as a new run would; null restores the dynamic loader.
using ModuleProbe = bool (*)(const char* path);
void SetModuleProbe(ModuleProbe probe);

// The message formatter the VDA import hands to the IGES reader; writes into buffer (size
// bytes) and returns 0. Words from 'STR#' 7 items 13, 15 and 16 (W13, W15, W16):
//   kind 0: "W13:a; W15: " and the text or "Unknown"     kind 2: "W15: b, a"
//   kind 1: the text, or item 13 of 'STR#' 23 without one
//   kind 3: "W16 'text'" with a text, else "W16: a"       other kinds: empty
int32_t FormatReaderMessage(int32_t kind, int32_t a, int32_t b, const char* text, char* buffer,
                            size_t size = 256);

// The undo guard of a solid operation: begun before the work (it opens a pending undo state of
// kind 10), dismissed when the work completes; leaving early, also through an exception,
// reverts the last step.
struct UndoGuardHooks {
  void (*pushUndoState)(int16_t kind) = nullptr;
  void (*undoLastStep)() = nullptr;
};
void SetUndoGuardHooks(const UndoGuardHooks& hooks);

class UndoGuard {
 public:
  UndoGuard() = default;
  ~UndoGuard();
  UndoGuard(const UndoGuard&) = delete;
  UndoGuard& operator=(const UndoGuard&) = delete;
  bool active() const { return active_; }

 private:
  friend void UndoGuardBegin(UndoGuard* guard);
  friend void UndoGuardRevert(UndoGuard* guard);
  friend void UndoGuardDismiss(UndoGuard* guard);
  bool active_ = false;
};
void UndoGuardBegin(UndoGuard* guard);
void UndoGuardRevert(UndoGuard* guard);  // undoes the last step once, when active
void UndoGuardDismiss(UndoGuard* guard);
