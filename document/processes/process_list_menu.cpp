#include "document/processes/process_list_menu.h"

#include "document/processes.h"
#include "document/processes/process_files.h"
#include "services/alerts.h"

namespace {

ProcessListMenuHooks gHooks;

constexpr int16_t kFindWindow = 166;
constexpr int16_t kMoveToWindow = 167;

int16_t ProcessAt(int32_t row) {
  const int16_t p = gHooks.processAtRow ? gHooks.processAtRow(row) : int16_t(0);
  return p > 0 && GetProcessStatus(p) != 0 ? p : int16_t(0);
}

void Close(int16_t window) {
  if (gHooks.closeWindow) gHooks.closeWindow(window);
}

void Find(int32_t row) {
  Close(kFindWindow);
  if (gHooks.openFind) gHooks.openFind(row);
}

}  // namespace

void SetProcessListMenuHooks(const ProcessListMenuHooks& hooks) { gHooks = hooks; }
const ProcessListMenuHooks& GetProcessListMenuHooks() { return gHooks; }

void BuildProcessListMenu(MenuHandle menu, int32_t row) {
  if (!menu) return;
  appendmenu(menu, "- ");
  char text[256] = {};
  const bool exists = row >= 0 && ProcessAt(row) > 0;
  getlocalresstr(text, 6, exists ? 135 : 136);
  appendmenu(menu, text[0] ? text : (exists ? "Save Processes..." : "Open Processes..."));
  if (gHooks.appendManagerItems) gHooks.appendManagerItems(menu, row);
}

void ProcessListMenuCommand(int32_t command, int32_t row) {
  if (gHooks.managerTakes && gHooks.managerTakes(command, row)) return;
  if (ProcessAt(row) > 0) {
    switch (command) {
      case 1:
        Close(kMoveToWindow);
        if (gHooks.openMoveTo) gHooks.openMoveTo(row);
        break;
      case 2: Find(row); break;
      case 4:
        if (gHooks.saveProcessFile) gHooks.saveProcessFile();
        else SaveProcessFileDialog();
        break;
      default: break;
    }
    return;
  }
  switch (command) {
    case 1: Find(row); break;
    case 3:
      if (gHooks.openProcessFile) gHooks.openProcessFile();
      else OpenProcessFileDialog();
      break;
    default: break;
  }
}
