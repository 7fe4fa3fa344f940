#pragma once
// The faces of one surfacing run: the record of one gathered face, the growable lists of them,
// the model that groups the part, stock and fixture lists with the box list and the boundary
// chains, and the set of face tessellations that goes with the part list. One model and one
// tessellation set are current at a time; the engine bridge and the computed links read them.
#include <cstdint>

#include "geometry/plane_geom.h"
#include "pathdata/intervals/interval_lists.h"
#include "solids/bi/tessel_chain.h"

// One gathered face; plain data, copied whole.
struct FaceEntry {
  uint32_t face = 0;  // the face's session tag (CBiEntity::entity)
  int32_t solid = 0;  // solid number in the current solid group (from 1)
  int32_t solidCS = 0;
  // The face's box in the operation CS grown by its offset; set only when boxes were asked.
  double maxX = 0, maxY = 0;
  double minX = 0, minY = 0;
  int32_t faceClass = 0;  // kFaceClassDrive ... (toolpaths/solidsupport/face_info.h)
  int32_t isSolidBody = 0;  // 1 for a body with volume, 0 for a sheet
};

// Growth step 16; growing to n doubles the step until it holds n. New slots are cleared.
struct FaceEntryList : TArray<FaceEntry> {
  FaceEntryList() : TArray<FaceEntry>(16) {}
  FaceEntry& operator[](int32_t i) { return data[i]; }
  const FaceEntry& operator[](int32_t i) const { return data[i]; }
  // count becomes n. Exact: the capacity becomes n (0 frees the block); otherwise it only grows.
  bool Resize(int32_t n, bool exact);
  // n slots opened before at (the tail moves), copied from src when given.
  bool InsertAt(int32_t at, int32_t n, const FaceEntry* src);
  int32_t Append(const FaceEntry& e);              // its index
  int32_t Append(int32_t n, const FaceEntry* src);  // the old count
  void AppendList(const FaceEntryList& other);
  void ShrinkToFit() { Resize(count, true); }
};

#pragma pack(push, 1)
struct BoundaryPoint {
  int32_t tag = -1;
  double x = 0, y = 0, z = 0;  // part units, current operation CS
};
#pragma pack(pop)
static_assert(sizeof(BoundaryPoint) == 28);

// A closed polyline of the machining boundary at one Z. The points are a C allocation that the
// model frees.
struct BoundaryChain {
  int32_t count = 0;
  BoundaryPoint* points = nullptr;
};

// Selects the constructors of a model or tessellation set made inside another run (the projection
// of blend passes onto the part): built like the run's own, but never recorded as current, so the
// run's current model and set stay what they were.
struct InPlaceRecord {};
inline constexpr InPlaceRecord kInPlaceRecord{};

// The faces of one run. The constructor makes it the current model, the destructor clears the
// pointer and frees the chains and the lists. Only one exists at a time, apart from in-place ones.
class SurfaceModel {
 public:
  SurfaceModel();
  explicit SurfaceModel(InPlaceRecord) {}
  ~SurfaceModel();
  SurfaceModel(const SurfaceModel&) = delete;
  SurfaceModel& operator=(const SurfaceModel&) = delete;

  FaceEntryList partList;     // drive and check faces (and, in most modes, the fixture faces)
  FaceEntryList stockList;
  FaceEntryList fixtureList;
  BoxList boxList;            // XY boxes of the class 1 and 5 part faces, or of the boundary
  int32_t chainCount = 0;
  BoundaryChain* chains = nullptr;  // C allocation, chainCount entries in use

  bool HasBoundary() const { return chainCount > 0; }
  // Frees the chains and empties the lists; the current-model pointer is left alone.
  void ReleaseLists();
  void FreeChains();
};

// The model being built or run; null between runs.
SurfaceModel* CurrentSurfaceModel();

// The modeller tessellations of one run, one entry per part-list face in the same order; an
// entry is null until its face is tessellated. While owned, the destructor frees every entry:
// the engine's data hung on it first, then the modeller's tessellation.
class TessellationSet {
 public:
  // n null entries (growth step n, or 16 when n is not positive); becomes the current set.
  explicit TessellationSet(int32_t n);
  // The same with the owned flag given, not recorded as the current set.
  TessellationSet(int32_t n, uint8_t ownsEntries, InPlaceRecord);
  ~TessellationSet();
  // While owned, frees every entry's engine data and tessellation; then frees the array (count
  // and capacity 0). The current-set pointer is left alone.
  void Release();
  TessellationSet(const TessellationSet&) = delete;
  TessellationSet& operator=(const TessellationSet&) = delete;

  uint8_t owned = 1;
  TArray<SBiTesselEntry*> entries;

  int32_t count() const { return entries.count; }
  SBiTesselEntry*& operator[](int32_t i) { return entries.data[i]; }
};

TessellationSet* CurrentTessellationSet();

// The surfacing engine's release of what it hangs on a face tessellation (tube data, offset
// surface). Until the engine host registers them nothing of the engine is hung on a
// tessellation, so there is nothing to release. Returns the hooks replaced.
struct TessellationReleaseHooks {
  void (*freeTubes)(SBiTesselEntry*) = nullptr;
  void (*freeOffsetSurf)(SBiTesselEntry*) = nullptr;
};
TessellationReleaseHooks SetTessellationReleaseHooks(const TessellationReleaseHooks& hooks);
