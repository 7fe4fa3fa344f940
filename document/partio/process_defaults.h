#pragma once
// The process defaults sections as the part flows and the process dialogs reach them.
#include "document/defaults/factory_process_defaults.h"
#include "document/defaults/lathe_clearance_table.h"
#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
