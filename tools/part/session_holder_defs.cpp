/*
 * Keeps default tool orientations in memory, in a map from machine key to one record per turret
 * group. Reads and writes find their record through the key the installed hook returns at that
 * moment, so the same call reaches other records once the machine changes. Entries come into being
 * through OnMachineOrPartChange or a direct build; a setter creates none and drops its value when
 * there is no record. The free functions work on one global store, which answers with the fallback
 * constants until the hook is set.
 */
#include "tools/part/session_holder_defs.h"

#include "geometry/machine_def_seam.h"
#include "services/callback_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info_keys.h"

#include <utility>

namespace {

SessionHolderDefsHooks gHooks;

// With no hook installed the answer is the same as with no machine selected, and the key is left
// empty.
bool CurrentKey(std::string& key) {
  key.clear();
  return gHooks.currentMachineKey && gHooks.currentMachineKey(key);
}

bool ClassInRange(int32_t c) { return c >= 0 && c <= 3; }

}  // namespace

void SetSessionHolderDefsHooks(const SessionHolderDefsHooks& hooks) { gHooks = hooks; }
const SessionHolderDefsHooks& GetSessionHolderDefsHooks() { return gHooks; }

int32_t HolderOrientClass(int32_t holderType, const QVTools::QV_LatheTool* tool) {
  if (holderType != 2 && holderType != 3) return holderType;
  return tool && tool->GetHolderDataDimType() != 0 ? 1 : 0;
}

// ---- The store -----------------------------------------------------------------------------

CSessionHolderDefs::CSessionHolderDefs() {
  // The callback lists are made on first use; touching them here makes them outlive this
  // object, whose destruction at exit takes its callbacks out of them.
  CountFileIOCallbacks(0);
}

CSessionHolderDefs::~CSessionHolderDefs() {
  defs_.clear();
  // The callbacks work on the global store, so none may run once it is gone. These pairs of event
  // and function must match those in RegisterSessionHolderDefs.
  qv_ClearFileIOCallBack(1, OnMachineOrPartChange);
  qv_ClearFileIOCallBack(0, OnMachineOrPartChange);
  qv_ClearFileIOCallBack(5, OnMachineChangeHolderDefs);
}

SessionHolderDef* CSessionHolderDefs::Record(int32_t turretGroup) {
  // as_const selects the const overload; without it this would call itself without end. Casting
  // the const away is allowed because the object is not const here.
  return const_cast<SessionHolderDef*>(std::as_const(*this).Record(turretGroup));
}

const SessionHolderDef* CSessionHolderDefs::Record(int32_t turretGroup) const {
  std::string key;
  if (!CurrentKey(key)) return nullptr;
  const auto it = defs_.find(key);
  if (it == defs_.end()) return nullptr;
  // Groups count from 1: with three records, group 3 reads element 2, while 0 and 4 give null.
  // Zero needs its own test, as it would pass the size test and index before the first element.
  // The returned pointer holds only until the entry is rebuilt or the map is cleared.
  if (turretGroup < 1 || size_t(turretGroup) > it->second.size()) return nullptr;
  return &it->second[size_t(turretGroup - 1)];
}

int32_t CSessionHolderDefs::GetHolderOrientDefault(int32_t holderType, int32_t turretGroup,
                                                   const QVTools::QV_LatheTool* tool) const {
  const int32_t c = HolderOrientClass(holderType, tool);
  const SessionHolderDef* rec = Record(turretGroup);
  // A holder type such as 7 passes through the folding unchanged and would index beyond the four
  // classes. In a fresh record, a type 3 tool with a nonzero dimension type folds to class 1 and
  // gets 5.
  if (!rec || !ClassInRange(c)) return kDefaultHolderOrient;
  return rec->holderOrient[c];
}

// The turret group comes first here but second in the getter. Both are int32_t, so swapped
// arguments still compile.
void CSessionHolderDefs::SetHolderOrientDefault(int32_t turretGroup, int32_t holderType,
                                                int32_t orientation,
                                                const QVTools::QV_LatheTool* tool) {
  const int32_t c = HolderOrientClass(holderType, tool);
  SessionHolderDef* rec = Record(turretGroup);
  if (rec && ClassInRange(c)) rec->holderOrient[c] = orientation;
}

int32_t CSessionHolderDefs::GetMillOrientDefault(int32_t turretGroup) const {
  const SessionHolderDef* rec = Record(turretGroup);
  return rec ? rec->millOrient : kDefaultMillOrient;
}

void CSessionHolderDefs::SetMillOrientDefault(int32_t turretGroup, int32_t orientation) {
  if (SessionHolderDef* rec = Record(turretGroup)) rec->millOrient = orientation;
}

// Zero means present, so a plain truth test reads the wrong way round. An entry with no records
// also counts as present.
int32_t CSessionHolderDefs::HasCurrentMachineDefs() const {
  std::string key;
  if (!CurrentKey(key)) return -1;
  return defs_.find(key) != defs_.end() ? 0 : -1;
}

void CSessionHolderDefs::BuildCurrentMachineDefs() {
  std::string key;
  if (!CurrentKey(key)) return;
  const int32_t count = GetTGCount();
  // A negative count is taken as 0, since its conversion to size_t would ask for a huge vector.
  defs_[key] = std::vector<SessionHolderDef>(size_t(count > 0 ? count : 0));
}

void CSessionHolderDefs::Clear() { defs_.clear(); }

// ---- The program's store -----------------------------------------------------------------

namespace {
CSessionHolderDefs gSessionHolderDefs;
}  // namespace

CSessionHolderDefs& GetSessionHolderDefs() { return gSessionHolderDefs; }

int32_t GetHolderOrientDefault(int32_t holderType, int32_t turretGroup,
                               const QVTools::QV_LatheTool* tool) {
  return gSessionHolderDefs.GetHolderOrientDefault(holderType, turretGroup, tool);
}
void SetHolderOrientDefault(int32_t turretGroup, int32_t holderType, int32_t orientation,
                            const QVTools::QV_LatheTool* tool) {
  gSessionHolderDefs.SetHolderOrientDefault(turretGroup, holderType, orientation, tool);
}
int32_t GetMillOrientDefault(int32_t turretGroup) {
  return gSessionHolderDefs.GetMillOrientDefault(turretGroup);
}
void SetMillOrientDefault(int32_t turretGroup, int32_t orientation) {
  gSessionHolderDefs.SetMillOrientDefault(turretGroup, orientation);
}
int32_t HasCurrentMachineDefs() { return gSessionHolderDefs.HasCurrentMachineDefs(); }
void BuildCurrentMachineDefs() { gSessionHolderDefs.BuildCurrentMachineDefs(); }

void OnMachineOrPartChange(const char*) {
  if (HasCurrentMachineDefs() != 0) BuildCurrentMachineDefs();
}

void OnMachineChangeHolderDefs(const char* path) { OnMachineOrPartChange(path); }

void RegisterSessionHolderDefs() {
  qv_SetFileIOCallBack(1, OnMachineOrPartChange);
  qv_SetFileIOCallBack(0, OnMachineOrPartChange);
  qv_SetFileIOCallBack(5, OnMachineChangeHolderDefs);
}

int32_t SetLatheHolderOrientFromDefault(int32_t tool) {
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe) return -1;
  const int32_t orient = GetHolderOrientDefault(lathe->GetHolderType(), lathe->GetTG(), lathe);
  return SetToolInfoI(tool, 210, &orient) == 0 ? 0 : -1;
}

int32_t HolderDefOrientationOf(int32_t tool) {
  if (const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool))
    return GetHolderOrientDefault(lathe->GetHolderType(), lathe->GetTG(), lathe);
  if (const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool)) return GetMillOrientDefault(mill->GetTG());
  return -1;
}

void RememberToolOrientation(int32_t tool) {
  if (const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool)) {
    // Tools share a slot when their types fold to the same class: an orientation remembered from a
    // type 2 tool with dimension type 0 is also what a type 0 tool in that group gets next.
    SetHolderOrientDefault(lathe->GetTG(), lathe->GetHolderType(), int32_t(lathe->GetOrientation()), lathe);
  } else if (const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool)) {
    SetMillOrientDefault(mill->GetTG(), int32_t(mill->GetOrientation()));
  }
}
