/*
 * Tests steer the code through gPrefs: the loaders installed by SetUp copy it into the preference
 * records on every call, so a test sets a field before the call that should see it. SetUp also
 * fixes the tool radius and tool type through service hooks and starts with an empty path cache
 * and no clean-up override. A test then builds a record with ContourInfo, stores it with its path
 * through MakeContourOp, runs the code and flattens the result with Elements.
 */
#pragma once
// The effective toolpath tests: the utility-tool part fixture with a mill tool of radius 0.25,
// the part and user machining preferences under the test's control, and an empty cache of
// compensated paths around every test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/steppers/mach_tree.h"
#include "toolpaths/effective/control_crc.h"
#include "toolpaths/effective/utool_path.h"
#include "tools/tests/utility/utool_test_support.h"

namespace effectivetest {

using namespace utooltest;

struct Prefs {
  int32_t millCRCMode = 0;
  int32_t latheCRCMode = 0;
  bool partFlag17 = false;
  bool flag8 = false;
  bool flag9 = false;
};
inline Prefs gPrefs;

// Angles are in radians and the arc lies flat at the centre's Z. Centre (2, 2, 0), radius 1, from
// -pi/2 to 0 runs from (2, 1, 0) to (3, 2, 0).
inline CFeature ArcCCW(TPt3d c, double r, double a0, double a1) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z});
  f.trFeature::set_end({c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z});
  auto& k = f.u.std_feat.feat_type.acircle;
  k.radius = r;
  k.centre[0] = c.x;
  k.centre[1] = c.y;
  k.centre[2] = c.z;
  k.direction = 1;
  return f;
}

class EffectiveTest : public UToolPartTest {
 protected:
  void SetUp() override {
    UToolPartTest::SetUp();
    // Back to all off, so that no preference set by an earlier test carries over.
    gPrefs = Prefs{};
    SetPartMachiningPrefLoader([](PartMachiningPref& p) {
      p = PartMachiningPref{};
      p.tolerance = 0.001;
      p.millCRCMode = gPrefs.millCRCMode;
      p.latheCRCMode = gPrefs.latheCRCMode;
      p.flags[1] = gPrefs.partFlag17 ? 1 : 0;
    });
    SetMachiningPrefLoader([](MachiningPref& m) {
      // Zeroed first, so that every byte but 8 and 9 reads as off.
      std::memset(m.bytes, 0, sizeof m.bytes);
      m.bytes[8] = gPrefs.flag8 ? 1 : 0;
      m.bytes[9] = gPrefs.flag9 ? 1 : 0;
    });
    // Copied, changed and set back whole, which keeps the other hooks as the base fixture left
    // them.
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRad = [](int32_t) { return 0.25; };
    SetOpServiceHooks(ops);
    savedSteps_ = GetStepperServices();
    StepperServices steps = savedSteps_;
    steps.GetToolType = [](int32_t) { return int32_t(0); };  // tool 3 is a mill tool
    SetStepperServices(steps);
    InstallEffectivePathServices();
    // Tests reuse the same operation numbers, so a path left from another test could be taken for
    // this one's.
    ClearUToolPathCache();
    SetCRCCleanUp(nullptr);
  }
  void TearDown() override {
    ClearUToolPathCache();
    SetCRCCleanUp(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    SetMachiningPrefLoader(nullptr);
    SetStepperServices(savedSteps_);
    UToolPartTest::TearDown();
  }

  // A mill contour record with compensation on (to tool side `side`), allowances 0.
  static trOpInfo ContourInfo(uint8_t side, bool compensation = true) {
    trOpInfo info = Info(0, 1);
    info.set(OpInfoCommon::kCutterComp, uint8_t(compensation ? 1 : 0));
    info.set(OpInfoCommon::kToolSide, side);
    info.set(OpInfoField<int32_t>{3238}, int32_t(0));
    info.set(OpInfoField<uint8_t>{3319}, uint8_t(0));
    info.set(OpInfoField<double>{3119}, 0.0);
    return info;
  }
  void MakeContourOp(int16_t op, const trOpInfo& info, const std::vector<CFeature>& path) {
    MakeOp(op, info, 3);
    SetOpCS(op, 0);
    SetOpAltCS(op, 0);
    WritePath(op, path);
  }
  StepperServices savedSteps_;

  static std::vector<CFeature> Elements(CPath& p) {
    std::vector<CFeature> out;
    CFeature f;
    // An element that cannot be read is skipped, so the result can be shorter than count().
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) out.push_back(f);
    return out;
  }
};

}  // namespace effectivetest
