/*
 * Answers questions about the machine's work pieces, turret groups and tools, mostly by forwarding
 * them to one shared table of function pointers and giving a fixed neutral answer where a pointer
 * is empty. Setting the hooks replaces the whole table, so a pointer left empty in the new one
 * returns to its neutral answer. Many turret-group queries pass through TGExists first, so without
 * that hook they answer as for a missing group. Several queries with output arguments preset or
 * buffer them, which keeps a failing hook's partial output from the caller.
 */
#include "geometry/machine_def_seam.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"

namespace {

MachineDefHooks gHooks;

// A function-local static is built on first use and lives until the program ends, so pointers to
// it stay valid for callers that keep them.
const trMatrix& Identity() {
  static const trMatrix id;
  return id;
}

}  // namespace

void SetMachineDefHooks(const MachineDefHooks& hooks) { gHooks = hooks; }
const MachineDefHooks& GetMachineDefHooks() { return gHooks; }

int32_t GetWPCount() { return gHooks.wpCount ? gHooks.wpCount() : 1; }
bool WPExists(int32_t wp) { return gHooks.wpExists ? gHooks.wpExists(wp) : wp == 1; }

// The result is never null: an empty hook and a hook that returns null both yield the shared
// identity matrix.
#define KV_WP_MATRIX(fn, hook)                                 \
  const trMatrix* fn(int32_t wp) {                             \
    const trMatrix* m = gHooks.hook ? gHooks.hook(wp) : nullptr; \
    return m ? m : &Identity();                                \
  }
KV_WP_MATRIX(GetWPPlacementMatrix, placementMatrix)
KV_WP_MATRIX(GetWPPlacementInvMatrix, placementInvMatrix)
KV_WP_MATRIX(GetWPFrameMatrix, frameMatrix)
KV_WP_MATRIX(GetWPFrameInvMatrix, frameInvMatrix)
#undef KV_WP_MATRIX

bool IsLatheWP(int32_t wp) { return gHooks.isLatheWP && gHooks.isLatheWP(wp); }

bool GetWPDef(int32_t wp, std::vector<RequiredCSDef>* required) {
  std::vector<RequiredCSDef> scratch;
  // A caller that only asks whether the definition exists may pass null; the scratch list means
  // the hook always gets a real list to fill.
  if (!required) required = &scratch;
  required->clear();
  return gHooks.getWPDef && gHooks.getWPDef(wp, required);
}

bool GetWPName(int32_t wp, std::string* name) {
  name->clear();
  if (gHooks.getWPName && gHooks.getWPName(wp, name)) return true;
  // The hook may have written part of a name before it failed, so the text is emptied again.
  name->clear();
  return false;
}

int32_t GetWPLinAxisMap(int32_t wp) { return gHooks.wpFirstLinAxis ? gHooks.wpFirstLinAxis(wp) : 0; }
bool GetWPLinAxisMap(int32_t wp, int32_t* first, int32_t* second) {
  int32_t a = -1, b = -1;
  const bool ok = gHooks.wpAxisMap && gHooks.wpAxisMap(wp, &a, &b);
  // Both entries go back to -1 on failure, even if the hook had already set one of them.
  if (!ok) a = b = -1;
  if (first) *first = a;
  if (second) *second = b;
  return ok;
}
bool GetWPAxisLocation(int32_t wp, int32_t axis, TPt3d* point) {
  TPt3d p;
  // A negative axis, which is how the axis map says "none", is refused before the hook is called.
  // The hook writes to a local, so the caller's point changes only on success.
  if (axis < 0 || !gHooks.wpAxisLocation || !gHooks.wpAxisLocation(wp, axis, &p)) return false;
  if (point) *point = p;
  return true;
}
bool GetWPAxisDirection(int32_t wp, int32_t axis, TPt3d* direction) {
  TPt3d d;
  if (axis < 0 || !gHooks.wpAxisDirection || !gHooks.wpAxisDirection(wp, axis, &d)) return false;
  if (direction) *direction = d;
  return true;
}
bool MachineHasRotaryAxis() { return gHooks.machineHasRotaryAxis && gHooks.machineHasRotaryAxis(); }
bool HasLiveTooling() { return gHooks.hasLiveTooling && gHooks.hasLiveTooling(); }

void BuildWPTable() {
  // An installed hook replaces the two steps below entirely, so it has to clear the matrix cache
  // and mark the machine-side CSs stale itself.
  if (gHooks.buildWPTable) {
    gHooks.buildWPTable();
    return;
  }
  ClearCSMatrixCache();
  MarkMachineCSsStale();
}

void RefreshWPDisplayState() {
  if (gHooks.refreshWPDisplayState) gHooks.refreshWPDisplayState();
}

std::vector<int16_t> GetWPCSList(int32_t wp) {
  std::vector<int16_t> out;
  for (int16_t i = 0; i < GetCSListCount(); ++i) {
    const int16_t cs = GetCSListEntry(i);
    if (GetCSWorkpiece(cs) == wp) out.push_back(cs);
  }
  return out;
}

bool TGExists(int32_t tg) { return gHooks.tgExists && gHooks.tgExists(tg); }
// Without a count hook the groups are probed upwards from 1 and the first gap ends the count: if
// 1, 2 and 4 exist, the result is 2.
int32_t GetTGCount() {
  if (gHooks.tgCount) return gHooks.tgCount();
  // A machine numbers its turret groups from 1 without gaps; the bound only stops a hook that
  // answers true for every number.
  int32_t n = 0;
  while (n < 256 && TGExists(n + 1)) ++n;
  return n;
}
// The && binds tighter than the ?:, so the hook runs only when the group exists and the hook is
// set.
int32_t GetTGMinToolPos(int32_t tg) {
  return TGExists(tg) && gHooks.tgMinToolPos ? gHooks.tgMinToolPos(tg) : 0;
}
int32_t GetTGMaxToolPos(int32_t tg) {
  return TGExists(tg) && gHooks.tgMaxToolPos ? gHooks.tgMaxToolPos(tg) : 0;
}
// A missing group answers true here, whereas most of the yes/no queries on a group answer false
// for it.
bool TGUsesStoredToolID(int32_t tg) {
  if (!TGExists(tg) || !gHooks.tgUsesStoredToolID) return true;
  return gHooks.tgUsesStoredToolID(tg);
}
bool TGPosChangesTools(int32_t tg, int32_t posIndex) {
  return TGExists(tg) && gHooks.tgPosChangesTools && gHooks.tgPosChangesTools(tg, posIndex);
}
// Existence of the group is not checked: with the hook set, its answer stands for whatever group
// number is passed.
bool TGToolPosSpinsTool(int32_t tg, int32_t pos) {
  return !gHooks.tgToolPosSpinsTool || gHooks.tgToolPosSpinsTool(tg, pos);
}
// The range test keeps the shift defined, since 1 << axis needs a non-negative axis below the sign
// bit of a 32-bit int.
bool MachineHasLinAxis(int32_t axis) {
  return axis >= 0 && axis < 31 && gHooks.machineLinAxisMask &&
         (gHooks.machineLinAxisMask() & (1 << axis)) != 0;
}
int32_t GetWPMaxID() { return gHooks.wpMaxID ? gHooks.wpMaxID() : GetWPCount(); }
bool TGToolPosSingleOrient(int32_t tg, int32_t pos) {
  return TGExists(tg) && gHooks.tgToolPosSingleOrient && gHooks.tgToolPosSingleOrient(tg, pos);
}
bool TGPosAllowsLatheSubPos(int32_t tg, int32_t pos) {
  return TGExists(tg) && gHooks.tgPosAllowsLatheSubPos && gHooks.tgPosAllowsLatheSubPos(tg, pos);
}
bool TGPosAllowsMillSubPos(int32_t tg, int32_t pos) {
  return TGExists(tg) && gHooks.tgPosAllowsMillSubPos && gHooks.tgPosAllowsMillSubPos(tg, pos);
}
int32_t GetTGBackend(int32_t tg) {
  return TGExists(tg) && gHooks.tgBackend ? gHooks.tgBackend(tg) : 8;
}

namespace {
// The mask 3 covers bits 0 and 1: a mask of 5 (axes 0 and 2) passes, a mask of 4 (axis 2 alone)
// does not.
bool HasLinAxis0Or1(int32_t mask) { return (mask & 3) != 0; }
}  // namespace

bool TGSupportsSetupAngle(int32_t tg) {
  return TGExists(tg) && gHooks.tgLinAxisMask && HasLinAxis0Or1(gHooks.tgLinAxisMask(tg));
}
bool TGSupportsBAngle(int32_t tg) {
  if (!TGExists(tg)) return false;
  if (TGSupportsSetupAngle(tg)) return true;
  // The group's own axes did not qualify, so the one work piece it reaches may still do so. A
  // result of 0 means none or several, and then the answer is false.
  const int32_t wp = gHooks.tgSingleWP ? gHooks.tgSingleWP(tg) : 0;
  return wp > 0 && gHooks.wpLinAxisMask && HasLinAxis0Or1(gHooks.wpLinAxisMask(wp));
}
bool IsMultiTaskMachine() { return gHooks.isMultiTaskMachine && gHooks.isMultiTaskMachine(); }
double GetTG1ShankSize() { return gHooks.tg1ShankSize ? gHooks.tg1ShankSize() : 0.0; }
bool MachineZeroesBaseOffsets() { return gHooks.zeroBaseOffsets && gHooks.zeroBaseOffsets(); }
bool LathePart() { return gHooks.isLathePart && gHooks.isLathePart(); }

void GetTGToolPosMatrices(int32_t tg, int32_t pos, trMatrix& matrix, trMatrix& dlogMatrix) {
  GetIdentityMatrix(matrix);
  GetIdentityMatrix(dlogMatrix);
  // A false answer discards whatever the hook wrote to either matrix, so the two are taken
  // together or are both the identity.
  if (gHooks.tgToolPosMatrices && !gHooks.tgToolPosMatrices(tg, pos, &matrix, &dlogMatrix)) {
    GetIdentityMatrix(matrix);
    GetIdentityMatrix(dlogMatrix);
  }
}

std::vector<int32_t> GetTGAccessWPList(int32_t tg) {
  std::vector<int32_t> list;
  if (gHooks.tgAccessWPs) gHooks.tgAccessWPs(tg, &list);
  return list;
}

bool SeamIsTableWP(int32_t wp) { return gHooks.isTableWP && gHooks.isTableWP(wp); }

trMatrix& SeamTGToWPMatrix(int32_t tg, int32_t wp, trMatrix& out) {
  // The hook reports no success or failure, so the identity set here is what remains if it leaves
  // out alone.
  GetIdentityMatrix(out);
  if (gHooks.tgToWPMatrix) gHooks.tgToWPMatrix(tg, wp, &out);
  return out;
}

trMatrix& SeamWPToTGMatrix(int32_t wp, int32_t tg, trMatrix& out) {
  GetIdentityMatrix(out);
  if (gHooks.wpToTGMatrix) gHooks.wpToTGMatrix(wp, tg, &out);
  return out;
}

int32_t GetTGRotaryAxisRecord(int32_t tg, int32_t wp, TGRotaryAxisRec& rec) {
  // The record is reset first, so nothing from an earlier query survives in a reused one.
  rec = TGRotaryAxisRec{};
  return gHooks.tgRotaryAxisRecord ? gHooks.tgRotaryAxisRecord(tg, wp, &rec) : 0;
}

bool GetPosSideOverride(int32_t tg, int32_t pos, int32_t wp, bool wholeGroup, TPt3d& out) {
  // The hook fills a local vector, so out keeps its value when there is no override.
  TPt3d v;
  if (!gHooks.posSideOverride || !gHooks.posSideOverride(tg, pos, wp, wholeGroup, &v)) return false;
  out = v;
  return true;
}

TPt3d GetDefaultPosSideVec() {
  TPt3d v{1, 0, 0};
  if (gHooks.defaultPosSideVec && !gHooks.defaultPosSideVec(&v)) v = {1, 0, 0};
  return v;
}

trMatrix& GetWPComponentMatrix(int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (gHooks.wpComponentMatrix && !gHooks.wpComponentMatrix(wp, &out)) GetIdentityMatrix(out);
  return out;
}

int32_t GetToolOrientationKind(int32_t tool) {
  return gHooks.toolOrientationKind ? gHooks.toolOrientationKind(tool) : 0;
}

bool GetToolToWPMatrix(int32_t tool, int32_t wp, trMatrix& out) {
  GetIdentityMatrix(out);
  if (gHooks.toolToWPMatrix && gHooks.toolToWPMatrix(tool, wp, &out)) return true;
  GetIdentityMatrix(out);
  return false;
}
