#pragma once
// Scopes a solid run holds while it works: its one progress step under a title, and the geometry
// window's port for drawing its passes, each given back on every way out.
#include <string>

#include "platform/util.h"
#include "toolpaths/duz3/duz3_services.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/surface_job.h"

struct SurfaceProgressScope {
  CUtProgress progress;
  explicit SurfaceProgressScope(const std::string& title) : progress(CUtString(title), 1) {
    SetSurfaceProgress(&progress);
  }
  ~SurfaceProgressScope() { SetSurfaceProgress(nullptr); }
};

struct PassDrawingScope {
  bool saved = false;
  PassDrawingScope() {
    BeginGeoWindowPortDraw(&saved, false);
    SetShowPasses(0);
  }
  ~PassDrawingScope() { SetGeoOffscreen(saved); }
};
