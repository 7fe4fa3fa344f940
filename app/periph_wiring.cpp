#include "app/periph_wiring.h"

#include "plugins/script/dialogs_tour.h"
#include "ui/dialogs/cam_profile.h"

void WirePeriphery() {
  RegisterTourStep("CamDialog", [](int32_t) { OpenCamDialog(); });
}
