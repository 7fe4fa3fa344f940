#include "document/op_services.h"

namespace {
OpServiceHooks gHooks;
}

void SetOpServiceHooks(const OpServiceHooks& hooks) { gHooks = hooks; }
const OpServiceHooks& GetOpServiceHooks() { return gHooks; }

bool OpCallEventCallbacks(int32_t event, int32_t a, int32_t b, int32_t* answer) {
  return gHooks.callEventCallbacks && gHooks.callEventCallbacks(event, a, b, answer);
}

bool OpCustomTypeEvent(const char* name, int32_t event, int32_t a, int32_t b, int32_t* answer) {
  return gHooks.customTypeEvent && gHooks.customTypeEvent(name ? name : "", event, a, b, answer);
}

bool IsCustomOpTypeRegistered(const char* name) {
  return gHooks.isCustomTypeRegistered && name && *name && gHooks.isCustomTypeRegistered(name);
}

int32_t GetToolStatus(int32_t tool) {
  if (gHooks.getToolStatus) return gHooks.getToolStatus(tool);
  return tool > 0 ? 2 : 0;
}

int32_t GetToolTG(int32_t tool) { return gHooks.getToolTG ? gHooks.getToolTG(tool) : 0; }
int32_t GetTGFlow(int32_t tg) { return gHooks.getTGFlow ? gHooks.getTGFlow(tg) : 0; }
int32_t GetLastUndoKind() { return gHooks.lastUndoKind ? gHooks.lastUndoKind() : 0; }
double GetWP1PartOffsetZ() { return gHooks.wpPartOffsetZ ? gHooks.wpPartOffsetZ() : 0.0; }

void MarkTileStructureChanged() {
  if (gHooks.markTileStructureChanged) gHooks.markTileStructureChanged();
}

void OpNotifySelectionListeners(int32_t list, int32_t change, int32_t item, int32_t value) {
  if (gHooks.notifySelectionListeners) gHooks.notifySelectionListeners(list, change, item, value);
}

bool IsCopyOnWriteUndoKind(int32_t kind) {
  return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 20 || kind == 27;
}

bool IsProcessCopyOnWriteKind(int32_t kind) {
  return kind >= 0 && kind <= 16 && ((0x10198u >> kind) & 1u) != 0;
}
