#pragma once
// The interaction tools live below the tools and the solids, which both derive their own.
#include "services/ctool.h"
