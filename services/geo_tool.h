#pragma once
// The geometry pick tool: an interaction tool that sits on a point of a part geometry entity (a
// point, or a place along a line, circle or curve) and follows the entity when it changes; its
// set re-binds a dropped tool to the entity under the drop. The sweep and blending dialogs keep
// their picks in such sets.
//
// The tools live below the geometry layers: the entity is named by its slot and type as the
// geometry database numbers them, and the position and the pick at a drop come through
// GeoToolServices, which the geometry window's layer fills at start-up. Without them no entity
// exists and a drop finds nothing.
//
// Also here: the order in which the dialogs' tool sets are offered a mouse-down in the geometry
// window before the chain markers take it.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "services/ctool.h"

struct GeoToolEntity {
  int32_t slot = -1;
  int32_t type = 11;  // none
  bool operator==(const GeoToolEntity& o) const { return slot == o.slot && type == o.type; }
};

struct GeoToolServices {
  // The entity still exists.
  bool (*isValid)(GeoToolEntity entity) = nullptr;
  // Its point at the parameter (a point entity: its own position), in the world CS.
  bool (*position)(GeoToolEntity entity, double t, TPt3d* out) = nullptr;
  // The entity under the geometry window point (a point before a line, a circle, a curve) and
  // the parameter of the drop on it; false when nothing lies there.
  bool (*pickAt)(Point pt, GeoToolEntity* entity, double* t) = nullptr;
};
void SetGeoToolServices(const GeoToolServices& services);
const GeoToolServices& GetGeoToolServices();

class CGeoTool : public CTool {
 public:
  CGeoTool(uint16_t kind = 0, int32_t imageSlot = 0, int32_t maskSlot = 0) : CTool(kind, imageSlot, maskSlot) {}
  CGeoTool(const CGeoTool&) = default;

  TPt3d GetPosition(TPt3d* out) const override;
  bool IsValid() const override;
  CTool* Clone() const override { return new CGeoTool(*this); }

  const GeoToolEntity& entity() const { return entity_; }
  double parameter() const { return parameter_; }
  const TPt3d& lastPosition() const { return last_; }
  void Bind(const GeoToolEntity& entity, double t) {
    entity_ = entity;
    parameter_ = t;
  }

 private:
  GeoToolEntity entity_;
  double parameter_ = 0;
  mutable TPt3d last_{0, 0, 0};  // the position the last time the entity existed
};

class CGeoToolSet : public CToolSet {
 public:
  using CToolSet::CToolSet;
  // The base's refusal (the set's window, the trash) stands; a drop on nothing is accepted with
  // *noTarget set and the tool kept where it was; otherwise the tool is bound to the entity.
  bool AcceptDrop(Point pt, int32_t index, bool* noTarget, bool undoRecorded) override;
};

// ---- Who takes a mouse-down in the geometry window first -------------------------------------------
// Ranks: 0 the blending dialog's set, 1 and 2 the two sweep dialogs' sets, 3 the utility tools,
// 4 the profiler's marker sets. The dialogs register when they open and withdraw when they close.
constexpr int32_t kBlendToolClickRank = 0;
constexpr int32_t kSweepToolClickRank1 = 1;
constexpr int32_t kSweepToolClickRank2 = 2;
constexpr int32_t kUtilityToolClickRank = 3;
constexpr int32_t kProfilerMarkerClickRank = 4;
using ClickHandlerProc = bool (*)(Point pt, bool doubleClick, bool contextClick, void* context);
void RegisterClickHandler(int32_t rank, ClickHandlerProc proc, void* context);
void UnregisterClickHandler(int32_t rank, void* context);
// A tool set's HandleClick as a handler.
void RegisterClickToolSet(int32_t rank, CToolSet* set);
void UnregisterClickToolSet(CToolSet* set);
// In rank order, the first handler that takes the click ends it: true.
bool OfferClickToToolSets(Point pt, bool doubleClick, bool contextClick);
