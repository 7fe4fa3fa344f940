#include "app/tile_titles.h"

#include "document/operations.h"
#include "document/processes.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/proc_dlog.h"

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kMillMachine = 0;
constexpr int32_t kLatheMachine = 1;
constexpr int16_t kLatheDialogs[] = {69, 70, 71, 208};  // kinds 1 to 4
constexpr int16_t kMillDialog = 131;
// The lathe process window a plug-in may show in place of the kind's own dialog.
constexpr int16_t kLatheProcessWindow = 214;

}  // namespace

int16_t ProcessDialogWindow(int16_t process) {
  if (process < 1 || process > kMaxProcesses || GetProcessStatus(process) == 0) return 0;
  const int32_t machine = GetProcessMachineType(process);
  if (machine == kLatheMachine) {
    const int32_t kind = GetLProcessType(process);
    return kind >= 1 && kind <= 4 ? kLatheDialogs[kind - 1] : int16_t(0);
  }
  if (machine == kMillMachine) {
    const int32_t kind = GetMProcessType(process);
    return kind >= 0 && kind <= 4 ? kMillDialog : int16_t(0);
  }
  return 0;
}

void RetitleProcessDialog(int16_t process) {
  const int16_t window = ProcessDialogWindow(process);
  if (!window) return;
  if (WindowPtr w = GetWindowOfNumber(window)) {
    setwtitle(w, ProcessDialogTitle(process).c_str());
    return;
  }
  // Without the kind's dialog a lathe process may be shown in window 214, whose object keeps
  // its own title text: it is given the title through its own retitling.
  if (window == kMillDialog) return;
  CDlog* shown = GetWindowOfNumber(kLatheProcessWindow) ? DialogObjectOf(kLatheProcessWindow) : nullptr;
  if (shown) shown->SetTitle(ProcessDialogTitle(process).c_str());
}

void RetitleUtilityWindowForOp(int16_t op) {
  WindowPtr w = GetWindowOfNumber(kLatheDialogs[3]);
  if (!w || op < 1 || GetOpStatus(op) == 0 || GetOpMachineType(op) != kLatheMachine) return;
  trOpInfo info{};
  GetOpInfo(&info, op);
  if (info.kind() != 4) return;
  char head[256] = "", kind[256] = "";
  getlocalresstr(head, 50, 12);
  getlocalresstr(kind, 331, 5);
  char title[600];
  std::snprintf(title, sizeof title, "%s #%d %s", head, int(op), kind);
  setwtitle(w, title);
}
