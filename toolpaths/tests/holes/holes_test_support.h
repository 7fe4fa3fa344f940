#pragma once
// A part for the hole creator tests: coordinate systems and geometry (points, circles), the
// operation table and the process list, the geometry selection, and a double of the hole-feature
// queries whose holes the tests describe.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/select_list.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "services/run_mode.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/holes/hole_queries.h"

namespace holetest {

// One hole of the module double.
struct FakeHole {
  TPt3d ref;            // reference point in its work-piece CS
  double start = 0;     // start depth (every mode) and first start level
  double second = 0;    // second start level
  double end = -1;      // end depth
  double diameter = 0.5;
  double diameter2 = 0.25;
  bool failEnd = false;
};

struct FakeModule {
  std::map<int32_t, FakeHole> holes;
  int16_t wpCS = 0;
  int16_t holeCS = -1;          // answered by createHoleCS; -1 fails
  std::vector<int16_t> csSeen;  // the CS every depth query ran in
  std::vector<int32_t> modes;   // the mode every end-depth query asked for
  int16_t opCSDuringQuery = -1;
};
inline FakeModule gModule;

inline const HoleFeatureQueries& FakeEntries() {
  static HoleFeatureQueries e = [] {
    HoleFeatureQueries m;
    m.startDepth = [](uint8_t, const HoleDepthRef*, int32_t hole, int32_t, int32_t cs, double* z) {
      auto it = gModule.holes.find(hole);
      if (it == gModule.holes.end()) return int32_t(5);
      gModule.csSeen.push_back(int16_t(cs));
      *z = it->second.start;
      return int32_t(0);
    };
    m.endDepth = [](int32_t, uint8_t, const HoleDepthRef*, int32_t hole, int32_t mode, int32_t cs,
                    double* z, double* d, double* d2) {
      auto it = gModule.holes.find(hole);
      if (it == gModule.holes.end() || it->second.failEnd) return int32_t(5);
      gModule.csSeen.push_back(int16_t(cs));
      gModule.modes.push_back(mode);
      gModule.opCSDuringQuery = int16_t(GetCurOpCS());
      *z = it->second.end;
      *d = it->second.diameter;
      *d2 = it->second.diameter2;
      return int32_t(0);
    };
    m.startLevels = [](int32_t hole, int32_t cs, double* a, double* b) {
      auto it = gModule.holes.find(hole);
      if (it == gModule.holes.end()) return int32_t(5);
      gModule.csSeen.push_back(int16_t(cs));
      *a = it->second.start;
      *b = it->second.second;
      return int32_t(0);
    };
    m.setDepthFirstHole = [](int32_t hole, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             HoleDepthRef*) {
      return gModule.holes.count(hole) ? int32_t(0) : int32_t(5);
    };
    m.topZ = [](int32_t hole, double* z) {
      auto it = gModule.holes.find(hole);
      if (it == gModule.holes.end()) return int32_t(5);
      *z = it->second.start;
      return int32_t(0);
    };
    m.createHoleCS = [](int32_t, int32_t* cs) {
      *cs = gModule.holeCS;
      return gModule.holeCS < 0 ? int32_t(7) : int32_t(0);
    };
    m.infoD = [](int32_t hole, int32_t code, double* out) {
      auto it = gModule.holes.find(hole);
      if (code != 17 || it == gModule.holes.end()) return int32_t(5);
      out[0] = it->second.ref.x;
      out[1] = it->second.ref.y;
      out[2] = it->second.ref.z;
      return int32_t(0);
    };
    m.wpCS = [](int32_t) { return int32_t(gModule.wpCS); };
    return m;
  }();
  return e;
}

class HolePartTest : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    qvi_SetSilent(0);
    SetOpServiceHooks(OpServiceHooks{});
    ASSERT_TRUE(LoadOpList());
    InitProcessList();
    ResetOpCreationState();
    InstallOpAccessHooks();
    GetGeoSelectList().Clear(false);
    gModule = FakeModule{};
    gModule.wpCS = cs_;
    SetHoleFeatureQueries(HoleFeatureQueries{});
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetHoleFeatureQueries(HoleFeatureQueries{});
    gModule = FakeModule{};
    ResetOpCreationState();
    DisposeOpList();
    DisposeProcessList();
    DisposeProcessGroups();
    SetOpAccessHooks(OpAccessHooks{});
    ShapeGeoTest::TearDown();
  }

  void UseModule() { SetHoleFeatureQueries(FakeEntries()); }

  // A mill record of kind `kind` with the clearance and retract planes.
  static trOpInfo MillInfo(int32_t kind, double clearance = 1.0, double retract = 0.1) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(kind);
    info.set(OpInfoCommon::kClearance0, clearance);
    info.set(OpInfoCommon::kClearance1, retract);
    return info;
  }
  // An internal thread of 0.75 diameter and 0.125 pitch from Z 0 to -0.5.
  static trOpInfo ThreadInfo() {
    trOpInfo info = MillInfo(3);
    info.set(OpInfoThread::kInternal, int32_t(1));
    info.set(OpInfoThread::kStartZ, 0.0);
    info.set(OpInfoThread::kEndZ, -0.5);
    info.set(OpInfoThread::kDiameter, 0.75);
    info.set(OpInfoThread::kPitch, 0.125);
    return info;
  }

  static void MakeProcess(int16_t n, const trOpInfo& info, int16_t tool = 3) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, info);
  }

  static void Select(const GeoRef& ref) { GetGeoSelectList().Add(ref, false); }

  // Saves the operation list and the paths, closes the part and reads both back.
  void SaveAndReopen() {
    GetGeoSelectList().Clear(false);
    ASSERT_TRUE(SaveOpList());
    SavePathTables();
    DisposeOpList();
    ResetPathTables();
    ClosePartFile();
    OpenPart();
    ASSERT_EQ(LoadPathTables(), noErr);
    ASSERT_TRUE(LoadOpList());
  }

  // The elements of one stored path of the operation.
  static std::vector<CFeature> OpPath(int16_t op, int32_t kind) {
    std::vector<CFeature> out;
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !StoredPathExists(int16_t(kind), slot)) return out;
    CPath p;
    p.open(kind, slot);
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) out.push_back(f);
    p.close();
    return out;
  }
};

}  // namespace holetest
