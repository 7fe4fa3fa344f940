#include "app/periph_wiring.h"

#include <string_view>

#include "app/dde_manager.h"
#include "app/event_pending.h"
#include "app/hook_chain.h"
#include "app/process_entry.h"
#include "app/startup_hooks.h"
#include "plugins/script/dialogs_tour.h"
#include "ui/dialogs/cam_profile.h"
#include "ui/dialogs/digit_calib.h"

namespace {

void (*gNextMenuCommand)(const char*, int32_t) = nullptr;
bool (*gNextMenuTerm)(const char*) = nullptr;
void (*gNextIdleStep)(const char*) = nullptr;

void PeripheryIdleStep(const char* name) {
  if (name && std::string_view(name) == "PumpDDEMessages") {
    PumpDDEMessages();
    return;
  }
  if (gNextIdleStep) gNextIdleStep(name);
}

void PeripheryMenuCommand(const char* name, int32_t command) {
  if (name && std::string_view(name) == "MenuCommand" && command == kDigitCalibCommand) {
    // The menu offers the command only with a tablet; a script asking for it without one gets
    // nothing, as the disabled item would.
    if (IsTabletPresent()) OpenDigitCalib();
    return;
  }
  if (gNextMenuCommand) gNextMenuCommand(name, command);
}

bool PeripheryMenuTerm(const char* name) {
  if (name && std::string_view(name) == "TabletPresent") return IsTabletPresent();
  return gNextMenuTerm ? gNextMenuTerm(name) : false;
}

}  // namespace

void WirePeriphery() {
  RegisterTourStep("CamDialog", [](int32_t) { OpenCamDialog(); });
  RegisterTourStep("DigitizerCalibrationDialog", [](int32_t) { OpenDigitCalib(); });
  EventPendingHooks events = GetEventPendingHooks();
  ChainHook(events.menuCommand, PeripheryMenuCommand, gNextMenuCommand);
  ChainHook(events.menuTerm, PeripheryMenuTerm, gNextMenuTerm);
  ChainHook(events.idleStep, PeripheryIdleStep, gNextIdleStep);
  SetEventPendingHooks(events);
  // The desktop's requests: the registration and the first commands at start-up, then every
  // idle pass; each command reaches the main window as its execute message.
  SetDDEMessageSink(MainWindowProc);
  RegisterAppStep("PumpDDEMessages", [] {
    InitProgramDDEMgr(nullptr);
    PumpDDEMessages();
    return true;
  });
}
