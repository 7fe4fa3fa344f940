#include "app/periph_wiring.h"

#include "app/dde_manager.h"
#include "app/process_entry.h"
#include "app/startup_hooks.h"
#include "plugins/script/dialogs_tour.h"
#include "ui/dialogs/cam_profile.h"
#include "ui/dialogs/digit_calib.h"

void WirePeriphery() {
  RegisterTourStep("CamDialog", [](int32_t) { OpenCamDialog(); });
  RegisterTourStep("DigitizerCalibrationDialog", [](int32_t) { OpenDigitCalib(); });
  // The desktop's requests: the registration and the first commands at start-up, then every
  // idle pass (event_pending.cpp); each command reaches the main window as its execute message.
  SetDDEMessageSink(MainWindowProc);
  RegisterAppStep("PumpDDEMessages", [] {
    InitProgramDDEMgr(nullptr);
    PumpDDEMessages();
    return true;
  });
}
