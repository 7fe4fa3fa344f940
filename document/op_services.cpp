/*
 * Routes the document code's questions about tools, machine, plug-ins, undo and windows to whoever
 * has filled the hooks. The wrappers read one shared set, gHooks, at the moment of the call, so a
 * hook installed later takes effect at the next call. Where a hook is empty, a wrapper gives a
 * fixed neutral answer, does nothing, or turns to a registry or the undo manager. GetToolType
 * bypasses the hooks, and the two undo-kind tests are plain lookups without state.
 */
#include "document/op_services.h"

#include "document/undo/undo_manager.h"
#include "pathdata/steppers/mach_tree.h"
#include "services/custom_op_registries.h"
#include "services/log.h"
#include "services/plugin_registries.h"

#include <cstring>

namespace {
OpServiceHooks gHooks;
}

// Replaces the whole set. An owner that fills a few hooks must start from a copy of
// GetOpServiceHooks, or it empties the others.
void SetOpServiceHooks(const OpServiceHooks& hooks) { gHooks = hooks; }
const OpServiceHooks& GetOpServiceHooks() { return gHooks; }

// Works on the caller's set, not on the installed one: the writer counts for the program once that
// set goes through SetOpServiceHooks. A null writer empties the slot.
bool SetOwnGroupResWriter(OpServiceHooks& hooks, ResType type, GroupResWriter writer) {
  for (OwnGroupRes& slot : hooks.ownGroupRes)
    if (slot.type == type) {
      slot.write = writer;
      return true;
    }
  KvLogInfo("group resources: no slot for an own writer of type 0x%08x; it is not registered", unsigned(type));
  return false;
}

GroupResWriter OwnGroupResWriter(const OpServiceHooks& hooks, ResType type) {
  for (const OwnGroupRes& slot : hooks.ownGroupRes)
    if (slot.type == type) return slot.write;
  // Null stands both for an unknown type and for a slot not yet filled.
  return nullptr;
}

// An empty hook reaches the program's own registries (services/), which answer neutrally while
// nothing is registered; a hook set by a test or a later owner takes their place.
bool OpCallEventCallbacks(int32_t event, int32_t a, int32_t b, int32_t* answer) {
  if (gHooks.callEventCallbacks) return gHooks.callEventCallbacks(event, a, b, answer);
  return CallEventCallbacks(event, a, b, answer);
}

// A null name is passed on as an empty string, so neither the hook nor the registry receives a
// null.
bool OpCustomTypeEvent(const char* name, int32_t event, int32_t a, int32_t b, int32_t* answer) {
  if (gHooks.customTypeEvent) return gHooks.customTypeEvent(name ? name : "", event, a, b, answer);
  return CustomOpEventCallbacks::Invoke(name ? name : "", event, a, b, answer);
}

bool IsCustomOpTypeRegistered(const char* name) {
  if (!name || !*name) return false;
  if (gHooks.isCustomTypeRegistered) return gHooks.isCustomTypeRegistered(name);
  // The registry answers the opposite question, hence the negation.
  return !CustomOpEventCallbacks::IsUnregistered(name);
}

void CallTriggerClearanceRecalc(int32_t full) {
  if (gHooks.triggerClearanceRecalc) gHooks.triggerClearanceRecalc(full);
}
void CallAutoCalcClearances() {
  if (gHooks.autoCalcClearances) gHooks.autoCalcClearances();
}

bool OpReadCustomField(const char* description, const char* field, const uint8_t* block,
                       int32_t size, int32_t* out) {
  // A set hook gets the arguments as they came, before the null and range checks below.
  if (gHooks.readCustomField) return gHooks.readCustomField(description, field, block, size, out);
  CustomDataField f;
  if (!block || !out || !CustomDataDescriptors::FindField(description, field, &f)) return false;
  // A field that does not lie wholly inside the block is not read.
  if (f.offset < 0 || f.length != 4 || int64_t(f.offset) + f.length > size) return false;
  // The sum in the check above is 64-bit, so a huge offset cannot wrap past it. In a 16-byte block
  // offset 12 is read and 13 refused. Copying bytes also serves offsets that are not aligned for
  // an int32_t.
  std::memcpy(out, block + f.offset, 4);
  return true;
}

int32_t GetToolStatus(int32_t tool) {
  if (gHooks.getToolStatus) return gHooks.getToolStatus(tool);
  return tool > 0 ? 2 : 0;
}

int32_t GetToolTG(int32_t tool) { return gHooks.getToolTG ? gHooks.getToolTG(tool) : 0; }
int32_t GetTGFlow(int32_t tg) { return gHooks.getTGFlow ? gHooks.getTGFlow(tg) : 0; }
int32_t GetToolType(int32_t tool) { return StepSvc::GetToolType(tool); }
int32_t GetToolKind(int32_t tool) { return gHooks.getToolKind ? gHooks.getToolKind(tool) : 0; }
int32_t GetLTlType(int32_t tool) { return gHooks.getLTlType ? gHooks.getLTlType(tool) : 0; }
double GetMTlRad(int32_t tool) { return gHooks.getMTlRad ? gHooks.getMTlRad(tool) : 0.0; }
double GetMTlRadAtZero(int32_t tool) {
  return gHooks.getMTlRadAtZero ? gHooks.getMTlRadAtZero(tool) : 0.0;
}
double GetMTlCornerRad(int32_t tool) {
  return gHooks.getMTlCornerRad ? gHooks.getMTlCornerRad(tool) : 0.0;
}
double GetMTlThreadPitch(int32_t tool) {
  return gHooks.getMTlThreadPitch ? gHooks.getMTlThreadPitch(tool) : 0.0;
}
void SetMTlType(int32_t tool, int32_t kind) {
  if (gHooks.setMTlType) gHooks.setMTlType(tool, kind);
}
void SetMTlRad(int32_t tool, double radius) {
  // The comparison is exact. With no getMTlRad hook the current radius reads as 0, so setting 0 is
  // then skipped.
  if (gHooks.setMTlRad && GetMTlRad(tool) != radius) gHooks.setMTlRad(tool, radius);
}
void SetMTlCornerRad(int32_t tool, double radius) {
  // Unlike the cutting radius, an unchanged value is still passed on. A NaN fails the test and is
  // ignored like a negative radius.
  if (gHooks.setMTlCornerRad && radius >= 0) gHooks.setMTlCornerRad(tool, radius);
}
// The hook gets two valid pointers, so callers may pass null for a value they don't need. Without
// a hook both values are 0.
void GetLTlTipSize(int32_t tool, double* width, double* radius) {
  double w = 0, r = 0;
  if (gHooks.getLTlTipSize) gHooks.getLTlTipSize(tool, &w, &r);
  if (width) *width = w;
  if (radius) *radius = r;
}
int32_t GetToolCRCOffset(int32_t tool) {
  return gHooks.getToolCRCOffset ? gHooks.getToolCRCOffset(tool) : 0;
}
int32_t GetToolLenOffset(int32_t tool) {
  return gHooks.getToolLenOffset ? gHooks.getToolLenOffset(tool) : 0;
}
bool GetLTlCutXPlus(int32_t tool) { return gHooks.getLTlCutXPlus && gHooks.getLTlCutXPlus(tool); }
int32_t GetToolSpindleDir(int32_t tool, int32_t wp, bool negSide) {
  return gHooks.getToolSpindleDir ? gHooks.getToolSpindleDir(tool, wp, negSide) : 0;
}
int32_t FlowCount() { return gHooks.flowCount ? gHooks.flowCount() : 1; }
// Turns the bool into exactly 1 or 0.
int32_t qv_AllowNegSideTurn() { return gHooks.allowNegSideTurn && gHooks.allowNegSideTurn() ? 1 : 0; }
int32_t GetLastUndoKind() {
  // The fallback is the undo manager's current answer, not a constant.
  return gHooks.lastUndoKind ? gHooks.lastUndoKind() : UndoManagerLastKind();
}
double GetWP1PartOffsetZ() { return gHooks.wpPartOffsetZ ? gHooks.wpPartOffsetZ() : 0.0; }

void MarkTileStructureChanged() {
  if (gHooks.markTileStructureChanged) gHooks.markTileStructureChanged();
}

void OpNotifySelectionListeners(int32_t list, int32_t change, int32_t item, int32_t value) {
  if (gHooks.notifySelectionListeners) gHooks.notifySelectionListeners(list, change, item, value);
}

bool IsCopyOnWriteUndoKind(int32_t kind) {
  // Kinds 3 and 4 also copy processes. The others here differ from the process set below, so a new
  // kind has to be considered for each function separately.
  return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 20 || kind == 27;
}

bool IsProcessCopyOnWriteKind(int32_t kind) {
  // Bit n of the mask stands for kind n: 0x10198 has bits 3, 4, 7, 8 and 16 set. The range test
  // must come before the shift, since shifting by a negative count or by 32 and more is undefined.
  return kind >= 0 && kind <= 16 && ((0x10198u >> kind) & 1u) != 0;
}
