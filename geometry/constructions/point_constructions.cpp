#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/constructions/constructions.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "services/alerts.h"

namespace {

constexpr int32_t kGeoChangeUndo = 10;
int32_t NewPoint(const TPt3d& p, int32_t kind, bool draw) {
  return CreateConstructionPoint(p, kind, draw);
}

}  // namespace

GeoRef ConstructPointPolar() {
  GeoRef ref;
  TPt3d base;
  double dist, angle;
  if (GetSheetLinkMode()) {
    const SheetInput in = GetSheetInput();
    ref = in.ref1;
    if (!EntityStart(ref, base)) return kNoGeoRef;
    dist = in.value;
    angle = in.value2;
  } else {
    if (!ReadPointInput(4, 5, ref, base)) return kNoGeoRef;
    dist = PaletteReal(7);
    angle = PaletteReal(9);
  }
  PushGeoUndo(kGeoChangeUndo);
  const TPt3d p = PointOnCircleAt(base, angle, dist);
  const GeoRef made = MakeGeoRef(GetFirstFreePointSlot(), kGeoPoint);
  trPoint pt{};
  pt.x = p.x;
  pt.y = p.y;
  pt.z = p.z;
  pt.kind = 1;
  pt.ref1 = ref;
  SetPointAngle(pt, angle);
  std::memcpy(pt.reserved86, &dist, sizeof dist);
  if (CreatePoint(GetCurWG(), pt, false, DrawUnlessSheetActive()) == 0) return kNoGeoRef;
  return made;
}

void ConstructCentrePoints() {
  std::vector<GeoRef> circles;
  CSelectList& sel = GetGeoSelectList();
  if (sel.CountOfKind(kGeoCircle) < 2) {
    const GeoRef ref = PaletteGeoRef(5);
    if (ref.type != kGeoCircle || !IsValidGeo(ref)) return;
    circles.push_back(ref);
  } else {
    sel.CollectOfKind(kGeoCircle, circles);
  }
  PushGeoUndo(kGeoChangeUndo);
  for (const GeoRef& ref : circles) {
    double c[3];
    if (!GetCircleCenterInCS(ref, GetCurCS(), c)) continue;
    NewPoint({c[0], c[1], c[2]}, 2, true);
  }
}

void ConstructCursorPoint() {
  PushGeoUndo(kGeoChangeUndo);
  NewPoint({PaletteReal(19), PaletteReal(20), PaletteReal(9)}, 3, true);
  ShowPointEntities();
}

void CreateBoltCircle() {
  const int n = int(Inputs().GetItemReal(kWinBoltCircle, 7));
  if (n <= 0) return;
  const TPt3d centre{Inputs().GetItemReal(kWinBoltCircle, 8), Inputs().GetItemReal(kWinBoltCircle, 9),
                     Inputs().GetItemReal(kWinBoltCircle, 6)};
  const double radius = Inputs().GetItemReal(kWinBoltCircle, 5);
  const double start = Inputs().GetItemReal(kWinBoltCircle, 23);
  const bool clockwise = Inputs().GetItemReal(kWinBoltCircle, 2) != 0;
  const double step = Inputs().GetItemReal(kWinBoltCircle, 22) != 0
                          ? 360.0 / n
                          : Inputs().GetItemReal(kWinBoltCircle, 21);
  PushGeoUndo(kGeoChangeUndo);
  PatternAbortPoll poll;
  for (int i = 0; i < n; ++i) {
    if (poll.Stopped()) break;
    const double a = clockwise ? start - i * step : start + i * step;
    NewPoint(PointOnCircleAt(centre, a, radius), 0, true);
  }
}

void CreatePointGrid() {
  ConstructionInputs& in = Inputs();
  const int cols = int(in.GetItemReal(kWinPointGrid, 7));
  const int rows = int(in.GetItemReal(kWinPointGrid, 13));
  if (cols <= 0 || rows <= 0) {
    char text[256];
    getlocalresstr(text, 911, 1);
    OK_Alert(text);
    return;
  }
  const double x0 = in.GetItemReal(kWinPointGrid, 11), y0 = in.GetItemReal(kWinPointGrid, 9);
  const double z = in.GetItemReal(kWinPointGrid, 19);
  const double cdx = in.GetItemReal(kWinPointGrid, 3), cdy = in.GetItemReal(kWinPointGrid, 5);
  const double rdx = in.GetItemReal(kWinPointGrid, 15), rdy = in.GetItemReal(kWinPointGrid, 17);
  const bool outline = in.GetItemReal(kWinPointGrid, 34) != 0;
  PushGeoUndo(kGeoChangeUndo);
  auto at = [&](int i, int j) {
    return TPt3d{x0 + j * cdx + i * rdx, y0 + j * cdy + i * rdy, z};
  };
  if (rows == 1 && cols == 1) {
    NewPoint(at(0, 0), 0, true);
    return;
  }
  PatternAbortPoll poll;
  auto put = [&](int i, int j) {
    if (outline && i != 0 && i != rows - 1 && j != 0 && j != cols - 1) return;
    NewPoint(at(i, j), 0, true);
  };
  // Serpentine: one row up the columns, the next back down.
  for (int i = 0; i < rows; i += 2) {
    if (poll.Stopped()) return;
    for (int j = 0; j < cols; ++j) put(i, j);
    if (i + 1 < rows)
      for (int j = cols - 1; j >= 0; --j) put(i + 1, j);
  }
}
