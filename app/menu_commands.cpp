#include "app/menu_commands.h"

#include "app/actions_palette.h"
#include "app/document_requests.h"
#include "app/event_pending.h"
#include "app/idle.h"
#include "app/journal.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "app/tile_lists.h"
#include "app/window_open_commands.h"
#include "app/window_table.h"
#include "document/partio/part_document.h"
#include "document/processes/process_menu.h"
#include "document/undo/undo_manager.h"
#include "pathdata/extents/geo_extents.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_menus.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/menus.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/dlog/auto_trace_prefs.h"
#include "toolkit/layout/window_registry.h"
#include "ui/framework/display_toolbar.h"
#include "ui/prefs/graphics_prefs_window.h"
// The prompt palettes of the Help menu.
#include "ui/dialogs/prompt_palettes.h"

#include <cstring>

namespace {

constexpr int16_t kGeometryWindow = 9;

struct NamedCommand {
  int32_t command;
  const char* name;
};

// Commands of subsystems that are not built yet, by the names they will run.
constexpr NamedCommand kFileCommands[] = {
    {10, "CallMaterialDBCallback"}, {11, "ImportFile"},   {12, "ExportFile"},
    {13, "DoPageSetup"},      {140, "CallPrefsPlugInGetInfo"},
    {150, "qv_CreateFilePackage"},
};
constexpr NamedCommand kEditCommands[] = {
    {17, "Cut"},                  {18, "Copy"},
    {19, "Paste"},               {21, "ClearCurrentSelection"},
    {22, "SpreadsheetInsertRow"}, {23, "SpreadsheetDeleteRow"}, {73, "RedoAllOperations"},
    {75, "SpreadsheetFlipRow"},  {78, "SpreadsheetRowCommand"}, {98, "InvertSelection"},
    {145, "GetFeatureColorState"},
};
constexpr NamedCommand kViewCommands[] = {
    {37, "SetStandardView"},   {38, "SetStandardView"},  {39, "SetStandardView"},
    {40, "SetStandardView"},   {41, "ViewNormalToCS"},   {42, "ZoomToFit"},
    {43, "SetRenderCurrent"},  {44, "RestoreViewCommand"}, {47, "ToggleViewFlag47"},
    {48, "TogglePointDisplay"}, {50, "ToggleViewFlag50"}, {105, "OpenMousePosPalette"},
    {112, "OpenAnnotationPalette"}, {151, "ViewAlongOpToolAxis"},
};
constexpr NamedCommand kHelpCommands[] = {
    {90, "OpenAboutBox"},     {102, "CTooltip"},         {106, "CShortCut"},
    {127, "CModBTs"},         {135, "ShowHelpContents"}, {136, "RunContextHelpMode"},
    {138, "OpenGettingStartedPdf"}, {139, "OpenMasterDocumentPdf"}, {146, "CallPlugInDispatch"},
};

template <size_t N>
bool RunNamed(const NamedCommand (&table)[N], int32_t command) {
  for (const NamedCommand& c : table) {
    if (c.command == command) {
      RunPendingMenuCommand(c.name, command);
      return true;
    }
  }
  return false;
}

int16_t FrontWindowNumber() {
  WindowPtr front = FrontWindow();
  if (!front) return kNoWindow;
  for (int16_t n = 0; n < kNoWindow; ++n)
    if (gWindowTable[n].window == front) return n;
  return kNoWindow;
}

void CheckCommand(int16_t menuId, int32_t command, bool on) {
  const int16_t item = CommandToMenuItem(menuId, command);
  if (MenuHandle m = GetMenuHandle(menuId); m && item > 0) CheckItem(m, item, on);
}

// Menu 2 by command. True when the Quit command ran; *quit is then its result.
void FileCommand(int32_t command, bool* quit) {
  switch (command) {
    case 3:
      NewPartDialog();
      return;
    case 4:
      OpenPartDialog();
      return;
    case 5:
      CloseCurrentPart(false, false);
      return;
    case 6:
      // Palettes go through their actions items so that item and window stay in step.
      CloseFrontWindow(FrontWindowNumber());
      return;
    case 7:
      if (GetSaveAsNeeded()) {
        if (SaveAsDialog()) SetTemporaryPart(false);
      } else {
        SaveCommand();
      }
      return;
    case 8:
      if (SaveAsDialog()) SetTemporaryPart(false);
      return;
    case 9:
      SaveCopyDialog();
      return;
    case 143:
    case 144:
      SaveAsTemplate(command);
      return;
    case 15:
      *quit = CloseOpenPart(false, false);
      return;
    case 76:
      OpenComWindow();
      return;
    default:
      RunNamed(kFileCommands, command);
  }
}

void HelpCommand(int16_t menuId, int32_t command) {
  switch (command) {
    case 86: {  // balloon help; off also ends its detail
      const bool on = !GetBalloonHelp();
      SetBalloonHelp(on, on && GetBalloonDetail());
      CheckCommand(menuId, 86, on);
      if (!on) CheckCommand(menuId, 88, false);
      return;
    }
    case 87: {  // prompts; off also ends their detail
      const bool on = !GetPromptsOn();
      const bool wasEditable = GetPromptDetail();
      SetPrompts(on, on && GetPromptDetail());
      CheckCommand(menuId, 87, on);
      // The prompt palettes: made or closed (an edited sentence kept first).
      PromptsCommand(87, !on, wasEditable);
      if (!on) CheckCommand(menuId, 89, false);
      return;
    }
    case 88: {  // balloon detail; on also turns balloon help on
      const bool detail = !GetBalloonDetail();
      SetBalloonHelp(detail || GetBalloonHelp(), detail);
      CheckCommand(menuId, 88, detail);
      if (detail) CheckCommand(menuId, 86, true);
      return;
    }
    case 89: {  // prompt detail; on also turns prompts on
      const bool detail = !GetPromptDetail();
      const bool wasShown = GetPromptsOn();
      SetPrompts(detail || GetPromptsOn(), detail);
      // The prompt palettes: their sentences editable or not, made when they were hidden.
      PromptsCommand(89, wasShown, !detail);
      CheckCommand(menuId, 89, detail);
      if (detail) CheckCommand(menuId, 87, true);
      return;
    }
    default:
      RunNamed(kHelpCommands, command);
  }
}

void JournalCommand(int32_t command) {
  switch (command) {
    case 120:
      RunPendingMenuCommand("StopScript", command);
      SaveJournalAs();
      return;
    case 121:
      StopJournal();
      return;
    case 122:
      StopJournal();
      RunPendingMenuCommand("OpenScriptFile", command);
      return;
    case 123:
      RunPendingMenuCommand("StopScript", command);
      return;
    case 124:
      OpenAutoTracePrefs();
      return;
    case 125:
      RunPendingMenuCommand("StopScript", command);
      StartJournal(false);
      return;
    default:
      return;
  }
}

void ViewCommand(int32_t command) {
  switch (command) {
    case 45: ZoomViewStepUp(); return;
    case 46: ZoomViewStepDown(); return;
    case 52: ComputeGeoExtents(); return;
    case 147: ShrinkWrapVisible(); return;
    // The display-options toolbar's items 8, 14 and 23, and geometry shown again.
    case 51: HandleDisplayBarItem(8); return;
    case 118: HandleDisplayBarItem(14); return;
    case 152: HandleDisplayBarItem(23); return;
    case 79: ToggleDisplayBarItem5(); RunPendingMenuCommand("RedrawRenderedView", command); return;
    default: RunNamed(kViewCommands, command);
  }
}

}  // namespace

bool IsProcessMenuId(int16_t menuId) {
  int16_t first = 0, last = 0;
  ProcessSubmenuRange(&first, &last);
  return menuId > first && menuId <= last;
}
bool IsPlugInMenuId(int16_t menuId) { return menuId == kPlugInsMenuId || IsPlugInMenuRangeId(menuId); }

void CloseCurrentPart(bool noQuestion, bool save) {
  if (!IsPartOpen()) return;
  if (GetPendingCallHooks().closePart) {
    RecordCloseFile();
    CloseOpenPart(noQuestion, save);
    return;
  }
  ClosePartCommand(noQuestion, save);
}

namespace {
bool gChoiceOptionKey = false;
// Holds the choice's option key while it runs; a command may run another choice.
struct OptionKeyScope {
  explicit OptionKeyScope(bool on) : saved(gChoiceOptionKey) { gChoiceOptionKey = on; }
  ~OptionKeyScope() { gChoiceOptionKey = saved; }
  bool saved;
};
int16_t gChoiceMenuId = 0;
struct MenuIdScope {
  explicit MenuIdScope(int16_t id) : saved(gChoiceMenuId) { gChoiceMenuId = id; }
  ~MenuIdScope() { gChoiceMenuId = saved; }
  int16_t saved;
};
}  // namespace

bool MenuChoiceOptionKey() { return gChoiceOptionKey; }
int16_t MenuChoiceMenuId() { return gChoiceMenuId; }

bool DoMenuCommand(int32_t menuChoice, bool optionKey, bool record, bool secondaryModifier) {
  (void)secondaryModifier;
  const OptionKeyScope optionScope(optionKey);
  if (record) RecordMenuSelect(menuChoice, optionKey);
  const auto menuId = static_cast<int16_t>(menuChoice >> 16);
  const auto item = static_cast<int16_t>(menuChoice & 0xFFFF);
  if (menuId == 0) return false;
  const MenuIdScope menuScope(menuId);
  if (IsProcessMenuId(menuId)) {
    HandleProcessSubmenu(menuId, item);
    return false;
  }
  // The plug-in menus take their choices whether or not an entry answers.
  if (HandlePlugInMenuCommand(menuId, item)) return false;
  const int32_t command = MenuItemToCommand(menuId, item);
  if (optionKey) {
    const bool viewWithOption = menuId == 4 && ((command >= 37 && command <= 41) || command == 151);
    if (!viewWithOption) return false;
  }

  bool quit = false;
  bool quitRan = false;
  switch (menuId) {
    case 1:
      if (item == 1) RunPendingMenuCommand("OpenAboutBox", 0);
      break;
    case 2:
      FileCommand(command, &quit);
      quitRan = command == 15;
      break;
    case 3:
      if (command == 16)
        UndoLastStep();
      else if (command == 141)
        RedoNextStep();
      else if (command == 20)
        SelectAllInFrontList();
      else
        RunNamed(kEditCommands, command);
      break;
    case 4:
      ViewCommand(command);
      break;
    case 12:
      HelpCommand(menuId, command);
      break;
    case 209:
      OpenRecentFile(item - 1);
      break;
    case 500:
      JournalCommand(command);
      break;
    case 16:  // Preferences
      if (command == kOpenGraphicsPrefsCommand)
        OpenGraphicsPrefs();
      else
        RunPendingMenuCommand("MenuCommand", command);
      break;
    default:
      if (menuId == 5 || menuId == 51 || (menuId >= 200 && menuId <= 207))
        RunPendingMenuCommand("MenuCommand", command);
      else if (menuId == kProcessMenuID)
        DoProcessMenu(item);
      else if (menuId == 13 || menuId == kWindowSubmenuId || menuId == 19 || menuId == 20 || menuId == 64 ||
               menuId == 128 || menuId == 138 || menuId == 208 || menuId == 301 || menuId == 320)
        RunPendingMenuCommand("MenuItem", menuChoice);
      break;
  }
  if (quitRan) return quit;
  HiliteMenu(0);
  return false;
}
