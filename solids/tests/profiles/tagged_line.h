#pragma once
// A LINE of a profile path whose reference names modeller tag `tag` (reference type 0), as the
// profile computation writes them.
#include <cstdint>

#include "pathdata/elements/feature.h"

namespace proftest {

inline CFeature TaggedLine(TPt3d s, TPt3d e, int32_t tag) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  f.ref()->slot = tag;
  f.ref()->type = 0;
  return f;
}

}  // namespace proftest
