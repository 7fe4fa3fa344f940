#include "post/flow/emulation/mp_emulation.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <string>

#include "post/flow/emulation/mp_data.h"
#include "post/flow/emulation/mp_positions.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"
#include "post/run/named_functions.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_services.h"

namespace Korvanex::MultiPart {

namespace {
bool gSetUp = false;

// The operation-in-group loop.
struct OpInGroupLoop {
  MultiPartData rec;
  std::vector<int32_t> ops;
  int32_t index = -1;
  bool done = true;
};
OpInGroupLoop& GroupLoop() {
  static OpInGroupLoop loop;
  return loop;
}

// The work-offset loop.
struct WfoLoop {
  std::vector<WfoEntry> list;
  int32_t cursor = 0;
  double machX = 0, machY = 0, machZ = 0;  // the machine reference point
};
WfoLoop& Wfo() {
  static WfoLoop loop;
  return loop;
}

bool Flag(const char* name) {
  bool v = false;
  EmulationPostVarGetB(name, &v);
  return v;
}
void SetD(const char* name, double v) { EmulationPostVarSetD(name, v); }
void SetB(const char* name, bool v) { EmulationPostVarSetB(name, v); }

bool ValidOp(int32_t op) { return op >= 1 && op < kMaxOpNumber; }

// mpCurOp truncated; false when missing or outside the records.
bool CurOp(int32_t& op) {
  double v = 0;
  if (EmulationPostVarGetD("mpCurOp", &v) != 0 || !std::isfinite(v) || std::fabs(v) > 1e9) return false;
  op = int32_t(std::trunc(v));
  return ValidOp(op);
}

// The B value of a step: the loop axis's start position in the current operation, raw.
double StepB() {
  const int32_t axis = Loop().loopAxis;
  AxisVal v = RotaryValueAtIfPresent(axis, 28);
  if (v.info) {
    v.ToOutputTerms();
    v.SetDiameter(0).SetScale(0).SetUnits(0).SetOffset(0);
  }
  double b = -v.value;
  static const char* kReverse[3] = {"mpReverseA", "mpReverseB", "mpReverseC"};
  if (Flag(kReverse[axis >= 0 && axis <= 2 ? axis : 1])) b = -b;
  return b + 0.0;  // no negative zero
}

void Step() {
  PositionLoop& L = Loop();
  ParPos e;
  if (!StepParPos(Flag("mpForceLonghand"), e)) {
    SetB("mpDone", true);
    return;
  }
  const MultiPartData& rec = L.rec;
  const MpOpRecord& r = OpRecords()[size_t(e.op)];
  SetD("mpStartX", r.startX);
  SetD("mpStartY", r.startY);
  SetD("mpSubNum", r.subNum);
  SetD("mpOpNum", e.op);
  SetD("mpWfo", WfoNumberOf(e) + rec.I(Off::kWfoBase));
  const auto off = GetOpOffsets(rec, e.op);
  const double posX = e.position[0] + off[0], posY = e.position[1] + off[1], posZ = off[2];
  SetD("mpPosX", posX);
  SetD("mpPosY", posY);
  SetD("mpPosZ", posZ);
  const double rawB = StepB();
  double b = rawB;
  if (rec.I(Off::kUnwrappedB) == 0) {
    b = std::fmod(b, 360.0);
    if (b < 0) b += 360.0;
  }
  SetD("mpRawPosB", rawB);
  SetD("mpPosB", b);
  SetD("mpRetZ", StepRetractHeight(e, L.prevOp));
  std::array<double, 3> p{};
  CsOrigin(e.op, p);
  SetD("mpWfoX", posX - p[0]);
  SetD("mpWfoY", posY - p[1]);
  SetD("mpWfoZ", posZ - p[2]);
  SetD("mpFirstX", L.firstX);
  SetD("mpFirstY", L.firstY);
  SetD("mpFirstB", rec.D(Off::kFirstB));
  SetD("mpStepX", L.stepX);
  SetD("mpStepY", L.stepY);
  SetD("mpStepB", L.stepB);
  SetB("mpBChange", std::fabs(b - L.prevB) > 1e-6);
  SetB("mpDone", false);
  SetD("mpGroupNum", L.curGroup + 1);
  SetD("mpiCurGroup", L.curGroup + 1);
  SetD("mpiCurX", L.curX + 1);
  SetD("mpiCurY", L.curY + 1);
  SetD("mpiCurB", L.curB + 1);
  SetD("mpiNumX", L.numX);
  SetD("mpiNumY", L.numY);
  SetD("mpiNumB", L.numB);
  SetD("mpiNumGroup", L.numGroups);
  SetD("mpiCurPosX", L.curX + 1);
  SetD("mpiCurPosY", L.curY + 1);
  SetD("mpiCurPosB", L.curB + 1);
  SetD("mpiFilterX", r.filterX);
  SetD("mpiFilterY", r.filterY);
  SetD("mpiFilterB", r.filterB);
  SetB("mpFirstOpInGroup", r.firstOfGroup != 0);
  int32_t& count = L.instances[size_t(e.op)];
  SetD("mpiOpInstance", count + 1);
  SetB("mpFirstOpInstance", count == 0);
  ++count;
  L.prevB = b;
  L.prevOp = e.op;
}

// ---- Booleans ----
bool MpMultiPart(const char*) { return IsMultiPartScheme(); }
bool MpDone(const char*) { return Loop().done; }
bool MpWfoDone(const char*) { return Wfo().cursor > int32_t(Wfo().list.size()); }
bool MpOpInGroupDone(const char*) { return GroupLoop().done; }
bool MpCycleInMain(const char*) { return Loop().rec.I(Off::kCycleInMain) != 0; }
bool MpOutputWfoInfo(const char*) { return Loop().rec.I(Off::kOutputWfoInfo) == 1; }

bool SubAnswer(bool start) {
  int32_t n = 0;
  if (!CurOp(n)) return true;
  if (Flag("mpForceLonghand")) return false;
  const int32_t mode = Loop().rec.I(Off::kSubMode);
  if (mode == 1) return true;
  if (mode == 3) return false;
  const auto& records = OpRecords();
  const MpOpRecord& r = records[size_t(n)];
  if (start) return mode == 2 ? (r.firstOfGroup != 0 || r.drilling != 0) : r.firstOfGroup != 0;
  if (mode == 2) {
    if (r.lastOfGroup) return true;
    return r.nextOp > 0 && ValidOp(r.nextOp) && records[size_t(r.nextOp)].drilling != 0;
  }
  return r.lastOfGroup != 0;
}
bool MpStartSub(const char*) { return SubAnswer(true); }
bool MpEndSub(const char*) { return SubAnswer(false); }

// ---- Commands ----
int32_t MpInit(const char*) {
  InitDone() = true;
  double z = 0;
  if (EmulationPartInfoD(8, &z) != 0) z = 0;
  SetD("mpZcp1", z);
  SetB("mpNoFilters", false);
  SetB("mpDirty", GetMpDirtyFlag() != 0);
  MultiPartData& rec = Loop().rec;
  ReadMultiPartData(rec);
  SetD("mpZcp0", rec.D(Off::kRetRotChange));
  const int32_t mode = rec.I(Off::kSubMode);
  SetD("mpSubMode", mode);
  SetB("mpNoSubs", mode == 3 || Flag("mpForceLonghand"));
  SetOpGroupInfo(rec);
  return 0;
}

int32_t MpStoreOpData(const char*) {
  int32_t op = 0;
  if (!CurOp(op)) return 0;
  MpOpRecord& r = OpRecords()[size_t(op)];
  double v = 0;
  if (EmulationPostVarGetD("mpSubNum", &v) != 0) return 0;
  r.subNum = std::isfinite(v) && std::fabs(v) < 2e9 ? int32_t(std::trunc(v)) : 0;
  if (EmulationPostVarGetD("mpStartX", &v) != 0) return 0;
  r.startX = v;
  if (EmulationPostVarGetD("mpStartY", &v) != 0) return 0;
  r.startY = v;
  r.opNumber = op;
  return 0;
}

int32_t MpStartLoop(const char*) {
  PositionLoop& L = Loop();
  L.prevB = -9999.99;
  L.prevOp = -1;
  L.done = false;
  L.compact.clear();
  ResetPositionLoop();
  if (L.rec.I(Off::kCompactWfo) == 1) BuildCompactWfoNumbers();
  SetD("mpNumWfo", L.nCs);
  SetD("mpNumPos", L.numPositions);
  std::string folder;
  qv_GetMachinePath(folder);
  WfoLoop& w = Wfo();
  ReadMachSetup(folder, w.machX, w.machY, w.machZ);
  SetD("mpMachPosX", w.machX);
  SetD("mpMachPosY", w.machY);
  SetD("mpMachPosZ", w.machZ);
  L.curGroup = -1;
  L.numGroups = int32_t(L.rec.lists[0].size());
  InitDone() = false;
  BeginOpLoop();
  Step();
  return 0;
}

int32_t MpNextLoop(const char*) {
  if (PostLoopEnded) return 0;
  Step();
  return 0;
}

int32_t MpNextWfo(const char*) {
  WfoLoop& w = Wfo();
  if (w.cursor >= 0 && size_t(w.cursor) < w.list.size()) {
    const WfoEntry& e = w.list[size_t(w.cursor)];
    SetD("mpWfoX", e.x - w.machX);
    SetD("mpWfoY", e.y - w.machY);
    SetD("mpWfoZ", e.z - w.machZ);
    SetD("mpWfoB", e.angle);
    SetD("mpWfo", e.number + Loop().rec.I(Off::kWfoBase));
    SetD("mpWfoCS", e.cs);
    SetD("mpiCurX", e.column + 1);
    SetD("mpiCurY", e.row + 1);
    SetD("mpiCurB", e.side + 1);
  }
  ++w.cursor;
  return 0;
}

int32_t MpStartWfo(const char*) {
  WfoLoop& w = Wfo();
  w.list = BuildWfoList();
  w.cursor = 0;
  return MpNextWfo("mpNextWfo");
}

int32_t MpNextOpInGroupLoop(const char*) {
  OpInGroupLoop& g = GroupLoop();
  if (g.done) return 0;
  ++g.index;
  if (size_t(g.index) >= g.ops.size()) {
    g.done = true;
    return 0;
  }
  const int32_t n = g.ops[size_t(g.index)];
  const MpOpRecord& r = OpRecords()[size_t(n)];
  SetD("mpStartX", r.startX);
  SetD("mpStartY", r.startY);
  SetD("mpSubNum", r.subNum);
  SetD("mpOpNum", n);
  const auto off = GetOpOffsets(g.rec, n);
  static const char* kDec[6] = {"mpOpDecX", "mpOpDecY", "mpOpDecZ", "mpOpDecA", "mpOpDecB", "mpOpDecC"};
  for (size_t i = 0; i < 6; ++i) SetD(kDec[i], off[i]);
  SetD("mpiFilterX", r.filterX);
  SetD("mpiFilterY", r.filterY);
  SetD("mpiFilterB", r.filterB);
  // The count goes into mpiCurOpInGroup and the position into mpiNumOpInGroup, as the posts
  // written for the plug-in read them.
  SetD("mpiCurOpInGroup", double(g.ops.size()));
  SetD("mpiNumOpInGroup", g.index + 1);
  return 0;
}

int32_t MpStartOpInGroupLoop(const char*) {
  OpInGroupLoop& g = GroupLoop();
  g.ops.clear();
  if (ReadMultiPartData(g.rec) != 0) {
    g.done = true;
    return 0;
  }
  double v = 0;
  EmulationPostVarGetD("mpiCurGroup", &v);
  const double gi = std::isfinite(v) ? std::trunc(v) - 1 : -1;
  if (gi < 0 || gi >= double(g.rec.lists[0].size())) {
    g.done = true;
    return 0;
  }
  g.ops = ParseOpList(g.rec.lists[0][size_t(gi)]);
  g.index = -1;
  g.done = false;
  return MpNextOpInGroupLoop("mpNextOpInGroupLoop");
}

// ---- Strings ----
void MpVersion(const char*, char* buf) { std::strcpy(buf, "1.18.0"); }
void MpMarskVersion(const char*, char* buf) {
  std::string v;
  EmulationVersionString(v);
  std::strncpy(buf, v.c_str(), 255);
  buf[255] = 0;
}

struct Registration {
  const char* name;
  PostBooleanFunction boolean;
  PostCommandFunction command;
  PostStringCallBack text;
};
const Registration kRegistrations[] = {
    {"mpMultiPart", MpMultiPart, nullptr, nullptr},
    {"mpInit", nullptr, MpInit, nullptr},
    {"mpStartLoop", nullptr, MpStartLoop, nullptr},
    {"mpNextLoop", nullptr, MpNextLoop, nullptr},
    {"mpStoreOpData", nullptr, MpStoreOpData, nullptr},
    {"mpDone", MpDone, nullptr, nullptr},
    {"mpStartWfo", nullptr, MpStartWfo, nullptr},
    {"mpNextWfo", nullptr, MpNextWfo, nullptr},
    {"mpWfoDone", MpWfoDone, nullptr, nullptr},
    {"mpStartOpInGroupLoop", nullptr, MpStartOpInGroupLoop, nullptr},
    {"mpNextOpInGroupLoop", nullptr, MpNextOpInGroupLoop, nullptr},
    {"mpOpInGroupDone", MpOpInGroupDone, nullptr, nullptr},
    {"mpStartSub", MpStartSub, nullptr, nullptr},
    {"mpEndSub", MpEndSub, nullptr, nullptr},
    {"mpCycleInMain", MpCycleInMain, nullptr, nullptr},
    {"mpOutputWfoInfo", MpOutputWfoInfo, nullptr, nullptr},
    {"mpVersion", nullptr, nullptr, MpVersion},
    {"mpMarskVersion", nullptr, nullptr, MpMarskVersion},
};
}  // namespace

bool& InitDone() {
  static bool done = false;
  return done;
}

bool SetUpDone() { return gSetUp; }

namespace {
// The instances' positions for the operation records' fill: (op, inst) -> (wfo, cs).
struct InstancePositions {
  bool built = false;
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> byInstance;
};
InstancePositions& Instances() {
  static InstancePositions p;
  return p;
}
void BuildInstancePositions() {
  InstancePositions& p = Instances();
  p.built = true;
  p.byInstance.clear();
  MultiPartData rec;
  if (ReadMultiPartData(rec) != 0) return;
  std::vector<ParPos> list;
  try {
    BuildParPoses(rec, GetRotaryAxisIndex(), list);
  } catch (const CPostException&) {
    // An empty list is the loop's error to report, when the post starts it.
    return;
  }
  std::vector<int32_t> marks;
  for (const ParPos& e : list) {
    if (e.wfoIndex < 0) continue;
    if (size_t(e.wfoIndex) >= marks.size()) marks.resize(size_t(e.wfoIndex) + 1, 0);
    marks[size_t(e.wfoIndex)] = 1;
  }
  int32_t next = 0;
  for (int32_t& m : marks)
    if (m) m = ++next;
  const bool compact = rec.I(Off::kCompactWfo) == 1;
  std::map<int32_t, int32_t> seen;
  for (const ParPos& e : list) {
    const int32_t number = compact && e.wfoIndex >= 0 ? marks[size_t(e.wfoIndex)] : e.wfoIndex;
    p.byInstance[{e.op, ++seen[e.op]}] = {number + rec.I(Off::kWfoBase), e.cs};
  }
}
}  // namespace

bool MultiPartInstancePosition(int16_t op, int32_t inst, int32_t& wfo, int32_t& cs) {
  if (!Instances().built) BuildInstancePositions();
  const auto& m = Instances().byInstance;
  const auto it = m.find({op, inst});
  if (it == m.end()) return false;
  wfo = it->second.first;
  cs = it->second.second;
  return true;
}

bool IsMultiPartScheme() {
  if (!EmulationOpInstanceSchemeInstalled()) return false;
  std::string identity;
  EmulationOpInstanceSchemeIdentity(identity);
  return identity == "QV_MULTI_PART";
}

}  // namespace Korvanex::MultiPart

using namespace Korvanex::MultiPart;

void SetUpTMSEmulation() {
  InitDone() = false;
  Instances() = InstancePositions{};
  ResetLoopState();
  GroupLoop() = OpInGroupLoop{};
  Wfo() = WfoLoop{};
  gSetUp = IsMultiPartScheme();
  if (!gSetUp) return;
  for (const Registration& r : kRegistrations) {
    if (r.boolean) AddPostBooleanFunction(r.name, r.boolean);
    if (r.command) AddPostCommandFunction(r.name, r.command);
    if (r.text) AddPostStringCallBack(r.name, r.text);
  }
}

void TearDownTMSEmulation() {
  if (gSetUp) {
    for (const Registration& r : kRegistrations) {
      if (r.boolean) RemovePostBooleanFunction(r.name);
      if (r.command) RemovePostCommandFunction(r.name);
      if (r.text) RemovePostStringCallBack(r.name);
    }
  }
  gSetUp = false;
  InitDone() = false;
  Instances() = InstancePositions{};
}
