#pragma once
// The pick records live with the geometry window's picking; the framework's callers include them
// from here.
#include "display/picking/pick_records.h"
