#include "app/cs_dialogs_wiring.h"

#include "plugins/script/dialogs_tour.h"
#include "ui/dialogs/cs_create_dialogs.h"

void WireCSDialogs() {
  // Opened as the CS tools palette's items open them without a selection to build from: the
  // check boxes start off.
  RegisterTourStep("CSOriginDialog", [](int32_t) { OpenCSOriginDialog(false); });
  RegisterTourStep("AlignHAxisDialog", [](int32_t) { OpenCSAxisDialog(0, false, false); });
  RegisterTourStep("AlignVAxisDialog", [](int32_t) { OpenCSAxisDialog(1, false, false); });
  RegisterTourStep("CSAlignDialog", [](int32_t) { OpenCSSetDialog(false, false); });
  RegisterTourStep("CSPreferencesDialog", [](int32_t) { OpenCSPrefsDialog(); });
}
