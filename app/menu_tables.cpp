#include "app/menu_tables.h"

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "app/journal.h"
#include "app/pending_calls.h"
#include "toolkit/layout/window_registry.h"
#include "app/startup.h"
#include "app/window_table.h"
#include "app/window_helpers.h"
#include "document/undo/undo_manager.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "solids/windows/body_bag_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// ---- Command tables ----

// Menus whose tables are loaded, in loading order. Menu 50 is accepted by the lookups but
// never has a table.
constexpr int16_t kTableMenus[] = {2,   3,   4,   5,   12,  19,  64,  200, 201, 16,
                                   20,  202, 203, 204, 205, 206, 207, 51,  500};

std::map<int16_t, std::vector<int32_t>>& Tables() {
  static std::map<int16_t, std::vector<int32_t>> tables;
  return tables;
}

int32_t ReadLE32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

void LoadMenuCommandTable(int16_t id) {
  // A file that is not open is not asked (asking would alert once per menu); the current
  // resource file stays what it was.
  const int16_t saved = CurResFile();
  Handle h = refnums.flavorRefNum >= 1 ? GetFlavorRes(FourCC("MEFU"), id) : nullptr;
  if ((!h || !*h) && refnums.lumStrRefNum >= 1) h = GetLumStrRes(FourCC("MEFU"), id);
  UseResFile(saved);
  if (!h || !*h) return;
  HNoPurge(h);
  // Whole 32-bit entries only: a trailing fragment of a damaged table is not a command.
  const Size size = GetHandleSize(h);
  std::vector<int32_t> entries;
  const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
  for (Size at = 0; at + 4 <= size; at += 4) entries.push_back(ReadLE32(bytes + at));
  Tables()[id] = std::move(entries);
}

const std::vector<int32_t>* TableOf(int16_t menuId) {
  auto it = Tables().find(menuId);
  return it == Tables().end() ? nullptr : &it->second;
}

// ---- Menu terms ----

bool P() { return IsPartOpen(); }
bool W() { return qvi_GetFrankenDevReadOnly() == 0; }
bool SelGeo() { return MenuTerm("SelGeo"); }
bool SelSolid() { return MenuTerm("SelSolid"); }
bool Sel() { return P() && (SelGeo() || SelSolid()); }
bool IsOpen(int16_t n) { return GetWindowOfNumber(n) != nullptr; }

void Enable(int16_t menu, std::initializer_list<int32_t> commands, bool on) {
  for (int32_t c : commands) SetCommandEnable(menu, c, on);
}

void EnableItems(MenuHandle m, std::initializer_list<int16_t> items, bool on) {
  for (int16_t i : items) on ? EnableItem(m, i) : DisableItem(m, i);
}

// ---- Recent files ----

struct RecentState {
  std::vector<RecentFileEntry> list;
  std::string packageLabel;
};
RecentState gRecent;

void OnFileIOForRecentFiles(const char* path) {
  if (IsMiniAppMode() || InQuietPartOpen() || MenuTerm("IsAutosaving") ||
      MenuTerm("IsHiddenOpen"))
    return;
  AddRecentFile(path);
}

std::string FileNameWithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void SetRecentItemEnable(bool on) { SetCommandEnable(2, 34, on); }

}  // namespace

// ---- Command tables ------------------------------------------------------------------------

void LoadMenuCommandTables() {
  Tables().clear();
  for (int16_t id : kTableMenus) LoadMenuCommandTable(id);
}

void DisposeMenuCommandTables() { Tables().clear(); }

bool HasMenuCommandTable(int16_t menuId) { return TableOf(menuId) != nullptr; }

int32_t MenuItemToCommand(int16_t menuId, int16_t item) {
  const std::vector<int32_t>* t = TableOf(menuId);
  if (!t || item < 1 || item > static_cast<int32_t>(t->size())) return 0;
  // Entries after the terminating 0 belong to no item.
  for (int16_t k = 1; k < item; ++k)
    if ((*t)[k - 1] == 0) return 0;
  return (*t)[item - 1];
}

int16_t CommandToMenuItem(int16_t menuId, int32_t command) {
  const std::vector<int32_t>* t = TableOf(menuId);
  if (!t) return -1;
  for (size_t k = 0; k < t->size() && (*t)[k] != 0; ++k)
    if ((*t)[k] == command) return static_cast<int16_t>(k + 1);
  return -1;
}

void SetMenuItemEnable(int16_t menuId, int16_t item, bool enable) {
  if (static_cast<uint16_t>(item) & 0x8000) return;
  MenuHandle m = GetMenuHandle(menuId);
  if (!m) return;
  enable ? EnableItem(m, item) : DisableItem(m, item);
}

void SetCommandEnable(int16_t menuId, int32_t command, bool enable) {
  SetMenuItemEnable(menuId, CommandToMenuItem(menuId, command), enable);
}

bool IsCommandEnabled(int16_t menuId, int32_t command) {
  const int16_t item = CommandToMenuItem(menuId, command);
  MenuHandle m = GetMenuHandle(menuId);
  return item > 0 && m && IsMenuItemEnabled(m, item);
}

// ---- Menu states ---------------------------------------------------------------------------

void UpdateMenus() {
  UpdateFileMenu();
  UpdateEditMenus();
  UpdateViewMenu();
  UpdateModifyMenu();
  UpdateHelpMenu();
  UpdateWindowsMenu();
  UpdateSolidRebuildMenu();
  UpdateHoleMenu();
  UpdateSolidToolsMenu();
  UpdateProcessFileMenu();
  UpdateJournalMenu();
  SyncActionsEnabling();
  ZMKDrawMenuBar();
}

void UpdateFileMenu() {
  MenuHandle m = GetMenuHandle(2);
  if (!m) return;
  const bool p = P(), w = W();
  const bool fromPackage = MenuTerm("PartFromFilePackage");
  Enable(2, {3, 4, 34}, w);
  Enable(2, {5}, p);
  Enable(2, {7}, p && w && !fromPackage);
  Enable(2, {8, 9, 142}, p && w);
  SetMenuItemEnable(2, 9, p && w);
  Enable(2, {150}, p && HasNamedCallback("cbCreateFilePackage"));
  Enable(2, {10, 76, 149}, true);
  SetMenuItemEnable(2, 64, true);
  if (MenuHandle tooling = GetMenuHandle(64)) {
    EnableItems(tooling, {1, 2, 4}, !(p && MenuTerm("PartFromFilePackage1")));
  }
  if (MenuHandle text = GetMenuHandle(20)) {
    EnableItems(text, {1}, IsOpen(53));
    EnableItems(text, {2}, IsOpen(55));
    EnableItems(text, {4}, p);
  }
  Enable(2, {11}, p);
  Enable(2, {12}, p && w);
  Enable(2, {13}, false);
  if (GetMenuHandle(16)) Enable(16, {33, 84, 74, 85, 77, 35, 91, 134}, true);
  if (GetMenuHandle(16)) Enable(16, {113}, MenuTerm("TabletPresent"));
  Enable(2, {14}, p);
  SetMenuItemEnable(2, 19, p);
  UpdatePrintMenu();
}

namespace {
// A print item is enabled while the window it prints is open; the front one of those takes the
// command key 'P'.
void SetPrintMenuItem(MenuHandle menu, int16_t item, int16_t window, bool isFront) {
  EnableItems(menu, {item}, IsOpen(window));
  SetItemCmd(menu, item, isFront ? 'P' : 0);
}
}  // namespace

void UpdatePrintMenu() {
  MenuHandle print = GetMenuHandle(19);
  if (!print) return;
  WindowPtr front = FrontWindow();
  const int16_t frontNumber = front ? GetWindowNumber(front) : int16_t(-1);
  // Item n prints what DoPrint's kind n prints: 1 the operation summary (window 55), 2 the
  // workgroup geometry list (window 53).
  SetPrintMenuItem(print, 1, 55, IsOpen(55) && frontNumber == 55);
  SetPrintMenuItem(print, 2, 53, IsOpen(53) && frontNumber == 53);
  SetPrintMenuItem(print, 4, 9, IsOpen(9) && !IsOpen(53) && !IsOpen(55));
  EnableItems(print, {3}, MenuTerm("CanPrintPostOutput"));
}

void UpdateEditMenus() {
  if (!GetMenuHandle(3) || !GetMenuHandle(200) || !GetMenuHandle(201)) return;
  const bool p = P();
  // A solid's name typed in the body bag holds the selection: the clipboard commands wait.
  const bool naming = IsBagRenaming();
  const bool canCut = p && !naming && (SelGeo() || SelSolid()) && !MenuTerm("IsGeoWindowRendering");
  const bool canPaste = p && !naming && MenuTerm("IsGeoClipboardAvailable") && !MenuTerm("IsGeoWindowRendering");
  Enable(3, {16}, CanUndo());
  Enable(3, {141}, CanRedo());
  Enable(3, {17, 18}, canCut);
  Enable(3, {19}, canPaste);
  Enable(3, {20, 98}, p);
  SetMenuItemEnable(3, 9, p);
  Enable(3, {21}, p && (SelGeo() || SelSolid() || MenuTerm("PaletteToolSelects")));
  Enable(3, {145}, p && MenuTerm("AttribMgrAvailable"));
  const bool sheet = IsOpen(7);
  const bool rows = MenuTerm("SpreadsheetHasRows");
  Enable(3, {22}, sheet);
  Enable(3, {23, 78}, sheet && rows);
  Enable(3, {75}, sheet && MenuTerm("SpreadsheetRowTest"));
  SetMenuItemEnable(3, 11, p && (SelGeo() || SelSolid() || MenuTerm("AnyProfilerPathSelected")));
  Enable(3, {73}, MenuTerm("RedoAllAvailable"));
  for (int16_t menu : {200, 201}) {
    Enable(menu, {31, 93, 95, 99, 100, 101, 104, 128, 133, 148}, true);
    for (int32_t c : {97, 110, 111}) SetMenuItemEnable(menu, CommandToMenuItem(201, c), true);
    Enable(menu, {108}, SelSolid());
    Enable(menu, {103}, MenuTerm("IsSolidsListShown"));
  }
  Enable(200, {131, 132}, MenuTerm("IsProfilerActive"));
  Enable(201, {131, 132}, p && MenuTerm("AnyProfilerPathSelected"));
  for (int16_t menu : {203, 206})
    for (int32_t c : {27, 28}) SetMenuItemEnable(menu, CommandToMenuItem(203, c), true);
  for (int16_t menu : {204, 207}) SetMenuItemEnable(menu, CommandToMenuItem(204, 116), true);
  SetMenuItemEnable(202, 1, true);
}

void UpdateViewMenu() {
  MenuHandle m = GetMenuHandle(4);
  if (!m) return;
  const bool p = P();
  Enable(4, {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 105, 112, 118, 152}, p);
  Enable(4, {151}, p && MenuTerm("OperationSelected"));
  Enable(4, {52, 147}, p && MenuTerm("PartHasShownGeometry"));
  Enable(4, {79}, p && MenuTerm("CanShowRendering"));
}

void UpdateModifyMenu() {
  MenuHandle m = GetMenuHandle(5);
  if (!m) return;
  const bool p = P();
  Enable(5, {53, 62, 63}, Sel());
  Enable(5, {54, 56, 57, 58, 60, 64, 71, 94, 96, 129, 130}, p);
  Enable(5, {59}, IsOpen(31) ? (MenuTerm("TransformItem10") || SelGeo() || SelSolid()) : p);
  Enable(5, {61}, p && MenuTerm("CircleOrCurveSelected"));
  Enable(5, {109}, MenuTerm("LineSelected"));
  Enable(5, {92}, Sel() && SelSolid());
  Enable(5, {117}, SelGeo());
  Enable(5, {114, 115}, Sel() && MenuTerm("RotaryAxisInCSPlane"));
  static int8_t titleState = -1;  // the last state set; the bar is redrawn only on a change
  const int8_t title = IsOpen(7) ? 0 : 1;
  if (title != titleState) {
    titleState = title;
    title ? EnableItem(m, 0) : DisableItem(m, 0);
    ZMKDrawMenuBar();
  }
}

void UpdateHelpMenu() {
  if (!GetMenuHandle(12)) return;
  Enable(12, {135, 136}, MenuTerm("ContextHelpFound"));
  Enable(12, {138}, MenuTerm("GettingStartedFound"));
  Enable(12, {139}, MenuTerm("MasterDocumentFound"));
  Enable(12, {88, 89}, true);
  Enable(12, {146}, MenuTerm("IsUpdateNotifierAvailable"));
}

void UpdateWindowsMenu() {
  MenuHandle m = GetMenuHandle(13);
  if (!m) return;
  CheckItem(m, 3, MenuTerm("WindowLayoutFlag"));
  EnableItems(m, {5, 6, 7, 9, 10, 11}, P());
  UpdateWindowMenu(GetMenuHandle(kWindowSubmenuId));
}

void UpdateSolidRebuildMenu() {
  MenuHandle m = GetMenuHandle(128);
  if (!m) return;
  EnableItem(m, 0);
  EnableItems(m, {1}, P() && SelSolid());
  EnableItems(m, {2, 3}, true);
  CheckItem(m, 2, MenuTerm("SolidRebuildFlag2"));
}

void UpdateHoleMenu() {
  MenuHandle m = GetMenuHandle(320);
  if (!m) return;
  EnableItems(m, {1}, P() && !MenuTerm("IsPlainLathe"));
  EnableItems(m, {2}, MenuTerm("HoleRecognitionLoaded"));
  EnableItems(m, {3}, true);
  EnableItems(m, {4, 5}, P() && MenuTerm("AttribMgrAvailable"));
}

void UpdateSolidToolsMenu() {
  MenuHandle m = GetMenuHandle(138);
  if (!m) return;
  const bool p = P();
  EnableItems(m, {1, 2, 3, 4, 5, 8, 9, 17}, p && SelSolid());
  EnableItems(m, {11, 15}, p);
  EnableItems(m, {6}, true);
  CheckItem(m, 6, MenuTerm("SolidToolsFlag6"));
  EnableItems(m, {10, 12, 13, 14}, p && IsOpen(3));
}

void UpdateProcessFileMenu() {
  MenuHandle m = GetMenuHandle(37);
  if (!m) return;
  const bool p = P(), w = W();
  EnableItem(m, 0);
  EnableItems(m, {1, 2}, w && p);
  EnableItems(m, {3}, w);
  for (int16_t i = 5; i <= CountMItems(m); ++i) w && p ? EnableItem(m, i) : DisableItem(m, i);
}

void UpdateJournalMenu() {
  if (!GetMenuHandle(500) || !IsAutoTraceMode()) return;
  const bool r = IsJournalRecording();
  const bool s = IsScript();
  const bool neither = !r && !s;
  Enable(500, {120}, neither);
  Enable(500, {125}, neither && GetTraceMode() != 2);
  Enable(500, {121}, r && !s);
  Enable(500, {122}, neither);
  Enable(500, {123}, s && !r);
  Enable(500, {124}, neither);
}

// ---- Recent files --------------------------------------------------------------------------

void InitRecentFiles() {
  gRecent.list.clear();
  for (int32_t event : {1, 3, 4}) qv_SetFileIOCallBack(event, OnFileIOForRecentFiles);
  LoadRecentFiles();
}

void MakeRecentFileEntry(RecentFileEntry& entry, const char* path) {
  entry.path = path ? path : "";
  entry.label = FileNameWithoutExtension(entry.path);
  entry.isPackage = IsFilePackagePath(entry.path.c_str());
  entry.menuPos = 0;
}

void AddRecentFile(const char* path) {
  if (!path || !*path) return;
  RecentFileEntry entry;
  MakeRecentFileEntry(entry, path);
  auto& list = gRecent.list;
  std::erase_if(list, [&](const RecentFileEntry& e) {
    return strcasecmp(e.path.c_str(), entry.path.c_str()) == 0;
  });
  list.insert(list.begin(), std::move(entry));
  // A list loaded longer than the limit is cut to it by the next addition.
  while (list.size() > static_cast<size_t>(kMaxRecentFiles)) list.pop_back();
  AbbreviateRecentLabels(50, 1, 0);
  SaveRecentFiles();
  RebuildRecentFilesMenu();
}

void OpenRecentFile(int32_t menuPos) {
  auto it = std::find_if(gRecent.list.begin(), gRecent.list.end(),
                         [&](const RecentFileEntry& e) { return e.menuPos == menuPos; });
  if (it == gRecent.list.end()) return;
  const RecentFileEntry entry = *it;
  if (entry.isPackage) {
    if (ShellOpenFilePackage(entry.path.c_str()) == 0) return;
    char text[256];
    getlocalresstr(text, 6, 102);
    AlertOnError(1, text);
  } else if (ShellOpenPart(entry.path.c_str()) != -1) {
    return;
  }
  std::erase_if(gRecent.list, [&](const RecentFileEntry& e) { return e.path == entry.path; });
  RebuildRecentFilesMenu();
  SaveRecentFiles();
}

std::string GetRecentFilesPath() {
  char folder[1024];
  if (qv_GetFolderPath(5, folder, sizeof folder) != 0) return {};
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + kRecentFilesFileName;
}

void SaveRecentFiles() {
  const std::string path = GetRecentFilesPath();
  const std::string temp = path + ".tmp";
  FILE* f = path.empty() ? nullptr : std::fopen(temp.c_str(), "wb");
  if (!f) {
    SetRecentItemEnable(false);
    return;
  }
  SetRecentItemEnable(true);
  const auto n = static_cast<uint32_t>(gRecent.list.size());
  const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  bool ok = std::fwrite(count, 1, 4, f) == 4;
  for (const RecentFileEntry& e : gRecent.list) {
    // A path longer than the field keeps its first 259 bytes and the zero byte.
    char field[kRecentPathField] = {};
    std::strncpy(field, e.path.c_str(), kRecentPathField - 1);
    ok = ok && std::fwrite(field, 1, kRecentPathField, f) == kRecentPathField;
  }
  ok = (std::fclose(f) == 0) && ok;
  // The old list stays until the new one is complete.
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    SetRecentItemEnable(false);
  }
}

void LoadRecentFiles() {
  const std::string path = GetRecentFilesPath();
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) {
    SetRecentItemEnable(false);
    RebuildRecentFilesMenu();
    return;
  }
  SetRecentItemEnable(true);
  uint8_t count[4];
  if (std::fread(count, 1, 4, f) == 4) {
    const int32_t n = ReadLE32(count);
    // A file shorter than its count says keeps the whole records it has.
    for (int32_t i = 0; i < n; ++i) {
      char field[kRecentPathField];
      if (std::fread(field, 1, kRecentPathField, f) != kRecentPathField) break;
      field[kRecentPathField - 1] = 0;
      if (field[0] == 0) continue;
      RecentFileEntry entry;
      MakeRecentFileEntry(entry, field);
      gRecent.list.push_back(std::move(entry));
    }
  }
  std::fclose(f);
  AbbreviateRecentLabels(50, 1, 0);
  RebuildRecentFilesMenu();
}

void AbbreviateRecentLabels(int32_t maxLength, int32_t, int32_t) {
  const int32_t labelRoom = static_cast<int32_t>(GetPackageLabel().size()) + 1;
  for (RecentFileEntry& e : gRecent.list) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", e.path.c_str());
    AbbreviateFileName(buffer, e.isPackage ? maxLength - labelRoom : maxLength);
    e.label = buffer;
  }
}

void AbbreviateFileName(char* path, int32_t maxLength) {
  if (!path || maxLength < 0) return;
  const size_t len = std::strlen(path);
  const auto max = static_cast<size_t>(maxLength);
  if (len <= max) return;
  if (max <= 3) {
    path[max] = 0;
    return;
  }
  // The end of the path says which file it is: keep it, then as much of the start as fits.
  const char* slash = std::strrchr(path, '/');
  const size_t tailLen = slash ? len - static_cast<size_t>(slash - path) : 0;
  std::string out;
  if (tailLen > 0 && tailLen + 3 < max) {
    const size_t head = max - 3 - tailLen;
    out = std::string(path, head) + "..." + std::string(path + len - tailLen);
  } else {
    out = "..." + std::string(path + len - (max - 3));
  }
  std::memcpy(path, out.c_str(), out.size() + 1);
}

bool IsFilePackagePath(const char* path) {
  if (!path) return false;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strlen(dot + 1) > 63) return false;
  return strcasecmp(dot + 1, "eqvpkg") == 0;
}

std::string GetPackageLabel() {
  if (gRecent.packageLabel.empty()) {
    const std::vector<std::string> texts = LoadStringList(16, false);
    gRecent.packageLabel = texts.empty() || texts.front().empty() ? "[PKG]" : texts.front();
  }
  return gRecent.packageLabel;
}

void RebuildRecentFilesMenu() {
  MenuHandle m = GetMenuHandle(kRecentFilesMenu);
  if (!m) return;
  for (int16_t i = CountMItems(m); i >= 1; --i) DeleteMenuItem(m, i);
  bool anyPackage = false;
  int32_t pos = 0;
  for (RecentFileEntry& e : gRecent.list) {
    if (e.isPackage) {
      anyPackage = true;
      continue;
    }
    e.menuPos = pos++;
    appendmenu(m, " ");
    setmenuitemtext(m, CountMItems(m), e.label.c_str());
  }
  if (!anyPackage) return;
  appendmenu(m, "-");
  ++pos;
  const std::string label = GetPackageLabel();
  for (RecentFileEntry& e : gRecent.list) {
    if (!e.isPackage) continue;
    e.menuPos = pos++;
    char text[260];
    std::snprintf(text, sizeof text, "%s %s", label.c_str(), e.label.c_str());
    appendmenu(m, " ");
    setmenuitemtext(m, CountMItems(m), text);
  }
}

const std::vector<RecentFileEntry>& GetRecentFiles() { return gRecent.list; }

void ResetRecentFiles() { gRecent = RecentState{}; }
