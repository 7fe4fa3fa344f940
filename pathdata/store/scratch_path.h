#pragma once
// A scratch path (kind 2, index -1), discarded when the scope ends, also when an exception passes.
#include "pathdata/store/stored_path.h"

struct ScratchPath {
  CPath p;
  ScratchPath() { p.open(2, -1); }
  ~ScratchPath() { p.close(); }
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;
};
