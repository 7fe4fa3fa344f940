#pragma once
// A part of one operation of every record kind the operation fields tell apart (mill drill,
// contour, pocket, thread mill and surface with their depth modes, lathe contour, rough, thread,
// drill and utility with their modes, a record of no machine), each complete with its tool: tool
// 1 a mill tool of radius 0.25, tool 2 a lathe tool. The records are zero but for the machine
// type, the kind and the selectors each case names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/app_queries.h"

namespace opinfotest {

struct OpCase {
  const char* name;
  int32_t machine;
  int32_t kind;
  // (offset, int32 value) selectors, then one byte flag (offset, value); -1: none.
  std::vector<std::pair<int32_t, int32_t>> ints;
  int32_t byteAt = -1;
  uint8_t byteValue = 0;
};

inline const std::vector<OpCase>& OpCases() {
  static const std::vector<OpCase> cases = {
      {"mill drill", 0, 0, {}},
      {"mill drill special", 0, 0, {{3109, 12}}},
      {"mill contour depth 0", 0, 1, {{3238, 0}, {420, 2}}},  // a pattern of workgroup 2
      {"mill contour depth 1", 0, 1, {{3238, 1}}},
      {"mill contour depth 2", 0, 1, {{3238, 2}}},
      {"mill pocket depth 0", 0, 2, {{3238, 0}}},
      {"mill pocket depth 1", 0, 2, {{3238, 1}}},
      {"mill pocket depth 2 step 2", 0, 2, {{3238, 2}, {3213, 2}}},
      {"mill thread", 0, 3, {}},
      {"mill surface", 0, 4, {}},
      {"lathe contour", 1, 0, {}},
      {"lathe contour css", 1, 0, {}, 487, 1},
      {"lathe rough mode 0", 1, 1, {{483, 0}}},
      {"lathe rough mode 1 sub 0", 1, 1, {{483, 1}, {814, 0}}},
      {"lathe rough mode 1 sub 1", 1, 1, {{483, 1}, {814, 1}}},
      {"lathe rough mode 1 sub 2", 1, 1, {{483, 1}, {814, 2}, {770, 0}}},
      {"lathe rough mode 1 sub 2 770=1", 1, 1, {{483, 1}, {814, 2}, {770, 1}}},
      {"lathe rough mode 1 sub 2 770=2", 1, 1, {{483, 1}, {814, 2}, {770, 2}}},
      {"lathe rough mode 2", 1, 1, {{483, 2}}},
      {"lathe rough css", 1, 1, {{483, 0}}, 487, 1},
      {"lathe thread", 1, 2, {{445, 0}}},
      {"lathe drill", 1, 3, {{437, 0}}},
      {"lathe utility", 1, 4, {}},
      {"no machine", 2, 1, {}},
  };
  return cases;
}

inline trOpInfo CaseRecord(const OpCase& c) {
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(c.machine);
  info.setKind(c.kind);
  for (const auto& [at, v] : c.ints) info.set(OpInfoField<int32_t>{at}, v);
  if (c.byteAt >= 0) info.bytes[c.byteAt] = c.byteValue;
  // A thread of two starts, so that lead and pitch differ.
  if (c.machine == 1 && c.kind == 2) {
    info.set(OpInfoField<int16_t>{563}, int16_t(2));
    info.set(OpInfoField<double>{495}, 0.05);
  }
  return info;
}

class OpInfoTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    OpServiceHooks hooks;
    hooks.getMTlRad = [](int32_t tool) { return tool == 1 ? 0.25 : 0.0; };
    // The mill tool sits in turret group 1 of flow 1; the lathe tool in no group.
    hooks.getToolTG = [](int32_t tool) { return tool == 1 ? 1 : 0; };
    hooks.getTGFlow = [](int32_t tg) { return tg == 1 ? 1 : 0; };
    SetOpServiceHooks(hooks);
    savedSteps_ = GetStepperServices();
    StepperServices s = savedSteps_;
    s.GetToolType = [](int32_t tool) { return tool == 1 ? 0 : tool == 2 ? 1 : 99; };
    SetStepperServices(s);
    // A machine with a rotary axis keeps the rotary positioning block of mill records.
    MachineDefHooks machine;
    machine.machineHasRotaryAxis = [] { return true; };
    SetMachineDefHooks(machine);
    SetApiOnlyCompleteOps(true);
    SetPartUnitsQuery(nullptr);
    int16_t op = 1;
    for (const OpCase& c : OpCases()) {
      MakeOp(op, CaseRecord(c), c.machine == 0 ? 1 : 2);
      ++op;
    }
  }
  void TearDown() override {
    SetStepperServices(savedSteps_);
    SetApiOnlyCompleteOps(true);
    SetPartUnitsQuery(nullptr);
    OpsTest::TearDown();
  }

  // The operation of a case by its name.
  static int16_t Op(const std::string& name) {
    int16_t op = 1;
    for (const OpCase& c : OpCases()) {
      if (name == c.name) return op;
      ++op;
    }
    ADD_FAILURE() << "no case " << name;
    return 0;
  }
  static int16_t OpCount() { return int16_t(OpCases().size()); }

 public:
  static trOpInfo Record(int16_t op) {
    trOpInfo info;
    GetOpInfo(&info, op);
    return info;
  }
  static void Put(int16_t op, int32_t offset, double v) {
    trOpInfo info = Record(op);
    info.set(OpInfoField<double>{offset}, v);
    SetOpInfo(op, info);
  }
  static void PutInt(int16_t op, int32_t offset, int32_t v) {
    trOpInfo info = Record(op);
    info.set(OpInfoField<int32_t>{offset}, v);
    SetOpInfo(op, info);
  }
  static double Get(int16_t op, int32_t offset) { return Record(op).get(OpInfoField<double>{offset}); }
  static int32_t GetInt(int16_t op, int32_t offset) {
    return Record(op).get(OpInfoField<int32_t>{offset});
  }
  // The offsets at which two records differ.
  static std::vector<int32_t> Diff(const trOpInfo& a, const trOpInfo& b) {
    std::vector<int32_t> at;
    for (int32_t i = 0; i < kOpInfoSize; ++i)
      if (a.bytes[i] != b.bytes[i]) at.push_back(i);
    return at;
  }

 protected:
  StepperServices savedSteps_;
};

}  // namespace opinfotest
