/*
 * Fits stock boxes to the geometry, one work piece at a time. The extents of points, lines,
 * circles and curves from the listed workgroups are merged with those of the solids in the work
 * piece's display CS; the box is then padded on thin axes, squared for a lathe and handed to the
 * stock hook. Paths are reset, the part marked changed and the view refitted once, after the loop.
 * The installed hooks are shared state, and measuring a workgroup makes it current for a while.
 */
#include "pathdata/extents/geo_extents.h"

#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/cursors.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/plugin_registries.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

ShrinkWrapHooks gHooks;

// Solids beyond 2000 modeller units (metres) from the origin are not measured.
constexpr double kSolidLimitModellerUnits = 2000.0;
constexpr int32_t kSolidGroupPart = 1;

int16_t DisplayCS(int32_t wp) {
  if (gHooks.displayCS) return gHooks.displayCS(wp);
  return WPStdCS(wp, kStdXY);
}

bool IsShown(int32_t wp) { return gHooks.isShown ? gHooks.isShown(wp) : true; }
bool BarItemOn(int32_t item) { return gHooks.displayBarItem ? gHooks.displayBarItem(item) : true; }
bool HasInitialStock(int32_t wp) { return gHooks.hasInitialStock && gHooks.hasInitialStock(wp); }

// Turns the busy cursor at most once per 20 ticks.
class Spinner {
 public:
  void Step() {
    const uint32_t now = TickCount();
    // The unsigned difference stays right when the tick counter wraps.
    if (now - last_ < 20) return;
    last_ = now;
    SpinCursor(32);
  }

 private:
  uint32_t last_ = TickCount();
};

bool BelongsTo(int16_t cs, int32_t wp) { return GetCSWorkpiece(cs) == wp; }

// The counts include deleted records, so true does not promise live geometry; those are filtered
// out entity by entity.
bool HasSlots(const WGRec& r) {
  return r.pointCount > 0 || r.lineCount > 0 || r.circleCount > 0 || r.curveCount > 0;
}

// A box narrower than 3t on an axis grows by t on both sides of that axis.
void GrowThinAxes(CBox3d& b) {
  // Flat geometry at z = 0 comes out from -t to t, so the box has some thickness.
  const double t = xAccuracy;
  double* mx[3] = {&b.max.x, &b.max.y, &b.max.z};
  double* mn[3] = {&b.min.x, &b.min.y, &b.min.z};
  for (int i = 0; i < 3; ++i) {
    if (*mx[i] - *mn[i] < 3 * t) {
      *mn[i] -= t;
      *mx[i] += t;
    }
  }
}

void MakeLatheSymmetric(CBox3d& b) {
  // x from -1 to 3 and y from -2 to 2 give m = 3, a square of -3 to 3 about the Z axis; z is left
  // alone.
  const double m = std::max({std::fabs(b.max.x), std::fabs(b.min.x), std::fabs(b.max.y),
                             std::fabs(b.min.y)});
  b.max.x = b.max.y = m;
  b.min.x = b.min.y = -m;
}

// The boxes of work piece wp's solids that pass the size limit, merged; false when none does.
bool SolidsBox(int32_t wp, int16_t dcs, bool visibleOnly, Spinner& spin, CBox3d& out) {
  const GeoServiceHooks& g = GetGeoServiceHooks();
  if (!gHooks.solidBox || !g.solidSlotCount) return false;
  // The limit is converted because the solid boxes come in part units.
  const double limit = kSolidLimitModellerUnits * PartUnitsPerModellerUnit();
  bool any = false;
  const int32_t n = g.solidSlotCount(kSolidGroupPart);
  for (int32_t s = 1; s <= n; ++s) {
    spin.Step();
    if (g.solidStatus && IsDeletedStatus(g.solidStatus(kSolidGroupPart, s))) continue;
    const int16_t cs = g.solidCS ? g.solidCS(kSolidGroupPart, s) : int16_t(1);
    if (!BelongsTo(cs, wp)) continue;
    if (visibleOnly && gHooks.solidStashed && gHooks.solidStashed(s)) continue;
    CBox3d box;
    if (!gHooks.solidBox(s, dcs, &box)) continue;
    // A solid over the limit is dropped whole, not clipped, and so is a box inverted in X or Y.
    if (box.min.x > box.max.x || box.min.y > box.max.y || BoxExceedsXY(box, limit)) continue;
    out.Extend(box);
    any = true;
  }
  return any;
}

// Workgroup display states that count as shown.
bool WGShown(const WGRec& r) {
  return r.displayState == 0 || r.displayState == 2 || r.displayState == 4;
}

void ShrinkWrap(bool visibleOnly) {
  PushGeoUndo(kUndoStockBox);
  Spinner spin;
  const int32_t n = GetWPCount();
  bool changed = false;
  bool wp1HadGeometry = false;
  const bool takeWGs = !visibleOnly || BarItemOn(5);
  const bool takeSolids = !visibleOnly || BarItemOn(6);
  // Rising order matters: work piece 1 has to be settled before the others can decide whether to
  // take its box.
  for (int32_t wp = 1; wp <= n; ++wp) {
    if (visibleOnly && !IsShown(wp)) continue;
    CBox3d b;
    if (takeWGs) {
      for (int16_t i = 1; i <= GetWGListCount(); ++i) {
        const int16_t wg = GetWGListEntry(i);
        const WGRec* r = GetWGRec(wg);
        if (!r || !HasSlots(*r) || (visibleOnly && !WGShown(*r))) continue;
        CBox3d wgBox;
        GetWGExtents(wg, wgBox, wp);
        b.Extend(wgBox);
      }
    }
    if (takeSolids) {
      CBox3d solids;
      if (SolidsBox(wp, DisplayCS(wp), visibleOnly, spin, solids)) b.Extend(solids);
    }
    // The display callbacks' box is credited to work piece 1 alone.
    if (wp == 1 && gHooks.extentCallbackBox) {
      CBox3d cb;
      if (gHooks.extentCallbackBox(&cb)) b.Extend(cb);
    }
    // A box to which nothing was added still has its maxima below its minima, so this tells
    // whether geometry was found.
    const bool found = visibleOnly ? b.max.x >= b.min.x && b.max.y >= b.min.y : b.max.x >= b.min.x;
    if (found) {
      GrowThinAxes(b);
      if (LathePart()) MakeLatheSymmetric(b);
      if (gHooks.setStockBox) gHooks.setStockBox(wp, b);
      changed = true;
      if (wp == 1) wp1HadGeometry = true;
      // The loan in the other direction: with exactly two work pieces and geometry only in the
      // second, the first gets the same box. It happens here because work piece 1 was passed
      // before this box existed.
      if (wp == 2 && n == 2 && !wp1HadGeometry && !HasInitialStock(1) &&
          (!visibleOnly || IsShown(1)) && gHooks.setStockBox) {
        gHooks.setStockBox(1, b);
      }
    } else if (!visibleOnly && wp != 1 && wp1HadGeometry && !HasInitialStock(wp)) {
      // A work piece without geometry of its own takes work piece 1's box.
      CBox3d first;
      if (gHooks.getStockBox && gHooks.getStockBox(1, &first) && gHooks.setStockBox) {
        gHooks.setStockBox(wp, first);
        changed = true;
      }
    }
  }
  if (changed) {
    if (gHooks.resetWorkpiecePaths) gHooks.resetWorkpiecePaths();
    GeoSetPartChanged();
    if (gHooks.fitViewToPart) gHooks.fitViewToPart();
  }
  // Runs even when no box changed, so a script also hears of a wrap that found nothing.
  NotifyShrinkWrap(visibleOnly);
  InitCursor();
}

}  // namespace

void SetShrinkWrapHooks(const ShrinkWrapHooks& hooks) { gHooks = hooks; }
const ShrinkWrapHooks& GetShrinkWrapHooks() { return gHooks; }

void GetWGExtents(int16_t wg, CBox3d& box, int32_t wp) {
  // The entity getters work on the current workgroup, so wg is made current here and the old one
  // put back at the end. A return between the two would leave the wrong workgroup current.
  TempWGRec temp{GetCurWG(), 1};
  SwitchTempWG(temp, wg);
  const int16_t dcs = DisplayCS(wp);
  Spinner spin;
  for (int32_t s = 1, n = GetPointCount(false); s <= n; ++s) {
    spin.Step();
    trPoint rec;
    // Status and owner are checked on the stored record first, so deleted or foreign points are
    // not converted to the display CS.
    if (!GetPointRecord(s, false, rec) || IsDeletedStatus(rec.status) || !BelongsTo(rec.cs, wp)) continue;
    trPoint p;
    if (GetPointInCS(s, dcs, p)) box.AddPoint({p.x, p.y, p.z});
  }
  for (int32_t s = 1, n = GetLineCount(false); s <= n; ++s) {
    spin.Step();
    trLine rec;
    if (!GetLineRecord(s, false, rec) || IsDeletedStatus(rec.status) || !BelongsTo(rec.cs, wp)) continue;
    trLine l;
    if (!GetLineInCS(s, dcs, true, l)) continue;
    box.AddPoint({l.start[0], l.start[1], l.start[2]});
    box.AddPoint({l.end[0], l.end[1], l.end[2]});
  }
  for (int32_t s = 1, n = GetCircleCount(false); s <= n; ++s) {
    spin.Step();
    trCircle rec;
    if (!GetCircleRecord(s, false, rec) || IsDeletedStatus(rec.status) || !BelongsTo(rec.cs, wp)) continue;
    box.Extend(CircleBoxInCS(s, rec, dcs));
  }
  for (int32_t s = 1, n = GetCurveCount(false); s <= n; ++s) {
    spin.Step();
    trCurve rec;
    if (!GetCurveRecord(s, rec) || IsDeletedStatus(rec.status) || !BelongsTo(rec.cs, wp)) continue;
    CBox3d cb;
    CurveStepBox(wg, s, cb);
    // The box stored in the record, maxima first, stands in when stepping the curve yields none; a
    // curve with neither is skipped. Either box is in the curve's own CS until the transform
    // below.
    if (cb.IsEmpty()) {
      cb.max = {rec.box[0], rec.box[1], rec.box[2]};
      cb.min = {rec.box[3], rec.box[4], rec.box[5]};
    }
    if (cb.IsEmpty()) continue;
    TransformBoxCS(cb, rec.cs, dcs);
    box.Extend(cb);
  }
  RestoreTempWG(temp);
}

CBox3d CircleBox(const trCircle& c) {
  CBox3d box;
  if (c.joined) {
    ArcExtentsWithZ(c, box);
  } else {
    // Centre (5, 5) with radius 2 gives 3 to 7 on both axes and no thickness in z.
    box.AddPoint({c.centre[0] - c.radius, c.centre[1] - c.radius, c.centre[2]});
    box.AddPoint({c.centre[0] + c.radius, c.centre[1] + c.radius, c.centre[2]});
  }
  return box;
}

CBox3d CircleBoxInCS(int32_t slot, const trCircle& rec, int16_t cs) {
  trCircle c;
  if (GetCircleInCS(slot, cs, c)) return CircleBox(c);
  // Not parallel to cs: measured in its own CS and the box carried over.
  CBox3d cb = CircleBox(rec);
  TransformBoxCS(cb, rec.cs, cs);
  return cb;
}

bool AnyListedWGHasSlots() {
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const WGRec* r = GetWGRec(GetWGListEntry(i));
    if (r && HasSlots(*r)) return true;
  }
  return false;
}

bool BoxExceedsXY(const CBox3d& box, double limit) {
  // Positions are tested, not size: with a limit of 2000, a box from 1900 to 2100 exceeds it
  // though it is only 200 wide. A coordinate equal to the limit passes, and z is ignored.
  const double l = std::fabs(limit);
  return std::fabs(box.min.x) > l || std::fabs(box.max.x) > l || std::fabs(box.min.y) > l ||
         std::fabs(box.max.y) > l;
}

void NotifyShrinkWrap(bool visibleOnly) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback("cbMacroShrinkWrap", &proc) != 0 || !proc) return;
  // Scripts register this callback with one 32-bit argument: what was wrapped.
  reinterpret_cast<void (*)(int32_t)>(proc)(visibleOnly ? 1 : 0);
}

void ComputeGeoExtents() { ShrinkWrap(false); }
void ShrinkWrapVisible() { ShrinkWrap(true); }
