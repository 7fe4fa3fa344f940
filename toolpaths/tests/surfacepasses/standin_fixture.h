#pragma once
// The stand-in surfacing module loaded through the host, and small hand-made tessellations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/modules.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/surfacepasses/module/standin_control.h"

// Loads the stand-in of a folder through the host (the loaded flag set as start-up sets it) and
// reaches its control block through a second handle of the same library.
class StandInModule : public ::testing::Test {
 protected:
  void Load(const char* folder) {
    ASSERT_TRUE(LoadToolpathCoreIn(folder));
    SetToolpathCoreLoaded(true);
    own_ = LoadModuleIn(folder, kToolpathCoreModuleName);
    ASSERT_NE(own_, nullptr);
    auto get = ModuleEntry<StandInControlProc>(own_, "GetStandInControl");
    ASSERT_NE(get, nullptr);
    control_ = get();
    control_->reset();
  }
  void TearDown() override {
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    if (own_) FreeModule(own_);
    own_ = nullptr;
  }
  StandInControl& control() { return *control_; }

  ModuleRef own_ = nullptr;
  StandInControl* control_ = nullptr;
};

// A chain of one kind-2 entry (a triangle), as the body interface would hand it out.
inline SBiTesselEntry* MakeTriangleChain() {
  auto* p = static_cast<SBiEntryPoints*>(std::calloc(1, sizeof(SBiEntryPoints)));
  p->count = 3;
  p->positions = static_cast<double*>(std::calloc(9, sizeof(double)));
  p->normals = static_cast<double*>(std::calloc(9, sizeof(double)));
  p->triangleCount = 1;
  p->triangles = static_cast<int32_t*>(std::calloc(3, sizeof(int32_t)));
  const double xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 9; ++i) p->positions[i] = xyz[i];
  for (int i = 0; i < 3; ++i) p->normals[3 * i + 2] = 1, p->triangles[i] = i;
  auto* e = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  e->kind = kBiEntryPointsNormals;
  e->payload = p;
  return e;
}

// A request with every field the module reads set to a value of its own.
inline VSCutRequest SampleRequest() {
  VSCutRequest r{};
  r.faceClass = 2;
  r.sampleCount = 21;
  r.planePoint[0] = 1.5, r.planePoint[1] = -2.25;
  r.planeNormal[0] = 0.6, r.planeNormal[1] = 0.8;
  r.cutterRadius = 0.27, r.cornerRadius = 0.27, r.radiusDiff = 0;
  r.tolerance = 0.003;
  r.curveFlag = 1, r.axisFlag = 0;
  r.sideA = 7, r.sideB = 7;  // GetFaceCuts overwrites both
  r.planeCount = 1;
  r.floorFlag = 1, r.floorOffset = -0.125, r.secondFlag = 1, r.secondOffset = 0.5;
  return r;
}
