#pragma once
// Where process geometry comes from besides the wireframe selection: the solid selection mode,
// the profiler's profile paths (solid slices) and markers, and the shape list kept by the
// shape-selection tool. Their owners lie above this area and fill these calls at start-up;
// until then each gives its neutral answer (no solid selection, no profile path, no marker,
// no shape list).
#include <cstdint>
#include <memory>

#include "platform/types.h"

class CPath;
class CProcGeo;

struct ProcGeoSourceHooks {
  bool (*hasSolidSelection)() = nullptr;
  int32_t (*profilerPathCount)() = nullptr;
  bool (*profilerPathSelected)(int32_t i) = nullptr;
  // Appends profile path i (in the profiler's CS) to out; false when there is none.
  bool (*profilerPath)(int32_t i, CPath& out) = nullptr;
  int16_t (*profilerCS)() = nullptr;
  // The profiler's reference of path i: its 32-bit value and the solid entity id.
  bool (*profilerPathRef)(int32_t i, int32_t* value, int64_t* entity) = nullptr;
  // The marker holder of the profiler (mode, tolerance); null when there are no markers.
  std::shared_ptr<CProcGeo> (*markerProcGeo)(int32_t mode, double tolerance) = nullptr;
  // The current shape list (not a copy; null when there is none).
  Handle (*currentShapeList)() = nullptr;
  // A body of the solid selection holds only edges, or a shown solid of the current group
  // belongs to the current path CS.
  bool (*isSolidPart)() = nullptr;
};
void SetProcGeoSourceHooks(const ProcGeoSourceHooks& hooks);
const ProcGeoSourceHooks& GetProcGeoSourceHooks();

// Solid selection is on in the current mode.
bool HasSolidSelection();
int32_t ProfilerPathCount();
bool IsProfilerPathSelected(int32_t i);
bool GetProfilerPath(int32_t i, CPath& out);
// The profiler's CS; the current CS while there is no profiler.
int16_t GetProfilerCS();
bool GetProfilerPathRef(int32_t i, int32_t* value, int64_t* entity);
// The marker holder (CSToolSetProcGeo); an empty holder while there are no markers.
std::shared_ptr<CProcGeo> MakeMarkerProcGeo(int32_t mode, double tolerance);
// The shape-selection tool's current list (null: none): the hook's answer, else the list set here.
void SetCurrentShapeList(Handle list);
Handle GetCurrentShapeList();
// A list the caller hands over (a reopened group's shapes, with the sides the user picked): it
// becomes current and stands for the geometry selection of that moment. It is disposed when
// another is adopted, when ReleaseAdoptedShapeList runs, or when it is read (GetCurrentShapeList)
// after the geometry selection changed: the user's new selection is what a run then cuts. While
// the selection stands it lasts from run to run, so a Do-It after a regeneration cuts the
// group's shapes on their picked sides and saves them with the group again.
void AdoptCurrentShapeList(Handle list);
void ReleaseAdoptedShapeList();
// The adopted list now stands for the geometry selection as it is (after a group's selection
// was restored, or after a run that may have changed it).
void NoteAdoptedShapeListSelection();
bool IsSolidPart();
