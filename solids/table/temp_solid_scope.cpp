/*
 * The constructor enters the body in the solid table and marks the slot, and the destructor undoes
 * this.
 */
#include "solids/table/temp_solid_scope.h"

#include "geometry/coord_systems.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

TempSolidScope::TempSolidScope(CBiId body, bool destroyBody) : body_(body) {
  slot_ = AddTemporarySolid(body, GetCurCS());
  if (slot_ > 0) {
    RecordAuxiliarySolid(slot_);
    if (SolidRec* r = GetSolidRecPtr(slot_)) ++r->useCount;
  }
  active_ = 1;
  destroyBody_ = destroyBody ? 1 : 0;
}

TempSolidScope::~TempSolidScope() {
  if (!active_ || slot_ == 0) return;
  // The body may already be gone when the scope ends, so it is looked up first.
  if (destroyBody_ && uint64_t(body_) != 0 && CBiBody(body_).is()) BiBodyDestroy(body_);
  RemoveTemporarySolid(slot_, body_);
  active_ = 0;
}
