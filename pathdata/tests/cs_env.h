#pragma once
// A part with coordinate systems for tests whose sources cannot include the geometry database's
// headers beside the element record (both define a GeoRef).
#include <cstdint>

#include "platform/vecmat.h"

namespace steptest {

class CSEnv {
 public:
  CSEnv();
  ~CSEnv();
  CSEnv(const CSEnv&) = delete;
  CSEnv& operator=(const CSEnv&) = delete;
  // A new CS of work piece 1 from its CS-to-part matrix.
  int16_t NewCS(const trMatrix& csToPart, const char* name);

 private:
  void* impl_;
};

}  // namespace steptest
