#include "document/processes/process_menu.h"

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/processes/process_files.h"
#include "platform/files.h"
#include "platform/menus.h"
#include "platform/settings.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppKey = "Software\\Marsk\\Korvanex_6_0";
constexpr int32_t kDefaultMaxMenus = 500;
constexpr int32_t kDefaultMaxItems = 2500;
constexpr int16_t kManagerString = 516;
constexpr int16_t kRootButtonHelp = 1030;
constexpr int16_t kRootButton = 1030;
constexpr size_t kMaxItemText = 255;
constexpr size_t kSubmenuItemExtra = 8;  // what a submenu item's text adds to the name

ProcessBrowser gBrowser;
std::vector<ProcessSubmenu> gSubmenus;
std::vector<MenuHandle> gSubmenuHandles;
std::map<std::pair<int16_t, int16_t>, std::string> gItemFiles;  // (menu, item) -> real name
int16_t gNextSubmenu = 0;

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string LoadTableString(int16_t id, const char* fallback) {
  const std::vector<std::string> texts = LoadStringList(id, false);
  return texts.empty() || texts[0].empty() ? std::string(fallback) : texts[0];
}

int32_t AddItem(int32_t parent, const std::string& text, const std::string& file, bool isFile) {
  ProcessTreeItem item;
  item.text = text;
  item.fileName = file;
  item.data = isFile ? 1 : 0;
  item.image = isFile ? 2 : 0;
  item.selectedImage = isFile ? 3 : 1;
  item.parent = parent;
  gBrowser.tree.push_back(item);
  const int32_t index = int32_t(gBrowser.tree.size()) - 1;
  gBrowser.tree[size_t(parent)].children.push_back(index);
  return index;
}

// Drops the last item, which must be the last child of its parent and have no children left.
void DropLastItem(int32_t index) {
  ProcessTreeItem& item = gBrowser.tree[size_t(index)];
  std::vector<int32_t>& siblings = gBrowser.tree[size_t(item.parent)].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), index), siblings.end());
  gBrowser.tree.resize(size_t(index));
}

void ResetTree() {
  gBrowser.tree.clear();
  ProcessTreeItem root;
  root.text.clear();
  gBrowser.tree.push_back(root);
}

MenuHandle ProcessMenu() { return GetMenuHandle(kProcessMenuID); }

void DeleteTreeItems() {
  if (MenuHandle m = ProcessMenu())
    while (CountMItems(m) >= 4) DeleteMenuItem(m, CountMItems(m));
  for (MenuHandle h : gSubmenuHandles) {
    if (!h || !*h) continue;
    DeleteMenu((*h)->menuID);
    DisposeMenu(h);
  }
  gSubmenuHandles.clear();
  gSubmenus.clear();
  gItemFiles.clear();
}

bool PartOpen() { return rPart.open != 0; }

void LoadFromFolder(const std::string& folder, const std::string& name, bool* ok) {
  int32_t a = 0;
  ReadProcessLoadOptions(&a, nullptr);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  // The menu and the browser never pass the stored option B.
  *ok = LoadProcessFile(path.c_str(), 0, a == 0 ? 1 : 0, false, 0, 1);
}

}  // namespace

ProcessBrowser& GetProcessBrowser() { return gBrowser; }

void ResetProcessBrowser() {
  DeleteTreeItems();
  gBrowser = ProcessBrowser{};
  gNextSubmenu = 0;
}

const std::vector<ProcessSubmenu>& GetProcessSubmenus() { return gSubmenus; }

void ProcessSubmenuRange(int16_t* first, int16_t* last) {
  const bool native = ZMKXGetNativeMode();
  *first = native ? 5000 : 51;
  *last = native ? 5999 : 99;
}

int32_t ReadAppRegistryInt(const char* name, int32_t defaultValue) {
  SettingsStatus status = SettingsStatus::ok;
  const int32_t v = SettingsReadInt(kAppKey, name, defaultValue, &status);
  return status == SettingsStatus::ok ? v : defaultValue;
}

bool GetProcessRootPath(std::string& out) {
  int16_t wd = 0;
  char path[kZmkPathMax];
  if (!GetFileLocWD(kProcessRootLocSlot, &wd) || wd <= 0 ||
      zmk_getWDPath(wd, path, sizeof path) != noErr) {
    // A root never chosen stands for the program's own folder.
    GetCatFolderPath(path, sizeof path);
    out = path;
    return false;
  }
  out = path;
  return true;
}

int32_t ScanProcessFolder(int32_t& folders, const char* path, int32_t& files, int32_t parent) {
  if (!path) {
    ResetTree();
    std::string root;
    GetProcessRootPath(root);
    files = 0;
    const int32_t found = ScanProcessFolder(folders, root.c_str(), files, 0);
    if (found == 0) --folders;
    return found;
  }
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return files;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (e.is_directory(ec)) {
      const int32_t item = AddItem(parent, name, name, false);
      ++folders;
      const int32_t before = files;
      ScanProcessFolder(folders, (e.path().string()).c_str(), files, item);
      if (files == before) {
        DropLastItem(item);
        --folders;
      }
      continue;
    }
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() <= 5) continue;
    const std::string ext = Upper(name.substr(dot));
    if (ext != ".EPRC" && ext != ".EPRC2") continue;
    AddItem(parent, name.substr(0, dot) + ext, name, true);
    ++files;
  }
  return files;
}

void CheckProcessMenuSize(ProcessBrowser& browser) {
  const int32_t maxMenus = ReadAppRegistryInt("MaxProcessMenuMenus", kDefaultMaxMenus);
  const int32_t maxItems = ReadAppRegistryInt("MaxProcessMenuItems", kDefaultMaxItems);
  int32_t folders = 0, files = 0;
  ScanProcessFolder(folders, nullptr, files, 0);
  int16_t first = 0, last = 0;
  ProcessSubmenuRange(&first, &last);
  // Every kept folder needs a submenu id of its own; ids past the range would clash with
  // other menus.
  const bool idsSuffice = folders <= last - first;
  MenuHandle menu = ProcessMenu();
  if (files < maxItems && folders < maxMenus && idsSuffice) {
    if (browser.hasSavedItem3 && menu) setmenuitemtext(menu, 3, browser.savedItem3.c_str());
    browser.menuReplaced = false;
    return;
  }
  DeleteTreeItems();
  if (menu) {
    const std::string text = LoadTableString(kManagerString, "Process Manager...");
    if (!browser.hasSavedItem3) {
      char old[256] = {};
      getmenuitemtext(menu, 3, old);
      browser.savedItem3 = old;
      browser.hasSavedItem3 = true;
    }
    setmenuitemtext(menu, 3, text.c_str());
  }
  browser.menuReplaced = true;
}

void OpenProcessBrowser(ProcessBrowser& browser) {
  if (browser.exists) return;
  browser.exists = true;
  browser.visible = false;
  std::string root;
  GetProcessRootPath(root);
  browser.shownRoot = root;
  CheckProcessMenuSize(browser);
}

void RebuildProcessMenu() {
  if (!gBrowser.exists) OpenProcessBrowser(gBrowser);
  if (gBrowser.menuReplaced) return;
  int16_t first = 0, last = 0;
  ProcessSubmenuRange(&first, &last);
  DeleteTreeItems();
  gNextSubmenu = first;
  if (gBrowser.tree.size() <= 1) return;
  AddTreeToMenu(gBrowser, kProcessMenuID, "", 0);
  if (!PartOpen())
    if (MenuHandle m = ProcessMenu())
      for (int16_t i = kFirstTreeMenuItem; i <= CountMItems(m); ++i) DisableItem(m, i);
}

bool TreeItemPath(const ProcessBrowser& browser, int32_t item, std::string& folder,
                  std::string& name, bool folderMode) {
  if (item <= 0 || size_t(item) >= browser.tree.size()) {
    GetProcessRootPath(folder);
    name.clear();
    return folderMode;
  }
  const ProcessTreeItem& it = browser.tree[size_t(item)];
  if (!folderMode && it.data != 1) return false;
  std::vector<std::string> names;
  for (int32_t at = folderMode ? item : it.parent; at > 0; at = browser.tree[size_t(at)].parent)
    names.push_back(browser.tree[size_t(at)].fileName);
  GetProcessRootPath(folder);
  for (auto n = names.rbegin(); n != names.rend(); ++n) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += *n;
  }
  name = it.fileName;
  return true;
}

void AddTreeToMenu(ProcessBrowser& browser, int16_t menuID, const std::string& title,
                   int32_t parent) {
  if (parent == 0)
    if (MenuHandle m = GetMenuHandle(menuID)) appendmenu(m, "- ");
  MenuHandle menu = GetMenuHandle(menuID);
  if (!menu) {
    menu = newmenu(menuID, title.c_str());
    InsertMenu(menu, hierMenu);
    std::string folder, name;
    TreeItemPath(browser, parent, folder, name, true);
    gSubmenus.push_back({menuID, folder});
    gSubmenuHandles.push_back(menu);
  }
  for (int32_t child : browser.tree[size_t(parent)].children) {
    const ProcessTreeItem& c = browser.tree[size_t(child)];
    if (!c.children.empty()) {
      // Too long for a menu item: the folder stays in the browser only.
      if (c.text.size() + kSubmenuItemExtra > kMaxItemText) continue;
      const int16_t sub = ++gNextSubmenu;
      appendmenu(menu, "x");
      const int16_t item = CountMItems(menu);
      setmenuitemtext(menu, item, c.text.c_str());
      SetMenuItemHierarchicalID(menu, item, sub);
      AddTreeToMenu(browser, sub, c.text, child);
    } else {
      if (c.text.size() > kMaxItemText) continue;
      // Names are set literally: a name may hold the characters item strings give meaning to.
      appendmenu(menu, "x");
      const int16_t item = CountMItems(menu);
      setmenuitemtext(menu, item, c.text.c_str());
      if (c.data == 1) gItemFiles[{menuID, item}] = c.fileName;
    }
  }
}

bool HandleProcessSubmenu(int16_t menuID, int16_t item) {
  int16_t first = 0, last = 0;
  ProcessSubmenuRange(&first, &last);
  if (menuID <= first || menuID > last) return false;
  OpenProcessMenuItem(menuID, item);
  return true;
}

void OpenProcessMenuItem(int16_t menuID, int16_t item) {
  if (!PartOpen()) return;
  MenuHandle menu = GetMenuHandle(menuID);
  if (!menu || item > CountMItems(menu)) return;
  if (menuID == kProcessMenuID && item < kFirstTreeMenuItem) return;
  std::string root;
  if (!GetProcessRootPath(root)) return;
  auto file = gItemFiles.find({menuID, item});
  if (file == gItemFiles.end()) return;
  std::string folder = root;
  if (menuID != kProcessMenuID) {
    auto sub = std::find_if(gSubmenus.begin(), gSubmenus.end(),
                            [&](const ProcessSubmenu& s) { return s.menuID == menuID; });
    if (sub == gSubmenus.end()) return;
    folder = sub->folder;
  }
  bool ok = false;
  LoadFromFolder(folder, file->second, &ok);
  if (!ok) RebuildProcessMenu();  // the file may have gone
}

void ProcessManagerCommand() {
  if (gBrowser.exists && gBrowser.menuReplaced) {
    gBrowser.visible = true;
    return;
  }
  if (!BrowseFolderForSlot(kProcessRootLocSlot, 1)) return;
  CheckProcessMenuSize(gBrowser);
  RebuildProcessMenu();
}

void DoProcessMenu(int16_t item) {
  switch (item) {
    case 1: SaveProcessFileDialog(); break;
    case 2: OpenProcessFileDialog(); break;
    case 3: ProcessManagerCommand(); break;
    case 4: break;
    default: OpenProcessMenuItem(kProcessMenuID, item); break;
  }
}

void ProcessBrowserOpenItem(int32_t item) {
  std::string folder, name;
  if (!TreeItemPath(gBrowser, item, folder, name, false) || !PartOpen()) return;
  bool ok = false;
  LoadFromFolder(folder, name, &ok);
  if (ok)
    gBrowser.visible = false;
  else
    RebuildProcessMenu();
}

std::string ProcessBrowserHelpText(int16_t control) {
  if (control != kRootButton) return {};
  return LoadTableString(kRootButtonHelp,
                         "Bring up directory selection to dialog to choose the process root "
                         "directory.");
}

void ProcessBrowserChooseRoot() {
  if (!BrowseFolderForSlot(kProcessRootLocSlot, 1)) return;
  CheckProcessMenuSize(gBrowser);
  RebuildProcessMenu();
  GetProcessRootPath(gBrowser.shownRoot);
  if (!gBrowser.menuReplaced) gBrowser.visible = false;
}
