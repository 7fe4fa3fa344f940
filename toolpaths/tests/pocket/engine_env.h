#pragma once
// The pocket engine as the whole-pocket tests run it: tolerance 0.001, no stop polls, every tool
// of cutting radius 1 with a sharp tip, and the region offset and pocket engine hooks installed.
// Everything is put back when the object goes.
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "geometry/plane_geom.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"

namespace pockettest {

class PocketEngineEnv {
 public:
  static constexpr double kToolRadius = 1.0;

  PocketEngineEnv()
      : tol_(xAccuracy), poll_(gPollAbort), ops_(GetOpServiceHooks()), region_(RegionEngineHooks::Get()),
        engine_(PocketEngineHooks::Get()) {
    xAccuracy = 0.001;
    gPollAbort = 0;
    OpServiceHooks ops = ops_;
    ops.getMTlRad = [](int32_t) { return kToolRadius; };
    ops.getMTlRadAtZero = [](int32_t) { return 0.0; };
    SetOpServiceHooks(ops);
    SetOpCreationAborted(false);
    InstallRegionEngineHooks();
    InstallPocketEngineHooks();
  }
  ~PocketEngineEnv() {
    PocketEngineHooks::Get() = engine_;
    RegionEngineHooks::Get() = region_;
    SetOpServiceHooks(ops_);
    gPollAbort = poll_;
    xAccuracy = tol_;
  }
  PocketEngineEnv(const PocketEngineEnv&) = delete;
  PocketEngineEnv& operator=(const PocketEngineEnv&) = delete;

 private:
  double tol_;
  int poll_;
  OpServiceHooks ops_;
  RegionEngineHooks region_;
  PocketEngineHooks engine_;
};

}  // namespace pockettest
