#pragma once
// The headless item state lives beside the dialog manager; the process dialogs reach it here.
#include "platform/dialog_items.h"
