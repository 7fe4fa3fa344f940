#include "plugins/host/plugin_table.h"

#include <cstdio>
#include <cstring>

namespace {

struct TableState {
  std::vector<PlugInEntryRef> entries;
  bool firstUse = true;
  int32_t current = -1;
  std::vector<PlugInMenuEntry> pending;
  int32_t subMenuMode = 0;
};

TableState& T() {
  static TableState s;
  return s;
}

bool Valid(int32_t n) { return n >= 0 && size_t(n) < T().entries.size(); }

}  // namespace

int32_t PlugInCount() { return int32_t(T().entries.size()); }
CPluginInfo* PlugInAt(int32_t n) { return Valid(n) ? T().entries[size_t(n)].get() : nullptr; }
PlugInEntryRef PlugInRefAt(int32_t n) { return Valid(n) ? T().entries[size_t(n)] : nullptr; }

void AppendPlugIn(CPluginInfo* entry) {
  if (entry) T().entries.emplace_back(entry);
}

void RemovePlugInAt(int32_t n) {
  if (Valid(n)) T().entries.erase(T().entries.begin() + n);
}

void ClearPlugInTable() { T().entries.clear(); }

void ClearPlugInTableOnFirstUse() {
  if (!T().firstUse) return;
  T().entries.clear();
  T().firstUse = false;
}

int32_t GetCurrentPlugIn() { return T().current; }
void SetCurrentPlugIn(int32_t n) { T().current = n; }
std::vector<PlugInMenuEntry>& PendingPlugInMenuEntries() { return T().pending; }
int32_t& PlugInSubMenuMode() { return T().subMenuMode; }

int32_t GetNumPlugIns(int32_t* count) {
  if (count) *count = PlugInCount();
  return 0;
}

int32_t GetPlugInEntryInfo(int32_t n, char* libraryPath, char* title, int32_t* dispatchId,
                           int32_t* menuId, int32_t* menuItem) {
  const CPluginInfo* e = PlugInAt(n);
  if (!e) return -1;
  if (libraryPath) std::memcpy(libraryPath, e->libraryPath, sizeof e->libraryPath);
  if (title) std::memcpy(title, e->title, sizeof e->title);
  if (dispatchId) *dispatchId = e->dispatchId;
  if (menuId) *menuId = e->menuId;
  if (menuItem) *menuItem = e->menuItem;
  return 0;
}

int32_t LookupPlugInEntry(const char* name, const char* title, const int32_t* dispatchId) {
  const bool wholePath = name && std::strchr(name, '/');
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    const CPluginInfo* e = PlugInAt(n);
    if (name) {
      const char* slash = std::strrchr(e->libraryPath, '/');
      const char* file = wholePath ? e->libraryPath : (slash ? slash + 1 : e->libraryPath);
      if (std::strcmp(file, name) != 0) continue;
    }
    if (title && std::strcmp(e->title, title) != 0) continue;
    if (dispatchId && e->dispatchId != *dispatchId) continue;
    return n;
  }
  return -1;
}

ModuleRef GetPlugInLibrary(int32_t n) {
  auto* native = dynamic_cast<CUnmanagedPluginInfo*>(PlugInAt(n));
  return native ? native->library() : nullptr;
}

int32_t WritePlugInEntries(const char* path) {
  FILE* f = std::fopen(path ? path : "PlugInEntry.txt", "w");
  if (!f) return -1;
  for (int32_t n = 0; n < PlugInCount(); ++n) {
    const CPluginInfo* e = PlugInAt(n);
    std::fprintf(f, "Entry %d\n", n);
    std::fprintf(f, "  Dll        = %s\n", e->libraryPath);
    std::fprintf(f, "  File Name  = %s\n", e->fileName);
    std::fprintf(f, "  Title      = %s\n", e->title);
    std::fprintf(f, "  DispatchId = %d\n", e->dispatchId);
    std::fprintf(f, "  Menu Ref   = %d/%d\n", e->menuId, e->menuItem);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
  return 0;
}

void ResetPlugInTable() {
  T().entries.clear();
  T().firstUse = true;
  T().current = -1;
  T().pending.clear();
  T().subMenuMode = 0;
}
