// The machines shipped in machines/: each loads, answers its kind, flows and work pieces, and
// survives a write and a read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "machine/def/mach_queries.h"

namespace {

std::string MachinePath(const char* file) { return std::string(KV_MACHINES_DIR) + "/" + file; }

// The axis names of a flow's default axis set, in order.
std::string DefaultAxisSetAxes(const CMachDef& d, int32_t flow) {
  CFlowAxisSet set;
  if (d.find_axis_set(FlowAxisSetID{d.get_default_axis_set(flow), flow}, &set) < 0) return "(none)";
  std::string axes;
  for (int i = 0; i < set.n_axes(); ++i) axes += set.axis(i).str();
  return axes;
}

struct Sample {
  const char* file;
  int32_t kind;
  int32_t flows;
  int32_t axes;
  int32_t workPieces;
  bool lathe;
  bool liveTooling;
  const char* flow1Axes;
};

const Sample kSamples[] = {
    {"mill_3axis.mtk", 2, 1, 3, 1, false, false, "XYZ"},
    {"lathe_2axis.mtk", 9, 1, 2, 1, true, false, "XZ"},       // 1-inch shank, no C axis
    {"millturn_2flow.mtk", 16, 2, 5, 1, true, true, "X1Z1C"},  // 1-inch shank, C axis only
};

TEST(SampleMachines, LoadWithTheirKindFlowsAndWorkPieces) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CMachDef d;
    ASSERT_TRUE(d.read_from_file(MachinePath(s.file).c_str())) << d.last_error();
    EXPECT_NE(d.machine_key[0], 0);
    EXPECT_NE(d.machine_name[0], 0);
    EXPECT_GT(d.revision, 0);
    EXPECT_EQ(GetMachineKind(d), s.kind);
    EXPECT_EQ(d.flows(), s.flows);
    EXPECT_EQ(GetAxisCount(d), s.axes);
    EXPECT_EQ(GetWPMaxID(d), s.workPieces);
    EXPECT_EQ(IsLatheMachine(d), s.lathe);
    EXPECT_EQ(HasLiveTooling(d), s.liveTooling);
    EXPECT_EQ(DefaultAxisSetAxes(d, 1), s.flow1Axes);
    // Every flow has a turret group and a default axis set of its own.
    for (int32_t flow = 1; flow <= d.flows(); ++flow) {
      EXPECT_NE(DefaultAxisSetAxes(d, flow), "(none)") << flow;
      bool hasGroup = false;
      for (int i = 0; i < d.node_count(); ++i)
        if (d.comp_type(i) == CComponentDef::kTurretGroup)
          hasGroup |= static_cast<const CTGDef*>(d.node(i))->get_flow() == flow;
      EXPECT_TRUE(hasGroup) << flow;
    }
  }
}

TEST(SampleMachines, MillHasOneTableAndAToolChangerWithoutAnAxis) {
  CMachDef d;
  ASSERT_TRUE(d.read_from_file(MachinePath("mill_3axis.mtk").c_str())) << d.last_error();
  const int wp = FindMachNode(d, MakeCompName(CComponentDef::kWorkPiece, 1));
  ASSERT_GE(wp, 0);
  EXPECT_FALSE(static_cast<const CWPDef*>(d.node(wp))->spins_part());
  EXPECT_STREQ(d.node(wp)->parent()(), "X");
  const int tg = FindMachNode(d, MakeCompName(CComponentDef::kTurretGroup, 1));
  ASSERT_GE(tg, 0);
  const auto* changer = static_cast<const CTGDef*>(d.node(tg));
  EXPECT_EQ(changer->get_type(), 3);
  EXPECT_TRUE(changer->get_tc_axis().empty());
  EXPECT_GT(changer->tool_pos_count(), 1);
  EXPECT_TRUE(changer->get_tool_pos(0).atc());
  EXPECT_FALSE(HasRotaryAxis(d));
  EXPECT_FALSE(IsMultiTaskMachine(d));
}

TEST(SampleMachines, MillTurnSpindleIsTheCAxis) {
  CMachDef d;
  ASSERT_TRUE(d.read_from_file(MachinePath("millturn_2flow.mtk").c_str())) << d.last_error();
  const int wp = FindMachNode(d, MakeCompName(CComponentDef::kWorkPiece, 1));
  ASSERT_GE(wp, 0);
  EXPECT_TRUE(static_cast<const CWPDef*>(d.node(wp))->spins_part());
  const int c = FindMachNode(d, d.node(wp)->parent());
  ASSERT_GE(c, 0);
  EXPECT_TRUE(AxisDefMatches(d.node(c), CAxisDef::kRotary, 2));
  EXPECT_TRUE(IsMultiTaskMachine(d));
  EXPECT_TRUE(MachineHasRotaryAxis(d));
  EXPECT_EQ(GetTGMaxID(d), 2);
  EXPECT_EQ(DefaultAxisSetAxes(d, 2), "X2Z2");
}

// Every flow axis set names its tool-change location (event 3) and its program-end location
// (event 17): a location of that set that moves axes. It also has the on-part and off-part
// entries (events 0 and 1) that switch automatic parking on: a location of its own that moves
// nothing, ordered after the tool-change location so that the flow parks before the change.
TEST(SampleMachines, EveryAxisSetNamesAToolChangeLocation) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CMachDef d;
    ASSERT_TRUE(d.read_from_file(MachinePath(s.file).c_str())) << d.last_error();
    for (int i = 0; i < d.axis_set_count(); ++i) {
      const FlowAxisSetID fas = d.axis_set(i)->id();
      SCOPED_TRACE(fas.name.str());
      for (int32_t event : {3, 17}) {
        const CAutoParkInfo* a = d.auto_park_loc(CAutoParkID{event, fas});
        ASSERT_NE(a, nullptr) << event;
        const CParkLoc* loc = d.park_loc(d.find_park_loc(ParkLocID{a->park_loc, fas}));
        ASSERT_NE(loc, nullptr) << event;
        EXPECT_GT(loc->n_axes(), 0);
      }
      const CAutoParkInfo* change = d.auto_park_loc(CAutoParkID{3, fas});
      for (int32_t event : {0, 1}) {
        const CAutoParkInfo* a = d.auto_park_loc(CAutoParkID{event, fas});
        ASSERT_NE(a, nullptr) << event;
        const CParkLoc* loc = d.park_loc(d.find_park_loc(ParkLocID{a->park_loc, fas}));
        ASSERT_NE(loc, nullptr) << event;
        EXPECT_EQ(loc->n_axes(), 0) << event;
        EXPECT_GT(a->order0, change->order0) << event;
      }
    }
  }
  // The mill's "Home" moves Z first when it leaves the part.
  CMachDef mill;
  ASSERT_TRUE(mill.read_from_file(MachinePath("mill_3axis.mtk").c_str()));
  const CParkLoc* home = mill.park_loc(mill.find_park_loc(ParkLocID{"Home", {"XYZ", 1}}));
  ASSERT_NE(home, nullptr);
  const CAxisParkInfo z = home->axis_info(home->find_axis("Z"));
  for (const char* other : {"X", "Y"}) EXPECT_LT(z.order0, home->axis_info(home->find_axis(other)).order0);
}

// A part on a machine takes the CSs its work pieces require. A work piece that spins the part
// requires the turning CS (standard type 1, the ZX plane), which its lathe operations are made
// in: without it their points, axial and radial in the lathe plane, would be read as the work
// piece's X and Y. A table work piece needs none.
TEST(SampleMachines, SpinningWorkPiecesRequireTheTurningCS) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CMachDef d;
    ASSERT_TRUE(d.read_from_file(MachinePath(s.file).c_str())) << d.last_error();
    int spinning = 0;
    for (int i = 0; i < d.node_count(); ++i) {
      if (d.comp_type(i) != CComponentDef::kWorkPiece) continue;
      const auto* wp = static_cast<const CWPDef*>(d.node(i));
      bool turning = false;
      for (int k = 0; k < wp->required_cs_set().cs_count(); ++k) {
        const RequiredCSDef& cs = wp->required_cs_set()[k];
        turning |= cs.isStd && cs.stdType == 1;
      }
      EXPECT_EQ(turning, wp->spins_part()) << wp->get_id();
      spinning += wp->spins_part() ? 1 : 0;
    }
    EXPECT_EQ(spinning > 0, s.lathe);
  }
}

TEST(SampleMachines, WriteAndReadBackAreEqualAndStable) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    CMachDef d;
    ASSERT_TRUE(d.read_from_file(MachinePath(s.file).c_str())) << d.last_error();
    std::string bytes;
    ASSERT_TRUE(d.write_to_buffer(bytes)) << d.last_error();
    CMachDef back;
    ASSERT_TRUE(back.read_from_buffer(bytes.data(), bytes.size())) << back.last_error();
    EXPECT_TRUE(back == d);
    std::string again;
    ASSERT_TRUE(back.write_to_buffer(again));
    EXPECT_EQ(again, bytes);
  }
}

}  // namespace

namespace {

// The worked example of machine/FORMAT.md reads and is the machine its text says.
TEST(SampleMachines, FormatDocumentExampleReads) {
  const std::string path = std::string(KV_MACHINES_DIR) + "/../machine/FORMAT.md";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t start = doc.find("```\n# A small vertical mill.");
  ASSERT_NE(start, std::string::npos);
  const size_t body = start + 4;
  const size_t end = doc.find("```", body);
  ASSERT_NE(end, std::string::npos);
  CMachDef d;
  ASSERT_TRUE(d.read_from_buffer(doc.data() + body, end - body)) << d.last_error();
  EXPECT_EQ(GetAxisCount(d), 3);
  EXPECT_EQ(GetMachineKind(d), 2);
  EXPECT_EQ(d.flows(), 1);
  EXPECT_EQ(GetWPMaxID(d), 1);
  const auto* tg = static_cast<const CTGDef*>(d.node(FindMachNode(d, MakeCompName(1, 1))));
  ASSERT_NE(tg, nullptr);
  EXPECT_EQ(tg->tool_pos_count(), 20);
  EXPECT_TRUE(AnyTGSpinsTool(d));
  CParkLoc home;
  EXPECT_GE(d.find_park_loc(ParkLocID{"Home", FlowAxisSetID{"XYZ", 1}}, &home), 0);
  EXPECT_EQ(home.n_axes(), 3);
}

}  // namespace
