#pragma once
// What the geometry database asks of the layers above it (part document, selection, undo,
// solids, hole features, sweeps, the annotation list's record layouts, dialogs and windows).
// Those layers fill the hooks at start-up; an empty hook gives the neutral answer: nothing
// done, false, 0 or "none".
#include "geometry/georef.h"
#include "platform/types.h"

#include <cstdint>

class AnnotationList;

struct GeoServiceHooks {
  // Part document.
  void (*setPartChanged)(bool changed) = nullptr;
  // Selection list and undo.
  void (*clearGeoSelection)() = nullptr;            // the geometry selection list
  void (*deleteSecondarySelectList)() = nullptr;
  void (*pushUndoState)(int32_t kind) = nullptr;
  // Sweep tools forget their geometry when the current workgroup is left.
  void (*forgetSweepGeometry)() = nullptr;
  // Feature attribute display: 0 workgroup added, 1 removed, 2 name changed.
  void (*featureColorStateNotify)(int32_t event) = nullptr;
  // Work pieces' stored stock paths, reset when the stock workgroup changes.
  void (*resetWorkpiecePaths)() = nullptr;
  // Hole features.
  bool (*isValidHoleIndex)(int32_t hole) = nullptr;
  bool (*isHoleFeatureSelected)(int32_t hole) = nullptr;
  void (*setHoleFeatureSelected)(int32_t hole, bool on) = nullptr;
  // The two axis points of a hole feature (six doubles) and the XY CS of its work piece;
  // false when the hole feature store cannot give them.
  bool (*readHoleFeatureAxis)(int32_t hole, double out[6], int16_t* cs) = nullptr;
  // Solids of a solid group (0 for workgroup 0, 1 for the part).
  int32_t (*solidSlotCount)(int16_t sg) = nullptr;
  int32_t (*firstFreeSolidSlot)(int16_t sg) = nullptr;  // the solid group's first-free-slot field
  int32_t (*solidStatus)(int16_t sg, int32_t slot) = nullptr;  // 1 when unknown
  bool (*solidSelected)(int16_t sg, int32_t slot) = nullptr;
  void (*setSolidSelected)(int16_t sg, int32_t slot, bool on) = nullptr;
  int16_t (*solidCS)(int16_t sg, int32_t slot) = nullptr;
  void (*setSolidCS)(int16_t sg, int32_t slot, int16_t cs) = nullptr;
  double (*solidRadius)(int16_t sg, int32_t slot) = nullptr;  // for kind 0 solids, else 0
  uint8_t* (*solidAttrByte)(int16_t sg, int32_t slot) = nullptr;
  void (*markSolidGroupChanged)(int16_t sg) = nullptr;
  // Annotation list members that know the record layouts: kind 2 dimensions, 3 texts.
  bool (*annotationSelected)(AnnotationList* list, int32_t kind, int32_t index) = nullptr;
  void (*setAnnotationSelected)(AnnotationList* list, int32_t kind, int32_t index,
                                bool on) = nullptr;
  int16_t (*annotationCS)(AnnotationList* list, int32_t kind, int32_t index) = nullptr;
  void (*setAnnotationCS)(AnnotationList* list, int32_t kind, int32_t index,
                          int16_t cs) = nullptr;
  // The text state of a workgroup's annotation list, copied out and back by the text-annotation
  // undo state.
  void (*saveAnnotTextState)(AnnotationList* list, void* p, void* q) = nullptr;
  void (*restoreAnnotTextState)(AnnotationList* list, void* p, void* q) = nullptr;
  // Custom display mode of the plug-in API (hidden entities vanish while non-zero).
  int32_t (*customDisplayMode)() = nullptr;
  // Dialog item text (counted string).
  void (*getItemText)(void* dialog, int16_t item, StringPtr out) = nullptr;
  // Geometry window: the screen area of a new entity of the current workgroup is to be
  // redrawn (InvalGeoEntity).
  void (*invalGeoEntity)(const GeoRef& ref) = nullptr;
  // Workgroup window: shows its title and the current workgroup's items when it is open.
  void (*showWGWindowItems)(const char* title, int16_t wg) = nullptr;
};

void SetGeoServiceHooks(const GeoServiceHooks& hooks);
const GeoServiceHooks& GetGeoServiceHooks();

// Convenience wrappers that apply the neutral answer of an empty hook.
void GeoSetPartChanged();
void GeoPushUndoState(int32_t kind);
// The program's diagnostic report: an empty routine that shows nothing (the texts go to the log).
void DiagnosticReport(const char* text1, const char* text2, const char* text3);
