#pragma once
// The process menu (menu 37) and the process browser ("Process Group Manager", window 227):
// both mirror the folder tree of process files under the process root folder. Every folder
// with process files becomes a submenu and a folder item, every process file an item that
// loads it into the open part. When the tree is too large for menus the menu keeps its fixed
// items and item 3 opens the browser instead.
//
// Items show a file's extension in capitals; each keeps the file's real name beside it, and
// loads go by that name (names differ in case on this file system).
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kProcessMenuID = 37;
constexpr int16_t kProcessBrowserWindow = 227;
constexpr int16_t kFirstTreeMenuItem = 5;

// One item of the browser's tree. Folders: images 0/1, data 0; process files: images 2/3,
// data 1. Item 0 is the tree's root.
struct ProcessTreeItem {
  std::string text;      // as shown
  std::string fileName;  // as on disk
  int32_t data = 0;
  int32_t image = 0;
  int32_t selectedImage = 1;
  int32_t parent = -1;
  std::vector<int32_t> children;
};

struct ProcessBrowser {
  bool menuReplaced = false;
  bool exists = false;   // the (hidden) dialog was made
  bool visible = false;
  std::string shownRoot;  // the path in the "Directory:" field
  std::string savedItem3;
  bool hasSavedItem3 = false;
  std::vector<ProcessTreeItem> tree;  // [0] the root
};
ProcessBrowser& GetProcessBrowser();
void ResetProcessBrowser();  // tests and the end of the run

// Where the menu's items lead: for each menu id made, its folder; for each item, the file.
struct ProcessSubmenu {
  int16_t menuID;
  std::string folder;
};
const std::vector<ProcessSubmenu>& GetProcessSubmenus();
// The submenu id range: 51..99 in the toolbox's compatibility mode, 5000..5999 in its native
// menu mode; ids are handed out from the first value plus 1.
void ProcessSubmenuRange(int16_t* first, int16_t* last);

// The settings limits (under "Software\Marsk\Korvanex_6_0").
int32_t ReadAppRegistryInt(const char* name, int32_t defaultValue);
// The process root folder (file location 15), ending in "/"; false when never chosen.
bool GetProcessRootPath(std::string& out);

int32_t ScanProcessFolder(int32_t& folders, const char* path, int32_t& files, int32_t parent);
void CheckProcessMenuSize(ProcessBrowser& browser);
void RebuildProcessMenu();
bool TreeItemPath(const ProcessBrowser& browser, int32_t item, std::string& folder,
                  std::string& name, bool folderMode);
void AddTreeToMenu(ProcessBrowser& browser, int16_t menuID, const std::string& title,
                   int32_t parent);
bool HandleProcessSubmenu(int16_t menuID, int16_t item);
void OpenProcessMenuItem(int16_t menuID, int16_t item);
void ProcessManagerCommand();
void OpenProcessBrowser(ProcessBrowser& browser);
// The menu dispatcher's entry for menu 37.
void DoProcessMenu(int16_t item);

// The browser's actions: a double-click on a tree item; the help text of a control.
void ProcessBrowserOpenItem(int32_t item);
std::string ProcessBrowserHelpText(int16_t control);
// The browser's "..." button: a new root folder chosen.
void ProcessBrowserChooseRoot();
