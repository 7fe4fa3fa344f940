#include "services/plugin_registries.h"

#include "platform/in_win_dialog.h"


#include <algorithm>
#include <cstring>
#include <map>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSelectionLists = 4;
constexpr int32_t kCSLists = 7;
constexpr int32_t kRegistryLists[] = {2, 2, 4, 1, 4, 6, 13, kZurDataLists};
static_assert(std::size(kRegistryLists) == size_t(PluginRegistry::kCount));

struct Registries {
  std::vector<OpEventProc> opEvents[kOpEventLists];
  int32_t opSwitches[kOpEventLists];
  std::vector<SelectionProc> selection[kSelectionLists];
  std::vector<std::vector<PluginProc>> plain[size_t(PluginRegistry::kCount)];
  std::vector<std::pair<CSEventProc, int64_t>> cs[kCSLists];
  std::vector<std::string> apiStrings[kAPIStringLists];
  std::map<std::string, NamedCallbackProc> named;  // ordered bytewise, shorter first
  int32_t inWinMsgLoop = 0;

  Registries() { Reset(); }
  void Reset() {
    for (auto& l : opEvents) l.clear();
    std::fill(std::begin(opSwitches), std::end(opSwitches), 1);
    for (auto& l : selection) l.clear();
    for (size_t r = 0; r < std::size(plain); ++r) plain[r].assign(size_t(kRegistryLists[r]), {});
    for (auto& l : cs) l.clear();
    for (auto& l : apiStrings) l.clear();
    named.clear();
    inWinMsgLoop = 0;
  }
};
Registries& R() {
  static Registries registries;
  return registries;
}

bool InRange(int32_t n, int32_t count) { return n >= 0 && n < count; }

template <class T>
bool AddOnce(std::vector<T>& list, const T& value) {
  if (std::find(list.begin(), list.end(), value) != list.end()) return false;
  list.push_back(value);
  return true;
}

template <class T>
void RemoveFirst(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

bool IsProgramOwnOpEvent(int32_t e) {
  return (e >= 2 && e <= 4) || (e >= 15 && e <= 20) || e == 22 || e == 23 || e == 31;
}

std::vector<PluginProc>* PlainList(PluginRegistry registry, int32_t list) {
  const auto r = size_t(registry);
  if (r >= size_t(PluginRegistry::kCount) || !InRange(list, kRegistryLists[r])) return nullptr;
  return &R().plain[r][size_t(list)];
}

}  // namespace

// ---- Operation events ----------------------------------------------------------------------

bool AddEventCallback(int32_t event, OpEventProc proc) {
  if (!InRange(event, kOpEventLists) || !proc) return false;
  return AddOnce(R().opEvents[event], proc);
}

void RemoveEventCallback(int32_t event, OpEventProc proc) {
  if (InRange(event, kOpEventLists)) RemoveFirst(R().opEvents[event], proc);
}

int32_t CountEventCallbacks(int32_t event) {
  return InRange(event, kOpEventLists) ? int32_t(R().opEvents[event].size()) : 0;
}

bool CallEventCallbacks(int32_t event, int32_t argument, int64_t data, int32_t* out) {
  if (!InRange(event, kOpEventLists) || R().opSwitches[event] == 0) return false;
  std::vector<OpEventProc>& list = R().opEvents[event];
  if (list.empty()) return false;
  int32_t answer = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    OpEventProc proc = list[i];
    if (!proc) continue;
    const int32_t previous = qv_SetInWinMsgLoop(1);
    const int32_t r = proc(argument, data);
    qv_SetInWinMsgLoop(previous);
    if (r != 0) answer = r;
  }
  if (out) *out = answer;
  return true;
}

void ClearEventCallbacks() {
  for (auto& l : R().opEvents) l.clear();
}

int32_t qv_SetOpEventCallBack(int32_t event, OpEventProc proc) {
  if (!InRange(event, kOpEventLists) || IsProgramOwnOpEvent(event)) return -1;
  return AddEventCallback(event, proc) ? 0 : -1;
}

int32_t qv_ClearOpEventCallBack(int32_t event, OpEventProc proc) {
  if (!InRange(event, kOpEventLists)) return -1;
  RemoveEventCallback(event, proc);
  return 0;
}

void SetOpEventSwitch(int32_t event, int32_t state) {
  if (InRange(event, kOpEventLists)) R().opSwitches[event] = state;
}

int32_t GetOpEventSwitch(int32_t event) {
  return InRange(event, kOpEventLists) ? R().opSwitches[event] : 0;
}

int32_t qv_SetInWinMsgLoop(int32_t state) {
  const int32_t previous = R().inWinMsgLoop;
  R().inWinMsgLoop = state;
  return previous;
}

// ---- Selection -----------------------------------------------------------------------------

bool AddSelectionCallback(int32_t kind, SelectionProc proc) {
  if (!InRange(kind, kSelectionLists)) return false;
  if (proc) AddOnce(R().selection[kind], proc);
  return true;
}

bool RemoveSelectionCallback(int32_t kind, SelectionProc proc) {
  if (!InRange(kind, kSelectionLists)) return false;
  RemoveFirst(R().selection[kind], proc);
  return true;
}

int32_t qv_SetSelectionCallBack(int32_t kind, SelectionProc proc) { return AddSelectionCallback(kind, proc) ? 0 : -1; }

int32_t qv_ClearSelectionCallBack(int32_t kind, SelectionProc proc) {
  return RemoveSelectionCallback(kind, proc) ? 0 : -1;
}

void CallSelectionCallbacks(int32_t kind, void* argument) {
  if (!InRange(kind, kSelectionLists)) return;
  std::vector<SelectionProc>& list = R().selection[kind];
  if (list.empty()) return;
  // The plug-in runs as inside a dialog of its own: the window layer leaves it the events.
  bInWinDialog = true;
  for (size_t i = 0; i < list.size(); ++i) list[i](argument, int32_t(i));
  bInWinDialog = false;
}

// ---- Plain lists ---------------------------------------------------------------------------

int32_t PluginRegistryLists(PluginRegistry registry) {
  const auto r = size_t(registry);
  return r < size_t(PluginRegistry::kCount) ? kRegistryLists[r] : 0;
}

int32_t AddPluginCallback(PluginRegistry registry, int32_t list, PluginProc proc) {
  std::vector<PluginProc>* l = PlainList(registry, list);
  if (!l) return -1;
  if (proc) AddOnce(*l, proc);
  return 0;
}

int32_t RemovePluginCallback(PluginRegistry registry, int32_t list, PluginProc proc) {
  std::vector<PluginProc>* l = PlainList(registry, list);
  if (!l) return -1;
  RemoveFirst(*l, proc);
  return 0;
}

int32_t CountPluginCallbacks(PluginRegistry registry, int32_t list) {
  std::vector<PluginProc>* l = PlainList(registry, list);
  return l ? int32_t(l->size()) : 0;
}

PluginProc GetPluginCallback(PluginRegistry registry, int32_t list, int32_t index) {
  std::vector<PluginProc>* l = PlainList(registry, list);
  if (!l || index < 0 || size_t(index) >= l->size()) return nullptr;
  return (*l)[size_t(index)];
}

int32_t qv_AddZURDataCB(int32_t kind, PartDataProc proc) {
  std::vector<PluginProc>* l = PlainList(PluginRegistry::kZurData, kind);
  if (!l) return -1;
  if (!proc) return 0;
  return AddOnce(*l, proc) ? 0 : 1;
}

void CallZURDataCallbacks(int32_t kind) {
  // Read afresh for every call: a procedure may add another to its list.
  for (int32_t i = 0;; ++i) {
    const PluginProc proc = GetPluginCallback(PluginRegistry::kZurData, kind, i);
    if (!proc) break;
    const int32_t previous = qv_SetInWinMsgLoop(1);
    proc();
    qv_SetInWinMsgLoop(previous);
  }
}

int32_t qv_CallZURDataCallbacks(int32_t kind) {
  // Compared unsigned, as the registration is: a negative kind is refused too.
  if (uint32_t(kind) >= uint32_t(kZurDataLists)) return -1;
  CallZURDataCallbacks(kind);
  return 0;
}

// ---- Coordinate-system events --------------------------------------------------------------

int32_t qv_SetCSCallBack(int32_t list, CSEventProc proc, int64_t userValue) {
  if (!InRange(list, kCSLists)) return -1;
  if (proc) AddOnce(R().cs[list], std::make_pair(proc, userValue));
  return 0;
}

int32_t qv_ClearCSCallBack(int32_t list, CSEventProc proc, int64_t userValue) {
  if (!InRange(list, kCSLists)) return -1;
  RemoveFirst(R().cs[list], std::make_pair(proc, userValue));
  return 0;
}

int32_t CountCSCallbacks(int32_t list) {
  return InRange(list, kCSLists) ? int32_t(R().cs[list].size()) : 0;
}

void CallCSCallbacks(int32_t list) {
  if (!InRange(list, kCSLists)) return;
  // A copy: a procedure may register or remove procedures.
  const auto procs = R().cs[list];
  for (const auto& [proc, user] : procs) proc(user);
}

// ---- API strings ---------------------------------------------------------------------------

int32_t qv_AddAPIStr(int32_t list, const char* text) {
  if (!InRange(list, kAPIStringLists)) return -1;
  R().apiStrings[list].emplace_back(text ? text : "");
  return 0;
}

int32_t qv_CountAPIStrs(int32_t list, int32_t* count) {
  if (!InRange(list, kAPIStringLists)) return -1;
  if (count) *count = int32_t(R().apiStrings[list].size());
  return 0;
}

int32_t qv_GetAPIStr(int32_t list, int32_t index, char* buffer, size_t size) {
  if (!InRange(list, kAPIStringLists)) return -1;
  const std::vector<std::string>& l = R().apiStrings[list];
  if (index < 0 || size_t(index) >= l.size()) return -1;
  if (buffer && size > 0) std::snprintf(buffer, size, "%s", l[size_t(index)].c_str());
  return 0;
}

int32_t qv_InitAPIStrs(int32_t list) {
  if (!InRange(list, kAPIStringLists)) return -1;
  R().apiStrings[list].clear();
  return 0;
}

// ---- Named callbacks -----------------------------------------------------------------------

int32_t qv_AddNamedCallback(const char* name, NamedCallbackProc proc) {
  if (!name || !*name) return -1;
  if (!proc) return -2;
  return R().named.emplace(name, proc).second ? 0 : -3;
}

int32_t qv_GetNamedCallback(const char* name, NamedCallbackProc* proc) {
  if (!name || !*name) return -1;
  if (!proc) return -2;
  auto it = R().named.find(name);
  if (it == R().named.end()) return -1;
  *proc = it->second;
  return 0;
}

int32_t qv_RemoveNamedCallback(const char* name) {
  if (!name || !*name) return -1;
  return R().named.erase(name) ? 0 : -2;
}

void ResetPluginRegistries() { R().Reset(); }
