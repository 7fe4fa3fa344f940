/*
 * Loads the operation data dialog's module and forwards each call to an entry looked up by name.
 * The holder's module pointer is the only state: while it is null, the calls quietly do nothing.
 * Loading frees, loads and initialises in that order, and the release step at shutdown empties the
 * program's holder again.
 */
#include "app/oper_info_module.h"

#include "app/actions_palette.h"
#include "app/startup_hooks.h"
#include "platform/modules.h"
#include "services/folders.h"

#include <unistd.h>

#include <string>

namespace {

OperInfoDlgHolder gHolder;

template <typename Fn>
Fn Entry(const OperInfoDlgHolder* h, const char* name) {
  // Looked up afresh for each call, so no entry pointer is kept that could outlive the module. A
  // null holder and an empty one both give null.
  return h && h->module ? ModuleEntry<Fn>(h->module, name) : nullptr;
}

std::string ProgramFolder() {
  char buf[1024] = "";
  if (qv_GetFolderPath(0, buf, int32_t(sizeof buf)) != 0) return {};
  return buf;
}

}  // namespace

void LoadOperInfoDlg(OperInfoDlgHolder* holder) {
  if (!holder) return;
  // A second load into the same holder would otherwise lose the handle of the first module.
  FreeOperInfoDlg(holder);
  const std::string folder = ProgramFolder();
  if (folder.empty()) return;
  // The module may open files of its own beside it: the program folder is current while it
  // loads and initialises, and the previous folder comes back afterwards.
  char previous[4096];
  const bool kept = getcwd(previous, sizeof previous) != nullptr;
  // If the folder cannot be entered the load is still tried, as LoadModuleIn is given the folder
  // itself.
  const bool moved = chdir(folder.c_str()) == 0;
  holder->module = LoadModuleIn(folder, kOperInfoModuleName);
  // Needs no check of the load: with a null module the entry lookup gives null and nothing is
  // called.
  InitOperInfoDlg(holder);
  if (moved && kept && chdir(previous) != 0) {
    // The previous folder is gone: the program folder stays current.
  }
}

void InitOperInfoDlg(OperInfoDlgHolder* holder) {
  if (auto f = Entry<void (*)()>(holder, "InitOperInfoDlg")) f();
}

void HideOperInfoDlg(OperInfoDlgHolder* holder) {
  if (auto f = Entry<void (*)()>(holder, "HideOperInfoDlg")) f();
}

void ShowOperInfoDlg(OperInfoDlgHolder* holder, int32_t op) {
  if (auto f = Entry<void (*)(int32_t)>(holder, "ShowOperInfoDlg")) f(op);
}

bool IsOperInfoDlgUp(OperInfoDlgHolder* holder) {
  // The entry is declared as answering a byte, and any value but 0 counts as up.
  auto f = Entry<uint8_t (*)()>(holder, "IsOperInfoDlgUp");
  return f && f() != 0;
}

void FreeOperInfoDlg(OperInfoDlgHolder* holder) {
  if (!holder) return;
  FreeModule(holder->module);
  // Cleared so that later calls find no entry instead of reaching into a freed module.
  holder->module = nullptr;
}

OperInfoDlgHolder& GetOperInfoDlgHolder() { return gHolder; }

void WireOperInfoModule() {
  RegisterAppStep("ReleaseDialogModuleHolders", [] {
    FreeOperInfoDlg(&gHolder);
    return true;
  });
  // Changes only the hide hook and keeps the palette's other hooks.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.hideOpDataDialog = [] { HideOperInfoDlg(&gHolder); };
  SetActionsPaletteHooks(actions);
}
