#pragma once
// A part on one of the shipped machines for the replay tests: the operation table and path
// tables of an open part file, the machine and tool services installed, and helpers that make
// operations with hand-written stored toolpaths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/defaults_store.h"
#include "document/tests/ops_fixture.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/position_machine.h"
#include "machine/progitr/prog_itr.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "machine/tests/shipped_machine.h"

namespace replaytest {

class ReplayTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedSteps_ = GetStepperServices();
    savedInterOp_ = GetInterOpServices();
    savedAccess_ = GetOpAccessHooks();
    InstallOpAccessHooks();
    SetPartUnits(true);
    InstallMachineTableServices();
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    InstallToolTableServices();
    InstallOpLinkQueries();
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    SetOpRepeatServices(OpRepeatServices{});
  }
  void TearDown() override {
    SetOpRepeatServices(OpRepeatServices{});
    SetStepperServices(savedSteps_);
    SetInterOpServices(savedInterOp_);
    SetOpAccessHooks(savedAccess_);
    ResetToolTable();
    QVTools::ClearPartTools();
    SetCurrentMachineDef(CMachDef{});
    OpsTest::TearDown();
  }

  static void UseMachine(const char* file) { UseShippedMachine(file); }

  // A mill tool n at a turret group and position.
  static void MillTool(int32_t n, int32_t tg, int32_t pos) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(n)->SetTG(tg);
    QVTools::GetTool(n)->SetTGPos(pos);
    SetToolStatus(n, 2);
  }

  // A zeroed information record of a machine type and kind.
  static trOpInfo Blank(int32_t machine, int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    return info;
  }

  // A milling (contour) record with depth cuts of the given step, entry feed 10 and feed 20.
  static trOpInfo Contour(int32_t cuts, double step) {
    trOpInfo info = Blank(0, 1);
    info.set(OpInfoCut::kSeveralDepths, uint8_t(cuts > 1 ? 1 : 0));
    info.set(OpInfoCut::kDepthCuts, uint16_t(cuts));
    info.set(OpInfoCut::kCutDepth, step);
    info.set(OpInfoCut::kEntryFeed, 10.0);
    info.set(OpInfoCut::kFeed, 20.0);
    return info;
  }

  // A drill record: cycle, R level (clearance 0), retract height (Z value, end level kind 2).
  static trOpInfo Drill(int32_t cycle, double rLevel, double retract) {
    trOpInfo info = Blank(0, 0);
    info.set(OpInfoDrill::kCycle, cycle);
    info.set(OpInfoCommon::kClearance0, rLevel);
    info.set(OpInfoCommon::kZValue, retract);
    info.set(OpInfoDrill::kRetractPlane, int32_t(2));
    return info;
  }

  static CFeature Move(int32_t type, TPt3d s, TPt3d e) {
    CFeature f;
    f.set_type(type);
    f.set_start(s);
    f.set_end(e);
    return f;
  }
  static CFeature Point(TPt3d p) { return Move(kFeatPoint, p, p); }

  // Makes operation op with the record and tool and stores the elements as its toolpath.
  static void OpWithPath(int16_t op, const trOpInfo& info, int16_t tool, const std::vector<CFeature>& path) {
    MakeOp(op, info, tool);
    CPath p;
    ASSERT_TRUE(p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0));
    for (const CFeature& f : path) p.append(f);
    ASSERT_TRUE(p.close());
  }

  StepperServices savedSteps_;
  InterOpServices savedInterOp_;
  OpAccessHooks savedAccess_;
};

using elemfix::ArcAbout;

// The position of the flow's tool in the frame of its work piece's part datum, where the replay
// poses toolpaths; far away when the flow has no tool or work piece.
inline TPt3d ToolInPart(ProgItr& itr, int32_t flow) {
  const FlowInfo* f = itr.flow_info(flow);
  TGState* g = itr.tg_state(f->CurTG);
  WPState* w = itr.wp_state(f->CurWP);
  if (!g || !g->Tool || !w || !w->Node) return TPt3d{1e9, 1e9, 1e9};
  trMatrix m;
  MachTree::GetNodeTransform(*g->Tool, *FrameNodeFor(w->Node), m);
  return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]};
}

// The elements of a path as (type, start, end) with marker names.
struct El {
  int32_t type = 11;
  std::string marker;
  int nibble = -1;
  TPt3d s, e;
};
inline std::vector<El> Elements(CPath& path) {
  std::vector<El> out;
  CFeature f;
  for (int32_t i = 0; path.is_open() && i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    El el;
    el.type = f.type;
    if (f.type == kFeatMarker)
      el.marker = f.u.custom_feat.name;
    else if (f.type != kFeatCTool)
      el.nibble = f.nibble(5), el.s = f.start(), el.e = f.end();
    out.push_back(el);
  }
  return out;
}

}  // namespace replaytest
