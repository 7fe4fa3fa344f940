#include "platform/in_win_dialog.h"

bool bInWinDialog = false;
