/*
 * Answers yes/no, count and kind-code questions about a machine by walking the nodes of its
 * definition. Each question about machine structure is a function taking any definition and
 * computing afresh; overloads without that argument ask the same of the current definition, and
 * the costlier yes/no ones go through a small cache. SetCurrentMachineDef replaces the current
 * definition, keeps an untouched copy of it, clears the cache and has the dependent tables
 * rebuilt. A few answers about work-piece rotary axes come from hooks that other code fills in.
 */
#include "machine/def/mach_queries.h"

#include "geometry/machine_def_seam.h"
#include "machine/tree/mach_rot_setup.h"

#include <cmath>

// Writing to this directly leaves the cached answers and the source copy as they were; only
// SetCurrentMachineDef brings all of them into step.
CMachDef the_machine_def;

namespace {

MachDefTableHooks gTableHooks;

// One (flag, value) pair per cached query; a clear flag means "ask the definition".
enum CachedQuery {
  // kCachedCount must stay last, since it sizes gCache.
  kMultiTask, kLiveTooling, kRotaryAxis, kRotaryHead, kRotaryWrap, kLathePart, kToolPosIDs, kCachedCount
};
struct CacheEntry {
  bool known = false;
  bool value = false;
};
CacheEntry gCache[kCachedCount];

// Runs compute on the current definition at the first question and repeats the stored result until
// ResetMachDefQueryCache. The entry is marked known only after compute returns.
bool Cached(CachedQuery q, bool (*compute)(const CMachDef&)) {
  CacheEntry& e = gCache[q];
  if (!e.known) {
    e.value = compute(the_machine_def);
    e.known = true;
  }
  return e.value;
}

// Gives null for a node of another component type as well as for a failed cast, so callers need a
// single test.
const CWPDef* AsWP(const CMachDef& d, int i) {
  return d.comp_type(i) == CComponentDef::kWorkPiece ? dynamic_cast<const CWPDef*>(d.node(i)) : nullptr;
}

const CTGDef* AsTG(const CMachDef& d, int i) {
  return d.comp_type(i) == CComponentDef::kTurretGroup ? dynamic_cast<const CTGDef*>(d.node(i)) : nullptr;
}

// Accepts null. The node type is what justifies the static_cast, so it has to be tested first.
const CAxisDef* AsAxis(const CNodeDef* n) {
  return n && n->node_type() == CNodeDef::kAxisNode ? static_cast<const CAxisDef*>(n) : nullptr;
}

}  // namespace

// Returns the one shared, writable set. An answer cached while a hook is still empty stays in
// force until the next cache reset.
MachDefTableHooks& GetMachDefTableHooks() { return gTableHooks; }

namespace {
// The definition as it was made current, before the part's park values were applied to
// the_machine_def: what the machine itself offers.
CMachDef gMachineSource;
}  // namespace

const CMachDef& GetMachineSourceDef() { return gMachineSource; }

// def may be the_machine_def itself, after it was edited in place; the copy is then skipped and
// the rest still runs. Passing the source definition undoes whatever was applied to
// the_machine_def since.
void SetCurrentMachineDef(const CMachDef& def) {
  if (&def != &the_machine_def) the_machine_def = def;
  gMachineSource = the_machine_def;
  // The park sets belong to the machine they were loaded for.
  if (gTableHooks.machineChanged) gTableHooks.machineChanged();
  // Comes after the assignment and the machineChanged hook, so nothing cached before or during
  // them survives, and before the tables are built, because building them may ask these queries.
  ResetMachDefQueryCache();
  DropCachedMachTree();
  // The work-piece table resets the cache again when it is rebuilt; answers cached while the
  // tables are built are already those of the new machine.
  BuildWPTable();
  if (gTableHooks.buildTGTable) gTableHooks.buildTGTable();
}

// ---------------------------------------------------------------------------------------------
// On any definition

bool IsLatheMachine(const CMachDef& d) { return CountSpinningWPs(d) > 0; }

int32_t CountSpinningWPs(const CMachDef& d) {
  int32_t n = 0;
  for (int i = 0; i < d.node_count(); ++i)
    if (const CWPDef* w = AsWP(d, i); w && w->spins_part()) ++n;
  return n;
}

void GetSpinningWPIDs(const CMachDef& d, std::vector<int32_t>& ids) {
  ids.clear();
  for (int i = 0; i < d.node_count(); ++i)
    if (const CWPDef* w = AsWP(d, i); w && w->spins_part()) ids.push_back(w->get_id());
}

int32_t GetAxisCount(const CMachDef& d) {
  int32_t n = 0;
  for (int i = 0; i < d.node_count(); ++i)
    if (d.node_type(i) == CNodeDef::kAxisNode) ++n;
  return n;
}

bool HasRotaryAxis(const CMachDef& d) {
  for (int i = 0; i < d.node_count(); ++i)
    if (AxisDefIsType(d.node(i), CAxisDef::kRotary)) return true;
  return false;
}

bool HasRotaryAxisIndex(const CMachDef& d, int index) {
  for (int i = 0; i < d.node_count(); ++i)
    if (AxisDefMatches(d.node(i), CAxisDef::kRotary, index)) return true;
  return false;
}

// One position that spins its tool is enough. For a group that generates its positions the stored
// list is not looked at.
bool AnyTGSpinsTool(const CMachDef& d) {
  for (int i = 0; i < d.node_count(); ++i) {
    const CTGDef* tg = AsTG(d, i);
    if (!tg) continue;
    // A group that generates its positions is represented by its template.
    if (tg->get_auto_generate_tool_pos()) {
      if (tg->get_auto_tool_pos().spins_tool()) return true;
      continue;
    }
    for (int32_t p = 0; p < tg->tool_pos_count(); ++p)
      if (tg->get_tool_pos(p).spins_tool()) return true;
  }
  return false;
}

bool HasLiveTooling(const CMachDef& d) { return IsLatheMachine(d) && AnyTGSpinsTool(d); }

// On a lathe only rotary index 2, the C axis, counts; a lathe with just a B axis answers false. On
// other machines any rotary axis will do.
bool MachineHasRotaryAxis(const CMachDef& d) {
  return IsLatheMachine(d) ? HasRotaryAxisIndex(d, 2) : HasRotaryAxis(d);
}

// True when a rotary axis lies on the way from some turret group up to the root, meaning the
// rotation carries the tool. A rotary axis found only above a work piece does not count, and
// lathes are ruled out at the start.
bool IsRotaryHeadMachine(const CMachDef& d) {
  if (IsLatheMachine(d)) return false;
  for (int i = 0; i < d.node_count(); ++i) {
    if (!AsTG(d, i)) continue;
    // Up the parent names; a chain longer than the node count can only be a cycle.
    int steps = 0;
    for (int j = i; j >= 0 && steps <= d.node_count(); ++steps) {
      if (AxisDefIsType(d.node(j), CAxisDef::kRotary)) return true;
      const MTKString& parent = d.node(j)->parent();
      if (parent.empty()) break;
      j = FindMachNode(d, parent);
    }
  }
  return false;
}

bool HasRotaryWrap(const CMachDef& d) {
  if (IsLatheMachine(d)) return HasRotaryAxisIndex(d, 2);
  TPt3d dir{0, 0, 1};
  if (!gTableHooks.wpFirstRotAxisDir || !gTableHooks.wpFirstRotAxisDir(1, &dir)) return false;
  return std::fabs(dir.x) > 0.99995 || std::fabs(dir.y) > 0.99995 || std::fabs(dir.z) > 0.99995;
}

double GetTG1ShankSize(const CMachDef& d) {
  const CTGDef* tg = AsTG(d, FindMachNode(d, MakeCompName(CComponentDef::kTurretGroup, 1)));
  return tg ? tg->get_shank_size() : 0.0;
}

int32_t GetTGMaxID(const CMachDef& d) { return HiCompID(d, CComponentDef::kTurretGroup); }
int32_t GetWPMaxID(const CMachDef& d) { return HiCompID(d, CComponentDef::kWorkPiece); }

// Any one of the structural signs settles it, whatever the stored multi_task flag says; the flag
// decides only when none of them is present.
bool IsMultiTaskMachine(const CMachDef& d) {
  if (d.model_file[0] || GetTGMaxID(d) > 1 || GetWPMaxID(d) > 1 || d.flows() > 1) return true;
  return d.multi_task != 0;
}

// Beyond the multi-group, multi-work-piece and multi-flow cases, a single group asking to show its
// ids is enough, as is turret group 1 having more than one position.
bool NeedsToolPosIDs(const CMachDef& d) {
  if (GetTGMaxID(d) > 1 || GetWPMaxID(d) > 1 || d.flows() > 1) return true;
  for (int i = 0; i < d.node_count(); ++i)
    if (const CTGDef* tg = AsTG(d, i); tg && tg->get_show_tl_id()) return true;
  const CTGDef* tg1 = AsTG(d, FindMachNode(d, MakeCompName(CComponentDef::kTurretGroup, 1)));
  return tg1 && tg1->tool_pos_count() > 1;
}

// Non-lathes are coded by axis count and kind_flag: four axes give 3 with the flag and 4 without.
// A tool-change axis is counted too, so three motion axes plus one of those land in the four-axis
// case. Lathes are coded by shank size and rotary axes.
int32_t GetMachineKind(const CMachDef& d) {
  const bool flag = d.kind_flag != 0;
  if (!IsLatheMachine(d)) {
    switch (GetAxisCount(d)) {
      case 4: return flag ? 3 : 4;
      case 5: return flag ? 5 : 6;
      default: return flag ? 1 : 2;
    }
  }
  // Shank size in inches, snapped to the three standard sizes: column 0 half an inch, 1 three
  // quarters, 2 one inch, 3 any other size.
  const double s = GetTG1ShankSize(d) * 1000.0 / 25.4;
  // A shank of 0.01905 m gives 0.75 and so column 1. Without turret group 1 the size is 0, which
  // stays in column 3. The tolerance absorbs rounding from the metre conversion.
  int col = 3;
  if (std::fabs(s - 0.5) <= 5e-5) col = 0;
  else if (std::fabs(s - 0.75) <= 5e-5) col = 1;
  else if (std::fabs(s - 1.0) <= 5e-5) col = 2;
  static const int32_t kNoCFlag[4] = {15, 12, 13, 14};
  static const int32_t kNoC[4] = {11, 0, 9, 10};
  static const int32_t kCWithAB[4] = {21, 22, 20, 23};
  static const int32_t kCOnly[4] = {17, 18, 16, 19};
  // The flag matters only without a C axis. For column 1 the code is 12 with the flag set and no C
  // axis, 18 with C alone, and 22 with C plus A or B.
  if (!HasRotaryAxisIndex(d, 2)) return flag ? kNoCFlag[col] : kNoC[col];
  const bool ab = HasRotaryAxisIndex(d, 0) || HasRotaryAxisIndex(d, 1);
  return ab ? kCWithAB[col] : kCOnly[col];
}

// out is overwritten even when the result is false; it is then empty.
bool GetMachSimModelFilename(const CMachDef& d, std::string& out) {
  out = d.sim_model_file;
  return !out.empty();
}

bool GetDefPostFilename(const CMachDef& d, std::string& out) {
  out = d.post_file;
  return !out.empty();
}

bool AxisDefIsType(const CNodeDef* node, int type) {
  const CAxisDef* a = AsAxis(node);
  return a && a->axis_type() == type;
}

bool AxisDefMatches(const CNodeDef* node, int type, int index) {
  const CAxisDef* a = AsAxis(node);
  return a && a->axis_type() == type && a->axis() == index;
}

void SetLatheMachineFlags(CMachDef& d) {
  d.lathe_option1 = 1;
  d.lathe_option2 = 1;
}

// ---------------------------------------------------------------------------------------------
// On the_machine_def

namespace MachDefQuery {
bool LathePart() { return Cached(kLathePart, &IsLatheMachine); }
// The cast picks the overload that takes a definition, and the leading :: is needed because the
// function of the same name in this namespace hides the global ones.
bool HasLiveTooling() { return Cached(kLiveTooling, static_cast<bool (*)(const CMachDef&)>(&::HasLiveTooling)); }
bool MachineHasRotaryAxis() {
  return Cached(kRotaryAxis, static_cast<bool (*)(const CMachDef&)>(&::MachineHasRotaryAxis));
}
bool IsMultiTaskMachine() {
  return Cached(kMultiTask, static_cast<bool (*)(const CMachDef&)>(&::IsMultiTaskMachine));
}
double GetTG1ShankSize() { return ::GetTG1ShankSize(the_machine_def); }
int32_t FlowCount() { return the_machine_def.flows(); }
}  // namespace MachDefQuery

bool IsRotaryHeadMachine() {
  return Cached(kRotaryHead, static_cast<bool (*)(const CMachDef&)>(&IsRotaryHeadMachine));
}
bool HasRotaryWrap() { return Cached(kRotaryWrap, static_cast<bool (*)(const CMachDef&)>(&HasRotaryWrap)); }
bool NeedsToolPosIDs() { return Cached(kToolPosIDs, static_cast<bool (*)(const CMachDef&)>(&NeedsToolPosIDs)); }
// Built from two cached answers, so it needs no cache entry of its own.
bool IsPlainLathe() { return MachDefQuery::LathePart() && !MachDefQuery::HasLiveTooling(); }
int32_t GetAxisCount() { return GetAxisCount(the_machine_def); }
int32_t GetTGMaxID() { return GetTGMaxID(the_machine_def); }
int32_t CountSpinningWPs() { return CountSpinningWPs(the_machine_def); }
void GetSpinningWPIDs(std::vector<int32_t>& ids) { GetSpinningWPIDs(the_machine_def, ids); }
int32_t GetMachineKind() { return GetMachineKind(the_machine_def); }
bool HasRotaryAxisIndex(int index) { return HasRotaryAxisIndex(the_machine_def, index); }
// This and the similar option getters read the live definition each time, so a changed field shows
// at once without a cache reset.
bool HasExtToolChange() { return the_machine_def.ext_tool_change != 0; }
bool IsGeneric() { return the_machine_def.generic != 0; }
bool RotaryAxisLimitsEnabled() { return the_machine_def.rot_limits != 0; }
bool SmartInteropClearance() { return the_machine_def.smart_interop != 0; }
bool AllowNegSideTurn() { return the_machine_def.neg_side_turn != 0; }
bool AllowBackSideTurn() { return the_machine_def.back_side_turn != 0; }
bool HasMachineAxisKind(int32_t kind) {
  // The range test keeps other kinds from being passed on as an axis index.
  return kind >= 0 && kind <= 2 && HasRotaryAxisIndex(the_machine_def, int(kind));
}
bool UsesBaseOffset() { return the_machine_def.base_offset != 0; }
bool GetKindFlag() { return the_machine_def.kind_flag != 0; }

bool MachDefHasExtras() {
  const CMachDef& d = the_machine_def;
  return d.model_file[0] || d.extra1 != 0 || d.extra2 != 0 || d.extra3 != 0;
}

// False for lathes before the hook is consulted. Otherwise the hook must succeed and report index
// 1, the B axis, as the head of the chain; the -1 start values match no axis.
bool WPFirstRotAxisIsB(int32_t wp) {
  if (MachDefQuery::LathePart() || !gTableHooks.wpRotAxes) return false;
  int32_t first = -1, second = -1, third = -1;
  return gTableHooks.wpRotAxes(wp, &first, &second, &third, false) && first == 1;
}

// The parent name is looked up in the current definition, whichever definition the node came from.
int GetNodeParentIndex(const CNodeDef* node) {
  if (!node || node->parent().empty()) return -1;
  return FindMachNode(the_machine_def, node->parent());
}

// Hands out the live object, not a copy, and the caller does not own it. Changes made through the
// pointer do not clear cached answers.
int32_t qv_GetMachDef(CMachDef** out) {
  if (!out) return -1;
  *out = &the_machine_def;
  return 0;
}

// Recomputes nothing itself; each answer is worked out again when next asked for.
void ResetMachDefQueryCache() {
  for (auto& e : gCache) e = CacheEntry{};
}

bool MachDefToolPosOverride() { return the_machine_def.tool_pos_override != 0; }

bool GetMachineParkFlag() { return the_machine_def.rotary_park != 0; }
