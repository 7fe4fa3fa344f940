#pragma once
// The in-memory test implementation of the body interface: blocks and spheres (with any
// invertible 3 x 4 map applied), exact boxes, facets and measures, its own shape bytes.
// Booleans and blends answer kBiErrNotAvailable. Logic tests of the solids issues run on it.
#include <memory>

#include "solids/bi/kernel.h"

namespace bi {

std::unique_ptr<Kernel> MakeTestKernel();

// Installs a fresh test kit as the modeller (the database is closed first).
inline void InstallTestKit() { InstallKernel(MakeTestKernel()); }

}  // namespace bi
