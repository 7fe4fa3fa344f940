#include "plugins/host/plugin_menus.h"

#include "platform/mac_str.h"
#include "plugins/host/plugin_table.h"
#include "services/alerts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>

namespace {

struct MenuState {
  int16_t first = 6000;
  int16_t last = 6999;
  // {menu id, the item count of the menu below when pushed (the item leading here), or -1}
  std::deque<std::pair<int16_t, int16_t>> stack;
};

MenuState& S() {
  static MenuState s;
  return s;
}

std::string MenuTitle(MenuHandle m) {
  Str255 t;
  GetMenuTitle(m, t);
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string ToolboxText(const char* text) {
  char buf[256];
  GetMacStr(text, buf, sizeof buf);
  return buf;
}

// A new hierarchical menu `id` titled `title`, unless one exists.
void MakeSubMenu(int16_t id, const char* title) {
  if (GetMenuHandle(id)) return;
  MenuHandle m = newmenu(id, title);
  if (m) InsertMenu(m, hierMenu);
}

// The entry's menu and item, or null: -1 for a bad number, -2 for a missing menu.
MenuHandle EntryMenu(int32_t n, int16_t* item, int32_t* status) {
  const CPluginInfo* e = PlugInAt(n);
  if (!e) {
    *status = -1;
    return nullptr;
  }
  MenuHandle m = e->menuId == -1 ? nullptr : GetMenuHandle(e->menuId);
  *status = m ? 0 : -2;
  *item = e->menuItem;
  return m;
}

}  // namespace

void SetPlugInMenuIdRange(int16_t first, int16_t last) {
  S().first = first;
  S().last = last;
}

void GetPlugInMenuIdRange(int16_t* first, int16_t* last) {
  if (first) *first = S().first;
  if (last) *last = S().last;
}

bool IsPlugInMenuRangeId(int16_t menuId) { return menuId >= S().first && menuId <= S().last; }

std::string PlugInHierItemText(const char* title, int16_t id) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%s/%c!%c%4.4x", title ? title : "", 27, 255, unsigned(uint16_t(id)));
  return buf;
}

MenuHandle CreatePlugInsMenu() {
  if (MenuHandle m = GetMenuHandle(kPlugInsMenuId)) return m;
  char title[256] = {};
  getlocalresstr(title, 5, 48);
  if (!title[0]) std::strcpy(title, "Plug-ins");
  MenuHandle m = newmenu(kPlugInsMenuId, title);
  if (!m) return nullptr;
  InsertMenu(m, GetMenuHandle(150) ? 150 : 12);
  return m;
}

int16_t NewPlugInMenuID() {
  for (int32_t id = S().first; id <= S().last; ++id)
    if (!GetMenuHandle(int16_t(id))) return int16_t(id);
  return -1;
}

void PushPluginMenuID(int16_t menuId) {
  int16_t parentItem = -1;
  if (!S().stack.empty())
    if (MenuHandle top = GetMenuHandle(S().stack.back().first)) parentItem = CountMItems(top);
  S().stack.emplace_back(menuId, parentItem);
}

MenuHandle GetTopPlugInMenu(int16_t* menuId) {
  if (S().stack.empty()) {
    if (menuId) *menuId = -1;
    return nullptr;
  }
  if (menuId) *menuId = S().stack.back().first;
  return GetMenuHandle(S().stack.back().first);
}

int32_t PopPluginMenu() {
  if (S().stack.size() < 2) return -1;
  const auto [id, parentItem] = S().stack.back();
  bool removed = false;
  if (MenuHandle m = GetMenuHandle(id); m && CountMItems(m) == 0) {
    ZMKDeleteMenu(id);
    DisposeMenu(m);
    removed = true;
  }
  S().stack.pop_back();
  if (removed && parentItem >= 0) {
    // The parent's count at the push is the position of the item that led to the menu.
    if (MenuHandle parent = GetMenuHandle(S().stack.back().first)) DeleteMenuItem(parent, parentItem);
  }
  return 0;
}

void ClearPluginMenuStack() { S().stack.clear(); }
int32_t PluginMenuStackDepth() { return int32_t(S().stack.size()); }

int16_t AddPluginMenuItem(const char* title) {
  const int16_t id = NewPlugInMenuID();
  // With the range used up no menu is made outside it, and no item leads nowhere.
  if (id == -1) return -1;
  const std::string text = ToolboxText(title);
  if (MenuHandle top = GetTopPlugInMenu(nullptr)) appendmenu(top, PlugInHierItemText(text.c_str(), id).c_str());
  MakeSubMenu(id, text.c_str());
  return id;
}

int32_t AddPlugInMenuImpl(const char* title) {
  const std::string text = ToolboxText(title);
  if (MenuHandle m = GetMenuHandle(kPlugInsMenuId); m && SameIgnoringCase(MenuTitle(m), text))
    return kPlugInsMenuId;
  for (int32_t id = S().first; id <= S().last; ++id)
    if (MenuHandle m = GetMenuHandle(int16_t(id)); m && SameIgnoringCase(MenuTitle(m), text)) return id;
  const int16_t id = NewPlugInMenuID();
  if (id == -1) return -1;
  MenuHandle m = newmenu(id, text.c_str());
  if (!m) return -1;
  InsertMenu(m, 12);
  return id;
}

int32_t AddPlugInMenuEntryImpl(int32_t command, const char* name) {
  if (!name || std::strlen(name) >= 80) return -1;
  PlugInMenuEntry e;
  e.command = command;
  std::strcpy(e.name, name);
  PendingPlugInMenuEntries().push_back(e);
  return 0;
}

int32_t AddPlugInMenuItemImpl(int32_t dispatchId, int32_t menuId, const char* name, int32_t kind,
                              int32_t (*dispatchProc)(int32_t), int32_t (*unloadProc)(int32_t)) {
  const int32_t current = GetCurrentPlugIn();
  ClearPlugInTableOnFirstUse();
  MenuHandle menu = GetMenuHandle(int16_t(menuId));
  if (!menu) return -1;
  const std::string text = ToolboxText(name);
  if (kind == 1) {
    const int16_t id = NewPlugInMenuID();
    if (id == -1) return -1;
    appendmenu(menu, PlugInHierItemText(text.c_str(), id).c_str());
    MakeSubMenu(id, text.c_str());
    return id;
  }
  const int16_t before = CountMItems(menu);
  if (kind == 2) {
    appendmenu(menu, "-");
  } else {
    // Appended as a blank and then named, so that the name's metacharacters show as they are.
    appendmenu(menu, " ");
    setmenuitemtext(menu, int16_t(before + 1), text.c_str());
  }
  auto* e = new CUnmanagedPluginInfo();
  if (const CPluginInfo* owner = PlugInAt(current)) {
    e->SetLibraryPath(owner->libraryPath);
    e->SetFileName(owner->fileName);
  } else {
    e->SetLibraryPath("Unknown");
    e->SetFileName("Unknown");
  }
  e->dispatchId = dispatchId;
  e->menuId = int16_t(menuId);
  e->menuItem = int16_t(before + 1);
  e->SetTitle(kind == 2 ? "-" : text.c_str());
  e->SetFunctions(dispatchProc, unloadProc);
  AppendPlugIn(e);
  return 0;
}

int32_t RemovePlugInMenuImpl(int32_t menuId) {
  MenuHandle m = GetMenuHandle(int16_t(menuId));
  if (!m) return -1;
  for (int16_t item = CountMItems(m); item >= 1; --item) {
    DeleteMenuItem(m, item);
    for (int32_t n = PlugInCount() - 1; n >= 0; --n) {
      const CPluginInfo* e = PlugInAt(n);
      if (e->menuId == menuId && e->menuItem == item) RemovePlugInAt(n);
    }
  }
  ZMKDeleteMenu(int16_t(menuId));
  DisposeMenu(m);
  ZMKDrawMenuBar();
  return 0;
}

int32_t RemovePlugInMenuEntryImpl(int32_t n, int32_t menuId, int32_t item) {
  MenuHandle m = GetMenuHandle(int16_t(menuId));
  if (!m || item > CountMItems(m) || !PlugInAt(n)) return -1;
  DeleteMenuItem(m, int16_t(item));
  RemovePlugInAt(n);
  // The menu's later items moved up by one: their entries follow them, so that choosing one
  // still runs its own command.
  for (int32_t k = 0; k < PlugInCount(); ++k) {
    CPluginInfo* e = PlugInAt(k);
    if (e->menuId == menuId && e->menuItem > item) --e->menuItem;
  }
  auto& pending = PendingPlugInMenuEntries();
  if (n >= 0 && size_t(n) < pending.size()) pending.erase(pending.begin() + n);
  return 0;
}

int32_t GetMenuEntryCheckImpl(int32_t n, int32_t* checked) {
  int16_t item = 0;
  int32_t status = 0;
  MenuHandle m = EntryMenu(n, &item, &status);
  if (!m) return status;
  int16_t mark = 0;
  GetItemMark(m, item, &mark);
  if (checked) *checked = mark == checkMark ? 1 : 0;
  return 0;
}

int32_t GetMenuEntryNameImpl(int32_t n, char* name256) {
  int16_t item = 0;
  int32_t status = 0;
  MenuHandle m = EntryMenu(n, &item, &status);
  if (!m) return status;
  char text[256];
  getmenuitemtext(m, item, text);
  if (name256) GetSysStr(text, name256, 256);
  return 0;
}

int32_t SetMenuEntryCheckImpl(int32_t n, int32_t checked) {
  int16_t item = 0;
  int32_t status = 0;
  MenuHandle m = EntryMenu(n, &item, &status);
  if (!m) return status;
  CheckItem(m, item, (checked & 0xFF) != 0);
  return 0;
}

int32_t SetMenuEntryNameImpl(int32_t n, const char* name) {
  int16_t item = 0;
  int32_t status = 0;
  MenuHandle m = EntryMenu(n, &item, &status);
  if (!m) return status;
  setmenuitemtext(m, item, ToolboxText(name).c_str());
  return 0;
}

void ResetPlugInMenus() {
  S().first = 6000;
  S().last = 6999;
  S().stack.clear();
}
