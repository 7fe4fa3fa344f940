/*
 * Opens shell windows by number through one file-wide hook table, which starts empty and is
 * replaced whole by SetShellDialogHooks. The registered openers read that table only when they
 * run, so wiring may come before the hooks are set.
 */
#include "app/list_dialog_openers.h"

#include "app/actions_palette.h"
#include "machine/def/mach_queries.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

namespace {

ShellDialogHooks gHooks;

std::string ListText(int16_t list, int16_t index) {
  Str255 text{};
  GetIndString(text, list, index);
  // A Pascal string: text[0] is the length and the characters start at text[1], so a length of 3
  // copies text[1] to text[3].
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ShowAndSelect(int16_t window) {
  if (WindowPtr w = GetWindowOfNumber(window)) {
    ShowWindow(w);
    SelectWindow(w);
  }
}

}  // namespace

void SetShellDialogHooks(const ShellDialogHooks& hooks) { gHooks = hooks; }
const ShellDialogHooks& GetShellDialogHooks() { return gHooks; }

std::string ListDialogCaption(int16_t window) {
  if (window == kCSListWindow) return ListText(14, 11);
  if (window == kWGListWindow) return ListText(15, 1);
  return {};
}

void CreateListDialog(int16_t window) {
  if (window != kCSListWindow && window != kWGListWindow) return;
  if (GetWindowOfNumber(window)) return;
  // A null hook or a false result ends here, before anything is selected.
  if (!gHooks.createListDialog || !gHooks.createListDialog(window, ListDialogCaption(window))) return;
  ShowAndSelect(window);
}

void OpenMousePosPalette() {
  if (GetWindowOfNumber(kMousePosWindow)) {
    ShowAndSelect(kMousePosWindow);
    return;
  }
  // The hook is asked first; when it is null or answers false, IsPlainLathe decides the layout.
  const bool lathe = (gHooks.mousePosLastLathe && gHooks.mousePosLastLathe()) || IsPlainLathe();
  if (gHooks.createMousePosPalette) gHooks.createMousePosPalette(lathe);
}


void WireListDialogOpeners() {
  RegisterActionsWindowOpener(kCSListWindow, [] { CreateListDialog(kCSListWindow); });
  RegisterActionsWindowOpener(kWGListWindow, [] { CreateListDialog(kWGListWindow); });
}
