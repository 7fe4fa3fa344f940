#include "post/run/definition_lookups.h"

#include <map>
#include <utility>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/definition/post_lookups.h"
#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_engine_names.h"
#include "post/run/post_exception.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"

namespace Korvanex::PostEngine {

namespace {

using NamePair = std::pair<std::string, std::string>;  // inch, metric

std::map<int16_t, NamePair>& NumberFormats() {
  static std::map<int16_t, NamePair> m;
  return m;
}
std::map<int16_t, NamePair>& FunctionFormats() {
  static std::map<int16_t, NamePair> m;
  return m;
}

std::string& SelectedSetName() {
  static std::string name;
  return name;
}

const std::string* NameFor(const std::map<int16_t, NamePair>& table, int16_t id) {
  auto it = table.find(id);
  if (it == table.end()) return nullptr;
  if (!it->second.second.empty() && PostOutputIsMetric()) return &it->second.second;
  return &it->second.first;
}

int32_t ToolGroup() {
  const int32_t g = PostOpToolGroup(BuiltinState().iWhichOp.first.op, BuiltinState().iWhichOp.first.inst);
  return g > 0 ? g : 1;
}
int32_t LatheSpindle() {
  const int32_t s = PostOpLatheSpindle(BuiltinState().iWhichOp.first.op, BuiltinState().iWhichOp.first.inst);
  return s > 0 ? s : 1;
}

const Coolant* FindIn(const std::vector<SpindleControl>& list, int32_t number, int32_t type) {
  if (list.empty()) return nullptr;
  const size_t i = static_cast<size_t>(number) <= list.size() ? static_cast<size_t>(number) - 1 : 0;
  return FindCoolant(list[i], type);
}

const DrillCycleSet* FindSet(const std::string& name) {
  const auto& def = PostFormPtr();
  if (!def) return nullptr;
  for (const auto& s : def->drillingInfo.CycleSets)
    if (s && s->name == name) return s.get();
  return nullptr;
}

bool Permits(const DrillingCycle& c, bool postableLatheOp) {
  return postableLatheOp ? c.SupportTurning : c.SupportMilling;
}

}  // namespace

FormatPtr FormatOfLabelOrName(const std::string& text) {
  std::string label;
  if (AxisOutputLabelOf(text, label)) return FormatByName(label);
  if (HasLabelFormat(text)) return FormatByName(text);
  return CompileFormat(text);
}

bool IsFormatOrLabelName(const std::string& text) {
  std::string label;
  return AxisOutputLabelOf(text, label) || HasLabelFormat(text);
}

FormatPtr LabelFormatForUnits(const LabelFormat& label) {
  const FormatPtr& f = PostOutputIsMetric() ? label.metric : label.inch;
  return f ? f : Format::Empty();
}

void SetFormattedNumberFormat(int16_t id, const std::string& inchName, const std::string& metricName) {
  NumberFormats()[id] = {inchName, metricName};
}
void SetFormattedFunctionFormat(int16_t id, const std::string& inchName, const std::string& metricName) {
  FunctionFormats()[id] = {inchName, metricName};
}
void ClearFormattedRecordFormats() {
  NumberFormats().clear();
  FunctionFormats().clear();
}

FormatPtr DefaultIntegerFormat() {
  static const FormatPtr f = CompileFormat("########0");
  return f;
}

FormatPtr FormattedNumberFormat(int16_t id) {
  const std::string* name = NameFor(NumberFormats(), id);
  return name ? FormatOfLabelOrName(*name) : DefaultIntegerFormat();
}

FormatPtr FormattedFunctionFormat(int16_t id) {
  const std::string* name = NameFor(FunctionFormats(), id);
  if (!name) {
    const auto& def = PostFormPtr();
    return def && def->defaultNumberFormat ? def->defaultNumberFormat : Format::Empty();
  }
  return IsFormatOrLabelName(*name) ? FormatOfLabelOrName(*name) : CompileFormat(*name);
}

bool FormattedNumberFormatKnown(int16_t id) {
  const std::string* name = NameFor(NumberFormats(), id);
  if (!name) return false;
  std::string label;
  return HasLabelFormat(*name) || AxisOutputLabelOf(*name, label);
}

FormatPtr SpindleFormat(int32_t key) {
  const auto& def = PostFormPtr();
  if (!def) return Format::Empty();
  std::string name;
  if (key == 6 && !def->millSpindles.empty()) {
    const size_t g = static_cast<size_t>(ToolGroup());
    name = def->millSpindles[g <= def->millSpindles.size() ? g - 1 : 0].label;
  } else if (key == 7) {
    name = GetToolGroupData().toolLabel;
  }
  return name.empty() ? Format::Empty() : FormatByName(name);
}

const Coolant* FindCoolant(const SpindleControl& spindle, int32_t coolantType) {
  for (const Coolant& c : spindle.coolants)
    if (c.coolantType == coolantType) return &c;
  return nullptr;
}

const Coolant& GetCoolantCode(int32_t coolantType, bool preferLathe) {
  const auto& def = PostFormPtr();
  if (def) {
    for (int32_t type : {coolantType, int32_t{1}}) {
      const Coolant* mill = FindIn(def->millSpindles, ToolGroup(), type);
      const Coolant* lathe = FindIn(def->latheSpindles, LatheSpindle(), type);
      if (mill) return lathe && preferLathe ? *lathe : *mill;
      if (lathe) return *lathe;
      if (type == 1) break;
    }
  }
  ThrowPostException("No available coolant code");
}

const ToolChange& GetToolGroupData() {
  const auto& def = PostFormPtr();
  const int32_t g = ToolGroup();
  if (!def || g < 1 || static_cast<size_t>(g) > def->toolChanges.size())
    ThrowPostException("Post attempted to access tool group data that did not exist");
  return def->toolChanges[static_cast<size_t>(g) - 1];
}

int32_t DrillCycleTypeOf(int32_t opDrillCycle, double dwell) {
  if (opDrillCycle >= 1 && opDrillCycle <= 9) return opDrillCycle;
  if (opDrillCycle == 14) return kDrillCycleByNameOnly;
  return dwell > 0.001 ? -1 : 0;
}

std::shared_ptr<DrillingCycle> FindCycleByName(const std::string& set, const std::string& name) {
  for (const std::string& s : {set, std::string(DrillCycleSetName(false))}) {
    if (const DrillCycleSet* found = FindSet(s)) {
      auto it = found->cyclesByName.find(name);
      if (it != found->cyclesByName.end()) return it->second;
    }
  }
  return nullptr;
}

std::shared_ptr<DrillingCycle> FindCycleByType(const std::string& set, int32_t type) {
  for (const std::string& s : {set, std::string(DrillCycleSetName(false))}) {
    if (const DrillCycleSet* found = FindSet(s)) {
      auto it = found->cyclesByType.find(type);
      if (it != found->cyclesByType.end()) return it->second;
    }
  }
  return nullptr;
}

void SetDrillCycleSetName(const std::string& name) {
  SelectedSetName() = name;
  ReselectAxisSetOnNextOutput();
}
void ClearDrillCycleSetName() { SetDrillCycleSetName(std::string()); }
const std::string& SelectedDrillCycleSetName() { return SelectedSetName(); }

namespace {
// The cycle `find` gives in the selected set, else the operation's default set; a cycle that
// does not permit the operation is looked for once more in the default set when the selected
// set gave it, else none.
template <typename Find>
std::shared_ptr<DrillingCycle> FindPermittedCycle(bool postableLatheOp, const Find& find) {
  const std::string defaultSet(DrillCycleSetName(postableLatheOp));
  const bool selected = !SelectedSetName().empty();
  std::shared_ptr<DrillingCycle> c = find(selected ? SelectedSetName() : defaultSet);
  if (!c || Permits(*c, postableLatheOp)) return c;
  return selected ? find(defaultSet) : nullptr;
}
}  // namespace

std::shared_ptr<DrillingCycle> FindDrillCycleFor(int32_t opDrillCycle, double dwell, bool postableLatheOp,
                                                 const std::string& customName) {
  return FindPermittedCycle(postableLatheOp, [&](const std::string& set) {
    return opDrillCycle == 14 ? FindCycleByName(set, customName)
                              : FindCycleByType(set, DrillCycleTypeOf(opDrillCycle, dwell));
  });
}

std::shared_ptr<DrillingCycle> FindDrillCycleOfType(int32_t type, bool postableLatheOp) {
  return FindPermittedCycle(postableLatheOp, [&](const std::string& set) { return FindCycleByType(set, type); });
}

bool StoredOpDrillsNoHoles(int16_t op, const trOpInfo& stored) {
  const int32_t machine = stored.get(OpInfoCommon::kMachineType);
  const int32_t kind = stored.get(OpInfoCommon::kKind);
  return !(machine == 0 && kind == 0) && !(machine == 1 && kind == 3) && !qv_IsOp5AxisDrill(op);
}

std::shared_ptr<DrillingCycle> GetOpDrillCycle(int16_t op) {
  if (GetOpStatus(op) == 0) return nullptr;
  // Asked at every feature, and most operations drill no holes: the stored machine type and kind
  // (which the record's normalising leaves alone) settle that without a copy of the record.
  if (const trOpInfo* stored = StoredOpInfo(op); stored && StoredOpDrillsNoHoles(op, *stored)) return nullptr;
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t machine = info.get(OpInfoCommon::kMachineType);
  const int32_t kind = info.get(OpInfoCommon::kKind);
  int32_t cycle = 0;
  double dwell = 0.0;
  if (machine == 0 && kind == 0) {
    cycle = info.get(OpInfoDrill::kCycle);
    dwell = info.get(OpInfoDrill::kDwell);
  } else if (machine == 1 && kind == 3) {
    cycle = info.get(OpInfoLathe::kDrillCycle);
    dwell = info.get(OpInfoLathe::kDwell);
  } else if (qv_IsOp5AxisDrill(op)) {
    cycle = GetOp5AxisCycleType(op);
  } else {
    return nullptr;
  }
  std::string customName;
  if (cycle == 14 && !qv_cdc_GetOpCustomDrillCycleMacroName(op, customName)) return nullptr;
  const bool postableLatheOp = machine == 1 && GetOpTool(op) > 0 && OpHasToolpath(op);
  return FindDrillCycleFor(cycle, dwell, postableLatheOp, customName);
}

}  // namespace Korvanex::PostEngine
