#include "post/builtins/op_booleans.h"

#include <cctype>
#include <cmath>
#include <initializer_list>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_post_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "document/op_value_queries.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/builtins/builtin_table.h"
#include "post/builtins/code_output.h"
#include "post/builtins/drill_cycles.h"
#include "post/builtins/logical_tests.h"
#include "post/builtins/sequence_booleans.h"
#include "post/definition/post_tables.h"
#include "pathdata/store/op_paths.h"
#include "platform/vecmat.h"
#include "post/flow/op_tool_axis.h"
#include "post/flow/post_op_order.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_flow_state.h"
#include "post/interp/record_loop.h"
#include "post/run/definition_lookups.h"
#include "post/run/post_op_records.h"
#include "post/run/post_run_services.h"
#include "post/run/pre_load.h"
#include "post/run/program_setup.h"
#include "post/run/run_settings.h"
#include "services/alerts.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "tools/sections/section_tool_values.h"
#include "tools/keys/tool_info.h"

using namespace Korvanex::PostEngine;

namespace {

constexpr int16_t kRunAlertList = 500;     // 'STR#' of the run's alerts
constexpr int16_t kMissingTableAlert = 71;

int16_t WhichOp() { return CurWhichOp().op; }
const trPostOperation* Record(const PostOpInstance& op) {
  return op.op > 0 ? FindPostOpRecord(OpInstID{op.op, op.inst}) : nullptr;
}
const trPostOperation* WhichRecord() { return Record(CurWhichOp()); }

bool IsMillOp(int16_t op) {
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.get(OpInfoCommon::kMachineType) == 0;
}
bool IsOpKind(int16_t op, int32_t machine, int32_t kind) {
  trOpInfo info;
  return ActiveOpInfo(op, info) && info.get(OpInfoCommon::kMachineType) == machine && info.get(OpInfoCommon::kKind) == kind;
}
bool Cycle0WithDwell(int16_t op) {
  const DrillValues v = OpDrillValues(op);
  return v.drilling && v.cycle == 0 && v.dwell > 0.001;
}

template <int Kind>
bool B_DrillCycle() { return OpInstHasKind(WhichOp(), Kind); }
bool B_DrillCycle0Dwell() { return Cycle0WithDwell(WhichOp()); }
bool B_DrillCycleTap() { return OpInstHasKind(WhichOp(), 2) || OpInstHasKind(WhichOp(), 3); }
bool B_DrillCyclePeck() { return OpInstHasKind(WhichOp(), 4) || OpInstHasKind(WhichOp(), 5); }
bool B_DrillCycleIs() { return DrillCycleKeywordMatches(WhichOp(), GetRequiredLiteralUpper()); }

// ---- Operation kind ----
bool B_LatheRoughOp() { return IsOpKind(WhichOp(), 1, 1); }
bool B_LatheContourOp() { return IsOpKind(WhichOp(), 1, 0); }
bool B_LatheThreadOp() { return IsOpKind(WhichOp(), 1, 2); }
bool B_MillSurfaceOp() { return IsOpKind(WhichOp(), 0, 4); }
// A turned rough operation whose rough records are flagged.
bool B_LatheRoughFlag() {
  trOpInfo info;
  return IsPostableLatheOp(WhichOp()) && B_LatheRoughOp() && ActiveOpInfo(WhichOp(), info) &&
         info.get(OpInfoLathe::kRoughFlag) != 0;
}

// ---- Coolant ----
int32_t CoolantCode() { return PostOpActive ? GetOpCoolantCode(WhichOp()) : CodeState().DefaultCoolantCode; }
template <int Code>
bool B_Coolant() { return CoolantCode() == Code; }
bool B_CoolantOn() { return GetOpCoolantCode(WhichOp()) != 0; }
bool B_CoolantIs() {
  const int32_t n = StringToInt(GetRequiredLiteral());
  return PostOpActive && n != 0 && CoolantCode() == n + 6;
}
bool B_CoolantChanged() {
  if (!PostOpActive) return false;
  if (PrevWhichOp().op <= 0) return CoolantCode() != 0;
  const trPostOperation* r = WhichRecord();
  return r && r->coolantChange != 0;
}

// ---- Spindle ----
int32_t SpindleSpeed() {
  const trPostOperation* r = WhichRecord();
  return r ? r->rpm : 0;
}
int32_t SpindleDir() {
  const trPostOperation* r = WhichRecord();
  return r ? r->spindleDir : 0;
}
bool B_SpindleDirIs0() { return SpindleDir() == 0; }
bool B_SpindleNotOpposite() { return IsMillOp(WhichOp()) || SpindleDir() != 2; }
bool B_SpindleOnNotMode2() { return !IsMillOp(WhichOp()) && SpindleSpeed() > 0 && SpindleDir() != 2; }
bool B_SpindleOff() { return IsMillOp(WhichOp()) || SpindleSpeed() <= 0; }
bool B_SpindleCW() { return !IsMillOp(WhichOp()) && SpindleSpeed() > 0 && SpindleDir() == 0; }
bool B_SpindleCCW() { return !IsMillOp(WhichOp()) && SpindleSpeed() > 0 && SpindleDir() == 1; }
bool B_ToolSide2() { return WhichOp() > 0 && GetOpToolSide(WhichOp()) == 2; }
// Tool side 0 goes with a plane seen from its positive side, the other sides with a mirrored one.
bool B_ToolSideMatchesCRC() {
  const bool sideZero = WhichOp() > 0 && GetOpToolSide(WhichOp()) == 0;
  return sideZero == (CurrentMachiningPlane().negative == 0);
}
bool B_OpUsesCSS() { return WhichOp() > 0 && GetOpUseCSS(WhichOp()); }
bool B_LatheUtilityOpInLoop() { return PostOpActive && IsPostableLatheOp(WhichOp()) && IsLUtilityOp(WhichOp()); }

// ---- Tool ----
int32_t PostOpTool() {
  const trPostOperation* r = WhichRecord();
  return r ? r->tool : 0;
}
// A turned operation needs its station's cycle option; then the operation's own cycle decides.
bool B_TurningCycleSupported() {
  const PostOpInstance& w = CurWhichOp();
  // Asked at every feature: an operation that is not turned and drills no holes answers from
  // one look at its stored record, where the two questions below would each look. Either test
  // alone answers false, so the stored record, which settles most operations, goes first and the
  // status (a look at the tool as well) is read only when it does not.
  if (w.op > 0) {
    const trOpInfo* stored = StoredOpInfo(w.op);
    if (stored && stored->get(OpInfoCommon::kMachineType) != 1 && StoredOpDrillsNoHoles(w.op, *stored)) return false;
    if (GetOpStatus(w.op) == 0) return false;
  }
  if (IsPostableLatheOp(w.op) && GetPostLatheOp(OpInstID{w.op, w.inst}).stationOption2 == 0) return false;
  return FindOwnDrillingCycle(w) != nullptr;
}
bool B_PostableLatheOp() { return IsPostableLatheOp(WhichOp()); }
bool B_OpHasTool() { return PostOpTool() > 0; }
bool B_ToolIsATC() { return PostOpTool() > 0 && IsToolATC(PostOpTool()); }
// A tool measured in inches.
bool B_ToolIsInch() { return B_OpHasTool() && GetToolUnits(PostOpTool()) == 1; }
bool B_MillTool() { return PostOpTool() > 0 && GetToolType(PostOpTool()) == 0; }
// Two tools of kind 2 on automatic tool changers in different turret groups among the
// operations of the flow being posted.
bool B_FlowMixesToolGroups() {
  bool seen = false;
  int32_t group = 0;
  for (const OpInstID& op : GetFlowOpList(PostCurrentFlow())) {
    const int32_t tool = GetOpTool(op.op);
    if (tool <= 0 || GetToolType(tool) != 2 || !IsToolATC(tool)) continue;
    const int32_t tg = GetToolTG(tool);
    if (seen && tg != group) return true;
    seen = true;
    group = tg;
  }
  return false;
}
bool B_ToolTypeIs0() { return GetToolType(PostOpTool()) == 0; }
bool B_MillOpNot5AxisDrill() { return !qv_IsOp5AxisDrill(WhichOp()) && WhichOp() > 0 && IsMillOp(WhichOp()); }
bool B_OpTypeIs() { return OpTypeWordMatches(WhichOp(), GetRequiredLiteral()); }

// ---- Tool orientation ----
// A lathe tool's quadrant (0 to 7) gives its class: 0 and 1 north (1), 2 and 3 south (3), 4 and
// 7 east (2), 5 and 6 west (0); another tool's class is its orientation code. -1 without a tool.
int32_t ToolOrientationClass() {
  const int32_t t = PostOpTool();
  if (t <= 0) return -1;
  if (GetToolType(t) != 1) return GetMTlOrientCode(t);
  static constexpr int32_t kClass[8] = {1, 1, 3, 3, 2, 0, 0, 2};
  const int32_t q = GetLTlOrientCode(t);
  return q >= 0 && q < 8 ? kClass[q] : -1;
}
template <int Class>
bool B_ToolOrientation() { return ToolOrientationClass() == Class; }
bool B_LatheToolOrient0or2() {
  const int32_t c = ToolOrientationClass();
  return PostRun().lathePart && (c == 0 || c == 2);
}
// The compass words name a class; "VQ1" to "VQ4" and "HQ1" to "HQ4" name a lathe tool's
// quadrant 0 to 7.
bool B_ToolQuadrantIs() {
  const std::string word = GetRequiredLiteralUpper();
  const int32_t t = PostOpTool();
  if (t <= 0) return false;
  static const char* const kCompass[4] = {"WEST", "NORTH", "EAST", "SOUTH"};  // by class
  if (GetToolType(t) != 1) {
    const int32_t c = GetMTlOrientCode(t);
    return c >= 0 && c < 4 && word == kCompass[c];
  }
  const int32_t q = GetLTlOrientCode(t);
  if (q < 0 || q > 7) return false;
  static const char* const kQuadrant[8] = {"VQ1", "VQ2", "VQ3", "VQ4", "HQ1", "HQ2", "HQ3", "HQ4"};
  if (word == kQuadrant[q]) return true;
  const int32_t c = ToolOrientationClass();
  return word == kCompass[c];
}

// ---- Mill operations walked by features, mill operations on a turning part ----
bool B_PatternRepeatOp() { return PatternRepeatOp(); }
// The working operation carries custom data: a custom operation whose data block is described.
bool B_CustomDataOp() { return WhichOp() > 0 && GetOpCustomDataWithDesc(WhichOp(), nullptr, nullptr); }
// A mill operation repeated along its path: a custom one whose path holds more than one element,
// any other one walked by features.
bool B_MultiPassDrill() {
  const int16_t op = WhichOp();
  if (op <= 0 || !IsMillOp(op)) return false;
  if (!B_CustomDataOp()) return PatternRepeatOp();
  return OpenOpToolpath(op, false).count() > 1;
}
// The gate of the turning-part mill queries: inside the operation loop, a post record with a
// tool, a path without tool-axis vectors, not a turned operation.
bool TurningPartMillGate() {
  const int16_t op = WhichOp();
  return PostOpActive && op > 0 && PostOpTool() > 0 && !OpPathHasIJK(op) && !IsPostableLatheOp(op);
}
OpInstID WorkingId() { return OpInstID{CurWhichOp().op, CurWhichOp().inst}; }
bool B_LatheFaceMillOp() { return TurningPartMillGate() && IsLatheFaceMillOp(WorkingId()); }
bool B_LatheRadialMillOp() { return TurningPartMillGate() && IsLatheRadialMillOp(WorkingId()); }
// A mill operation on a turning part whose tool neither faces along +Z nor stands radial.
bool B_LatheOtherMillOp() {
  const OpInstID op = WorkingId();
  return TurningPartMillGate() && PostRun().lathePart && !IsLatheFaceMillOp(op) && !IsLatheRadialMillOp(op);
}

// ---- Gear range ----
bool B_GearRangeChanged() { return GearRangeIndex(SpindleSpeed()) != CodeState().GearRangeIndex; }

}  // namespace

// The tool direction of the operation's machine rotation decides, not the state's tool axis: the
// question is how the operation is set up on the turning part.
bool IsLatheFaceMillOp(const OpInstID& op) {
  if (!PostRun().lathePart || IsPostableLatheOp(op.op)) return false;
  const TPt3d a = GetOpMachToolAxis(op);
  return std::fabs(a.x) <= 2.6e-7 && a.z > 2.6e-7;
}
bool IsLatheRadialMillOp(const OpInstID& op) {
  if (PostFlags().flag745 || !PostRun().lathePart || IsPostableLatheOp(op.op)) return false;
  return std::fabs(GetOpMachToolAxis(op).z) <= 2.6e-7;
}

bool OpInstHasKind(int16_t op, int32_t kind) {
  const DrillValues v = OpDrillValues(op);
  return v.drilling && v.cycle == kind;
}

bool DrillCycleKeywordMatches(int16_t op, const std::string& word) {
  auto has = [op](int32_t k) { return OpInstHasKind(op, k); };
  if (word == "FIFO") return has(1);
  if (word == "FIRO" || word == "FIDRO") return Cycle0WithDwell(op);
  if (word == "TAP") return has(2) || has(3);
  if (word == "RIGIDTAP") return has(3);
  if (word == "PECK") return has(4) || has(5);
  if (word == "PECKCHIPBREAKER" || word == "PECKCHIP") return has(5);
  if (word == "FISTOPOFFWALLRO") return has(6);
  if (word == "FISTOPRO") return has(7);
  if (word == "BACKBORE") return has(8);
  if (word == "RIRO") return has(11);
  return false;
}

namespace {
bool Upper(std::string& s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return true;
}
}  // namespace

bool OpTypeWordMatches(int16_t op, std::string word) {
  trOpInfo info;
  if (!ActiveOpInfo(op, info)) return false;
  Upper(word);
  std::string name = GetOperationTypeName(op);
  Upper(name);
  if (word == name) return true;
  if (word == "MOVESTOOL") return name == "SETNODEPOS" || name == "SETAXISPOS";
  auto any = [&word](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (word == w) return true;
    return false;
  };
  const int32_t machine = info.get(OpInfoCommon::kMachineType), kind = info.get(OpInfoCommon::kKind);
  if (machine == 1) {
    if (word == "LATHE") return true;
    switch (kind) {
      case 0: return any({"CONTOUR", "LCONTOUR"});
      case 1: return any({"ROUGH", "LROUGH"});
      case 2: return any({"THREAD", "LTHREAD"});
      case 3: return any({"DRILL", "LDRILL"});
      default: return false;
    }
  }
  if (machine != 0) return false;
  if (word == "MILL") return true;
  switch (kind) {
    case 0: {
      if (any({"DRILL", "MDRILL"})) return true;
      const DrillValues v = OpDrillValues(op);
      return v.drilling && ((v.cycle == 12 && word == "ROUGHMILLBORE") || (v.cycle == 13 && word == "FINISHMILLBORE") ||
                            (v.cycle == 15 && word == "HELIXBORE"));
    }
    case 1: return any({"CONTOUR", "MCONTOUR"});
    case 2: return any({"POCKET", "MPOCKET", "FACEMILL", "MFACEMILL"});
    case 3: return any({"THREADMILL", "MTHREADMILL"});
    case 4: return any({"SURFACE", "MSURFACE"});
    default: return false;
  }
}

bool IsPostableLatheOp(int16_t op) {
  // The machine type is read in place (normalising keeps it): the booleans ask this several
  // times at every posted step.
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  const trOpInfo* info = StoredOpInfo(op);
  return info && info->get(OpInfoCommon::kMachineType) == 1 && GetOpTool(op) > 0 && OpHasToolpath(op);
}

namespace {
const Table* SpeedTable(int32_t table) {
  const auto& def = PostFormPtr();
  const auto it = def ? def->tables.find(table) : decltype(def->tables.end()){};
  if (def && it != def->tables.end()) return &it->second;
  char text[256];
  getlocalresstr(text, kRunAlertList, kMissingTableAlert);
  OK_Alert(text, "0x00");
  return nullptr;
}
}  // namespace

int32_t SpeedTableValue(int32_t table, int32_t index) {
  const Table* t = SpeedTable(table);
  if (!t || index < 0 || static_cast<size_t>(index) >= t->table.size()) return 0;
  return t->table[static_cast<size_t>(index)].speed;
}
int32_t SpeedTableSize(int32_t table) {
  const Table* t = SpeedTable(table);
  return t ? static_cast<int32_t>(t->table.size()) : 0;
}
bool PatternRepeatOp() {
  const int16_t op = WhichOp();
  if (op <= 0 || !IsMillOp(op) || OpPathHasIJK(op)) return false;
  if (PatternRepeatsExpanded()) return false;
  return OpenOpToolpath(op, false).count() > 1;
}

int32_t GearRangeSpeed(int32_t index) { return SpeedTableValue(5000, index); }
int32_t GearRangeCount() { return SpeedTableSize(5000); }

int32_t GearRangeIndex(int32_t speed) {
  const auto& def = PostFormPtr();
  if (!def) return 0;
  const auto it = def->tables.find(5000);
  if (it == def->tables.end()) return 0;
  const auto& items = it->second.table;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].speed > speed) return static_cast<int32_t>(i);
  return static_cast<int32_t>(items.size());
}

void RegisterOpBooleanBuiltins() {
  struct Row {
    int32_t id;
    BuiltinBooleanFn fn;
  };
  static const Row kRows[] = {
      {103, &B_DrillCycle<0>},  {16, &B_DrillCycle0Dwell}, {104, &B_DrillCycle<1>}, {15, &B_DrillCycleTap},
      {232, &B_DrillCycle<3>},  {74, &B_DrillCycle<4>},    {75, &B_DrillCycle<5>},  {24, &B_DrillCyclePeck},
      {233, &B_DrillCycle<6>},  {234, &B_DrillCycle<7>},   {235, &B_DrillCycle<8>}, {236, &B_DrillCycle<9>},
      {237, &B_DrillCycle<10>}, {31, &B_DrillCycle<11>},   {467, &B_DrillCycleIs},
      {37, &B_LatheRoughOp},    {36, &B_LatheContourOp},   {38, &B_LatheThreadOp},  {211, &B_MillSurfaceOp},
      {499, &B_LatheRoughFlag}, {417, &B_FlowMixesToolGroups},
      {116, &B_Coolant<0>},     {375, &B_CoolantOn},       {120, &B_Coolant<1>},    {117, &B_Coolant<2>},
      {119, &B_Coolant<3>},     {238, &B_Coolant<4>},      {118, &B_Coolant<5>},    {239, &B_Coolant<6>},
      {428, &B_CoolantIs},      {188, &B_CoolantChanged},
      {93, &B_SpindleDirIs0},   {398, &B_SpindleNotOpposite}, {399, &B_SpindleOnNotMode2}, {400, &B_SpindleOff},
      {401, &B_SpindleCW},      {402, &B_SpindleCCW},      {241, &B_ToolSide2},
      {350, &B_OpHasTool},      {340, &B_ToolIsATC},       {14, &B_GearRangeChanged},
      {184, &B_PostableLatheOp}, {174, &B_TurningCycleSupported},
      {545, &B_ToolIsInch},     {395, &B_MillTool},        {361, &B_ToolTypeIs0},   {290, &B_MillOpNot5AxisDrill},
      {269, &B_OpTypeIs},
      {128, &B_PatternRepeatOp}, {270, &B_LatheFaceMillOp}, {271, &B_LatheRadialMillOp},
      {272, &B_LatheOtherMillOp},
      {39, &B_CustomDataOp},     {162, &B_CustomDataOp},    {262, &B_MultiPassDrill},
      {240, &B_ToolSideMatchesCRC}, {17, &B_OpUsesCSS},     {476, &B_LatheUtilityOpInLoop},
      {317, &B_ToolOrientation<1>}, {318, &B_ToolOrientation<3>}, {319, &B_ToolOrientation<2>},
      {320, &B_ToolOrientation<0>}, {187, &B_LatheToolOrient0or2}, {440, &B_ToolQuadrantIs},
  };
  for (const Row& r : kRows) SetBooleanBuiltin(r.id, r.fn);
}
