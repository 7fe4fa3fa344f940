#pragma once
// A part with operations for the link tests, and doubles of the iterator's services: a flow whose
// current and next operation instance, counters and piece positions the test sets, and a link
// calculator that writes one recognisable RAPID per slot (start z 900 + slot).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_buffer.h"
#include "machine/interop/interop_paths.h"
#include "machine/interop/interop_services.h"
#include "machine/interop/interop_writers.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tree/build_tree.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "services/custom_op_registries.h"

namespace interoptest {

// What the flow double answers.
struct FlowDouble {
  OpInstID cur;
  OpInstID next;
  FlowCounters counters;
  bool event_flag = true;
  int32_t flow_count = 1;
  bool rot_head = false;
  // Rotary angles of the piece ends: the end of the previous piece and the start of the next.
  TPt3d end_angles;
  TPt3d start_angles;
  std::vector<PieceStateRequest> requests;
};
inline FlowDouble& Flow() {
  static FlowDouble f;
  return f;
}

// Piece ends: the end of the piece with counters (z, o) is at (10 o + 3, z, -1 - z); the start
// of the piece is at (10 o, 5 + z, -2 - z).
inline TPt3d PieceEnd(const FlowCounters& c) {
  return {10.0 * c.OriginIndex + 3, double(c.ZPassIndex), -1.0 - c.ZPassIndex};
}
inline TPt3d PieceStart(const FlowCounters& c) {
  return {10.0 * c.OriginIndex, 5.0 + c.ZPassIndex, -2.0 - c.ZPassIndex};
}

inline InterOpServices FlowServices() {
  InterOpServices s;
  s.GetMachFlowCount = [] { return Flow().flow_count; };
  s.MachHasRotHead = [] { return Flow().rot_head; };
  s.GetCurOpInst = [](ProgItr*, int32_t) { return Flow().cur; };
  s.GetNextOpInst = [](ProgItr*, int32_t) { return Flow().next; };
  s.GetFlowCounters = [](ProgItr*, int32_t) { return Flow().counters; };
  s.GetItrEventFlag = [](ProgItr*) { return Flow().event_flag; };
  s.GetPieceMachineState = [](const PieceStateRequest& req, CPath*, MachAxisStatePtr& state, TPt3d& point,
                              MachRot& rot) {
    Flow().requests.push_back(req);
    point = req.at_start ? PieceStart(req.counters) : PieceEnd(req.counters);
    rot.angles[0] = req.at_start ? Flow().start_angles : Flow().end_angles;
    rot.DropMatrices();
    state = std::make_shared<MachAxisState>();
    state->push_back({req.at_start ? "A2" : "A1", point.z});
    return true;
  };
  s.GetFlowAxisState = [](ProgItr*, int32_t, bool next) {
    auto st = std::make_shared<MachAxisState>();
    st->push_back({next ? "A20" : "A10", 0.0});
    return st;
  };
  return s;
}

// One RAPID per slot: LinkOps from z 900, RetractFromOp from z 901, ApproachToOp from z 902.
class SlotCalc : public InterOpCalc {
 public:
  static void Write(int slot, CPath& out) {
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start({0, 0, 900.0 + slot});
    f.set_end({1, 0, 900.0 + slot});
    out.append(f);
  }
  void LinkOps(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos&, int16_t, MachRot&,
               CPath& result) override {
    Write(0, result);
  }
  void RetractFromOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos*, CPath& result) override {
    Write(1, result);
  }
  void ApproachToOp(const FlowMachinePos&, int16_t, MachRot&, const FlowMachinePos&, CPath& result) override {
    Write(2, result);
  }
};
inline std::unique_ptr<InterOpCalc> MakeSlotCalc(ProgItr*, int32_t, bool) { return std::make_unique<SlotCalc>(); }

// One element of a path as the tests compare it.
struct El {
  int32_t type = 11;
  std::string marker;  // type 28
  int32_t code = -1;   // attribute field 5 of moves; the CTOOL code of type 4
  TPt3d s, e;
  bool operator==(const El& o) const {
    auto near = [](const TPt3d& a, const TPt3d& b) {
      return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.z - b.z) < 1e-9;
    };
    if (type != o.type || marker != o.marker || code != o.code) return false;
    return type == 28 || type == 4 || (near(s, o.s) && near(e, o.e));
  }
};
inline std::ostream& operator<<(std::ostream& os, const El& el) {
  if (el.type == 28) return os << "marker \"" << el.marker << "\"";
  return os << "type " << el.type << " code " << el.code << " (" << el.s.x << "," << el.s.y << "," << el.s.z
            << ")->(" << el.e.x << "," << el.e.y << "," << el.e.z << ")";
}
inline El Marker(const char* name) { return El{28, name, -1, {}, {}}; }
inline El Move(int32_t type, int32_t code, TPt3d s, TPt3d e) { return El{type, "", code, s, e}; }

inline std::vector<El> Elements(CPath& path) {
  std::vector<El> out;
  if (!path.is_open()) return out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    El el;
    el.type = f.type;
    if (f.type == kFeatMarker) {
      el.marker = f.u.custom_feat.name;
    } else if (f.type == kFeatCTool) {
      el.code = f.u.ctool.code;
    } else {
      el.code = f.nibble(5);
      el.s = f.start();
      el.e = f.end();
    }
    out.push_back(el);
  }
  return out;
}

// The sync fields of a CTOOL sync point.
struct SyncFields {
  int32_t id = 0;
  int32_t value = 0;
  uint8_t output = 0;
  uint8_t start_side = 0;
  double tail = 0;
};
inline SyncFields ReadSync(const CFeature& f) {
  const auto* b = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f));
  SyncFields s;
  std::memcpy(&s.id, b + 42, 4);
  std::memcpy(&s.value, b + 46, 4);
  s.output = b[50];
  s.start_side = b[51];
  std::memcpy(&s.tail, b + 52, 8);
  return s;
}

// Wrap settings of the tests: operations listed as polar or cylindrical wrap.
struct WrapDouble {
  std::vector<int16_t> wrapped;
  bool polar = false;
  bool cyl = false;
};
inline WrapDouble& Wrap() {
  static WrapDouble w;
  return w;
}

// The iterator's tree from the current definition, with flow 1 active on turret group 1 and work
// piece 1 and the interpolation set between them.
inline void ActivateSingleFlow(ProgItr& itr) {
  ProgItr::impl& im = itr.get_impl();
  im.Tree = MakeMachTree(the_machine_def, true, false, false);
  ASSERT_TRUE(im.Tree);
  ASSERT_NE(itr.tg_state(1), nullptr);
  ASSERT_NE(itr.wp_state(1), nullptr);
  itr.tg_state(1)->link(1, &itr, im.Tree);
  itr.wp_state(1)->link(1, &itr, im.Tree);
  ASSERT_TRUE(itr.GetTGNode(1));
  ASSERT_TRUE(itr.GetWPNode(1));
  FlowInfo* f = itr.flow_info(1);
  ASSERT_NE(f, nullptr);
  f->Active = 1;
  f->CurTG = f->NextTG = 1;
  f->CurWP = f->NextWP = 1;
  BuildFlowInterpSet(itr.GetTGNode(1), itr.GetWPNode(1), nullptr, f->CurInterp);
  f->NextInterp = f->CurInterp;
  ASSERT_TRUE(f->CurInterp.linear[0].node);
}

// The operation's stored toolpath: one cut from a to b.
inline void WriteStraightCut(int16_t op, TPt3d a, TPt3d b) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
  ASSERT_TRUE(path.close());
}

class LinkTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    CustomDataDescriptors::ClearAll();
    InstallOpAccessHooks();
    InstallOpLinkQueries();
    Flow() = FlowDouble{};
    Wrap() = WrapDouble{};
    SetInterOpServices(FlowServices());
    SetInterOpCalcFactory(nullptr);
    SetMachineLinkBuilder(nullptr);
    OpWrapQueryHooks w;
    w.getOpWrapInfo = [](int16_t op, OpWrapInfo& out) {
      for (int16_t o : Wrap().wrapped)
        if (o == op) out.enabled = true;
      return out.enabled;
    };
    w.isWPAxisAlongCSZ = [](int16_t) { return Wrap().polar; };
    w.isWPAxisInCSPlane = [](int16_t) { return Wrap().cyl; };
    SetOpWrapQueryHooks(w);
  }
  void TearDown() override {
    SetInterOpServices(InterOpServices{});
    SetInterOpCalcFactory(nullptr);
    SetMachineLinkBuilder(nullptr);
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    SetOpAccessHooks(OpAccessHooks{});
    SetStepperServices(StepperServices{});
    CustomDataDescriptors::ClearAll();
    OpsTest::TearDown();
  }

  // A zeroed record of a machine type and kind, part-zero (clearance) z 2 and z value 0.5.
  static trOpInfo ZeroInfo(int32_t machine, int32_t kind, const char* custom = "") {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(machine);
    info.setKind(kind);
    info.setCustomName(custom);
    info.set(OpInfoCommon::kClearance0, 2.0);
    info.set(OpInfoCommon::kZValue, 0.5);
    return info;
  }

  // An operation with a toolpath of one cut along x (no cut: no motion).
  void MakeOpWithPath(int16_t op, const trOpInfo& info, bool withCut = true, int16_t tool = 1) {
    MakeOp(op, info, tool);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(op), false, 1, 0));
    if (withCut) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start({0, 0, 0});
      f.set_end({2, 0, 0});
      path.append(f);
    }
    ASSERT_TRUE(path.close());
  }

  // Boolean custom parameters of operations described as "LinkTest": the listed names, each a
  // four-byte field of type 4 (or of type 1 when typed "num:").
  static void DescribeParams(const std::vector<std::string>& names) {
    std::vector<const char*> n;
    std::vector<int32_t> types, offsets, lengths;
    for (size_t i = 0; i < names.size(); ++i) {
      const bool numeric = names[i].rfind("num:", 0) == 0;
      n.push_back(numeric ? names[i].c_str() + 4 : names[i].c_str());
      types.push_back(numeric ? 1 : 4);
      offsets.push_back(int32_t(4 * i));
      lengths.push_back(4);
    }
    ASSERT_TRUE(CustomDataDescriptors::Set("LinkTest", int32_t(n.size()), n.data(), types.data(), offsets.data(),
                                           lengths.data()));
  }
  static void SetParams(int16_t op, const std::vector<int32_t>& values) {
    SetOpCustomData(op, int32_t(4 * values.size()), values.data());
  }

  ProgItr itr_{1};
};

}  // namespace interoptest
