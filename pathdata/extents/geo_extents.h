#pragma once
// Geometry extents and shrink wrap: every work piece's stock box fitted to the part geometry
// that belongs to it (the entities of all workgroups and the solids, each measured in the work
// piece's display CS).
//
// Boxes are CBox3d (max x, y, z, then min x, y, z); an empty box has the maxima at -3.4e38 and
// the minima at +3.4e38.
#include "platform/vecmat.h"

#include <cstdint>

struct trCircle;

// What shrink wrap asks of the work-piece store, the display and the solids. The machine fills
// the work-piece entries; an empty entry gives the neutral answer: no box stored or read, no
// initial stock, every work piece shown, the display CS the work piece's XY CS, display-bar
// items on, no solid box, nothing reset or redrawn.
struct ShrinkWrapHooks {
  bool (*setStockBox)(int32_t wp, const CBox3d& box) = nullptr;  // in the work piece's frame
  bool (*getStockBox)(int32_t wp, CBox3d* box) = nullptr;
  bool (*hasInitialStock)(int32_t wp) = nullptr;
  bool (*isShown)(int32_t wp) = nullptr;  // shown, or holding the current operation CS
  int16_t (*displayCS)(int32_t wp) = nullptr;
  bool (*displayBarItem)(int32_t item) = nullptr;
  // The extent callbacks of the display: false when their display option is off or none is
  // registered; else their boxes merged into box.
  bool (*extentCallbackBox)(CBox3d* box) = nullptr;
  // A live solid's box in a CS, in part units; false without one.
  bool (*solidBox)(int32_t slot, int16_t cs, CBox3d* box) = nullptr;
  bool (*solidStashed)(int32_t slot) = nullptr;
  // After a change: the work pieces' stored stock paths dropped and clearances recomputed; the
  // view fitted to the whole part and refreshed.
  void (*resetWorkpiecePaths)() = nullptr;
  void (*fitViewToPart)() = nullptr;
};
void SetShrinkWrapHooks(const ShrinkWrapHooks& hooks);
const ShrinkWrapHooks& GetShrinkWrapHooks();

// Undo kind pushed before a shrink wrap.
constexpr int32_t kUndoStockBox = 14;

void ComputeGeoExtents();
void ShrinkWrapVisible();
// Merges into box the extents, in wp's display CS, of the live entities of wg that belong to wp.
void GetWGExtents(int16_t wg, CBox3d& box, int32_t wp);
bool AnyListedWGHasSlots();
// A circle record's box in its own CS: the sweep of an arc with the z of its ends, or the full
// circle's square at the centre's z.
CBox3d CircleBox(const trCircle& c);
// The box in cs of the circle at slot of the current workgroup (rec its record).
CBox3d CircleBoxInCS(int32_t slot, const trCircle& rec, int16_t cs);
bool BoxExceedsXY(const CBox3d& box, double limit);
// Calls "cbMacroShrinkWrap" with 0 (everything) or 1 (visible only) when one is registered.
void NotifyShrinkWrap(bool visibleOnly);

// The plug-in entries qv_ShrinkWrap and qv_ShrinkWrapVisible are exported with the solid
// operations (plugins/api/solid/api_solid_ops.cpp) over ComputeGeoExtents and ShrinkWrapVisible.
