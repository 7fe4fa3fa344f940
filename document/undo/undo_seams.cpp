/*
 * Holds the function pointers through which undo code reaches other subsystems, and falls back to
 * a neutral answer while a pointer is empty. Named refreshes look in a handler table before they
 * go to the general hook.
 */
#include "document/undo/undo_seams.h"

#include <map>
#include <string>

namespace {
void (*gPrefsLoader)(FileIOPrefs&) = nullptr;
bool (*gSpreadWalker)() = nullptr;
UndoRefreshHooks gRefresh;
// Built on first use, so a handler can be registered during static initialisation.
std::map<std::string, void (*)(int32_t, int32_t)>& RefreshHandlers() {
  static std::map<std::string, void (*)(int32_t, int32_t)> handlers;
  return handlers;
}
}  // namespace

void LoadFileIOPrefs(FileIOPrefs& out) {
  // Reset first, so a field the loader leaves alone keeps its default of 20 MB.
  out = FileIOPrefs{};
  if (gPrefsLoader) gPrefsLoader(out);
}

void SetFileIOPrefsLoader(void (*loader)(FileIOPrefs&)) { gPrefsLoader = loader; }

bool IsSpreadWalkerActive() { return gSpreadWalker && gSpreadWalker(); }
void SetSpreadWalkerActiveHook(bool (*hook)()) { gSpreadWalker = hook; }

int32_t ApiUndoTypeFromKind(int32_t kind) {
  struct Pair {
    int32_t kind;
    int32_t type;
  };
  // Kinds missing here, such as 0, 21 and 28, fall through to 0; kind 5 gives 26.
  static constexpr Pair kTypes[] = {
      {3, 3},   {4, 6},   {5, 26},  {6, 6},   {7, 27},  {8, 9},   {9, 28},  {10, 12}, {11, 29},
      {12, 15}, {13, 16}, {14, 17}, {15, 18}, {16, 19}, {17, 20}, {18, 30}, {19, 24}, {20, 31},
      {22, 33}, {23, 34}, {24, 35}, {25, 36}, {26, 37}, {27, 38}, {29, 39}, {30, 40}};
  for (const Pair& p : kTypes)
    if (p.kind == kind) return p.type;
  return 0;
}

void SetUndoRefreshHooks(const UndoRefreshHooks& hooks) { gRefresh = hooks; }
const UndoRefreshHooks& GetUndoRefreshHooks() { return gRefresh; }

void UndoRefresh(const char* name, int32_t a, int32_t b) {
  if (name) {
    const auto it = RefreshHandlers().find(name);
    if (it != RefreshHandlers().end()) {
      it->second(a, b);
      // A named handler replaces the general hook for its name, so the two never both run.
      return;
    }
  }
  if (gRefresh.refresh) gRefresh.refresh(name, a, b);
}

void SetUndoRefreshHandler(const char* name, void (*handler)(int32_t a, int32_t b)) {
  if (!name) return;
  if (handler)
    RefreshHandlers()[name] = handler;
  else
    RefreshHandlers().erase(name);
}

bool UndoQuery(const char* name, int32_t a) { return gRefresh.query && gRefresh.query(name, a); }
