#pragma once
// The sweep's options as the solid history keeps them: the 33-byte record stored with a swept
// solid or sheet, little-endian: frame kind, rails mode, section blend flag and blend kind
// (int32 each), tolerance and ease power (doubles), the mitred-corners byte.
#include "pathdata/curves/curve_sweep.h"
#include "solids/build/solid_history.h"

SweepOptionsRecord SweepOptionsToRecord(const SweepOptions& options);
// False, with options left as they were, for a record whose frame kind is not 0 to 2 or whose
// values are not finite: a damaged record must not steer a rebuild.
bool SweepOptionsFromRecord(const SweepOptionsRecord& record, SweepOptions& options);
