#include "app/globals.h"

#include "app/menu_tables.h"
#include "app/start_files.h"
#include "app/auto_trace.h"
#include "app/start_placeholders.h"
#include "app/startup_hooks.h"
#include "app/window_openers.h"
#include "geometry/constructions/construction_io.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/crash_report.h"
#include "services/log.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "toolkit/layout/window_registry.h"

#include <cstring>
#include <vector>

int32_t gMessageCount = 0;
int16_t gMainPaletteMode = 0;
int16_t gInteractionState = 0;
int16_t gFrontWorkWindow = 374;
int16_t gPrevFrontWorkWindow = 374;
int16_t gPartDocNumber = -1;
int16_t gPartDocNumber2 = -1;
int16_t gRedrawFlag = 0;
int16_t gScreenResH = 0;
int16_t gScreenResV = 0;
int16_t gRealDecimals = 3;
RgnHandle gHighlightRgn1 = nullptr;
RgnHandle gHighlightRgn2 = nullptr;
bool gHighlightFlag = false;

namespace {

constexpr ResType kMenuType = FourCC("MENU");
constexpr int16_t kNoWindow = 374;  // window number meaning "none"
// The tile row the tables start from while no tile shape was set: one row of a tile list.
constexpr int16_t kDefaultTileWidth = 180;
constexpr int16_t kDefaultTileHeight = 32;

// Cursors loaded at start, in this order; each lives for the whole run.
constexpr int16_t kCursorIds[] = {1,    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
                                  1009, 1010, 1011, 1012, 1013, 128,  129,  130,  131};

struct GlobalsState {
  std::vector<Handle> cursors;
  Handle messages = nullptr;
  RgnHandle tileA[kTileRegionsA] = {};
  RgnHandle tileB[kTileRegionsB] = {};
  RgnHandle shapeA = nullptr;  // the tile shapes the tables start from (ours when set)
  RgnHandle shapeB = nullptr;
  std::vector<std::pair<int16_t, MenuHandle>> menus;  // inserted at start-up
};

GlobalsState& G() {
  static GlobalsState g;
  return g;
}

void DisposeRegion(RgnHandle& rgn) {
  if (rgn) DisposeRgn(rgn);
  rgn = nullptr;
}

// The shape a table starts from: the one set from outside, else the default tile row.
RgnHandle NewShapeCopy(RgnHandle shape) {
  RgnHandle rgn = NewRgn();
  if (!rgn) return nullptr;
  if (shape)
    CopyRgn(shape, rgn);
  else
    SetRectRgn(rgn, 0, 0, kDefaultTileWidth, kDefaultTileHeight);
  return rgn;
}

RgnHandle CopyMoved(RgnHandle from, int16_t dv) {
  RgnHandle rgn = NewRgn();
  if (!rgn) return nullptr;
  if (from) CopyRgn(from, rgn);
  OffsetRgn(rgn, 0, dv);
  return rgn;
}

bool OptionPresent(const char* name) {
  char buf[8];
  return OSKGetCommandLineOption(name, 0, buf, sizeof buf);
}

void LoadCursors() {
  GlobalsState& g = G();
  for (int16_t id : kCursorIds) {
    CursHandle c = ZMKGetCursor(id);
    if (!c) continue;  // a missing cursor is skipped without a message
    Handle h = reinterpret_cast<Handle>(c);
    // Built-in cursors stay the window layer's; a resource is detached and becomes ours.
    if (!IsResourceHandle(h)) continue;
    HNoPurge(h);
    DetachResource(h);
    if (ResError() == noErr) g.cursors.push_back(h);
  }
}

}  // namespace

// ---- Screen and tile regions ----

void ReadScreenRes() { ScreenRes(&gScreenResH, &gScreenResV); }

void SetTileShapes(RgnHandle first, RgnHandle second) {
  GlobalsState& g = G();
  DisposeRegion(g.shapeA);
  DisposeRegion(g.shapeB);
  if (first) {
    g.shapeA = NewRgn();
    if (g.shapeA) CopyRgn(first, g.shapeA);
  }
  if (second) {
    g.shapeB = NewRgn();
    if (g.shapeB) CopyRgn(second, g.shapeB);
  }
}

void BuildTileRegionsA() {
  GlobalsState& g = G();
  for (RgnHandle& r : g.tileA) DisposeRegion(r);
  g.tileA[0] = NewShapeCopy(g.shapeA);
  if (g.tileA[0]) OffsetRgn(g.tileA[0], 13, 20);
  for (int i = 1; i < kTileRegionsA; ++i) g.tileA[i] = CopyMoved(g.tileA[i - 1], kTileRowPitch);
}

void BuildTileRegionsB(bool rebuild) {
  GlobalsState& g = G();
  // A rebuild frees every region of the table, the last one included, before making them again.
  if (rebuild || g.tileB[0])
    for (RgnHandle& r : g.tileB) DisposeRegion(r);
  g.tileB[0] = NewShapeCopy(g.shapeB);
  if (g.tileB[0]) OffsetRgn(g.tileB[0], 2, 11);
  for (int i = 1; i < 64; ++i) g.tileB[i] = CopyMoved(g.tileB[i - 1], kTileRowPitch);
  g.tileB[64] = CopyMoved(g.tileB[63], kTileRowPitch);
}

void BuildTileRegions() {
  BuildTileRegionsA();
  BuildTileRegionsB(false);
}

RgnHandle GetTileRegionA(int index) {
  return index >= 0 && index < kTileRegionsA ? G().tileA[index] : nullptr;
}

RgnHandle GetTileRegionB(int index) {
  return index >= 0 && index < kTileRegionsB ? G().tileB[index] : nullptr;
}

// ---- Message buffer ----

Handle GetMessageBuffer() { return G().messages; }

// ---- Material database ----

bool CheckMaterialDatabase() {
  if (IsAppStepRegistered("CheckMaterialDatabase")) return RunAppStep("CheckMaterialDatabase");
  KvLogInfo("material database check: the tool subsystem is not there yet; taken as passed");
  return true;
}

// ---- Set-up ----

bool SetUpGlobals() {
  GlobalsState& g = G();
  // 1.-2.
  if (OptionPresent("-q")) SetStartupQuiet(true);
  gMainPaletteMode = 12;
  gInteractionState = 40;
  ResetPaletteState();
  InstallConstructionQueries();
  // From here on a construction's return to rest also ends the palette's interaction.
  InstallPaletteReset();
  // 3.
  LoadCursors();
  // 4. The three tile-list selection states.
  RunAppStep("DeselectAllTiles");
  // 5.
  gFrontWorkWindow = kNoWindow;
  gPrevFrontWorkWindow = kNoWindow;
  gPartDocNumber = -1;
  gPartDocNumber2 = -1;
  gRedrawFlag = 1;
  // 6. The geometry, post and solid selection lists.
  RunAppStep("CreateGeometrySelectList");
  RunAppStep("CreatePostSelectList");
  RunAppStep("CreateSolidSelectList");
  // 7.
  ReadScreenRes();
  // 8. Subsystem initialisers, in this order.
  RunAppStep("ResetUtilMarkers");
  RunAppStep("ClearWindowNumberEntries");
  NoteAppStep("LoadMenuCommandTables");
  LoadMenuCommandTables();
  DisposeRegion(gHighlightRgn1);
  DisposeRegion(gHighlightRgn2);
  gHighlightRgn1 = NewRgn();
  gHighlightRgn2 = NewRgn();
  gHighlightFlag = false;
  RunAppStep("ResetSpreadWalkerCounters");
  RunAppStep("InitGraphicsPrefs");
  RunAppStep("ClearWindowFlags");  // all 375 window numbers
  RunAppStep("InitTooltips");
  RunAppStep("InitDialog160Defaults");
  RunAppStep("InitDialog150Defaults");
  RunAppStep("InitSweepSliceDefaults");
  RunAppStep("InitPartFileDefaults");
  RunAppStep("InitSummaryChildWindows");
  NoteAppStep("InstallUtilityHooks");
  InstallUtilityHooks();
  RunAppStep("CreateToolSetTable");  // 16,001 entries
  RunAppStep("ClearTabOrders");      // all 375 windows
  // 9.
  WriteInstanceInfo();
  // 10.
  RunAppStep("ResetPenRecords");
  RunAppStep("ResetWindowLayoutState");
  RunAppStep("ResizeUtilMarkerTable");
  // 11. 40 texts of 256 bytes, all cleared.
  if (g.messages) DisposeHandle(g.messages);
  g.messages = NewHandleClear(kMessageCount * kMessageSize);
  if (g.messages) HNoPurge(g.messages);
  gMessageCount = 0;
  // 12.
  if (!CheckMaterialDatabase()) {
    OK_Alert("The material database in Material.txt is corrupt or cannot be updated. Please ",
             "rename it, move it, or trash it!");
    return false;
  }
  // 13. Window 88's items from its defaults; the crash report's memory blocks.
  RunAppStep("ShowDlogDefaults88");
  NoteAppStep("RegisterCrashReportBlocks");
  RegisterCrashReportBlock();
  return true;
}

void DisposeGlobals() {
  GlobalsState& g = G();
  DisposeMenuCommandTables();
  for (Handle h : g.cursors) DisposeHandle(h);
  g.cursors.clear();
  if (g.messages) DisposeHandle(g.messages);
  g.messages = nullptr;
  gMessageCount = 0;
  for (RgnHandle& r : g.tileA) DisposeRegion(r);
  for (RgnHandle& r : g.tileB) DisposeRegion(r);
  DisposeRegion(g.shapeA);
  DisposeRegion(g.shapeB);
  DisposeRegion(gHighlightRgn1);
  DisposeRegion(gHighlightRgn2);
  // Start-up menus still in the bar or the hierarchical list; one taken out and freed by
  // someone else is left alone.
  for (auto& [id, menu] : g.menus)
    if (GetMenuHandle(id) == menu) DisposeMenu(menu);
  g.menus.clear();
}

// ---- Menus ----

void InsertMenuFromFiles(int16_t id, int16_t beforeId) {
  const int16_t files[] = {refnums.flavorRefNum, refnums.lumStrRefNum};
  int16_t saved = CurResFile();
  MenuHandle menu = nullptr;
  for (int16_t file : files) {
    if (file <= 0) continue;
    UseResFile(file);
    if (CurResFile() != file || !Get1Resource(kMenuType, id)) continue;
    menu = GetMenu(id);
    if (menu) break;
  }
  if (saved != 0) UseResFile(saved);
  if (!menu) return;
  InsertMenu(menu, beforeId);
  if (GetMenuHandle(id) == menu)
    G().menus.emplace_back(id, menu);
  else
    DisposeMenu(menu);  // the id was there already
}

void SetUpMenus() {
  const int16_t before = GetMenuHandle(150) ? 150 : 0;
  const int16_t bar[] = {2, 3, 4, 5, 37, 128, 320, 13};
  for (int16_t id : bar) InsertMenuFromFiles(id, before);
  InsertMenuFromFiles(12, 0);
  if (ReadAutoTraceOptions()) InsertMenuFromFiles(500, 0);
  if (MenuHandle view = GetMenuHandle(4)) CheckItem(view, 14, true);
  if (GetProgramFileRef(kPromptFileSlot) != -1) {
    if (MenuHandle m = GetMenuHandle(12)) EnableItem(m, 0);
  }
  const int16_t submenus[] = {16,  51,  20,  19,  64,  200, 201, 209,
                              202, 203, 204, 205, 206, 207, 138, 208, kWindowSubmenuId};
  for (int16_t id : submenus) InsertMenuFromFiles(id, hierMenu);
  RunAppStep("BuildProcessMenu");
  ZMKDrawMenuBar();
}
