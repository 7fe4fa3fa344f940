#pragma once
// Region sets, operations with hand-written toolpaths and token views of toolpaths for the tests
// of the solid contour route.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info_setters.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/tests/readers_test_support.h"
#include "toolpaths/contour/contour_utils.h"
#include "toolpaths/contour/region_sets.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/contour/contour_test_support.h"

namespace solidtest {

using namespace contourtest;

using Temp = ScratchPath;

inline CFeature LineF(TPt3d a, TPt3d b, int nibble0 = 0) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  if (nibble0) f.set_nibble(0, nibble0, false);
  return f;
}

inline CFeature Marker(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return f;
}

// The counter-clockwise square [x, x+s] x [y, y+s] at z as features, from (x, y).
inline std::vector<CFeature> SquareFeatures(double x, double y, double s, double z) {
  return {LineF({x, y, z}, {x + s, y, z}), LineF({x + s, y, z}, {x + s, y + s, z}),
          LineF({x + s, y + s, z}, {x, y + s, z}), LineF({x, y + s, z}, {x, y, z})};
}

// The shape moved to level z.
inline std::vector<CFeature> AtZ(const std::vector<CFeature>& shape, double z) {
  std::vector<CFeature> out;
  for (CFeature f : shape) {
    f.set_coord(2, z);
    out.push_back(f);
  }
  return out;
}

// A region at z holding one closed shape per feature list.
inline void AddRegion(CRgnContainer* set, double z, const std::vector<std::vector<CFeature>>& shapes,
                      int32_t direction = 1) {
  CPathRgn r(direction, z);
  for (const auto& s : shapes) {
    r.begin_shape(true, true);
    for (const CFeature& f : s) r.add(f);
    r.end_shape();
  }
  RgnContainerAdd(set, r);
}

inline CRgnContainer* NewSet() {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 2, -1, 1, true);
  return c;
}

// CTOOL codes as themselves, motion as minus its type.
inline std::vector<int32_t> Tokens(const std::vector<CFeature>& path) {
  std::vector<int32_t> out;
  for (const CFeature& f : path) {
    if (f.type == kFeatCTool) out.push_back(int32_t(f.u.ctool.code));
    else if (IsReaderMotion(f)) out.push_back(-f.type);
  }
  return out;
}

// The jump markers (24, 25, 27, 38) of a path in order.
inline std::vector<int32_t> JumpCodes(const std::vector<CFeature>& path) {
  std::vector<int32_t> out;
  for (int32_t c : Codes(path))
    if (c == EndJump || c == NextLevJmpStart || c == NextShapeJmpStart || c == ForceRetractCT) out.push_back(c);
  return out;
}

// A run that would turn back at a flagged arc: boundary m runs clockwise round [-3, 5] x [0, 2];
// f1 holds the flagged arc from (-3, 0) to (-3, 2); the loop is a marked arc from (0, 0) to
// (0, 2) turning back into a run of three lines, each stamped with its index in m's path.
struct DetourFixture {
  CRgnContainer* m = nullptr;
  CRgnContainer* f1 = nullptr;
  std::vector<CFeature> loop;
  DetourFixture() {
    m = NewSet();
    AddRegion(m, 0, {{LineF({-3, 0, 0}, {-3, 2, 0}), LineF({-3, 2, 0}, {5, 2, 0}), LineF({5, 2, 0}, {5, 0, 0}),
                      LineF({5, 0, 0}, {-3, 0, 0})}}, 0);
    CFeature v = readtest::Arc({-3, 1, 0}, 1, -90, 90, 1);
    v.u.std_feat.generated = 1;
    f1 = NewSet();
    AddRegion(f1, 0, {{v}});
    CFeature a = readtest::Arc({0, 1, 0}, 1, -90, 90, 1);
    a.set_nibble(0, 1, false);
    a.u.std_feat.ref.slot = 0;
    loop = {a, LineF({0, 2, 0}, {5, 2, 0}), LineF({5, 2, 0}, {5, 0, 0}), LineF({5, 0, 0}, {0, 0, 0})};
    for (int32_t i = 1; i < 4; ++i) loop[size_t(i)].u.std_feat.ref.slot = i;
  }
  ~DetourFixture() {
    CloseRgnPath(&m);
    CloseRgnPath(&f1);
  }
  DetourFixture(const DetourFixture&) = delete;
  DetourFixture& operator=(const DetourFixture&) = delete;
};

class SolidContourTest : public ContourPartTest {
 protected:
  void TearDown() override {
    GetContourEngineHooks() = ContourEngineHooks{};
    ContourPartTest::TearDown();
  }
  // A contour process 1 (tool 3) with the record, and one operation made from it.
  int16_t MakeOp(const trOpInfo& info, int16_t process = 1) {
    if (GetProcessStatus(process) == 0) MakeProcess(process, info);
    const int16_t op = NewOpFromProcess(process, CProcGeoID{});
    EXPECT_GT(op, 0);
    SetOpInfo(op, info);
    return op;
  }
  static void WriteOpPath(int16_t op, const std::vector<CFeature>& features) {
    const int16_t slot = GetOpDataIndex(op);
    DeleteStoredPath(kOpPathToolpath, slot);
    CPath p;
    ASSERT_TRUE(p.open_ex(kOpPathToolpath, slot, false, 1, 0));
    for (const CFeature& f : features) p.append(f);
    p.close();
  }
  // A plain solid contour record: one direction, no stock, no ramp.
  static trOpInfo SolidInfo() {
    trOpInfo info = ContourInfo();
    info.set(OC::kXYOffset, 0.0);
    info.set(OC::kDepthCuts, uint16_t(1));
    info.set(OC::kSeveralDepths, uint8_t(0));
    info.set(OC::kZBottom, -10.0);
    return info;
  }
};

// The solid route's surroundings: a solid selection, the surfacing module loaded, a mill tool of
// radius 1 and the region engine.
class SolidEngineTest : public SolidContourTest {
 protected:
  void SetUp() override {
    SolidContourTest::SetUp();
    ProcGeoSourceHooks sources;
    sources.hasSolidSelection = [] { return true; };
    SetProcGeoSourceHooks(sources);
    InfoSetterHooks setters;
    setters.toolpathCoreLoaded = [] { return true; };
    SetInfoSetterHooks(setters);
    ToolRadius() = 1.0;
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t) { return int32_t(0); };
    SetStepperServices(steps);
    InstallRegionEngineHooks();
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    RegionEngineHooks::Get().offsetRegion = nullptr;
    RegionEngineHooks::Get().cleanLoopPath = nullptr;
    SetProcGeoSourceHooks(ProcGeoSourceHooks{});
    SetInfoSetterHooks(InfoSetterHooks{});
    SolidContourTest::TearDown();
  }

 private:
  StepperServices savedSteps_;
};

}  // namespace solidtest
