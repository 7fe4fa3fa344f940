#include "app/tile_titles.h"

#include "document/processes.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

#include <string>

namespace {

constexpr int32_t kMillMachine = 0;
constexpr int32_t kLatheMachine = 1;
constexpr int16_t kLatheDialogs[] = {69, 70, 71, 208};  // kinds 1 to 4
constexpr int16_t kMillDialog = 131;

std::string IndString(int16_t list, int16_t index) {
  char text[256] = {};
  getindstring(text, list, index);
  return text;
}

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
  WindowPtr w = window ? GetWindowOfNumber(window) : nullptr;
  if (!w) return;
  const bool lathe = GetProcessMachineType(process) == kLatheMachine;
  const int32_t kind = lathe ? GetLProcessType(process) : GetMProcessType(process);
  const std::string title = IndString(50, 8) + " #" + std::to_string(process) + " " +
                            IndString(lathe ? 331 : 330, int16_t(kind + 1));
  setwtitle(w, title.c_str());
}
