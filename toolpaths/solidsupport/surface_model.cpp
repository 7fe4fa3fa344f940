/*
 * Manages the face lists, boundary chains and tessellations of a surfacing run, and registers the
 * current model and tessellation set in the shared run state. The ordinary constructors overwrite
 * the current pointer, and a destructor clears it only while it still names the object being
 * destroyed, so in-place objects leave the run's own registered. The engine's release hooks are
 * replaceable and apply to every owned set.
 */
#include "toolpaths/solidsupport/surface_model.h"

#include <cstdlib>

#include "geometry/tarray.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/solidsupport/surface_run.h"

bool FaceEntryList::Resize(int32_t n, bool exact) { return TArrayResize(*this, n, exact); }

bool FaceEntryList::InsertAt(int32_t at, int32_t n, const FaceEntry* src) {
  return TArrayInsert(*this, at, n, src);
}

int32_t FaceEntryList::Append(const FaceEntry& e) { return TArrayAppend(*this, 1, &e); }

int32_t FaceEntryList::Append(int32_t n, const FaceEntry* src) { return TArrayAppend(*this, n, src); }

void FaceEntryList::AppendList(const FaceEntryList& other) {
  if (&other == this) {
    // The source block moves when the list grows: copy it first.
    FaceEntryList copy;
    copy.Append(other.count, other.data);
    TArrayAppend(*this, copy.count, copy.data);
    return;
  }
  TArrayAppend(*this, other.count, other.data);
}

SurfaceModel::SurfaceModel() { SurfaceRun().model = this; }

SurfaceModel::~SurfaceModel() {
  if (SurfaceRun().model == this) SurfaceRun().model = nullptr;
  ReleaseLists();
}

void SurfaceModel::FreeChains() {
  // The point blocks go before the array that holds their addresses. The fields are reset
  // afterwards, so a second call, as from the destructor after ReleaseLists, frees nothing twice.
  for (int32_t i = 0; chains && i < chainCount; ++i) std::free(chains[i].points);
  std::free(chains);
  chains = nullptr;
  chainCount = 0;
}

void SurfaceModel::ReleaseLists() {
  FreeChains();
  boxList.boxes.clear();
  // clear alone keeps the capacity.
  boxList.boxes.shrink_to_fit();
  partList.Resize(0, true);
  stockList.Resize(0, true);
  fixtureList.Resize(0, true);
}

SurfaceModel* CurrentSurfaceModel() { return SurfaceRun().model; }

namespace {
TessellationReleaseHooks gReleaseHooks;
}

TessellationReleaseHooks SetTessellationReleaseHooks(const TessellationReleaseHooks& hooks) {
  const TessellationReleaseHooks old = gReleaseHooks;
  gReleaseHooks = hooks;
  return old;
}

TessellationSet::TessellationSet(int32_t n) : entries(n > 0 ? n : 0, nullptr, n > 0 ? n : 16) {
  SurfaceRun().tessellation = this;
}

TessellationSet::TessellationSet(int32_t n, uint8_t ownsEntries, InPlaceRecord)
    : owned(ownsEntries), entries(n > 0 ? n : 0, nullptr, n > 0 ? n : 16) {}

TessellationSet::~TessellationSet() {
  if (SurfaceRun().tessellation == this) SurfaceRun().tessellation = nullptr;
  Release();
}

void TessellationSet::Release() {
  if (owned) {
    for (int32_t i = 0; i < entries.count; ++i) {
      // A reference, so the null written below lands in the array slot itself.
      SBiTesselEntry*& t = entries.data[i];
      if (!t) continue;
      if (gReleaseHooks.freeTubes) gReleaseHooks.freeTubes(t);
      if (gReleaseHooks.freeOffsetSurf) gReleaseHooks.freeOffsetSurf(t);
      BiFreeTessel(t);
      t = nullptr;
    }
  }
  // Also reached when the entries are not owned: then only the pointer array goes and the
  // tessellations stay alive.
  TArrayResize(entries, 0, true);
}

TessellationSet* CurrentTessellationSet() { return SurfaceRun().tessellation; }
