#include "app/cadpal_wiring.h"

#include "app/comm_settings_window.h"

void WireShellWindowSetups() { WireCommSettingsWindow(); }
