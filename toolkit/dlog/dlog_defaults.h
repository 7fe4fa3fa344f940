#pragma once
// The dialog defaults records live with the defaults store; the dialogs above reach them here.
#include "document/partio/dlog_defaults.h"
