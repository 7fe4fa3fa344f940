#pragma once
// The flow position record is shared with the posting layer's step records.
#include "pathdata/steppers/flow_pos.h"
