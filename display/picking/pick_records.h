#pragma once
// The things found under a point of the geometry window: one record per selectable thing (an
// entity, an annotation, a solid, face, edge or wire of a body, a hole feature, a toolpath or
// outline element) and the growing list the pick searches fill, with its total and per-kind
// limits.
//
// The record's fields, in order: the entity (`geo`: slot as the pick's id, type as its auxiliary
// value; a toolpath pick has slot -1), the sub-id (modeller id of a face, edge or wire), the kind
// bit, the two path numbers (`ownerA` the operation of a toolpath or outline pick, `ownerB` the
// element's place in its path), the element parameter and the hit element (NOTHING when none).
//
// The geometry window's picking calls these the hit record and hit list (PickHit, PickHitList);
// the name PickHit belongs to the software renderer's pick slot, so one set of records serves
// both the geometry window's picks and the context menus.
#include "geometry/georef.h"
#include "pathdata/elements/feature.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <vector>

// Kind bits of picks.
enum : int32_t {
  kPickKindPoint = 1,
  kPickKindLine = 2,
  kPickKindCircle = 4,
  kPickKindCurve = 8,
  kPickKindSolid = 16,
  kPickKindFace = 32,
  kPickKindEdge = 64,
  kPickKindWire = 128,
  kPickKindDimension = 256,
  kPickKindText = 512,
  kPickKindToolPath = 1024,
  kPickKindProfilePath = 2048,
  kPickKindHole = 4096,
};

struct PickRec {
  PickRec();
  GeoRef geo{-1, 0};
  int32_t subId = 0;
  int32_t kind = 0;
  int32_t ownerA = -1;
  int32_t ownerB = -1;
  double param = 0;
  CFeature element;

  int32_t id() const { return geo.slot; }
  // Points to texts and solids by entity, tool and profile paths by operation, faces, edges and
  // wires by the whole record; a record without a kind equals none.
  bool Equals(const PickRec& other) const;
};

// A geometry, annotation or hole pick of an entity.
PickRec MakeEntityPick(const GeoRef& ref, int32_t kind);

class PickList {
 public:
  PickList() = default;
  PickList(int64_t totalLimit, int64_t perKindLimit) : totalLimit(totalLimit), perKindLimit(perKindLimit) {}

  // Full for a kind when the per-kind limit is set and reached for it, or the total limit is set
  // and reached; kind 0 asks the total limit alone.
  bool IsFull(int32_t kind = 0) const;
  int32_t CountOfKind(int32_t kind) const;
  int32_t Count() const { return int32_t(picks.size()); }
  bool Empty() const { return picks.empty(); }
  // Appends unless the list is full for the pick's kind; whether it was added.
  bool Add(const PickRec& pick);
  // Mode 1: one tool-path and one profile-path pick per kind and operation (the first kept);
  // mode 0: face picks become solid picks, one per body (a later face of a listed body goes).
  void RemoveDuplicates(int32_t mode);
  // Solids and faces (kinds 16 and 32) under the point, through the solids' search (registered
  // by the solid display); face picks merged into one solid pick per body unless face selection
  // (display-options item 4) is on.
  bool CollectSolidPicks(Point local);

  std::vector<PickRec> picks;
  int64_t totalLimit = 0;
  int64_t perKindLimit = 0;
};

// The geometry window's name for RemoveDuplicates.
inline void MergeHits(PickList& list, int32_t mode) { list.RemoveDuplicates(mode); }
